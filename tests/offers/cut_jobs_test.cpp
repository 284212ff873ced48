// Cut jobs: their offcut moves into and out of the remnant stock, and the
// job list of the orders window with its panel.

#include "offers_window_support.h"
#include "packed_job_documents.h"

#include "foundation/lang/translation.h"
#include "foundation/ui/dict_u.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/cut_jobs.h"
#include "offers/ui/cuts_panel.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "foundation/ui/v_db_grid.h"

#include "common/widget_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QTemporaryDir>

namespace {

// One line of a job's cutting plan: Qty equal bars of Length, each leaving offcuts of Rec1 and
// Rec2, where 0 means none. {2, 6000, 1, 500, 0} takes two bars of 6000 from the stock and yields
// two offcuts of 500.
struct Bar {
    int Qty;
    int Length;
    int Type; // 1: a bar of the remnant stock
    int Rec1;
    int Rec2;
};

// Holds the cuts table with the job flags, while the stock rows lie in Orders. A move therefore
// writes to two databases, and the tests check stock and flags together to catch one changing
// without the other.
const QString Cutting = QStringLiteral("BRCUTS.FDB");

// Profile 100 is cut by colour, 200 too with its cells numbered in group 2,
// 300 without colour and 400 laminated after cutting. Stock: six bars of
// 6000 of profile 100 "Белый"/"Внутр" in workshop 1, cells 1 and 3 of
// group 2 taken. Jobs of batch 5 (workshop 1) are added by the tests.
class CutJobsTest : public OffersWindowTest {
protected:
    void SetUp() override
    {
        OffersWindowTest::SetUp();
        const QString goods = QStringLiteral("insert into goods (id, mat_name, optct, optlamafter, optrwmans, recno) "
                                             "values (?, ?, ?, ?, 0, ?)");
        Exec(Catalogue, goods, {100, QStringLiteral("Рама 60"), 1, 0, 0});
        Exec(Catalogue, goods, {200, QStringLiteral("Створка 60"), 1, 0, 2});
        Exec(Catalogue, goods, {300, QStringLiteral("Импост"), 0, 0, 0});
        Exec(Catalogue, goods, {400, QStringLiteral("Штапик"), 1, 1, 0});
        const QString stock = QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty, colorname, sidename, "
                                             "manid, nocel) values (?, ?, ?, ?, ?, ?, 1, ?)");
        Exec(Orders, stock, {1, 100, 6000, 6, QStringLiteral("Белый"), QStringLiteral("Внутр"), 0});
        // These two rows occupy cells 1 and 3, so the free cells a new offcut of profile 200 can
        // get are 2 first and then 4.
        Exec(Orders, stock, {2, 200, 900, 1, QString(), QString(), 1});
        Exec(Orders, stock, {3, 200, 700, 1, QString(), QString(), 3});
        // Puts the generator past the ids written by hand here and in the tests (1 to 5), so an id
        // drawn from it cannot collide with them.
        Exec(Orders, QStringLiteral("set generator ostprofiles_id to 10"));
    }

