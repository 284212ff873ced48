/*
 * Runs the program's start against Firebird databases in a test folder and checks what the schema
 * steps leave behind. A test prepares the folder either as installed or as already started, opens
 * it through a module, and reads back the layout, the base_version generator or stored values.
 * Tests about older data change the installed databases first and call RunStart afterwards, since
 * version 187 marks a database whose steps are done. The last tests turn to the files themselves:
 * when a new database gets forced writes, what is flushed before that, and what a failed creation
 * leaves.
 */
#include "data_test_support.h"
#include "layout_reader.h"

#include "data/base_files.h"
#include "data/schema_tables.h"
#include "foundation/lang/translation.h"
#include "platform/disk_sync.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_error.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QFile>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// The schema indexes of the databases that the upgrade builds.
const std::pair<int, int> UpgradedBases[] = {{1, dbCatalogue}, {2, dbPersonal}, {4, dbOrders}, {5, dbCutting}};

// A step of 0 reads the generator without moving it. Generators stand outside transaction control
// in Firebird, so the value is current even if the surrounding transaction has not been committed.
int BaseVersion(TBRSRV &module, int CID)
{
    return int(FbGenId(module.Transaction(CID), QStringLiteral("base_version"), 0));
}

// The match is by prefix, so callers pass the kind with its trailing blank. Sorting gives a
// failing comparison a stable order.
QStringList Kind(const QStringList &lines, const QString &kind)
{
    QStringList found;
    for (const QString &line : lines) {
        if (line.startsWith(kind))
            found << line;
    }
    found.sort();
    return found;
}

// Works in one direction: wanted {A, B} against present {B, C} gives {A}, and C goes unnoticed.
// Calling it a second time with the arguments swapped turns "at least these" into "exactly these".
// Lines must match in full, letter case included.
QStringList Missing(const QStringList &wanted, const QStringList &present)
{
    QStringList missing;
    for (const QString &line : wanted) {
        if (!present.contains(line))
            missing << line;
    }
    return missing;
}

