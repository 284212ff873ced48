/*
 * Runs the database commands of the catalogue window against embedded catalogue and orders
 * databases and checks the rows, files, log lines and messages they leave. Some tests call a
 * DatabaseServices object whose callbacks fill Log; others open the window, trigger its actions
 * and read Memo1 and Messages. A command that opens an input box needs its handler installed
 * beforehand, and the handler also keeps the suggestion the box came with. Refused inserts and
 * deletes are provoked by triggers inside the database, after which committed data is read back.
 */
#include "config_window_support.h"

#include "catalogue/catalogue_hooks.h"
#include "catalogue/services/database_services.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/dm_hooks.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"

#include "common/widget_support.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>

// The catalogue window's database services on embedded databases.
class DatabaseServicesTest : public ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        // The offcut stock tables come with the main data module.
        for (const char *table : {"OstProfilesHistory", "OstProfilesProfiles"})
            Exec(dbOrders, QStringLiteral("create table ") + QString::fromLatin1(table) + QStringLiteral(" (ID integer)"));
    }
    void TearDown() override
    {
        // The handler from AnswerInput captures this fixture, so it has to go first; a box opened
        // later would write into a destroyed object.
        SetInputQueryHandler(nullptr);
        // One test hooks a lambda that refers to its own local counter, which no longer exists
        // when this runs.
        TDM::Hooks().SetObnLabels = nullptr;
        ConfigWindowTest::TearDown();
    }

    QStringList Lines() const { return Log; }
    // The first callback empties Log and the second appends to it, so Log stands in for the
    // window's memo. Both hold this, so the returned object must not outlive the fixture.
    DatabaseServices Services()
    {
        return DatabaseServices(*module, {[this] { Log.clear(); }, [this](const QString &Line) { Log << Line; }});
    }
    // The folder is made first, since QFile creates no missing folders. ASSERT_TRUE returns from
    // this helper alone, so after a failed open the test goes on without the file. The destructor
    // closes the file, so its bytes are written out once the call returns.
    static void Write(const QString &Path, const QByteArray &Bytes)
    {
        QDir().mkpath(QFileInfo(Path).absolutePath());
        QFile file(Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Bytes);
    }
    QByteArray Row(int ID) { return Stored(QStringLiteral("select zres from userparams where id = ?"), {ID}).toByteArray(); }
    // Answers the input box with Typed and keeps what it offered.
    void AnswerInput(const QString &Typed, bool Confirmed = true)
    {
        // Value brings the suggestion in and takes the answer out, so the suggestion is saved
        // before it is overwritten. Typed and Confirmed are captured by value because the box
        // opens after AnswerInput has returned.
        SetInputQueryHandler([this, Typed, Confirmed](const QString &, const QString &, QString &Value) {
            Offered << Value;
            Value = Typed;
            return Confirmed;
        });
    }

    QStringList Log;
    QStringList Offered;
};

TEST_F(DatabaseServicesTest, TemplatesPackFromBothFoldersAndTheClientsCopyWins)
{
    const PackedFileFolders folders{folder.Path(QStringLiteral("prog/REPORTS/")), folder.Path(QStringLiteral("prog/SCRIPTS/")),
                                    folder.Path(QStringLiteral("client/reports/")),
                                    folder.Path(QStringLiteral("client/scripts/"))};
    Write(folders.Reports + QStringLiteral("offer.fr3"), "program's offer");
    Write(folders.ClientReports + QStringLiteral("offer.fr3"), "client's offer");
    Write(folders.Scripts + QStringLiteral("MakeBeforeOptim.pas"), "begin end.");
    DatabaseServices services = Services();

    // The result counts packed files, not rows: offer.fr3 lies in both report folders, which gives
    // 2, although both copies go to id 650. The program's copy is packed first and the client's
    // second, so the client's bytes are what remains.
    EXPECT_EQ(services.LoadRep(650, QStringLiteral("offer.fr3"), folders), 2);
    EXPECT_EQ(DecompressBytes(Row(650)), QByteArray("client's offer"));
    EXPECT_EQ(Stored(QStringLiteral("select name from userparams where id = 650")).toString(), QStringLiteral("offer.fr3"));
    ASSERT_EQ(Log.size(), 2);
    EXPECT_EQ(Log[0], QStringLiteral("Файл \"%1\" упакован в базу данных.").arg(QDir::toNativeSeparators(folders.Reports + QStringLiteral("offer.fr3"))));
    EXPECT_TRUE(Log[1].contains(QStringLiteral("client"))) << Log[1].toStdString();

    Log.clear();
    EXPECT_EQ(services.LoadRep(651, QStringLiteral("drawing.fr3"), folders), 0);
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_TRUE(Stored(QStringLiteral("select count(*) from userparams where id = 651")).toInt() == 0);

    services.CompactScripts(folders);
    // Compared without decompressing, unlike the report above: row 604 holds the plain source
    // bytes.
    EXPECT_EQ(Row(604), QByteArray("begin end."));
    // Log was emptied before the call for the missing drawing.fr3, which added nothing, so the
    // four lines belong to CompactScripts.
    EXPECT_EQ(Log.size(), 4) << Log.join(QLatin1Char('|')).toStdString();
}

