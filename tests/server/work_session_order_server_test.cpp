/*
 * Runs the order server worker and its control panel on a real session with embedded databases,
 * while FakeOrderServer objects play the two remote servers. Most of the work happens in a lambda
 * given to RunInSession: it prepares the catalogue, runs an upload or a round, and examines the
 * requests the servers recorded. What must be checked after the session is copied into variables
 * outside the lambda. The session tests then wait for the clear thread and free BRSRV, in that
 * order. An ASSERT inside the lambda leaves only the lambda, so this ending still runs.
 */
#include "common/event_wait.h"
#include "fake_order_servers.h"
#include "fake_service_manager.h"
#include "worker_session_support.h"

#include "server/catalogue_exchange_marks.h"
#include "server/order_server_protocol.h"
#include "server/order_server_worker.h"
#include "server/ui/bm_control_f.h"
#include "server/work_session_order_server.h"
#include "offers/ui/view_offers_f.h"
#include "shell/login_f.h"
#include "shell/maintenance_hooks.h"

#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/settings/settings_values.h"
#include "data/maintenance/clear_thread.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/registry.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

// The mark lies under "BU", then the host, then the marker, so a mark for one server or one
// catalogue state says nothing about another.
bool UploadMarked(const QString &Host, const QString &Marker)
{
    return CatalogueExchangeMarks().Root()->NamedItem(QStringLiteral("BU"))->NamedItem(Host)->NamedItem(Marker)->AsBoolean();
}

} // namespace