// "SOURCE LENGTH" of a column: its domain (or own type name) and its text length.
QString ColumnShape(TBRSRV &module, int CID, const QString &table, const QString &column)
{
    // Types without a text length count as 0, so a number column reads "DFLOAT 0" and a text
    // column "DNAME1000 1000". A column declared with a type of its own gets a domain from
    // Firebird whose name begins with RDB$, which is how a test tells that it took no named
    // domain.
    const QVariant shape = FbSelectValue(module.Transaction(CID),
                                         QStringLiteral("select trim(rf.rdb$field_source) || ' ' || "
                                                        "coalesce(f.rdb$character_length, 0) from rdb$relation_fields rf "
                                                        "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                                        "where rf.rdb$relation_name = ? and rf.rdb$field_name = ?"),
                                         {table, column});
    return shape.toString();
}

// gtest builds the fixture anew for each test, so no test sees another's databases. The folder
// still has to be filled with Installed() or Started() before a module can open the program's
// databases in it.
class SchemaTest : public ::testing::Test {
protected:
    DataTestFolder folder;
};

TEST_F(SchemaTest, FirstStartGivesEveryDatabaseItsListedLayout)
{
    folder.Started();
    const std::unique_ptr<TBRSRV> module = NewModule();
    const std::pair<int, QString> bases[] = {{dbCatalogue, QStringLiteral("data/layout_catalogue.txt")},
                                             {dbOrders, QStringLiteral("data/layout_orders.txt")},
                                             {dbPersonal, QStringLiteral("data/layout_personal.txt")},
                                             {dbCutting, QStringLiteral("data/layout_cutting.txt")}};
    for (const auto &[code, fixture] : bases) {
        SCOPED_TRACE(fixture.toStdString());
        const QStringList actual = ReadLayout(module->Transaction(code));
        const QStringList expected = FixtureLayout(fixture);
        // Tables and domains exactly as listed; keys, indexes, generators and code at least.
        for (const QString &kind : {QStringLiteral("TABLE "), QStringLiteral("DOMAIN ")}) {
            const QStringList want = Kind(expected, kind);
            const QStringList have = Kind(actual, kind);
            // Comparing the difference with an empty list makes a failure print the very lines
            // that are absent or extra.
            EXPECT_EQ(Missing(want, have), QStringList());
            EXPECT_EQ(Missing(have, want), QStringList());
        }
        QStringList others = expected;
        others.removeIf([](const QString &line) { return line.startsWith(QLatin1String("TABLE ")) ||
                                                         line.startsWith(QLatin1String("DOMAIN ")); });
        EXPECT_EQ(Missing(others, actual), QStringList());
    }
    // The prices database keeps its installed layout: no schema step touches it.
    QStringList prices = ReadLayout(module->Transaction(dbPrices));
    QStringList installed = FixtureLayout(QStringLiteral("data/layout_prices.txt"));
    // Sorted lists are compared whole here, so the reading order does not matter but a repeated
    // line does, which two calls of Missing would let through.
    prices.sort();
    installed.sort();
    EXPECT_EQ(prices, installed);
}

// A new table's seeded rows are named in the language of the user whose
// start made it.
TEST(SchemaSeeds, ANewTableNamesItsSeededRowsInTheUsersLanguage)
{
    // The current language belongs to the whole process and the last case leaves German set, so
    // the guard puts Russian back for the tests that follow.
    const auto russian = qScopeGuard([] { SetCurrentLanguage(QStringLiteral("ru")); });
    const struct {
        const char *language;
        const char16_t *name;
    } cases[] = {{"ru", u"по умолчанию"}, {"de", u"Standard"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        // Each case needs a catalogue in which the table has not been made yet, hence an installed
        // folder of its own.
        DataTestFolder folder;
        folder.Installed();
        // The language has to be set before the start, because the name is written into the row
        // then. The query below reads the stored text directly.
        SetCurrentLanguage(QString::fromLatin1(c.language));
        const std::unique_ptr<TBRSRV> module = NewModule();
        RunStart(*module);
        EXPECT_EQ(FbSelectValue(module->Transaction(dbCatalogue), QStringLiteral("select name from fdecors where id = 1"))
                      .toString(),
                  QString::fromUtf16(c.name));
    }
}

// The schema steps' listing of the orders database names every table a
// start leaves there, the lock table of the steps themselves included.
TEST_F(SchemaTest, TheOrdersListingNamesEveryTableAStartMakes)
{
    folder.Started();
    const std::unique_ptr<TBRSRV> module = NewModule();
    // Firebird keeps unquoted names in upper case and contains() heeds letter case, so each listed
    // name is upper-cased before the comparison.
    QStringList listed{UsersTable().Name.toUpper(), OffersStatTable().Name.toUpper()};
    for (const SchemaTable &table : OrdersTables())
        listed << table.Name.toUpper();
    // The query leaves out system tables, and views, which are the relations with a rdb$view_blr.
    // A null system flag counts as a user's table. The trim removes the blanks that pad the
    // fixed-length name column.
    FbStatement tables(module->Transaction(dbOrders),
                       QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                      "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null"));
    tables.Execute();
    QStringList unlisted;
    while (tables.Fetch()) {
        const QString name = tables.Value(0).toString();
        if (!listed.contains(name))
            unlisted << name;
    }
    // The check goes one way: a table that is listed but was not made is no failure here.
    EXPECT_EQ(unlisted, QStringList());
}

TEST_F(SchemaTest, InstalledPricesDatabaseTakesRowsWithDefaultsAndIds)
{
    // No start is run, so the default values, the key and the numbering below are those of the
    // installed layout itself.
    folder.Installed();
    const std::unique_ptr<TBRSRV> module = NewModule();
    module->ZExecQueryP(QStringLiteral("insert into matprices (id, p_in) values (7, 2.5)"));
    FbTransaction &prices = module->IBTransactionP();
    // The insert named only id and p_in, so the 1 in c_id and in m_id was supplied by the
    // database.
    EXPECT_EQ(FbSelectValue(prices, QStringLiteral("select c_id from matprices where id = 7")).toInt(), 1);
    EXPECT_EQ(FbSelectValue(prices, QStringLiteral("select m_id from matprices where id = 7")).toInt(), 1);
    // ID 7 is taken by the first insert, so the second must be refused.
    EXPECT_THROW(module->ZExecQueryP(QStringLiteral("insert into matprices (id) values (7)")), EFbError);
    EXPECT_EQ(module->ReservePId(QStringLiteral("currency")), 1);
    EXPECT_EQ(module->ReservePId(QStringLiteral("margins")), 1);
}

TEST_F(SchemaTest, SecondStartSendsNoStatementAndKeepsVersion187)
{
    folder.Started();
    const std::unique_ptr<TBRSRV> module = NewModule();
    for (const auto &[index, code] : UpgradedBases)
        EXPECT_EQ(BaseVersion(*module, code), 187) << index;
    // A text domain without a character set still gets WIN1251 on every start.
    module->ZExecQueryG(QStringLiteral("CREATE DOMAIN DPLAIN AS VARCHAR(50)"));
    {
        // The counter is built after the CREATE DOMAIN above and lives in a block of its own, so
        // it covers the second start alone.
        SchemaStatementCounter counter;
        RunStart(*module);
        EXPECT_EQ(counter.Statements(), QStringList());
    }
    // 52 is Firebird's number for the character set WIN1251. The domain gets it although the
    // counter above stayed empty, so this change is not among the statements counted as schema
    // steps.
    EXPECT_EQ(FbSelectValue(module->IBTransactionG(),
                            QStringLiteral("select rdb$character_set_id from rdb$fields where rdb$field_name = 'DPLAIN'"))
                  .toInt(),
              52);
    for (const auto &[index, code] : UpgradedBases)
        EXPECT_EQ(BaseVersion(*module, code), 187) << index;
}

// A start gives the columns it adds their character set at once: a text
// written before the next start reads back the same after it.
TEST_F(SchemaTest, ATextWrittenBetweenTwoStartsReadsBackTheSame)
{
    folder.Started();
    // Cyrillic letters show a character set that was assigned too late: the same bytes would then
    // be read back as other characters.
    const QString text = QStringLiteral("КВО=[КВО]*2");
    {
        const std::unique_ptr<TBRSRV> module = NewModule();
        FbExecute(module->IBTransactionG(), QStringLiteral("insert into goods (ID, PARAMS, OFFERREM) values (1, ?, ?)"),
                  {text, text});
        // The text is committed and the module closed before the second start, so the check reads
        // what is stored in the database and not the state of the writing transaction.
        module->IBTransactionG().Commit();
    }
    const std::unique_ptr<TBRSRV> module = NewModule();
    RunStart(*module);
    EXPECT_EQ(FbSelectValue(module->IBTransactionG(), QStringLiteral("select params || '|' || offerrem from goods"))
                  .toString(),
              text + QLatin1Char('|') + text);
}

TEST_F(SchemaTest, FailedStatementKeepsVersionBelow187UntilALaterStartSucceeds)
{
    folder.Installed();
    // An order without ID: ID cannot be made NOT NULL nor become the key.
    {
        const std::unique_ptr<TBRSRV> module = NewModule();
        module->ZExecQueryO(QStringLiteral("insert into offers (noact) values (1)"));
        RunStart(*module);
        // Each database carries its own version: the failed step holds back orders alone, while
        // the catalogue and the personal database reach 187 in the same start.
        EXPECT_EQ(BaseVersion(*module, dbOrders), 0);
        EXPECT_EQ(BaseVersion(*module, dbCatalogue), 187);
        EXPECT_EQ(BaseVersion(*module, dbPersonal), 187);
        // The repair goes in through the open module and is there for the next one. Because the
        // orders version is still below 187, the next start sends the orders steps again.
        module->ZExecQueryO(QStringLiteral("update offers set id = 1 where id is null"));
    }
    const std::unique_ptr<TBRSRV> module = NewModule();
    RunStart(*module);
    EXPECT_EQ(BaseVersion(*module, dbOrders), 187);
    // The key is checked besides the version, to show that the step which failed has really been
    // made up for and not merely the number raised.
    EXPECT_TRUE(ReadLayout(module->IBTransactionO()).contains(QStringLiteral("KEY PK_OFFERS ON OFFERS")));
}

TEST_F(SchemaTest, FollowUpRunsOnlyOnTheStartThatAddsItsColumn)
{
    // Without OptNPS the start adds the column and its follow-up copies OptNP, which gives 'old'.
    // With OptNPS already there and filled, the follow-up must not run, or it would overwrite
    // 'kept'.
    for (const bool columnExists : {false, true}) {
        SCOPED_TRACE(columnExists);
        // Each pass needs a catalogue that no start has upgraded yet, so the folder is made inside
        // the loop and the fixture's own is not used.
        DataTestFolder own;
        own.Installed();
        const std::unique_ptr<TBRSRV> module = NewModule();
        module->ZExecQueryG(QStringLiteral("ALTER TABLE GOODS ADD OptNP VARCHAR(80)"));
        module->ZExecQueryG(QStringLiteral("insert into goods (id, optnp) values (1, 'old')"));
        if (columnExists) {
            module->ZExecQueryG(QStringLiteral("ALTER TABLE GOODS ADD OptNPS VARCHAR(80)"));
            module->ZExecQueryG(QStringLiteral("update goods set OptNPS = 'kept'"));
        }
        RunStart(*module);
        EXPECT_EQ(FbSelectValue(module->IBTransactionG(), QStringLiteral("select OptNPS from goods")).toString(),
                  columnExists ? QStringLiteral("kept") : QStringLiteral("old"));
        EXPECT_EQ(BaseVersion(*module, dbCatalogue), 187);
    }
}

TEST_F(SchemaTest, DomainChangesAndNotNullRunOnFirebird3WithoutCuttingText)
{
    folder.Installed();
    // 290 characters fit the VARCHAR(300) below but would not fit 255, so changing the column to
    // the shorter domain would have to fail or cut the text.
    const QString longText = QString(290, QLatin1Char('x'));
    {
        const std::unique_ptr<TBRSRV> module = NewModule();
        // Older layouts with columns of their own types and stored values.
        module->ZExecQueryU(QStringLiteral("CREATE TABLE CUTTINGS (ID INTEGER, PID INTEGER, X INTEGER, Y INTEGER); "
                                           "COMMIT; insert into cuttings values (1, 1, 5, 6);"));
        module->ZExecQueryG(QStringLiteral("CREATE TABLE UTYPES (ID INTEGER, PID VARCHAR(300), NAME VARCHAR(80))"));
        module->ZExecQueryG(QStringLiteral("insert into utypes (id, pid) values (1, '") + longText + QStringLiteral("')"));
        module->ZExecQueryG(QStringLiteral("CREATE TABLE UPARAMS (ID INTEGER, EXPR VARCHAR(255))"));
        module->ZExecQueryO(QStringLiteral("ALTER TABLE USERS ADD ADATA BLOB SUB_TYPE 0"));
        module->ZExecQueryO(QStringLiteral("CREATE TABLE CLIENTS (ID INTEGER, R1 INTEGER); COMMIT; "
                                           "insert into clients values (1, 7);"));
        RunStart(*module);
    }
    // A second module without a start reads the result, so the checks below see what the upgrade
    // left in the databases.
    const std::unique_ptr<TBRSRV> module = NewModule();
    for (const auto &[index, code] : UpgradedBases)
        EXPECT_EQ(BaseVersion(*module, code), 187) << index;
    EXPECT_EQ(ColumnShape(*module, dbPersonal, QStringLiteral("CUTTINGS"), QStringLiteral("X")), QStringLiteral("DFLOAT 0"));
    // 5 + 6 = 11 shows that both stored integers came through the change of type.
    EXPECT_EQ(FbSelectValue(module->IBTransactionU(), QStringLiteral("select x + y from cuttings")).toDouble(), 11.0);
    EXPECT_TRUE(ReadLayout(module->IBTransactionU()).contains(QStringLiteral("KEY PK_CUTTINGS ON CUTTINGS")));
    // Longer than DNAME255: kept as it is, value and all.
    EXPECT_TRUE(ColumnShape(*module, dbCatalogue, QStringLiteral("UTYPES"), QStringLiteral("PID")).endsWith(QLatin1String(" 300")));
    EXPECT_EQ(FbSelectValue(module->IBTransactionG(), QStringLiteral("select pid from utypes")).toString(), longText);
    // The widening case: a VARCHAR(255) fits into 1000 characters, so this column does take its
    // domain, unlike PID above.
    EXPECT_EQ(ColumnShape(*module, dbCatalogue, QStringLiteral("UPARAMS"), QStringLiteral("EXPR")),
              QStringLiteral("DNAME1000 1000"));
    // A blob keeps its type; the number columns become DFLOAT after their text copies were made.
    EXPECT_TRUE(ColumnShape(*module, dbOrders, QStringLiteral("USERS"), QStringLiteral("ADATA")).startsWith(QLatin1String("RDB$")));
    EXPECT_EQ(ColumnShape(*module, dbOrders, QStringLiteral("CLIENTS"), QStringLiteral("R1")), QStringLiteral("DFLOAT 0"));
    // Firebird turns a double into text with trailing decimals, so a plain "7" shows that the copy
    // was taken while R1 was still an integer. Changing the type first would alter the copied
    // text.
    EXPECT_EQ(FbSelectValue(module->IBTransactionO(), QStringLiteral("select rs1 from clients")).toString(),
              QStringLiteral("7"));
}

TEST_F(SchemaTest, ExecUpgradeSQLReportsWhatRan)
{
    folder.Started();
    const std::unique_ptr<TBRSRV> module = NewModule();
    // The first argument is the index used in UpgradedBases. 6 lies outside the accepted range and
    // raises; 3 is accepted, but it is not among the upgraded databases and the result is false.
    EXPECT_THROW(module->ExecUpgradeSQL(6, QStringLiteral("create generator g")), ERangeError);
    EXPECT_FALSE(module->ExecUpgradeSQL(3, QStringLiteral("create generator g")));
    // At version 187 nothing is sent.
    EXPECT_FALSE(module->ExecUpgradeSQL(5, QStringLiteral("create generator g")));
    // SetBaseVersion names no database. The cutting one, which was last passed to ExecUpgradeSQL,
    // goes back to 0 here, and the same statement that was held back at 187 is now sent.
    module->SetBaseVersion(0);
    EXPECT_EQ(BaseVersion(*module, dbCutting), 0);
    EXPECT_TRUE(module->ExecUpgradeSQL(5, QStringLiteral("create generator g")));
    // Already there: done, and no obstacle to version 187.
    EXPECT_FALSE(module->ExecUpgradeSQL(5, QStringLiteral("create generator g")));
    module->SetBaseVersion(187);
    EXPECT_EQ(BaseVersion(*module, dbCutting), 187);
    // Any other failure holds the version back.
    module->SetBaseVersion(0);
    // False is returned for a statement that was not sent, for an object that already exists and
    // for a real failure. The last two differ only in what follows: after a failure
    // SetBaseVersion(187) leaves the version at 0.
    EXPECT_FALSE(module->ExecUpgradeSQL(5, QStringLiteral("insert into no_such_table values (1)")));
    module->SetBaseVersion(187);
    EXPECT_EQ(BaseVersion(*module, dbCutting), 0);
    EXPECT_EQ(BaseVersion(*module, dbCatalogue), 187);
}

TEST_F(SchemaTest, MissingDatabaseFileIsNamed)
{
    folder.Installed();
    // The file goes before the module is made, so no open attachment can keep it in use.
    ASSERT_TRUE(QFile::remove(folder.Path(QStringLiteral("BRGLOBAL.FDB"))));
    const std::unique_ptr<TBRSRV> module = NewModule();
    try {
        module->CreateBases();
        // FAIL() returns from the test instead of throwing, so the handler below sees only what
        // CreateBases raised.
        FAIL() << "a missing catalogue must raise";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.Message().contains(folder.Path(QStringLiteral("BRGLOBAL.FDB")))) << error.what();
    }
    EXPECT_THROW(module->OpenDatabase(7), EDatabaseError);
    EXPECT_THROW(module->Database(2), EDatabaseError);
}