    // Stores a job with one profile and its bars. The document says "Белый"/"Внутр" whatever the
    // profile, so a profile cut without colour shows whether the move ignores it. StoreRec sets
    // just the flag: a test that wants the matching offcuts in the stock inserts them itself.
    void AddJob(int ID, int Profile, const QList<Bar> &Bars, int StoreRec = 0)
    {
        TECXMLParser document;
        TXMLItem *settings = document.Root()->NamedItem(QStringLiteral("Settings"));
        settings->NamedItem(QStringLiteral("ManID"))->SetAsInteger(1);
        settings->NamedItem(QStringLiteral("OptProfile"))->SetAsInteger(-3);
        settings->NamedItem(QStringLiteral("PartName"))->SetText(QStringLiteral("Партия 5"));
        TXMLItem *item = document.Root()->NamedItem(QStringLiteral("OptData"))->New();
        item->NamedItem(QStringLiteral("ID"))->SetAsInteger(Profile);
        item->NamedItem(QStringLiteral("Color_Name"))->SetText(QStringLiteral("Белый"));
        item->NamedItem(QStringLiteral("Color_Side"))->SetText(QStringLiteral("Внутр"));
        for (const Bar &bar : Bars) {
            TXMLItem *b = item->NamedItem(QStringLiteral("Bars"))->New();
            b->NamedItem(QStringLiteral("QTY"))->SetAsInteger(bar.Qty);
            b->NamedItem(QStringLiteral("Length"))->SetAsInteger(bar.Length);
            b->NamedItem(QStringLiteral("TYPE"))->SetAsInteger(bar.Type);
            b->NamedItem(QStringLiteral("RecLength1"))->SetAsInteger(bar.Rec1);
            b->NamedItem(QStringLiteral("RecLength2"))->SetAsInteger(bar.Rec2);
        }
        // The document is packed with the keys the cut job code declares, so that the moves can
        // unpack it. GETREC starts at 0, meaning that the used bars have not been taken out yet.
        Exec(Cutting,
             QStringLiteral("insert into cuts (id, pid, sn, name, getrec, storerec, b1) values (?, 5, ?, ?, 0, ?, ?)"),
             {ID, ID, QStringLiteral("Раскрой %1").arg(ID), StoreRec,
              document.SaveToBytesCompressed(CutJobStartKey, CutJobMultKey, CutJobAddKey)});
    }
    // The tests add rows by direct SQL, which data sets that are already open do not show. Call
    // this after the last insert and before Jobs(), which looks the ids up in CUTS.
    void Reopen()
    {
        for (DataSet *set : {dm->CUTS, dm->ostprofiles}) {
            set->Close();
            set->Open();
        }
    }
    // Bookmarks come back in the order of IDs, which is the order the moves work through them.
    // CUTS is left standing on the last job located, and a test may read its fields from there.
    QList<Bookmark> Jobs(const QList<int> &IDs)
    {
        QList<Bookmark> rows;
        for (const int id : IDs) {
            EXPECT_TRUE(dm->CUTS->Locate(QStringLiteral("ID"), id));
            rows << dm->CUTS->GetBookmark();
        }
        return rows;
    }
    // "length:pieces:cell:colour/side" of the stock rows of a profile.
    QString Stock(int Profile)
    {
        // In SQL, joining text with null gives null, and list() skips nulls, so without coalesce a
        // row lacking a cell or a colour would vanish from the result. With no rows at all the
        // result is an empty string.
        return Committed(Orders,
                         QStringLiteral("select list(r, ' ') from (select zvalue || ':' || zqty || ':' || "
                                        "coalesce(nocel, 0) || ':' || coalesce(colorname, '') || '/' || "
                                        "coalesce(sidename, '') as r from ostprofiles where pid = ? "
                                        "order by zvalue, nocel)"),
                         {Profile})
            .toString();
    }
    // "GETREC/STOREREC" of a job; "gone" when it was deleted.
    QString Flags(int Job)
    {
        // A missing row yields a null value, which is how a deleted job is told apart. AddJob
        // writes both flags, so a null does not come from an unset one.
        const QVariant flags = Committed(
            Cutting, QStringLiteral("select getrec || '/' || storerec from cuts where id = ?"), {Job});
        return flags.isNull() ? QStringLiteral("gone") : flags.toString();
    }
};