// An order in German is answered from the German variant laid over the
// program's dictionary, the next order in Russian from the program's
// dictionary again.
TEST(WorkSessionOrderServer, EachOrdersLanguageLoadsItsDictionary)
{
    // The dictionary and the current language are shared by the process. The guard puts them back
    // on every way out of the test, so later tests find Russian.
    const auto restore = qScopeGuard([] {
        LoadLanguageResource(QStringLiteral("LNG"));
        SetCurrentLanguage(QStringLiteral("ru"));
    });
    WorkSessionOrderServer session;
    session.LoadLanguage(QStringLiteral("de"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Количество}")), QStringLiteral("Menge")) << "the variant's own";
    // The program's dictionary stays underneath: a key the variant does not have is still answered
    // in German from there.
    EXPECT_EQ(TranslateText(QStringLiteral("{Применить}")), QStringLiteral("Anwenden")) << "one the variant lacks";
    session.LoadLanguage(QStringLiteral("ru"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Количество}")), QStringLiteral("Количество"));
    // This switches the language without loading a dictionary. "Anzahl" instead of "Menge"
    // therefore shows that the load for Russian dropped the variant's entries, rather than only
    // hiding them behind another language.
    SetCurrentLanguage(QStringLiteral("de"));
    EXPECT_EQ(TranslateText(QStringLiteral("{Количество}")), QStringLiteral("Anzahl")) << "the program's dictionary";
}

// The upload from the session's embedded databases: the document carries
// "Белый" for an empty LamTypes and no pictures; the database copy opens
// without pictures and with only the second dictionary among the stored
// files. A copy that cannot be backed up sends nothing, leaves the mark
// unset and the session's catalogue where it was.
TEST(WorkSessionOrderServer, TheUploadSendsACleanedCatalogueCopy)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    QStringList journal;
    FakeOrderServer servers[2]{FakeOrderServer(0, journal), FakeOrderServer(1, journal)};
    // Both outlive the session, because the copy is opened and counted only after BRSRV is freed.
    QByteArray copy;
    int constructionTypes = 0;
    RunInSession(login, [&] {
        FbTransaction &catalogue = BRSRV->IBTransactionG();
        // Gives the catalogue a fixed value under id -4 before the marker is read from it below.
        FbExecute(catalogue, QStringLiteral("update or insert into params (id, expr) values (-4, ?) matching (id)"),
                  {QStringLiteral("{5A1C0F3E-0D5B-4B8E-9E51-2D9A6C7B1E42}")});
        // With no rows left, the single "Белый" in the document can only have been added by the
        // upload.
        FbExecute(catalogue, QStringLiteral("delete from lamtypes"));
        // Every row gets a picture, so their absence from the copy comes from the cleaning and not
        // from a catalogue that had none.
        FbExecute(catalogue, QStringLiteral("update goods set img = ?"), {QByteArray("picture")});
        FbExecute(catalogue, QStringLiteral("update profsys set dsc_img = ?"), {QByteArray("picture")});
        // Of these three rows only 10005 may reach the copy. Its neighbour 10006 and the low id 7
        // catch a filter that takes a range instead of the one id.
        for (const int id : {7, 10005, 10006})
            FbExecute(catalogue, QStringLiteral("update or insert into userparams (id, zres) values (?, ?) matching (id)"),
                      {id, QByteArray("stored file")});
        // A backup reads in a transaction of its own and sees only what is committed.
        TBRSRV::CommitTransaction(catalogue);
        ASSERT_GT(CountOf(catalogue, QStringLiteral("select count(*) from goods where img is not null")), 0);
        constructionTypes = CountOf(catalogue, QStringLiteral("select count(*) from constrtypes"));
        // The marker and the database name are kept to show at the end that the failed upload left
        // the session on the same catalogue.
        const QString marker = TBRSRV::GetObnGUI(BRSRV->wq());
        const QString catalogueName = BRSRV->IBDatabaseG().DatabaseName();

        WorkSessionOrderServer session;
        QTimer timerR;
        OrderServerWorkerSetup setup;
        setup.Hosts = {servers[0].Host(), servers[1].Host()};
        setup.Ports = FreePorts();
        // The worker uses the session and the timer by reference, so both are declared before it
        // and destroyed after it.
        OrderServerWorker worker(session, timerR, setup);
        worker.FormCreate();
        EXPECT_EQ(worker.UploadCatalogue(0, marker).Result, QStringLiteral("ok"));
        EXPECT_TRUE(UploadMarked(servers[0].Host(), marker));
        // The form carries the catalogue twice: "data" holds the document and "file_data_full" the
        // database copy. If no request came, value(0) gives an empty one, and the checks below
        // fail instead of reading past the list.
        const QMap<QString, QString> fields = FormFields(servers[0].Requests(QStringLiteral("update_base")).value(0));
        TECXMLParser document;
        DecodeDocumentPayload(fields.value(QStringLiteral("data")), document);
        TXMLItem *root = document.Root();
        TXMLItem *laminations = root->NamedItem(QStringLiteral("LamTypes"));
        ASSERT_EQ(laminations->SubItemCount(), 1);
        EXPECT_EQ(laminations->SubItems(0)->NamedItem(QStringLiteral("Name"))->Text(), QStringLiteral("Белый"));
        TXMLItem *systems = root->NamedItem(QStringLiteral("ProfSys"));
        ASSERT_GT(systems->SubItemCount(), 0);
        // The index is asked for because a negative one means that the item is absent, while an
        // empty text could also come from an item that is present. Both names a picture could
        // travel under are checked.
        EXPECT_LT(systems->SubItems(0)->IndexOfName(QStringLiteral("dsc_img")), 0);
        EXPECT_LT(systems->SubItems(0)->IndexOfName(QStringLiteral("dsc_img_blob")), 0);
        EXPECT_EQ(root->NamedItem(QStringLiteral("LamNames"))->NamedItem(QStringLiteral("L3"))->Text(),
                  QStringLiteral("{В массе}"));
        // R1 in the document is compared with the session's value 1001.
        EXPECT_EQ(root->NamedItem(QStringLiteral("RParams"))->NamedItem(QStringLiteral("R1"))->Text(),
                  DM->Values().Text(1001));
        copy = DecodeBytesPayload(fields.value(QStringLiteral("file_data_full")), MaxCatalogueBytes);

        // The backup finds no catalogue.
        const QString dataFolder = Connection().DataFolder;
        // Points the session at a folder that does not exist, so the backup fails.
        // EXPECT_ANY_THROW catches the exception, so the next line always puts the folder back
        // before the session is used further.
        Connection().DataFolder = dataFolder + QStringLiteral("missing/");
        EXPECT_ANY_THROW(worker.UploadCatalogue(1, marker));
        Connection().DataFolder = dataFolder;
        // Slot 1 is used for the failure because slot 0 already has a request and a mark from the
        // successful upload; here both must still be missing.
        EXPECT_TRUE(servers[1].Requests(QStringLiteral("update_base")).isEmpty());
        EXPECT_FALSE(UploadMarked(servers[1].Host(), marker));
        EXPECT_EQ(BRSRV->IBDatabaseG().DatabaseName(), catalogueName);
        EXPECT_EQ(TBRSRV::GetObnGUI(BRSRV->wq()), marker);
    });
    WaitForClearThread();
    FreeBRSRV();

    QTemporaryDir folder;
    // Firebird opens a database by file name, so the bytes go to disk first, and the file is
    // closed before connecting so that nothing stays in its write buffer.
    const QString file = folder.filePath(QStringLiteral("COPY.FDB"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(copy);
    written.close();
    FbConnection opened;
    opened.SetDatabaseName(file);
    opened.SetUserName(QStringLiteral("SYSDBA"));
    FbTransaction &t = opened.DefaultTransaction();
    // Rows have to remain while their pictures are gone: this rules out a cleaning that deletes
    // the goods themselves.
    EXPECT_GT(CountOf(t, QStringLiteral("select count(*) from goods")), 0);
    EXPECT_EQ(CountOf(t, QStringLiteral("select count(*) from goods where img is not null")), 0);
    EXPECT_EQ(CountOf(t, QStringLiteral("select count(*) from profsys where dsc_img is not null")), 0);
    EXPECT_EQ(CountOf(t, QStringLiteral("select count(*) from constrtypes")), constructionTypes)
        << "tables without pictures keep their rows";
    EXPECT_EQ(CountOf(t, QStringLiteral("select count(*) from userparams")), 1);
    EXPECT_EQ(CountOf(t, QStringLiteral("select count(*) from userparams where id = 10005")), 1);
    t.Commit();
}

// The worker on the real session: an order of slot 0 is loaded from its
// exchange document as a new local order with both windows, calculated, and
// its result goes to both servers, slot 0 first, without PDF.
TEST(WorkSessionOrderServer, ARoundLoadsAnOrderOfTwoWindowsAndPostsItsResult)
{
    FixtureCatalogueLogin fixture;
    FirstStartLogin &login = fixture.Login;
    ASSERT_TRUE(login.Prepared);
    TECXMLParser &order = fixture.Order;

    QStringList journal;
    FakeOrderServer servers[2]{FakeOrderServer(0, journal), FakeOrderServer(1, journal)};
    RunInSession(login, [&] {
        const QString marker = TBRSRV::GetObnGUI(BRSRV->wq());
        // Both servers report the session's own marker, the same one the order's answer carries
        // below.
        for (FakeOrderServer &server : servers)
            server.UpdTime = marker;
        // Only slot 0 lists the order, yet the result is expected at both servers.
        servers[0].Orders << QStringLiteral("{R1}");
        servers[0].OrderInfo.insert(QStringLiteral("{R1}"), OrderInfoAnswer(marker, QStringLiteral("3"), order));
        // Taken before the round, so that the order it loads shows as exactly one more record.
        const int ordersBefore = DM->offers->RecordCount();

        WorkSessionOrderServer session;
        QTimer timerR;
        OrderServerWorkerSetup setup;
        setup.Hosts = {servers[0].Host(), servers[1].Host()};
        setup.Ports = FreePorts();
        setup.SUser = QStringLiteral("dealer7");
        // The setup takes the password in its stored, scrambled form.
        setup.SPas = ScrambleStoredPassword(QStringLiteral("secret"));
        // Declared before the worker, so the folder is removed only after the worker is gone.
        const QTemporaryDir results;
        setup.ResultsFolder = results.path() + QLatin1Char('/');
        OrderServerWorker worker(session, timerR, setup);
        worker.FormCreate();
        // Calling the timer's handler directly runs one round at once, without waiting for the
        // interval of timerR.
        worker.TimerRTimer();

        EXPECT_EQ(worker.RQ(), 1) << worker.LogLines().join(QLatin1Char('\n')).toStdString();
        // A journal entry is the slot, a colon and the function, so this list checks the order
        // between the two servers as well as the number of posts.
        EXPECT_EQ(journal.filter(QStringLiteral("offer_set_info")),
                  (QStringList{QStringLiteral("0:offer_set_info"), QStringLiteral("1:offer_set_info")}));
        EXPECT_EQ(DM->offers->RecordCount(), ordersBefore + 1) << "one new local order, of the kind listed";
        // Read from the record the dataset stands on after the round; the ID in each posted result
        // must match it.
        const QString loadedID = DM->offers->FieldByName(QStringLiteral("ID"))->AsString();
        for (FakeOrderServer &server : servers) {
            const QList<HttpRequest> results = server.Requests(QStringLiteral("offer_set_info"));
            ASSERT_EQ(results.size(), 1);
            const QMap<QString, QString> fields = FormFields(results.first());
            EXPECT_EQ(fields.value(QStringLiteral("guid")), QStringLiteral("{R1}"));
            EXPECT_TRUE(fields.value(QStringLiteral("data_out_pdf")).isEmpty()) << "no PDF was asked";
            TECXMLParser result;
            DecodeDocumentPayload(fields.value(QStringLiteral("data_out")), result);
            TXMLItem *constructions = result.Root()->NamedItem(QStringLiteral("Constructions"));
            // One construction for each of the order's two windows. Each has to carry a PT other
            // than -1 and an empty Error, so one calculated window cannot hide the failure of the
            // other.
            ASSERT_EQ(constructions->SubItemCount(), 2);
            for (int i = 0; i < constructions->SubItemCount(); ++i) {
                TXMLItem *construction = constructions->SubItems(i);
                EXPECT_NE(construction->NamedItem(QStringLiteral("OFFERXML"))->NamedItem(QStringLiteral("PT"))->Text(),
                          QStringLiteral("-1"));
                EXPECT_TRUE(construction->NamedItem(QStringLiteral("MODELXML"))->NamedItem(QStringLiteral("Error"))->Text().isEmpty());
            }
            EXPECT_EQ(result.Root()->NamedItem(QStringLiteral("OfferFields"))->NamedItem(QStringLiteral("ID"))->Text(),
                      loadedID);
        }
        EXPECT_FALSE(worker.LogLines().join(QLatin1Char('\n')).contains(QStringLiteral("Ошибка")))
            << worker.LogLines().join(QLatin1Char('\n')).toStdString();

        // A barcode of the session's own user is scanned by the station
        // window; the user's production area takes a code that names no
        // item as free text: taken, with no order to name.
        TECXMLParser scan;
        // The scan has to name the session's own user to be handled by the station window of this
        // session.
        scan.Root()->NamedItem(QStringLiteral("User"))->SetText(session.SessionUserName());
        scan.Root()->NamedItem(QStringLiteral("Barcode"))->SetText(QStringLiteral("0042"));
        servers[0].Barcodes << QStringLiteral("{B1}");
        servers[0].BarcodeInfo.insert(QStringLiteral("{B1}"),
                                      PayloadAnswer(QStringLiteral("data_in"), EncodeDocumentPayload(scan)));
        // The barcode was added after the first round, so this second round is the one that
        // fetches and answers it.
        worker.TimerRTimer();
        const QList<HttpRequest> answers = servers[0].Requests(QStringLiteral("barcode_set_info"));
        ASSERT_EQ(answers.size(), 1) << worker.LogLines().join(QLatin1Char('\n')).toStdString();
        TECXMLParser answer;
        DecodeDocumentPayload(FormFields(answers.first()).value(QStringLiteral("data_out")), answer);
        // Status 1 with an empty info is the answer to a code that was taken but belongs to no
        // order.
        EXPECT_EQ(answer.Root()->NamedItem(QStringLiteral("status"))->Text(), QStringLiteral("1"));
        EXPECT_EQ(answer.Root()->NamedItem(QStringLiteral("info"))->Text(), QString());
    });
    WaitForClearThread();
    FreeBRSRV();
}

// "{Сервер заказов}" of the orders window opens the panel over it, with the
// worker unit's state and the session's login to install with.
TEST(WorkSessionOrderServer, TheOrdersWindowOpensTheControlPanel)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    FakeServiceManager manager;
    manager.State = ServiceManager::Running;
    // The hook is shared by the process and holds a reference to the local manager, so it has to
    // be cleared before this test returns.
    ShellMaintenanceHooks().ShowServerPanel = [&manager](QWidget *Parent) { ShowSessionControlPanel(manager, Parent); };
    QString state;
    bool installable = false;
    RunInSession(login, [&] {
        // Has to be set up before the trigger below, because a modal panel keeps that call from
        // returning until it is closed. The click on BitBtnOk closes it; without the click the
        // test would hang.
        WhenModalShows<TBMControlF>([&](TBMControlF *panel) {
            // The panel learns the service state while events are served, so the label is read
            // only once the status has become Running.
            ServeEventsUntil([panel] { return panel->SVCStatus() == ServiceManager::Running; });
            state = panel->LabelStatus->text();
            installable = panel->InstallA->isEnabled();
            panel->BitBtnOk->click();
        });
        ASSERT_TRUE(ViewOffersF->WmControlA->isVisible());
        ViewOffersF->WmControlA->trigger();
    });
    ShellMaintenanceHooks().ShowServerPanel = nullptr;
    WaitForClearThread();
    FreeBRSRV();
    // The panel no longer exists here, so the label's text and the button's state were copied
    // while it was open.
    EXPECT_EQ(state, QStringLiteral("запущена"));
    EXPECT_TRUE(installable);
}

// "SendBase" of the session runs the manual upload on a panel nobody sees:
// no message shows, the server holding the session's marker is left alone
// and the other gets the catalogue.
TEST(WorkSessionOrderServer, TheSessionsSendBaseUploadsWithoutShowingAnything)
{
    FirstStartLogin login;
    ASSERT_TRUE(login.Prepared);
    QStringList journal;
    FakeOrderServer servers[2]{FakeOrderServer(0, journal), FakeOrderServer(1, journal)};
    FakeServiceManager manager;
    int shown = 0;
    RunInSession(login, [&] {
        const QString key = QStringLiteral("\\Software\\Qel\\Brelmox");
        // SendSessionBase takes no hosts, so the fake servers are made known through the two
        // registry values.
        SaveStringToRegistry(RegistryCurrentUser, key, QStringLiteral("OrderServer1"), servers[0].Host());
        SaveStringToRegistry(RegistryCurrentUser, key, QStringLiteral("OrderServer2"), servers[1].Host());
        FbExecute(BRSRV->IBTransactionG(),
                  QStringLiteral("update or insert into params (id, expr) values (-4, ?) matching (id)"),
                  {QStringLiteral("{0B7D2E55-31A4-4C0F-8F3B-6D2E9A41C7F0}")});
        TBRSRV::CommitTransaction(BRSRV->IBTransactionG());
        // Server 0 already has the current marker and server 1 a different one, so only server 1
        // needs the catalogue.
        servers[0].UpdTime = TBRSRV::GetObnGUI(BRSRV->wq());
        servers[1].UpdTime = QStringLiteral("older");
        // Counts any message and answers it with OK at once, so an unexpected dialog fails the
        // check on shown instead of blocking the test. The former handler is put back after the
        // upload.
        const MessageDialogHandler previous = SetMessageDialogHandler([&shown](const QString &, TMsgDlgType, TMsgDlgButtons) {
            ++shown;
            return int(mrOk);
        });
        SendSessionBase(manager, nullptr);
        SetMessageDialogHandler(previous);
    });
    BMRequestType() = 1;
    WaitForClearThread();
    FreeBRSRV();
    EXPECT_EQ(shown, 0);
    // The whole journal is compared: each server is asked once, with an entry that names no
    // function, and then only slot 1 receives update_base. An extra request to either server would
    // fail here.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("0:"), QStringLiteral("1:"), QStringLiteral("1:update_base")}));
}
