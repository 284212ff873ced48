/*
 * Turns prepared pages into stable text and compares such text with golden fixtures. DumpPages
 * writes one line for a page and one indented line for each of its objects in stored order, with
 * numbers, bands and texts put into a fixed form by the helpers above it. ExpectGolden takes any
 * text, so other tests can use it without a report.
 */
#include "page_dump.h"

#include "common/test_support.h"
#include "platform/report/report_xml.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString Tenths(double value)
{
    // Fixed notation with one decimal hides smaller differences: 37.79 and 37.8 both print as
    // 37.8.
    return QString::number(value, 'f', 1);
}

QString Quoted(QString text)
{
    // Backslashes are doubled before line feeds become \n; in the other order the backslash just
    // inserted would be doubled too. Escaping the line feeds keeps an object on one line of the
    // dump.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.remove(QLatin1Char('\r'));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString Band(const PreparedObject &object)
{
    // A negative index marks an object outside any band, so its band kind and name are not
    // printed.
    if (object.BandIndex < 0)
        return QStringLiteral("-");
    return QLatin1StringView(BandKindNames()[std::size_t(object.BandKind)]) + QLatin1Char(':') + object.BandName +
           QLatin1Char('#') + QString::number(object.BandIndex);
}

} // namespace

QString DumpPages(const PreparedReport &report)
{
    QString text;
    for (int i = 0; i < report.PageCount(); ++i) {
        const PreparedPage &page = report.Page(i);
        text += QStringLiteral("Page %1 %2x%3 margins %4 %5 %6 %7\n")
                    .arg(i + 1)
                    .arg(Tenths(page.Size.width()), Tenths(page.Size.height()), Tenths(page.Margins.left()),
                         Tenths(page.Margins.top()), Tenths(page.Margins.right()), Tenths(page.Margins.bottom()));
        for (const PreparedObject &object : page.Objects) {
            const QRectF &r = object.Rect;
            // All strings go into a single arg call, so a name or text that itself contains %1 is
            // not filled in again.
            text += QStringLiteral("  %1 %2 %3 %4,%5 %6x%7 %8\n")
                        .arg(QLatin1StringView(ObjectKindNames()[std::size_t(object.Kind)]), Band(object), object.Name,
                             Tenths(r.left()), Tenths(r.top()), Tenths(r.width()), Tenths(r.height()),
                             Quoted(object.Text));
        }
    }
    return text;
}

void ExpectGolden(const QString &name, const QString &text)
{
    const QString path = FixturePath(QStringLiteral("reports/") + name);
    if (qEnvironmentVariable("BRELMOX_UPDATE_GOLDENS") == QLatin1String("1")) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(text.toUtf8());
        return;
    }
    EXPECT_EQ(text.toStdString(), QString::fromUtf8(ReadFixture(QStringLiteral("reports/") + name)).toStdString())
        << "golden " << name.toStdString() << " (BRELMOX_UPDATE_GOLDENS=1 rewrites it)";
}