TEST_F(CutJobsTest, OffcutsGoInOnceTheUsedBarsOutOnceAndCancellingUndoesBoth)
{
    // the second bar is new: its two offcuts are stored, its length never
    AddJob(1, 100, {{2, 6000, 1, 500, 0}, {1, 3000, 0, 700, 300}});
    Reopen();
    CutJobs jobs(*dm);
    const QString taken = QStringLiteral("6000:6:0:Белый/Внутр");
    // Produced steers the offcuts and Used the bars from the stock: 1 puts in, -1 takes out, 0
    // leaves alone. The steps build on each other. Storing adds 2 of 500 and one each of 700 and
    // 300; taking out the used bars turns 6 of 6000 into 4, while the 3000 bar, of type 0, is not
    // looked for in the stock.
    const struct {
        int Produced;
        int Used;
        const char *Stock;
        const char *Flags;
    } steps[] = {
        {1, 0, "300:1:0:Белый/Внутр 500:2:0:Белый/Внутр 700:1:0:Белый/Внутр 6000:6:0:Белый/Внутр", "0/1"},
        // stored already: nothing moves again
        {1, 0, "300:1:0:Белый/Внутр 500:2:0:Белый/Внутр 700:1:0:Белый/Внутр 6000:6:0:Белый/Внутр", "0/1"},
        {0, -1, "300:1:0:Белый/Внутр 500:2:0:Белый/Внутр 700:1:0:Белый/Внутр 6000:4:0:Белый/Внутр", "1/1"},
        {0, -1, "300:1:0:Белый/Внутр 500:2:0:Белый/Внутр 700:1:0:Белый/Внутр 6000:4:0:Белый/Внутр", "1/1"},
        // the offcuts leave (their rows with them), the bars come back
        {-1, 1, "6000:6:0:Белый/Внутр", "0/0"},
    };
    for (const auto &step : steps) {
        jobs.MoveCutJobRemnants(Jobs({1}), step.Produced, step.Used);
        EXPECT_EQ(Stock(100), QString::fromUtf8(step.Stock)) << step.Produced << step.Used;
        EXPECT_EQ(Flags(1), QString::fromUtf8(step.Flags)) << step.Produced << step.Used;
    }
    // After a full round of storing, taking and cancelling, the stock must equal its starting
    // state.
    EXPECT_EQ(Stock(100), taken);
}

TEST_F(CutJobsTest, CancellingOnlyTheStoredOffcutsLeavesTheBarsAlone)
{
    // The job starts as 0/1: offcuts stored, bars not taken. Cancelling both directions must then
    // return no bars, or the stock of 6000 would grow from 6 to 8.
    AddJob(1, 100, {{2, 6000, 1, 500, 0}}, 1);
    // The colour and side differ in letter case from those in the job, yet the row has to be found
    // and removed, so matching must ignore case for Cyrillic letters too.
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty, colorname, sidename, manid) "
                                "values (4, 100, 500, 2, 'белый', 'ВНУТР', 1)"));
    Reopen();
    CutJobs(*dm).MoveCutJobRemnants(Jobs({1}), -1, 1);
    EXPECT_EQ(Stock(100), QStringLiteral("6000:6:0:Белый/Внутр"));
    EXPECT_EQ(Flags(1), QStringLiteral("0/0"));
}

TEST_F(CutJobsTest, ATakeOutTheStockCannotServeStopsBeforeThatJobChanges)
{
    AddJob(1, 100, {{2, 6000, 1, 500, 0}});
    // Job 1 takes 2 of the 6 bars and leaves 4, so the 9 wanted here cannot be served. The bar of
    // 3000 is new and does not appear in the refusal.
    AddJob(2, 100, {{1, 3000, 0, 0, 0}, {9, 6000, 1, 400, 0}});
    Reopen();
    try {
        CutJobs(*dm).MoveCutJobRemnants(Jobs({1, 2}), 0, -1);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Невозможно взять использованные остатки: \rРама 60 Белый Внутр 6000мм. 9шт."));
    }
    // the first job moved, the second not at all
    EXPECT_EQ(Stock(100), QStringLiteral("6000:4:0:Белый/Внутр"));
    // Each job is settled by itself: a refusal further down the list does not take back the jobs
    // finished before it.
    EXPECT_EQ(Flags(1), QStringLiteral("1/0"));
    EXPECT_EQ(Flags(2), QStringLiteral("0/0"));
}