TEST_F(DatabaseServicesTest, RemovingFormsLeavesScriptsAndRowsOutsideTheTemplateTable)
{
    // Of these ids 650, 669, 672, 10001 and 10499 go with the forms, 600 goes later with the
    // scripts, and 100100 survives both commands.
    for (const int id : {600, 650, 669, 672, 10001, 10499, 100100})
        Exec(dbCatalogue, QStringLiteral("insert into userparams (id, name) values (?, ?)"),
             {id, QStringLiteral("f%1").arg(id)});
    Open();
    Trigger("ClearFormsA");
    EXPECT_EQ(Messages, (QStringList{QStringLiteral("Удалить формы из базы данных?"), QStringLiteral("Операция выполнена.")}));
    EXPECT_EQ(Stored(QStringLiteral("select list(id) from (select id from userparams order by id)")).toString(),
              QStringLiteral("600,100100"));
    EXPECT_EQ(window->Memo1->toPlainText().split(QLatin1Char('\n')).mid(0, 2),
              (QStringList{QStringLiteral("Удаление форм из базы данных."),
                           QStringLiteral("Файл \"f650\" удален из базы данных.")}));

    Trigger("ClearScriptsA");
    EXPECT_EQ(Stored(QStringLiteral("select list(id) from userparams")).toString(), QStringLiteral("100100"));
    Trigger("ClearFormsA");
    // With no form left, the log is a heading, an empty line and the closing line. The whole text
    // is compared, so lines left over from the previous command would show.
    EXPECT_EQ(window->Memo1->toPlainText().split(QLatin1Char('\n')),
              (QStringList{QStringLiteral("Удаление форм из базы данных."), QString(), QStringLiteral("Операция выполнена.")}));
}

TEST_F(DatabaseServicesTest, TheUpdateNumberIsOfferedWrittenWithItsStampAndRefusedWhenNoInteger)
{
    int labels = 0;
    TDM::Hooks().SetObnLabels = [&labels] { ++labels; };
    Open();
    AnswerInput(QStringLiteral("12a"));
    // Called directly, because Qt does not support an exception leaving a slot through the signal
    // that invoked it.
    EXPECT_THROW(window->IncObnVerAExecute(), EConfigError);
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from params where id in (-1, 0)")).toInt(), 0);

    AnswerInput(QStringLiteral("1"));
    Offered.clear();
    Trigger("IncObnVerA");
    // The suggestion is the stored number plus one: 1 while row -1 is missing, and 2 further down,
    // once that row holds 1.
    EXPECT_EQ(Offered, QStringList{QStringLiteral("1")});
    EXPECT_EQ(Stored(QStringLiteral("select expr from params where id = -1")).toString(), QStringLiteral("1"));
    const QString stamp = Stored(QStringLiteral("select expr from params where id = 0")).toString();
    // The stamp follows the clock, so its form is checked and not its value: two digits each for
    // hour, minute and month, one or two for the day, as in 10:00 - 1.01.2026.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d - \\d{1,2}\\.\\d\\d\\.\\d{4}$")).match(stamp).hasMatch())
        << stamp.toStdString();
    EXPECT_EQ(labels, 1);
    EXPECT_EQ(Messages.last(), QStringLiteral("Операция выполнена."));

    // Confirming the same number writes both rows anew.
    Offered.clear();
    AnswerInput(QStringLiteral("2"));
    Trigger("IncObnVerA");
    EXPECT_EQ(Offered, QStringList{QStringLiteral("2")});
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from params where id in (-1, 0)")).toInt(), 2);
}

