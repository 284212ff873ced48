#include "shell/main_f.h"
#include "offers/ui/view_offers_f.h"

#include "shell_test_support.h"

#include "catalogue/ui/config_f.h"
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