TEST_F(CutJobsTest, ATakeOutNoRowCoversAloneTakesFromSeveralRowsOfThatRemnant)
{
    // Two rows of 2 pieces differ just in their cell, and the job wants 3. The rows carry no
    // colour although the job names one, because profile 300 is cut without colour.
    const QString stock = QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty, manid, nocel) "
                                         "values (?, 300, 1200, 2, 1, ?)");
    Exec(Orders, stock, {4, 1});
    Exec(Orders, stock, {5, 2});
    AddJob(1, 300, {{3, 1200, 1, 0, 0}});
    Reopen();
    CutJobs(*dm).MoveCutJobRemnants(Jobs({1}), 0, -1);
    // Of the 4 pieces one is left, in cell 2: the row of cell 1 was emptied and removed, and the
    // second row gave the third piece.
    EXPECT_EQ(Stock(300), QStringLiteral("1200:1:2:/"));
    EXPECT_EQ(Flags(1), QStringLiteral("1/0"));
}

TEST_F(CutJobsTest, TwoBarsOfOneRemnantThatTheStockHoldsOnceAreRefusedAndNothingMoves)
{
    // each bar alone passes the check; together they ask for two pieces
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty, manid) values (4, 300, 1200, 1, 1)"));
    AddJob(1, 300, {{1, 1200, 1, 500, 0}, {1, 1200, 1, 0, 0}});
    Reopen();
    try {
        // Storing the offcut of 500 is asked for in the same call, so the missing 500 row in the
        // stock below shows that the refusal covers both directions of the move.
        CutJobs(*dm).MoveCutJobRemnants(Jobs({1}), 1, -1);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &error) {
        EXPECT_EQ(error.Message(),
                  QStringLiteral("Невозможно взять использованные остатки: \rИмпост Белый Внутр 1200мм. 1шт."));
    }
    EXPECT_EQ(Stock(300), QStringLiteral("1200:1:0:/"));
    EXPECT_EQ(Flags(1), QStringLiteral("0/0"));
    // An edit left pending in the data set could reach the database with a later, unrelated save,
    // so a refused move must leave none behind.
    EXPECT_EQ(dm->ostprofiles->ChangeCount(), 0);
}

TEST_F(CutJobsTest, AStockChangeTheDatabaseRefusesUndoesTheWholeJobAndKeepsItsFlags)
{
    // the offcut of 500 goes in first, the one of 300 is refused
    Exec(Orders, QStringLiteral("create exception stock_refused 'refused'"));
    // The trigger fires on inserts alone, so the bars of 6000 can still be updated and the failure
    // comes in the middle of the job, after some stock changes were made.
    Exec(Orders, QStringLiteral("create trigger ostprofiles_refuse for ostprofiles before insert as begin "
                                "if (new.zvalue = 300) then exception stock_refused; end"));
    AddJob(1, 100, {{2, 6000, 1, 500, 0}, {1, 3000, 0, 700, 300}});
    Reopen();
    try {
        CutJobs(*dm).MoveCutJobRemnants(Jobs({1}), 1, -1);
        ADD_FAILURE() << "no refusal";
    } catch (const EDatabaseError &error) {
        // The error has to name the job, since a run can cover several and the database's own text
        // would not tell which one failed.
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Раскрой 1"))) << error.Message().toStdString();
    }
    EXPECT_EQ(Stock(100), QStringLiteral("6000:6:0:Белый/Внутр"));
    EXPECT_EQ(Flags(1), QStringLiteral("0/0"));
    // the stock list shows what the database holds
    EXPECT_EQ(dm->ostprofiles->ChangeCount(), 0);
}

