/*
 * Builds the inputs of report tests and reads their results back. Template text becomes bytes that
 * WriteFile puts on disk, and Printed turns prepared pages into one comparable string.
 * ExportNextPreview must be called before the code that opens the preview, as it registers a
 * callback and returns at once. SessionReportCalc lends its own members to the calculation, so it
 * has to outlive the report runs that use them.
 */
#include "report_test_support.h"

#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "platform/dataset/field.h"
#include "common/widget_support.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/report/report_file_dialog.h"
#include "platform/ui/report/report_preview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

QByteArray TemplateBytes(const QString &ReportName, const QString &Script, int Pages, const QString &Text)
{
    // One template page a printed page.
    QString pages;
    for (int page = 0; page < Pages; ++page)
        pages += QStringLiteral(" <Page name=\"Page%1\" width=\"210\" height=\"297\">\n"
                                "  <Band kind=\"Title\" name=\"Title%1\" height=\"20\">\n"
                                "   <Memo name=\"Memo%1\" width=\"150\" height=\"10\" text=\"%2\"/>\n"
                                "  </Band>\n </Page>\n")
                     .arg(page + 1)
                     .arg(Text.toHtmlEscaped());
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BrelmoxReport version=\"1\">\n"
                                  " <Variables>\n  <Variable name=\"ReportName\" value=\"%1\"/>\n </Variables>\n")
                       .arg(ReportName.toHtmlEscaped());
    if (!Script.isEmpty())
        text += QStringLiteral(" <Script>%1</Script>\n").arg(Script.toHtmlEscaped());
    // The pages are joined by concatenation, not by arg(), so a "%1" inside Text or Script is not
    // taken for a placeholder.
    text += pages + QStringLiteral("</BrelmoxReport>\n");
    return text.toUtf8();
}

void WriteFile(const QString &FileName, const QByteArray &Bytes)
{
    // A failed assertion leaves this function but not the calling test, which goes on without the
    // file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(FileName).absolutePath()));
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes);
}

std::string Printed(const PreparedReport &Pages, const QString &Name)
{
    QStringList texts;
    for (const PreparedPage &page : Pages.Pages())
        for (const PreparedObject &object : page.Objects)
            if (object.Name == Name)
                texts << object.Text;
    return texts.join(u'|').toStdString();
}

std::shared_ptr<QString> ExportNextPreview(const QString &FileName)
{
    // Shared because the callback runs after this function has returned. It stays empty until the
    // export asks for a file, so an empty string tells the caller that no export took place.
    auto asked = std::make_shared<QString>();
    WhenModal([asked, FileName](QWidget *modal) {
        auto *preview = qobject_cast<ReportPreviewForm *>(modal);
        // An unexpected window is closed as well as reported, otherwise its modal loop would keep
        // the test waiting.
        if (!preview) {
            ADD_FAILURE() << "a " << modal->metaObject()->className() << " showed, no report preview";
            modal->close();
            return;
        }
        const ReportFileQuestion previous = SetReportFileQuestion(
            [asked, FileName](ReportFileMode, const QString &, const QString &, const QString &Offered) {
                *asked = FileName.isEmpty() ? Offered : FileName;
                return *asked;
            });
        preview->Preview->findChild<QAction *>(QStringLiteral("ExportPDF"))->trigger();
        SetReportFileQuestion(previous);
        preview->accept();
    });
    return asked;
}

SessionReportCalc::SessionReportCalc(TDM &Module)
{
    for (const char *name : {"LOGO", "i2", "i4"})
        FLogo.FieldDefs().Add(QLatin1String(name), FieldType::Blob);
    FLogo.CreateDataSet();
    FEnvironment.BindDataSet(QStringLiteral("LogoCD"), &FLogo);
    FEnvironment.BindDocument(QStringLiteral("GlobalConfigDoc"), &Module.GlobalConfigDoc());
    FEnvironment.BindDocument(QStringLiteral("UserConfigDoc"), &Module.UserConfigDoc());
    FEnvironment.BindSettings(&FSettings);
    Calc().BindEnvironment(&FEnvironment);
}

SessionReportCalc::~SessionReportCalc()
{
    // The destructor body runs before the members go, so the calculation lets go of FEnvironment
    // while it still exists.
    Calc().BindEnvironment(nullptr);
}
