#include "shell/main_f.h"
#include "offers/ui/view_offers_f.h"

#include "shell_test_support.h"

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
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The catalogue window's "Сохранить отчет" in a real session: the report
// host of the session gives the template of a listed report as it would
// print it, and the window writes it where the user chose.
TEST(CatalogueReportExport, AListedReportsTemplateComesFromTheSessionsReportHost)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    QTemporaryDir target;
    const QString file = target.filePath(QStringLiteral("Заявка.fr3"));
    QStringList asked;
    const SaveFileNameHandler previous =
        SetSaveFileNameHandler([&](const QString &Mask, const QString &, const QString &Proposed) {
            asked << Mask << Proposed;
            return file;
        });
    QByteArray standard;
    WhenModalShows<TViewOffersF>([&](TViewOffersF *session) {
        FbExecute(BRSRV->IBTransactionG(), QStringLiteral("insert into reports (id, name) values (48, ?)"),
                  {QStringLiteral("Заявка")});
        BRSRV->IBTransactionG().CommitRetaining();
        ASSERT_TRUE(DM->IntReports->Locate(QStringLiteral("NO"), QStringLiteral("48")));
        standard = DM->IntReports->FieldByName(QStringLiteral("REPORT"))->AsBytes();
        WhenModalShows<TConfigF>([](TConfigF *window) {
            DataSet &reports = *window->Source(QStringLiteral("ds_reports"))->GetDataSet();
            ASSERT_TRUE(reports.Locate(QStringLiteral("ID"), 48));
            QAction *save = window->Action(QStringLiteral("SaveStandartReportA"));
            ASSERT_TRUE(save->isEnabled());
            save->trigger();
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

    ASSERT_EQ(asked.size(), 2) << messages.Texts.join(u'|').toStdString();
    EXPECT_EQ(asked.at(0), QStringLiteral("*.fr3"));
    EXPECT_TRUE(asked.at(1).endsWith(QStringLiteral("Заявка"))) << asked.at(1).toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    ASSERT_FALSE(standard.isEmpty());
    EXPECT_EQ(written.readAll(), WriteReportTemplate(ReadReportTemplate(standard)));
}

// A built-in template without a menu of its own (the directions export) is
// chosen on the user reports page and saved from there, beside the list of
// connected reports that then takes it.
TEST(CatalogueReportExport, TheUserReportsPageSavesABuiltInTemplate)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    QTemporaryDir target;
    const QString file = target.filePath(QStringLiteral("directions.fr3"));
    QString proposed;
    const SaveFileNameHandler previous = SetSaveFileNameHandler([&](const QString &, const QString &, const QString &Name) {
        proposed = Name;
        return file;
    });
    QByteArray builtIn;
    bool connectedList = false;
    WhenModalShows<TViewOffersF>([&](TViewOffersF *session) {
        WhenModalShows<TConfigF>([&](TConfigF *window) {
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

    EXPECT_TRUE(connectedList);
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("Выгрузка направлений.fr3"))) << proposed.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << messages.Texts.join(u'|').toStdString();
    ASSERT_FALSE(builtIn.isEmpty());
    EXPECT_EQ(written.readAll(), builtIn);
}