// Read through an attachment of its own, whose monitoring snapshot is new.
int ForcedWritesOf(const QString &databaseName)
{
    FbConnection base;
    base.SetDatabaseName(databaseName);
    return FbSelectValue(base.DefaultTransaction(), QStringLiteral("select mon$forced_writes from mon$database"))
        .toInt();
}

// New databases are built without forced writes; a user keeps them with:
// a plain one gets them before its file takes its name, one made for the
// schema steps once a start has run those steps.
TEST_F(SchemaTest, ANewDatabaseHasForcedWritesOnceItIsBuilt)
{
    const QString plain = folder.Path(QStringLiteral("PLAIN.FDB"));
    CreateDatabaseFile(plain, QStringLiteral("SYSDBA"), QString());
    EXPECT_EQ(ForcedWritesOf(plain), 1);
    FbConnection base;
    base.SetDatabaseName(plain);
    // False means that nothing was pending: a database which got its forced writes while being
    // built carries no mark.
    EXPECT_FALSE(SwitchOnPendingForcedWrites(base));

    // The folder's copies come without forced writes and with their marks.
    folder.Installed();
    const std::unique_ptr<TBRSRV> module = LoggedInModule();
    // Being logged in is not enough: the databases stay without forced writes until
    // FinishForcedWrites is called.
    for (const auto &[index, CID] : UpgradedBases)
        EXPECT_EQ(ForcedWritesOf(module->Database(CID).DatabaseName()), 0) << index;
    module->FinishForcedWrites();
    for (const auto &[index, CID] : UpgradedBases) {
        EXPECT_EQ(ForcedWritesOf(module->Database(CID).DatabaseName()), 1) << index;
        // The switch is made once. Afterwards the mark is gone, and a further call finds nothing
        // to do.
        EXPECT_FALSE(SwitchOnPendingForcedWrites(module->Database(CID))) << index;
    }
}

