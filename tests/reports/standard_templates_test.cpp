/*
 * Prepares report templates stored as Qt resources and checks that each listed one leaves a single
 * number in the host's queue and makes no pages. The bytes of a resource go into a Report, the
 * ReportHost adds its functions to that report's engine, and PrepareReport then runs the template,
 * after which the queue is read from the host. IdleContext stands behind the host with empty
 * answers. The empty template at the end is prepared without a host.
 */
#include "foundation/lang/translation.h"
#include "platform/report/report.h"
#include "reports/report_host.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A host whose context is never asked: preparing one template only queues.
class IdleContext : public ReportHostContext {
public:
    bool LoadTemplate(int, Report &, int, const QString &) override { return false; }
    std::optional<ReportListRow> ReportRow(int) override { return std::nullopt; }
    bool UserInGroups(const QString &) override { return true; }
    QString ExportTemplate() override { return {}; }
    QList<std::pair<QString, QString>> OrderFields() override { return {}; }
    QString ClientEmail() override { return {}; }
    QString CurrencySign() override { return {}; }
    bool OptMode() override { return false; }
    QString BatchName() override { return {}; }
    void BeginRun() override {}
    void EndRun() override {}
    void RunCommand(const QString &) override {}
    void ShowPages(PreparedReport &, const QString &) override {}
    void ShowPagesFile(const QString &, const QString &) override {}
    void OpenFile(const QString &) override {}
    void RecordOfferChange(int, const QString &) override {}
};

TEST(StandardTemplates, TheSettingTemplatesQueueTheirAction)
{
    const std::pair<const char *, int> cases[] = {
        {"5_o1", -9},   {"5_o2", -11},  {"5_o3", -13},  {"5_o4", -12},  {"6_o1", -10}, {"7_o1", -4},
        {"8_o1", -5},   {"9_o1", -6},   {"10_o1", -7},  {"11_o1", -8},  {"14_o1", -1},  {"14_o2", -2},
        {"14_o3", -3},  {"17_o1", -14}, {"17_o2", -15}, {"1_o1", -24},  {"xxx1", -18},  {"xxx2", -16},
        {"xxx3", -17},  {"xxx4", -19},  {"xxx5", -20},  {"xxx6", -21},  {"xxx7", -22},  {"48", 7},
    };
    for (const auto &[code, id] : cases) {
        SCOPED_TRACE(code);
        QFile resource(QStringLiteral(":/reports/R") + QLatin1String(code));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        // Context, host and report are new for each case, so the queue starts empty and must hold
        // exactly the one number afterwards.
        IdleContext context;
        ReportHost host(context);
        Report report;
        report.LoadTemplate(resource.readAll());
        // The functions have to be in the engine before PrepareReport, because that is when the
        // template's calls reach the host.
        host.AddHostFunctions(report.Engine());
        report.PrepareReport();
        EXPECT_EQ(host.ReportQueue(), QStringList{QString::number(id)});
        EXPECT_EQ(report.Prepared().PageCount(), 0);
        // Only the templates with a negative number must have a translated name ending in this
        // mark; 48, which queues 7, is exempt.
        if (id < 0) {
            EXPECT_TRUE(TranslateText(report.Variable(QStringLiteral("ReportName")).toString()).endsWith(QStringLiteral("(уст.)")));
        }
    }
    QFile empty(QStringLiteral(":/reports/R0"));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    Report report;
    report.LoadTemplate(empty.readAll());
    report.PrepareReport();
    // The name is kept as its dictionary key and read in the user's language.
    EXPECT_EQ(TranslateText(report.Variable(QStringLiteral("ReportName")).toString()), QStringLiteral("00. Пустой отчет"));
}

} // namespace
