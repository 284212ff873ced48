#include "report_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QByteArray TemplateBytes(const QString &ReportName, const QString &Script, int Pages, const QString &Text)
{
    QString bands;
    for (int page = 0; page < Pages; ++page)
        bands += QStringLiteral("  <Band kind=\"Title\" name=\"Title%1\" height=\"20\" startNewPage=\"%2\">\n"
                                "   <Memo name=\"Memo%1\" width=\"150\" height=\"10\" text=\"%3\"/>\n"
                                "  </Band>\n")
                     .arg(page)
                     .arg(page > 0 ? QStringLiteral("true") : QStringLiteral("false"))
                     .arg(Text.toHtmlEscaped());
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrelmoxReport version=\"1\">\n"
                                  " <Variables>\n  <Variable name=\"ReportName\" value=\"%1\"/>\n </Variables>\n")
                       .arg(ReportName.toHtmlEscaped());
    if (!Script.isEmpty())
        text += QStringLiteral(" <Script>%1</Script>\n").arg(Script.toHtmlEscaped());
    text += QStringLiteral(" <Page name=\"Page1\" width=\"210\" height=\"297\">\n") + bands +
            QStringLiteral(" </Page>\n</BrelmoxReport>\n");
    return text.toUtf8();
}

void WriteFile(const QString &FileName, const QByteArray &Bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(FileName).absolutePath()));
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
}