// What a creation wrote without forced writes is on the disk before the
// file claims them and before it takes its name; the folder after the name.
TEST_F(SchemaTest, ANewDatabaseReachesTheDiskBeforeItsForcedWritesAndItsName)
{
    QStringList synced;
    // The handler takes the place of the real flush and notes each path, so the tests below can
    // compare the order of the flushes. The guard puts the former handler back even when an ASSERT
    // leaves the test early.
    const DiskSyncHandler previous = SetDiskSyncHandler([&synced](const QString &Path) { synced << Path; });
    const auto restore = qScopeGuard([&previous] { SetDiskSyncHandler(previous); });
    const QString plain = folder.Path(QStringLiteral("PLAIN.FDB"));
    const QString marked = folder.Path(QStringLiteral("MARKED.FDB"));
    // While it is being built the file is called "<name>.creating". The plain one is flushed twice
    // under that name, around the switch to forced writes, and the folder follows once the file
    // has its final name. The marked one puts the switch off until its schema steps are done, so
    // it is flushed once before the folder.
    const struct {
        QString File;
        ForcedWrites Mode;
        QStringList Synced;
    } cases[] = {
        {plain, ForcedWrites::WhenBuilt, {plain + ".creating", plain + ".creating", folder.Path()}},
        {marked, ForcedWrites::AfterSchema, {marked + ".creating", folder.Path()}},
    };
    for (const auto &c : cases) {
        synced.clear();
        CreateDatabaseFile(c.File, QStringLiteral("SYSDBA"), QString(), {}, c.Mode);
        EXPECT_EQ(synced, c.Synced) << c.File.toStdString();
    }
    synced.clear();
    FbConnection base;
    base.SetDatabaseName(marked);
    ASSERT_TRUE(SwitchOnPendingForcedWrites(base));
    // The flush that was put off happens now, on the file under its final name.
    EXPECT_EQ(synced, QStringList{marked});

    // A start's schema steps flush each database they made before its forced writes.
    folder.Installed();
    const std::unique_ptr<TBRSRV> module = LoggedInModule();
    // Installing the folder and logging in may have flushed files too, so the list is emptied to
    // hold only what FinishForcedWrites does.
    synced.clear();
    module->FinishForcedWrites();
    QStringList files;
    for (const auto &[index, CID] : UpgradedBases)
        files << module->Database(CID).DatabaseName();
    // Lists compare in order, so this also fixes the sequence: the databases are flushed as
    // UpgradedBases lists them, each exactly once.
    EXPECT_EQ(synced, files);

    // A file that cannot be flushed is no database, under either name.
    SetDiskSyncHandler([](const QString &Path) { throw EFileError(QStringLiteral("%s"), {Path}); });
    const QString unsynced = folder.Path(QStringLiteral("UNSYNCED.FDB"));
    EXPECT_THROW(CreateDatabaseFile(unsynced, QStringLiteral("SYSDBA"), QString()), EFileError);
    EXPECT_FALSE(QFile::exists(unsynced));
    EXPECT_FALSE(QFile::exists(unsynced + ".creating"));
    // Without a handler the flush is the system's.
    SetDiskSyncHandler({});
    EXPECT_NO_THROW(SyncToDisk(plain));
    EXPECT_NO_THROW(SyncFolderOf(plain));
    // A file that is not there must raise, so that a caller cannot take it for flushed.
    EXPECT_THROW(SyncToDisk(folder.Path(QStringLiteral("missing.fdb"))), EFileError);
}