// Another station moves the same job while this one's list is open: once
// it holds the job's row for its own move, and once it has committed.
TEST_F(CutJobsTest, AJobMovedByAnotherStationMovesOnce)
{
    AddJob(1, 100, {{2, 6000, 1, 500, 0}});
    Reopen();
    CutJobs jobs(*dm);
    FbConnection other;
    other.SetDatabaseName(folder.Path(Cutting));
    other.SetUserName(QStringLiteral("SYSDBA"));
    // The update stays uncommitted on a connection of its own, so it holds the row of job 1 until
    // the Commit() below. A move that cannot write the job's flag must fail and leave the stock as
    // it was.
    FbExecute(other.DefaultTransaction(), QStringLiteral("update cuts set storerec = 1 where id = 1"));
    EXPECT_THROW(jobs.MoveCutJobRemnants(Jobs({1}), 1, 0), Exception);
    EXPECT_EQ(Stock(100), QStringLiteral("6000:6:0:Белый/Внутр"));
    // the other station's offcuts arrive with its flag
    Exec(Orders, QStringLiteral("insert into ostprofiles (id, pid, zvalue, zqty, colorname, sidename, manid) "
                                "values (4, 100, 500, 2, 'Белый', 'Внутр', 1)"));
    other.DefaultTransaction().Commit();
    // The open list still holds STOREREC 0 from before the other station's commit. The move has to
    // go by the database's current flag; trusting the list would store the offcuts again and make
    // 4 pieces of 500 instead of 2.
    jobs.MoveCutJobRemnants(Jobs({1}), 1, 0);
    EXPECT_EQ(Stock(100), QStringLiteral("500:2:0:Белый/Внутр 6000:6:0:Белый/Внутр"));
    EXPECT_EQ(Flags(1), QStringLiteral("0/1"));
    // The list's own row has caught up with the database as well, although nothing reopened it.
    EXPECT_EQ(dm->CUTS->FieldByName(QStringLiteral("STOREREC"))->AsInteger(), 1);
}

TEST_F(CutJobsTest, AFlagTheDatabaseRefusesMovesNothingAndTheNextPressMovesOnce)
{
    Exec(Cutting, QStringLiteral("create exception flag_refused 'refused'"));
    Exec(Cutting, QStringLiteral("create generator flag_writes"));
    // A generator is not rolled back with its transaction. The refused first update therefore
    // still counts, and the next one draws 2 and passes; a counter kept in a table would be undone
    // with the refusal and refuse each time.
    Exec(Cutting, QStringLiteral("create trigger cuts_refuse_once for cuts before update as begin "
                                 "if (gen_id(flag_writes, 1) = 1) then exception flag_refused; end"));
    AddJob(1, 100, {{2, 6000, 1, 500, 0}});
    Reopen();
    CutJobs jobs(*dm);
    // The second round starts from the state the first one leaves, 0/1. Its Used of 1 returns
    // nothing, because GETREC is still 0 and no bars were taken.
    const struct {
        int Produced;
        int Used;
        const char *Stock;
        const char *Flags;
    } presses[] = {
        {1, 0, "500:2:0:Белый/Внутр 6000:6:0:Белый/Внутр", "0/1"},
        {-1, 1, "6000:6:0:Белый/Внутр", "0/0"},
    };
    for (const auto &press : presses) {
        const int produced = press.Produced;
        const int used = press.Used;
        SCOPED_TRACE(produced);
        // Back to 0, so that the first flag write of this round draws 1 and is refused again.
        Exec(Cutting, QStringLiteral("set generator flag_writes to 0"));
        const QString before = Stock(100);
        const QString flags = Flags(1);
        EXPECT_THROW(jobs.MoveCutJobRemnants(Jobs({1}), produced, used), EDatabaseError);
        EXPECT_EQ(Stock(100), before);
        EXPECT_EQ(Flags(1), flags);
        // moved once, however often it is pressed
        jobs.MoveCutJobRemnants(Jobs({1}), produced, used);
        jobs.MoveCutJobRemnants(Jobs({1}), produced, used);
        EXPECT_EQ(Stock(100), QString::fromUtf8(press.Stock));
        EXPECT_EQ(Flags(1), QString::fromUtf8(press.Flags));
    }
}

