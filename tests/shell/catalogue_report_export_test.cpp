#include "shell/main_f.h"
#include "offers/ui/view_offers_f.h"

#include "shell_test_support.h"
#include "common/test_support.h"

#include "catalogue/ui/config_f.h"
#include "foundation/ui/v_db_grid.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_statement.h"
#include "platform/report/report_template.h"
#include "platform/save_file_name.h"
#include "platform/ui/data_source.h"
#include "shell/login_f.h"
#include "shell/work_session.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

// What the save question was asked (mask, proposed name) and the messages
// shown while a session walked the catalogue window.
struct CatalogueWalk {
    QStringList Asked;
    QString Messages;
};

// Logs in on a fresh data folder, runs Prepare in the orders window, Walk in
// the catalogue window it then opens, and ends the session; the save
// question answers File.
CatalogueWalk WalkCatalogueWindow(const QString &File, const std::function<void()> &Prepare,
                                  const std::function<void(TConfigF *)> &Walk)
{
    CatalogueWalk walk;
    FirstStartLogin login;
    EXPECT_TRUE(login.Prepared);
    if (!login.Prepared)
        return walk;
    const SaveFileNameHandler previous =
        SetSaveFileNameHandler([&](const QString &Mask, const QString &, const QString &Proposed) {
            walk.Asked << Mask << Proposed;
            return File;
        });
    WhenModalShows<TViewOffersF>([&](TViewOffersF *session) {
        Prepare();
        WhenModalShows<TConfigF>([&](TConfigF *window) {
            Walk(window);
            window->reject();
        });
        mainF->Action(QStringLiteral("ConfiGA"))->trigger();
        session->done(QDialog::Accepted);
    });
    MessageLog messages(mrOk);
    login.Window().ConnectA->trigger();
    SetSaveFileNameHandler(previous);
    WaitForClearThread();
    FreeBRSRV();
    walk.Messages = messages.Texts.join(u'|');
    return walk;
}

} // namespace

// The catalogue window's "Сохранить отчет" in a real session: the report
// host of the session gives the template of a listed report as it would
// print it, and the window writes it where the user chose.
TEST(CatalogueReportExport, AListedReportsTemplateComesFromTheSessionsReportHost)
{
    QTemporaryDir target;
    const QString file = target.filePath(QStringLiteral("Заявка.fr3"));
    QByteArray standard;
    const CatalogueWalk walk = WalkCatalogueWindow(
        file,
        [&] {
            FbExecute(BRSRV->IBTransactionG(), QStringLiteral("insert into reports (id, name) values (48, ?)"),
                      {QStringLiteral("Заявка")});
            BRSRV->IBTransactionG().CommitRetaining();
            ASSERT_TRUE(DM->IntReports->Locate(QStringLiteral("NO"), QStringLiteral("48")));
            standard = DM->IntReports->FieldByName(QStringLiteral("REPORT"))->AsBytes();
        },
        [](TConfigF *window) {
            DataSet &reports = *window->Source(QStringLiteral("ds_reports"))->GetDataSet();
            ASSERT_TRUE(reports.Locate(QStringLiteral("ID"), 48));
            QAction *save = window->Action(QStringLiteral("SaveStandartReportA"));
            ASSERT_TRUE(save->isEnabled());
            save->trigger();
        });

    ASSERT_EQ(walk.Asked.size(), 2) << walk.Messages.toStdString();
    EXPECT_EQ(walk.Asked.at(0), QStringLiteral("*.fr3"));
    EXPECT_TRUE(walk.Asked.at(1).endsWith(QStringLiteral("Заявка"))) << walk.Asked.at(1).toStdString();
    ASSERT_FALSE(standard.isEmpty());
    EXPECT_EQ(ReadFileBytes(file), WriteReportTemplate(ReadReportTemplate(standard)));
}

// A built-in template without a menu of its own (the directions export) is
// chosen on the user reports page and saved from there, beside the list of
// connected reports that then takes it.
TEST(CatalogueReportExport, TheUserReportsPageSavesABuiltInTemplate)
{
    QTemporaryDir target;
    const QString file = target.filePath(QStringLiteral("directions.fr3"));
    QByteArray builtIn;
    bool connectedList = false;
    const CatalogueWalk walk = WalkCatalogueWindow(file, [] {}, [&](TConfigF *window) {
        auto *page = window->findChild<QWidget *>(QStringLiteral("TabSheetUserReports"));
        ASSERT_TRUE(page);
        connectedList = page->findChild<TvDBGrid *>(QStringLiteral("TabSheetReportsGrid")) &&
                        page->findChild<QWidget *>(QStringLiteral("BitBtn121"));
        auto *grid = page->findChild<TvDBGrid *>(QStringLiteral("GridInternalReports"));
        ASSERT_TRUE(grid);
        DataSet &reports = *grid->GetDataSet();
        ASSERT_TRUE(reports.Locate(QStringLiteral("NO"), QStringLiteral("xxx8")));
        builtIn = reports.FieldByName(QStringLiteral("REPORT"))->AsBytes();
        window->Action(QStringLiteral("SaveInternalReportA"))->trigger();
    });

    EXPECT_TRUE(connectedList);
    ASSERT_EQ(walk.Asked.size(), 2) << walk.Messages.toStdString();
    // Without a client folder the question opens where connected reports are looked for.
    EXPECT_EQ(walk.Asked.at(1), QDir::currentPath() + QStringLiteral("/REPORTS/1xx. Выгрузка направлений.fr3"));
    ASSERT_FALSE(builtIn.isEmpty());
    EXPECT_EQ(ReadFileBytes(file), builtIn);
}
