// The report form's run around the real orders window: whatever a report
// does to the orders grid and the current order while it runs, the window
// is given back as it was, also when the report fails.

#include "../offers/offers_window_support.h"
#include "report_test_support.h"

#include "common/test_support.h"
#include "data/settings/settings_values.h"
#include "foundation/xml/xml_item.h"
#include "offers/exchange/offers_report_host.h"
#include "offers/loaded_offers.h"
#include "offers/view_offers_hooks.h"
#include "platform/report/prepared_report.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/report/report.h"
#include "platform/report/report_errors.h"
#include "platform/ui/db_grid.h"
#include "reports/ui/reports_f.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace {

class ReportsFormWindowTest : public OffersWindowTest {
protected:
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        Window().PageControl1->setCurrentWidget(Window().OTab);
        calc.emplace(*DM);
        form = std::make_unique<TReportsF>();
        form->Host().SetSilentReports(true);
    }
    void TearDown() override
    {
        SetOffersReport(nullptr);
        form.reset();
        calc.reset();
        OffersWindowTest::TearDown();
    }

    int CurrentOrder() const { return dm->offers->FieldByName(QStringLiteral("ID"))->AsInteger(); }

    std::optional<SessionReportCalc> calc;
    std::unique_ptr<TReportsF> form;
};

} // namespace

TEST_F(ReportsFormWindowTest, TheGridLayoutAndTheCurrentOrderComeBackAfterARunAndAfterAFailure)
{
    DBGrid &grid = *Window().cxGridOffers;
    const QString column = QStringLiteral("ClientName");
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing report" : "report");
        grid.SetColumnVisible(column, true);
        grid.SetColumnWidth(column, 140);
        grid.MoveColumn(column, 2);
        ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 2));
        bool lockedDuringRun = false;
        form->Host().SetOnPrepare([&](Report &, const std::function<void()> &) {
            lockedDuringRun = !Window().SOffersA->isEnabled() || !Window().cxGridOffers->isEnabled();
            grid.SetColumnVisible(column, false);
            grid.SetColumnWidth(column, 60);
            grid.MoveColumn(column, 5);
            ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 4));
            if (fails)
                throw EReportTemplateError(QStringLiteral("{Ошибка в шаблоне}"), 3, 7, QString());
        });
        if (fails)
            EXPECT_THROW(form->Host().ExecuteStandartReport(5, true), Exception);
        else
            form->Host().ExecuteStandartReport(5, true);
        EXPECT_TRUE(lockedDuringRun);
        EXPECT_TRUE(grid.ColumnVisible(column));
        EXPECT_EQ(grid.ColumnWidth(column), 140);
        EXPECT_EQ(grid.ColumnPosition(column), 2);
        EXPECT_EQ(CurrentOrder(), 2);
        EXPECT_TRUE(Window().cxGridOffers->isEnabled());
        EXPECT_EQ(form->Host().BrelmoxReport().Prepared().PageCount(), 0);
    }
}

// Started as an automation server the program keeps whatever layout the
// report left: nobody looks at the grid.
TEST_F(ReportsFormWindowTest, AnAutomationServerKeepsTheLayoutTheReportLeft)
{
    OffersHooks().StartedByAutomation = [] { return true; };
    DBGrid &grid = *Window().cxGridOffers;
    grid.SetColumnVisible(QStringLiteral("ClientName"), true);
    bool ran = false;
    form->Host().SetOnPrepare([&](Report &, const std::function<void()> &) {
        grid.SetColumnVisible(QStringLiteral("ClientName"), false);
        ran = true;
    });
    form->Host().ExecuteStandartReport(5, true);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(grid.ColumnVisible(QStringLiteral("ClientName")));
}