TEST_F(DatabaseServicesTest, TheMinimumBuildShowsInItsCaption)
{
    CatalogueSessionHooks().ProgramBuild = [] { return 34; };
    Open();
    QAction *action = window->Action(QStringLiteral("SetMinverA"));
    EXPECT_EQ(action->text(), QStringLiteral("Минимальная сборка - 000"));
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from params where id = -3")).toInt(), 0);

    AnswerInput(QStringLiteral("build"));
    EXPECT_THROW(window->SetMinverAExecute(), EConfigError);
    // The suggestion is the program's own build from the hook, not the 000 of the caption, and it
    // is recorded even though the answer is then refused.
    EXPECT_EQ(Offered, QStringList{QStringLiteral("34")});
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from params where id = -3")).toInt(), 0);

    AnswerInput(QStringLiteral("35"));
    Trigger("SetMinverA");
    EXPECT_EQ(action->text(), QStringLiteral("Минимальная сборка - 35"));
    EXPECT_EQ(Stored(QStringLiteral("select expr from params where id = -3")).toString(), QStringLiteral("35"));
}

// A number the database refuses to store leaves the stored ones as they
// were, also after the session's next commit: the old rows go only with the
// new ones in their place.
TEST_F(DatabaseServicesTest, ARefusedNumberKeepsTheStoredOnes)
{
    for (const auto &[id, expr] : {std::pair{-1, "5"}, std::pair{0, "10:00 - 1.01.2026"}, std::pair{-3, "30"}})
        Exec(dbCatalogue, QStringLiteral("insert into params (id, expr) values (?, ?)"), {id, QString::fromLatin1(expr)});
    Exec(dbCatalogue, QStringLiteral("create exception e_refused 'refused'"));
    // The trigger stops the insert of 77 but no delete, so a service that removed the old rows
    // first would fail with that deletion still pending.
    Exec(dbCatalogue, QStringLiteral("create trigger params_refused for params before insert as begin "
                                     "if (new.expr = '77') then exception e_refused; end"));
    DatabaseServices services = Services();
    EXPECT_THROW(services.SetUpdateNumber(QStringLiteral("77"), QDateTime::currentDateTime()), Exception);
    EXPECT_THROW(services.SetMinimumBuild(QStringLiteral("77")), Exception);
    // Makes permanent whatever the two refused calls left open in the session's transaction, so a
    // deletion that was not undone would show in the query below.
    TBRSRV::CommitTransaction(module->IBTransactionG());
    EXPECT_EQ(Committed(dbCatalogue, QStringLiteral("select list(id || '=' || expr, ';') from "
                                                    "(select id, expr from params where id in (-3, -1, 0) order by id)"))
                  .toString(),
              QStringLiteral("-3=30;-1=5;0=10:00 - 1.01.2026"));
}