// A document that does not unpack, or one that would inflate past the
// bounds of XML from outside (not read into memory), is named as not readable.
TEST_F(CutJobsTest, AJobDocumentThatDoesNotUnpackIsNamedAndNothingMoves)
{
    for (const QByteArray &b1 : {QByteArray("not a job document"), InflatingJobDocument()}) {
        // Both documents are stored under id 1, so the row of the round before has to go first.
        Exec(Cutting, QStringLiteral("delete from cuts"));
        Exec(Cutting, QStringLiteral("insert into cuts (id, pid, sn, name, getrec, storerec, b1) values (1, 5, 1, ?, 0, 0, ?)"),
             {QStringLiteral("Раскрой 1"), b1});
        Reopen();
        try {
            CutJobs(*dm).MoveCutJobRemnants(Jobs({1}), 1, -1);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError &error) {
            // Comparing the arguments instead of the message checks that the job is named without
            // depending on the wording around it.
            EXPECT_EQ(error.Arguments(), QStringList{QStringLiteral("Раскрой 1")}) << error.Message().toStdString();
        }
        EXPECT_EQ(Stock(100), QStringLiteral("6000:6:0:Белый/Внутр"));
        EXPECT_EQ(Flags(1), QStringLiteral("0/0"));
    }
    // the history files of the report data are read the same way
    QTemporaryDir folder;
    // The local folder hides the fixture's folder, which the other tests use for database paths.
    // Its directory is deleted with its contents when the test ends.
    QFile file(folder.filePath(QStringLiteral("History_1")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(InflatingJobDocument({1, 2, 3}));
    file.close();
    TECXMLParser document;
    // The numbers {1, 2, 3} match those the document was built with above, so a refusal is not
    // simply the result of mismatched keys.
    EXPECT_THROW(LoadCutJobDocumentFile(document, file.fileName(), QStringLiteral("1"), {1, 2, 3}), EDatabaseError);
}

// A count of bars below 0 is no count (the moves negate it), and a put-in
// past what a stock row counts is refused; nothing of the job moves.
TEST_F(CutJobsTest, BarCountsTheMovesCannotTakeAreRefused)
{
    // Negating the smallest int overflows, and -1 with Used at -1 would turn a take-out into a
    // put-in. The last count is valid by itself, but joined to the 6 pieces in the stock it gives
    // 2147483647 + 6 = 2147483653, past the range of int and the number the error names.
    const struct {
        int Qty;
        int Produced;
        int Used;
        const char *Argument; // of the error
    } cases[] = {
        {-2147483647 - 1, 1, 0, "Раскрой 1"},
        {-1, 0, -1, "Раскрой 1"},
        {2147483647, 1, 0, "2147483653"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Qty);
        Exec(Cutting, QStringLiteral("delete from cuts"));
        // A harmless bar comes first, so a job moved in part would show up as a 500 row. The
        // second bar's offcut is 6000 long to make it land on the existing stock row of that
        // length.
        AddJob(1, 100, {{1, 3000, 0, 500, 0}, {c.Qty, 6000, 1, 6000, 0}});
        Reopen();
        try {
            CutJobs(*dm).MoveCutJobRemnants(Jobs({1}), c.Produced, c.Used);
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &error) {
            EXPECT_EQ(error.Arguments(), QStringList{QString::fromUtf8(c.Argument)}) << error.Message().toStdString();
        }
        EXPECT_EQ(Stock(100), QStringLiteral("6000:6:0:Белый/Внутр"));
        EXPECT_EQ(Flags(1), QStringLiteral("0/0"));
        EXPECT_EQ(dm->ostprofiles->ChangeCount(), 0);
    }
}

TEST_F(CutJobsTest, NumberedCellsAndColoursOfANewStockRow)
{
    // No job is needed here, but the stock list must show the rows SetUp inserted, or cells 1 and
    // 3 would look free.
    Reopen();
    CutJobs jobs(*dm);
    // The order of the cases matters, because each builds on the stock left by those above it: the
    // second put-in of profile 200 finds cell 2 taken, and the second of 300 raises 2 pieces to 3.
    const struct {
        int Profile;
        int Qty;
        int Cell;
        const char *Stock;
    } cases[] = {
        // the first free cell of group 2; each put-in a row of its own
        {200, 3, 2, "700:1:3:/ 800:3:2:Белый/Внутр 900:1:1:/"},
        {200, 1, 4, "700:1:3:/ 800:3:2:Белый/Внутр 800:1:4:Белый/Внутр 900:1:1:/"},
        // without colour cutting or laminated after cutting: no colour;
        // without cells the pieces join the row of their length
        {300, 2, 0, "800:2:0:/"},
        {300, 1, 0, "800:3:0:/"},
        {400, 1, 0, "800:1:0:/"},
    };
    for (const auto &c : cases) {
        // Cell is passed by reference and filled in by the call. Starting at -1 shows that it is
        // written for profiles without cells too, where it becomes 0.
        int cell = -1;
        EXPECT_TRUE(jobs.MoveOffcutsToStock(false, c.Profile, 800, cell, QStringLiteral("Партия 5"),
                                            QStringLiteral("Внутр"), QStringLiteral("Белый"), -3, 1, c.Qty));
        EXPECT_EQ(cell, c.Cell) << c.Profile;
        EXPECT_EQ(Stock(c.Profile), QString::fromUtf8(c.Stock)) << c.Profile;
    }
    // taking out more than lies there: refused, nothing changes
    int cell = 0;
    // Only 3 pieces lie there, so taking 4 is refused whichever way the first argument is set. A
    // length of 0 is no offcut at all: that call reports success and moves nothing, even with the
    // same count.
    EXPECT_FALSE(jobs.MoveOffcutsToStock(true, 300, 800, cell, {}, {}, {}, -3, 1, -4));
    EXPECT_FALSE(jobs.MoveOffcutsToStock(false, 300, 800, cell, {}, {}, {}, -3, 1, -4));
    EXPECT_TRUE(jobs.MoveOffcutsToStock(false, 300, 0, cell, {}, {}, {}, -3, 1, -4));
    EXPECT_EQ(Stock(300), QStringLiteral("800:3:0:/"));
    // The row keeps 3 for the -3 handed in, and the batch name of its put-ins; the calls above
    // with empty texts have not overwritten it.
    EXPECT_EQ(Committed(Orders, QStringLiteral("select profile || '/' || zrem from ostprofiles where pid = 300"))
                  .toString(),
              QStringLiteral("3/Партия 5"));
}

// The orders window's "{Оптимизации}" opens the job list with the panel
// below its grid; the test acts in the list and closes it.
class CutJobsListTest : public CutJobsTest {
protected:
    void SetUp() override
    {
        CutJobsTest::SetUp();
        AddJob(1, 100, {{2, 6000, 1, 500, 0}});
        // Flagged as stored without any offcuts in the stock; the flag alone is enough for the
        // refusal to delete this job.
        AddJob(2, 100, {{2, 6000, 1, 500, 0}}, 1);
        AddJob(3, 100, {{2, 6000, 1, 500, 0}});
        const QString report = QStringLiteral("insert into reports (id, name, executeafteropt) values (?, ?, ?)");
        Exec(Catalogue, report, {12, QStringLiteral("Счет"), 1});
        // Listed among the job reports although its executeafteropt is 0, while report 70 with the
        // same value is not, so that column alone does not decide what the menu offers.
        Exec(Catalogue, report, {40, QStringLiteral("Раскрой по партии"), 0});
        Exec(Catalogue, report, {70, QStringLiteral("Накладная"), 0});
        dm->Reports->Close();
        dm->Reports->Open();
        Reopen();
        // The panel is a member of the test, while Qt deletes the children of a destroyed widget.
        // The list window must therefore give the panel up before it goes.
        OffersHooks().CutsPanel = [this] { return &panel; };
    }
    // Triggering CutsA blocks until the modal list closes, so the work is registered beforehand
    // and runs while the list is open. reject() ends the list and lets the trigger return. The
    // shown flag catches a list that did not open, in which case Act would be skipped without a
    // word.
    void InTheList(const std::function<void(TDictFrm &List)> &Act)
    {
        bool shown = false;
        WhenModal([&](QWidget *Modal) {
            auto *list = qobject_cast<TDictFrm *>(Modal);
            ASSERT_NE(list, nullptr);
            shown = true;
            EXPECT_TRUE(list->isAncestorOf(&panel));
            Act(*list);
            list->reject();
        });
        Window().CutsA->trigger();
        EXPECT_TRUE(shown);
    }

    CutJobsPanel panel;
};

TEST_F(CutJobsListTest, DeletingTheSelectedJobsStopsAtOneWithOffcutsInTheStock)
{
    InTheList([&](TDictFrm &List) {
        for (const Bookmark row : Jobs({1, 2, 3}))
            List.DBGrid1->SelectBookmark(row, true);
        // The jobs were selected in ascending order, but deletion follows the order of the list,
        // which is why job 3 is gone when job 2 stops the run.
        panel.CutsDeleteA->trigger();
    });
    EXPECT_EQ(messages.first(), TranslateText(QStringLiteral("{Подтвердите удаление выделенных оптимизаций}")));
    // in the list's order (newest first): job 3 goes, job 2 is refused and
    // the run ends there, job 1 is left
    EXPECT_EQ(Flags(3), QStringLiteral("gone"));
    EXPECT_EQ(Flags(2), QStringLiteral("0/1"));
    EXPECT_EQ(Flags(1), QStringLiteral("0/0"));
    EXPECT_TRUE(messages.last().contains(TranslateText(QStringLiteral("{Необходимо забрать обрезки со склада перед удалением оптимизации}"))))
        << messages.last().toStdString();
}

TEST_F(CutJobsListTest, TheReportMenuListsTheJobReportsAndIsFilledAgainAtEachOpening)
{
    // Stands for items of an earlier opening; the menu has to be empty once the list is up, before
    // its popup handler has run.
    panel.PopupMenuReports->addAction(QStringLiteral("left from before"));
    InTheList([&](TDictFrm &) {
        EXPECT_TRUE(panel.PopupMenuReports->isEmpty());
        // Called directly, so no menu has to open on screen. The second call further down must
        // neither add the items twice nor rebuild them, since rebuilding would lose the tick.
        panel.PopupMenuReportsPopup();
        QStringList items;
        for (QAction *item : panel.PopupMenuReports->actions())
            items << item->text() + u'/' + item->data().toString() + u'/' + QString::number(item->isCheckable());
        EXPECT_EQ(items, (QStringList{QStringLiteral("12 Счет/12/1"), QStringLiteral("40 Раскрой по партии/40/1")}));
        // a tick stays until the list opens again
        panel.PopupMenuReports->actions().constLast()->setChecked(true);
        panel.PopupMenuReportsPopup();
        EXPECT_EQ(panel.PopupMenuReports->actions().size(), 2);
        EXPECT_TRUE(panel.PopupMenuReports->actions().constLast()->isChecked());
    });
}

TEST_F(CutJobsListTest, StoringTheSelectedJobsOffcutsFromTheList)
{
    InTheList([&](TDictFrm &List) {
        for (const Bookmark row : Jobs({1, 3}))
            List.DBGrid1->SelectBookmark(row, true);
        panel.CustStoreA->trigger();
    });
    EXPECT_EQ(Flags(1), QStringLiteral("0/1"));
    EXPECT_EQ(Flags(3), QStringLiteral("0/1"));
    // Two jobs with 2 offcuts each join in one row of 4 pieces. The bars stay at 6, because this
    // action stores offcuts and does not take the used bars.
    EXPECT_EQ(Stock(100), QStringLiteral("500:4:0:Белый/Внутр 6000:6:0:Белый/Внутр"));
}

class CutJobsScreenshots : public CutJobsListTest {};

TEST_F(CutJobsScreenshots, TheJobListWithItsPanel)
{
    InTheList([&](TDictFrm &List) {
        List.DBGrid1->SelectBookmark(Jobs({2}).first(), true);
        // The selection is drawn when events are processed, so this has to come before the
        // picture.
        QApplication::processEvents();
        EXPECT_FALSE(SaveScreenshot(List, QStringLiteral("cuts.png")).isNull());
    });
}

} // namespace