// The offer button's report runs through the form as the current standard
// report, on the order the user stands on, which stays current.
TEST_F(ReportsFormWindowTest, TheOrdersWindowPrintsTheOfferThroughTheForm)
{
    SetOffersReport(form.get());
    Window().UpdateUsermenus();
    ASSERT_TRUE(Window().StandartReport_5->isEnabled());
    ASSERT_TRUE(dm->offers->Locate(QStringLiteral("ID"), 4));
    QList<int> seen;
    form->Host().SetOnPrepare([&](Report &, const std::function<void()> &Prepare) {
        seen << form->Host().CurrentStandardReport() << CurrentOrder();
        Prepare();
    });
    Window().StandartReport_5->trigger();
    EXPECT_EQ(seen, (QList<int>{5, 4}));
    EXPECT_EQ(form->Host().CurrentStandardReport(), -1);
    EXPECT_EQ(CurrentOrder(), 4);
}

// Offers loaded from a folder, the report after loading shows them and the
// user exports it: the export starts in the loaded files' folder, and the
// file lands there rather than in the working folder.
TEST_F(ReportsFormWindowTest, AReportExportedAfterALoadLandsInTheFolderOfTheLoadedFiles)
{
    for (const char *generator : {"offers_id", "constructions_id"})
        Exec(Orders, QStringLiteral("set generator ") + QLatin1String(generator) + QStringLiteral(" to 100"));
    SettingsValues &values = dm->Config.Values();
    values.Value<bool>(SettingTable::Personal, 67) = true; // nobody is asked for a client
    values.Value<int>(SettingTable::Personal, 54) = 1;
    values.Value<int>(SettingTable::Personal, 55) = 2;
    TXMLItem *afterLoad =
        dm->UserConfigDoc().Root()->NamedItem(QStringLiteral("Offers"))->NamedItem(QStringLiteral("ReportAfterLoad"));
    afterLoad->SetAsInteger(14);
    QStringList messages;
    const MessageDialogHandler previous =
        SetMessageDialogHandler([&messages](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            messages << Text;
            return int(mrYes);
        });
    const auto restore = qScopeGuard([afterLoad, previous] {
        afterLoad->SetAsInteger(0);
        SetMessageDialogHandler(previous);
        LoadedOffersDoc().Clear();
    });
    SetOffersReport(form.get());
    form->Host().SetSilentReports(false);

    QTemporaryDir incoming;
    const QString file = incoming.filePath(QStringLiteral("a.bxo"));
    WriteFile(file, ReadFixture(QStringLiteral("offers/plain.bxo")));
    const std::shared_ptr<QString> exported = ExportNextPreview();
    Window().LoadOfferFiles({file}, false);
    ASSERT_FALSE(exported->isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(QFileInfo(*exported).absolutePath(), QFileInfo(file).absolutePath());
    EXPECT_TRUE(QFile::exists(*exported));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QFileInfo(*exported).fileName())));
}

// A connected report is listed under its template's name. One whose file is
// nowhere keeps its number, never the name of the standard report of that
// number, which it would not print; a list name that is a title keeps the
// standard template, and its name.
TEST_F(ReportsFormWindowTest, ConnectedReportsAreListedUnderTheNamesOfTheTemplatesTheyPrint)
{
    QTemporaryDir templates;
    WriteFile(templates.filePath(QStringLiteral("mine.fr3")), TemplateBytes(QStringLiteral("Мой отчет")));
    dm->GlobalConfigDoc().Root()->NamedItem(QStringLiteral("BaseReportPath"))->SetText(templates.path() + u'/');
    const struct {
        int ID;
        const char *Name;
        const char *Listed;
    } reports[] = {{1, "gone.fr3", "Универсальный отчет №1"},
                   {2, "mine.fr3", "Мой отчет"},
                   {7, "Заявка", "07. Заявка на стеклопакеты"}};
    QStringList menu;
    for (const auto &report : reports) {
        Exec(Catalogue, QStringLiteral("insert into reports (id, name) values (?, ?)"),
             {report.ID, QString::fromUtf8(report.Name)});
        menu << QStringLiteral("-%1").arg(report.ID);
    }
    dm->ReopenDS(*dm->Reports);
    dm->Values().Value<QString>(SettingTable::Catalogue, 10091) = menu.join(u',');
    SetOffersReport(form.get());
    Window().UpdateUsermenus();
    for (const auto &report : reports) {
        SCOPED_TRACE(report.Name);
        const auto *item = Window().findChild<QAction *>(QStringLiteral("UserReport_%1").arg(report.ID));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromUtf8(report.Listed));
    }
}