TEST_F(DatabaseServicesTest, TheOrdersWipeTakesShiftAndACancelAsTheLastAnswer)
{
    // The ids are drawn from the generators, which moves these off 0, so that their reset can be
    // seen after the wipe.
    const auto fill = [this] {
        Exec(dbOrders, QStringLiteral("insert into offers (id) values (gen_id(offers_id, 1))"));
        Exec(dbOrders, QStringLiteral("insert into parts (id) values (gen_id(parts_id, 1))"));
        Exec(dbOrders, QStringLiteral("insert into opthistory (name) values ('x')"));
    };
    const auto count = [this](const char *Table) {
        return Committed(dbOrders, QStringLiteral("select count(*) from ") + QString::fromLatin1(Table)).toInt();
    };
    fill();
    Open();
    QList<int> answers;
    // Answers are used up in order, one per dialog. Once they run out the handler says OK, which
    // takes care of the closing message.
    SetMessageDialogHandler([this, &answers](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        Messages << Text;
        return answers.isEmpty() ? int(mrOk) : answers.takeFirst();
    });
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    // OK as the fourth answer leaves the order in place, although the closing message still
    // appears. The later run, with mrCancel in that position, is the one that wipes.
    answers = {mrOk, mrOk, mrOk, mrOk};
    Trigger("ClearBaseA");
    EXPECT_EQ(count("offers"), 1);
    EXPECT_EQ(Messages.last(), QStringLiteral("Операция выполнена."));
    EXPECT_EQ(window->Memo1->toPlainText().split(QLatin1Char('\n')).first(), QStringLiteral("Очистка базы данных заказов."));

    Messages.clear();
    // the order's payment and its position's rows, and a client's payment
    // made without an order
    const int order = Committed(dbOrders, QStringLiteral("select max(id) from offers")).toInt();
    Exec(dbOrders, QStringLiteral("insert into constructions (id, pid) values (gen_id(constructions_id, 1), ?)"),
         {order});
    // A step of 0 reads the generator without moving it, which gives the id of the construction
    // inserted just above.
    Exec(dbOrders, QStringLiteral("insert into constructions_oc (pid, name) values (gen_id(constructions_id, 0), 'x')"));
    Exec(dbOrders, QStringLiteral("insert into pays (id, offers_id, clients_id, zsum) values (1, ?, 7, 500)"), {order});
    // An offers_id of 0 here and a null in the next row both mean a payment without an order, and
    // both rows have to survive.
    Exec(dbOrders, QStringLiteral("insert into pays (id, offers_id, clients_id, zsum) values (2, 0, 7, 300)"));
    Exec(dbOrders, QStringLiteral("insert into pays (id, clients_id, zsum) values (3, 7, 200)"));
    answers = {mrOk, mrOk, mrOk, mrCancel};
    Trigger("ClearBaseA");
    EXPECT_EQ(Messages.size(), 5) << Messages.join(QLatin1Char('|')).toStdString();
    for (const char *table : {"offers", "parts", "constructions", "opthistory", "constructions_oc"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_EQ(Committed(dbOrders, QStringLiteral("select list(id) from (select id from pays order by id)")).toString(),
              QStringLiteral("2,3"));
    for (const char *generator : {"offers_id", "parts_id", "constructions_id"})
        EXPECT_EQ(Committed(dbOrders, QStringLiteral("select gen_id(") + QString::fromLatin1(generator) +
                                          QStringLiteral(", 0) from rdb$database"))
                      .toInt(),
                  0)
            << generator;
}

TEST_F(DatabaseServicesTest, AFailingWipeDeletesNothing)
{
    Exec(dbOrders, QStringLiteral("insert into offers (id) values (gen_id(offers_id, 1))"));
    // The trigger below fires per deleted row, so the wipe fails only if opthistory has a row to
    // delete.
    Exec(dbOrders, QStringLiteral("insert into opthistory (name) values ('x')"));
    Exec(dbOrders, QStringLiteral("create exception e_kept 'kept'"));
    Exec(dbOrders, QStringLiteral("create trigger opthistory_kept for opthistory before delete as begin exception e_kept; end"));
    EXPECT_THROW(Services().WipeOrders(), Exception);
    EXPECT_EQ(Committed(dbOrders, QStringLiteral("select count(*) from offers")).toInt(), 1);
    // Firebird generators stand outside transactions and a rollback does not restore them, so a
    // value above 0 shows that no reset had been made when the delete failed.
    EXPECT_GT(Committed(dbOrders, QStringLiteral("select gen_id(offers_id, 0) from rdb$database")).toInt(), 0);
}

TEST_F(DatabaseServicesTest, TheBackupLeavesTwoDatabasesInTheArchiveFolder)
{
    Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'Профили')"));
    const QStringList files = Services().MakeBackup(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 1)));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], folder.Path(QStringLiteral("archive/_BRGLOBAL_2026-03-05_09.07.01.fdb")));
    EXPECT_EQ(files[1], folder.Path(QStringLiteral("archive/_BRPRICES_2026-03-05_09.07.01.fdb")));
    EXPECT_EQ(CommittedValue(files[0], QStringLiteral("select name from goodcat where id = 1")).toString(),
              QStringLiteral("Профили"));
    EXPECT_EQ(CommittedValue(files[1], QStringLiteral("select count(*) from matprices")).toInt(), 0);

    // The same stamp again: the server refuses, and nothing half written stays.
    EXPECT_THROW(Services().MakeBackup(QDateTime(QDate(2026, 3, 5), QTime(9, 7, 1))), Exception);
    // The first call's copy has the very name the refused call asked for, so cleaning up after the
    // refusal must spare it.
    EXPECT_TRUE(QFileInfo::exists(files[0]));
}

// The service page with a command's log, as a user sees it.
class ServicePageScreenshots : public ConfigWindowTest {};

TEST_F(ServicePageScreenshots, ServicePage)
{
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name) values (5, 1, 'Рама')"));
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name) values (9, 1, 'РАМА')"));
    TConfigF &form = Open();
    form.resize(1280, 800);
    form.PageControlGlobal->setCurrentWidget(form.findChild<QWidget *>(QStringLiteral("TabSheetService")));
    Trigger("DeleteDO");
    form.show();
    // Layout and painting may still wait in the event queue after show, so they are processed
    // before the picture is taken.
    QApplication::processEvents();
    const QImage shot = SaveScreenshot(form, QStringLiteral("catalogue_service.png"));
    EXPECT_EQ(shot.size(), QSize(1280, 800));
}
