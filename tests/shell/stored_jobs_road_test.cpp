// As a user would: a stored cut job's report 39 from the orders window's job
// list, run again into the preview.

#include "shell/login_f.h"
#include "shell/temp_f.h"

#include "shell_test_support.h"

#include "common/widget_support.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/ui/dict_u.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/cut_jobs.h"
#include "offers/ui/cuts_panel.h"
#include "offers/ui/view_offers_f.h"
#include "platform/fb/fb_statement.h"
#include "platform/report/prepared_report.h"
#include "platform/ui/report/report_preview.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A job of one frame profile cut from two bars, as the optimisation step stores it.
QByteArray StoredFrameJob()
{
    TECXMLParser document;
    TXMLItem *root = document.Root();
    root->SetName(QStringLiteral("OptResult"));
    root->NamedItem(QStringLiteral("Settings"))->NamedItem(QStringLiteral("PartName"))->SetText(QStringLiteral("П1-01"));
    TXMLItem *item = root->NamedItem(QStringLiteral("OptData"))->New();
    item->NamedItem(QStringLiteral("Name"))->SetText(QStringLiteral("Рама 70"));
    item->NamedItem(QStringLiteral("Color_Name"))->SetText(QStringLiteral("белый"));
    TXMLItem *bar = item->NamedItem(QStringLiteral("Bars"))->New();
    bar->NamedItem(QStringLiteral("QTY"))->SetAsInteger(2);
    bar->NamedItem(QStringLiteral("Length"))->SetAsInteger(6000);
    // Four pieces of 1450 take 5800 of the 6000 bar. The 150 in RecLength1 is stored as given and
    // not worked out from them, so the test can look for it in the print as a value of its own.
    bar->NamedItem(QStringLiteral("Pieces"))->SetText(QStringLiteral("1450, 1450, 1450, 1450"));
    bar->NamedItem(QStringLiteral("RecLength1"))->SetAsInteger(150);
    // The three keys must be the ones the cut jobs code reads with, since these bytes go straight
    // into the b1 field of the cuts row.
    return document.SaveToBytesCompressed(CutJobStartKey, CutJobMultKey, CutJobAddKey);
}

} // namespace

TEST(StoredJobsRoad, ReportThirtyNineOfAStoredJobOpensInThePreview)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    TLoginF &window = login.Window();
    // Filled deep inside the nested handlers and read after the connect returns, so it has to
    // outlive them all.
    QStringList printed;
    // Each handler is set before the action that opens its window, because a modal window holds up
    // the trigger call until it is closed.
    WhenModalShows<TViewOffersF>([&](TViewOffersF *session) {
        FbExecute(BRSRV->Transaction(dbCutting),
                  QStringLiteral("insert into cuts (id, pid, sn, name, getrec, storerec, b1) values (1, 0, 1, 'П1-01', 0, 0, ?)"),
                  {StoredFrameJob()});
        TBRSRV::CommitTransaction(BRSRV->Transaction(dbCutting));
        FbExecute(BRSRV->Transaction(dbCatalogue),
                  QStringLiteral("insert into reports (id, name) values (39, 'Раскрой профилей')"));
        TBRSRV::CommitTransaction(BRSRV->Transaction(dbCatalogue));
        // Reopening runs the query again, so that the report 39 row just committed is among the
        // records.
        DM->Reports->Close();
        DM->Reports->Open();
        WhenModalShows<TDictFrm>([&](TDictFrm *jobs) {
            CutJobsPanel *panel = TempF->PanelCuts;
            EXPECT_TRUE(jobs->isAncestorOf(panel));
            ASSERT_TRUE(panel->CutsRunReportsA->isEnabled());
            // Called directly in place of showing the menu, before its actions are gone through.
            panel->PopupMenuReportsPopup();
            // Entries other than 39 are unchecked as well, so that one report alone is run.
            for (QAction *item : panel->PopupMenuReports->actions())
                item->setChecked(item->data().toInt() == 39);
            WhenModalShows<ReportPreviewForm>([&](ReportPreviewForm *preview) {
                const PreparedReport *pages = preview->Preview->Pages();
                ASSERT_NE(pages, nullptr);
                // Texts are gathered from all pages, so the checks do not depend on where the
                // report places them.
                for (const PreparedPage &page : pages->Pages())
                    for (const PreparedObject &object : page.Objects)
                        printed << object.Text;
                SaveScreenshot(*preview, QStringLiteral("report39_preview.png"));
                // Closing the preview lets the run action return, after which the job list and
                // then the session are closed in turn.
                preview->reject();
            });
            panel->CutsRunReportsA->trigger();
            jobs->ButtonCancel->click();
        });
        session->CutsA->trigger();
        session->done(QDialog::Accepted);
    });
    MessageLog messages(mrOk);
    window.ConnectA->trigger();
    EXPECT_TRUE(printed.contains(QStringLiteral("Задание: П1-01"))) << printed.join(u'|').toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("1450, 1450, 1450, 1450")));
    // The list is searched for a whole text, so the "1450, ..." line cannot stand in for this one.
    EXPECT_TRUE(printed.contains(QStringLiteral("150")));
    // The clear thread has to be done before BRSRV is freed.
    WaitForClearThread();
    FreeBRSRV();
}