TEST_F(SchemaTest, CreateBaseNeverReplacesADatabaseAndLeavesNothingHalfMade)
{
    folder.Started();
    const std::unique_ptr<TBRSRV> module = NewModule();
    const QString cuts = folder.Path(QStringLiteral("BRCUTS.FDB"));
    // This row is the evidence: if CreateBase built a new file over the old one, the count further
    // down would be 0 and not 1.
    module->ZExecQueryC(QStringLiteral("insert into cuts (id) values (42)"));
    module->SetDBPaths(false);
    try {
        module->CreateBase(cuts);
        FAIL() << "an existing database must not be replaced";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.Message().contains(cuts)) << error.what();
    }
    EXPECT_EQ(FbSelectValue(module->IBTransactionC(), QStringLiteral("select count(*) from cuts")).toInt(), 1);

    const QString fresh = folder.Path(QStringLiteral("NEW.FDB"));
    // The callback runs on the new database and sends a statement that is cut off, so creation
    // fails after the file has been begun. No file may then appear under the requested name.
    EXPECT_THROW(CreateDatabaseFile(fresh, QStringLiteral("SYSDBA"), QString(),
                                    [](FbConnection &base) { base.DefaultTransaction().ExecuteImmediate(
                                                                 QStringLiteral("create table broken (")); }),
                 EFbError);
    EXPECT_FALSE(QFile::exists(fresh));
    EXPECT_THROW(module->CreateBase(folder.Path(QStringLiteral("no/such/folder/X.FDB"))), EDatabaseError);
    EXPECT_THROW(CreateInstalledBase(dbCutting, fresh, QStringLiteral("SYSDBA"), QString()), EDatabaseError);
    EXPECT_FALSE(QFile::exists(fresh));
    // None of the failures above left a file at this path, so the same name can still be used for
    // a creation that succeeds.
    module->CreateBase(fresh);
    EXPECT_TRUE(QFile::exists(fresh));
}

} // namespace
