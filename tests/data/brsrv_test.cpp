/*
 * Tests the TBRSRV module against real databases: paths and character sets, reserved IDs, group
 * and client matching, list windows, catalogue parameters and table maintenance. The fixture's
 * folder points the shared Connection() values at a temporary folder. Tests that need databases
 * call Started() to put them there and only then make a module, which takes its paths from those
 * values; the others use a bare module or its static functions.
 */
#include "data_test_support.h"

#include "data/base_files.h"
#include "foundation/connection_values.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// googletest makes a new fixture for each test, so each gets its own temporary folder and no rows
// carry over. Constructing the folder also resets the paths in Connection() that an earlier test
// may have changed.
class BrsrvTest : public ::testing::Test {
protected:
    DataTestFolder folder;
};

// The part behind the last slash: "/tmp/a/BRGLOBAL.FDB" gives "BRGLOBAL.FDB".
QString FileOf(const FbConnection &connection)
{
    return connection.DatabaseName().section(QLatin1Char('/'), -1);
}

TEST_F(BrsrvTest, PathsFollowTheUserAndTheFolders)
{
    // The separator added follows the style of the folder: "/data" gets a slash, "C:\Base" a
    // backslash. One already there is not doubled, and an empty folder becomes a lone backslash.
    const struct {
        QString Folder;
        QString Expected;
    } cases[] = {
        {QStringLiteral("/data"), QStringLiteral("/data/")},
        {QStringLiteral("/data/"), QStringLiteral("/data/")},
        {QStringLiteral("C:\\Base"), QStringLiteral("C:\\Base\\")},
        {QString(), QStringLiteral("\\")},
    };
    for (const auto &[dataFolder, expected] : cases) {
        // SetDBPaths completes the folders in the shared values themselves, so both are set anew
        // for each case.
        Connection().DataFolder = dataFolder;
        Connection().OffersFolder = QStringLiteral("offers");
        TBRSRV module;
        module._UserName = QStringLiteral("ivanov");
        module.SetDBPaths(false);
        EXPECT_EQ(Connection().DataFolder, expected);
        // "offers" has no separator to judge by, so it takes the one of the data folder: "offers/"
        // beside "/data/", "offers\" beside "C:\Base\".
        EXPECT_EQ(Connection().OffersFolder, QStringLiteral("offers") + expected.back());
        // The user name goes into the file name in capitals, ivanov giving BR_IVANOV.FDB.
        EXPECT_EQ(module.IBDatabaseU().DatabaseName(), Connection().OffersFolder + QStringLiteral("BR_IVANOV.FDB"));
        EXPECT_EQ(module.IBDatabaseG().DatabaseName(), expected + QStringLiteral("BRGLOBAL.FDB"));
        EXPECT_EQ(module.IBDatabaseP().DatabaseName(), expected + QStringLiteral("BRPRICES.FDB"));
        // These four connections are separate objects on the same orders file.
        for (FbConnection *orders : {&module.IBDatabaseO(), &module.IBDataBase44(), &module.IBDatabase_SC(),
                                     &module.IBDatabase_CL()})
            EXPECT_EQ(orders->DatabaseName(), Connection().OffersFolder + QStringLiteral("BROFFERS.FDB"));
        EXPECT_EQ(module.IBDatabaseC().DatabaseName(), Connection().OffersFolder + QStringLiteral("BRCUTS.FDB"));
    }
}

TEST(BaseFiles, ANameWithAServerPartIsNoLocalFile)
{
    const struct {
        QString Name;
        bool Local;
    } cases[] = {
        {QStringLiteral("/data/BROFFERS.FDB"), true},
        {QStringLiteral("data/BROFFERS.FDB"), true},
        {QStringLiteral("srv:/data/BROFFERS.FDB"), false},
        {QStringLiteral("srv/3051:/data/BROFFERS.FDB"), false},
        {QStringLiteral("192.168.1.5/3051:/data/BROFFERS.FDB"), false},
        {QStringLiteral("srv:C:\\Data\\BROFFERS.FDB"), false},
        {QStringLiteral("inet://srv:3051//data/BROFFERS.FDB"), false},
        {QStringLiteral("[::1]/3051:/data/BROFFERS.FDB"), false},
    };
    // A local name comes back unchanged and one with a server part comes back empty, whether the
    // server is a name, an address, a bracketed IPv6 address or a URL.
    for (const auto &[name, local] : cases)
        EXPECT_EQ(LocalDatabaseFile(name), local ? name : QString()) << name.toStdString();
}

TEST_F(BrsrvTest, ProbeFindsTheUsersCatalogueAndFallsBackToWin1251)
{
    folder.Started();
    // A user's own catalogue carries the name in capitals before the extension. It has to exist
    // before the probe below, and the copy needs the file that Started() put there.
    ASSERT_TRUE(QFile::copy(folder.Path(QStringLiteral("BRGLOBAL.FDB")), folder.Path(QStringLiteral("BRGLOBAL.NEWBIE.FDB"))));
    TBRSRV module;
    module._UserName = QStringLiteral("newbie");
    // With false the names are set without a look at the disk, so the common catalogue is chosen
    // although the user's own one exists. With true the files are probed.
    module.SetDBPaths(false);
    EXPECT_EQ(FileOf(module.IBDatabaseG()), QStringLiteral("BRGLOBAL.FDB"));
    module.SetDBPaths(true);
    EXPECT_EQ(FileOf(module.IBDatabaseG()), QStringLiteral("BRGLOBAL.NEWBIE.FDB"));
    // No personal database yet: it is used with WIN1251, the others with UTF8,
    // and they stay open for the login to use.
    EXPECT_EQ(module.IBDatabaseU().CharSet(), QStringLiteral("WIN1251"));
    EXPECT_FALSE(module.IBDatabaseU().Connected());
    for (FbConnection *base : {&module.IBDatabaseG(), &module.IBDatabaseO(), &module.IBDatabaseC(), &module.IBDatabaseP()}) {
        EXPECT_EQ(base->CharSet(), QStringLiteral("UTF8")) << base->DatabaseName().toStdString();
        EXPECT_TRUE(base->Connected());
    }
    // This connection shares the orders file and takes over its character set without being
    // attached itself.
    EXPECT_EQ(module.IBDataBase44().CharSet(), QStringLiteral("UTF8"));
    EXPECT_FALSE(module.IBDataBase44().Connected());
    // Probing again keeps the open connections and attaches nothing.
    const quint64 attached = FbConnection::AttachAttempts();
    module.SetDBPaths(true);
    EXPECT_EQ(FbConnection::AttachAttempts(), attached);
    EXPECT_EQ(FileOf(module.IBDatabaseG()), QStringLiteral("BRGLOBAL.NEWBIE.FDB"));
    EXPECT_TRUE(module.IBDatabaseO().Connected());
    // The suffix is rewritten only for a connection that uses UTF8; the personal one, on WIN1251,
    // gets its SQL back unchanged.
    EXPECT_EQ(TBRSRV::FormatSQLUTF(QStringLiteral("select * from x_Win1251"), module.IBDatabaseO()),
              QStringLiteral("select * from x_utf8"));
    EXPECT_EQ(TBRSRV::FormatSQLUTF(QStringLiteral("select * from x_Win1251"), module.IBDatabaseU()),
              QStringLiteral("select * from x_Win1251"));
}

TEST_F(BrsrvTest, ReservationsHandOutIncreasingIdsAndRaiseInsteadOfMinusOne)
{
    folder.Started();
    const std::unique_ptr<TBRSRV> module = NewModule();
    // Both spellings draw from one generator, so the second call continues the count of the first.
    const int first = module->ReserveGID(QStringLiteral("kompl"));
    EXPECT_EQ(module->ReserveGID(QStringLiteral("KOMPL")), first + 1);
    // The second argument is how far the generator moves, and the result is its new value. If the
    // first call gives 1, a step of 0 reads 1 again and a step of 5 gives 6.
    const int order = module->ReserveOId(QStringLiteral("offers"), 1);
    EXPECT_EQ(module->ReserveOId(QStringLiteral("offers"), 0), order);
    EXPECT_EQ(module->ReserveOId(QStringLiteral("offers"), 5), order + 5);
    // offersno counts apart from offers: its first ID is 1 although offers has already moved on.
    EXPECT_EQ(module->ReserveOId(QStringLiteral("offersno"), 1), 1);
    // The two functions share one generator for cuttings, whatever the letter case.
    const int cutting = module->ReserveUId(QStringLiteral("cuttings"));
    EXPECT_EQ(module->ReserveLocalId(QStringLiteral("CUTTINGS")), cutting + 1);
    // The shift generator starts at 10.
    EXPECT_EQ(module->ReserveOId(QStringLiteral("shift"), 1), 11);

    // A table without a generator raises an exception, and so does a name with a blank or a
    // semicolon in it; no caller gets a number that it might store as an ID.
    for (const QString &table : {QStringLiteral("no_such_table"), QStringLiteral("x y"), QStringLiteral("a;drop")})
        EXPECT_THROW(module->ReserveOId(table, 1), EDatabaseError) << table.toStdString();
    EXPECT_THROW(module->ReservePId(QStringLiteral("goods")), EDatabaseError);
    EXPECT_THROW(module->ReserveGID(QStringLiteral("no_such_table")), EDatabaseError);
}

TEST_F(BrsrvTest, CheckInGroupMatchesGroupsAndNegatedUsersTextually)
{
    TBRSRV module;
    module._UserGroup = 5;
    module._UserId = 12;
    // Whole entries are compared as text: a plain number is a group, a negated one a user. With
    // group 5 and user 12, "3,-12" admits by the user, but "12" means group 12 and "-5" user 5.
    // The blank in "3, 5" makes the entry differ from "5", and "55,-120" shows that a part of an
    // entry does not count. An empty list admits everyone.
    const struct {
        QString List;
        bool Admitted;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("3,5"), true},
        {QStringLiteral("5"), true},
        {QStringLiteral("3,-12"), true},
        {QStringLiteral("3, 5"), false},
        {QStringLiteral("-5"), false},
        {QStringLiteral("12"), false},
        {QStringLiteral("55,-120"), false},
    };
    for (const auto &[list, admitted] : cases)
        EXPECT_EQ(module.CheckInGroup(list), admitted) << list.toStdString();
}

TEST_F(BrsrvTest, SameClientIgnoresCaseBlanksAndPunctuation)
{
    folder.Started();
    const std::unique_ptr<TBRSRV> module = NewModule();
    module->ZExecQueryO(QStringLiteral("insert into clients (id, name) values (1, 'IVANOV PETROV.'); "
                                       "insert into clients (id, name) values (2, 'Сидоров \"Фирма\"');"));
    // The second argument is the ID of a client to leave out: looking on behalf of client 5 finds
    // client 1, while client 1 does not find itself. The result 0 means no such client.
    EXPECT_EQ(module->GetSameClientID(QStringLiteral("Ivanov-Petrov"), 5), 1);
    EXPECT_EQ(module->GetSameClientID(QStringLiteral("Ivanov-Petrov"), 1), 0);
    EXPECT_EQ(module->GetSameClientID(QStringLiteral("сидоров фирма"), 0), 2);
    // The quote is taken as part of the name looked up, so the condition behind it selects nobody.
    EXPECT_EQ(module->GetSameClientID(QStringLiteral("x' or 1=1 or name<>'"), 0), 0);
    // The whole name has to match; one word of it is not enough.
    EXPECT_EQ(module->GetSameClientID(QStringLiteral("Petrov"), 0), 0);
}

TEST_F(BrsrvTest, CommaListWindowKeepsTheUnitsOfTheWindow)
{
    const QString ten = QStringLiteral("1,2,3,4, 5,6,7,8,9,10");
    // Start counts entries from 0, so a window from 2 begins with entry 3. Windows come back
    // joined by a comma and a blank, whereas the whole list, given when Count equals Total or
    // Total is 0, is joined by bare commas. A start beyond the end gives an empty string.
    const struct {
        int Count, Start, Total;
        QString List;
        QString Expected;
    } cases[] = {
        {3, 0, 3, QStringLiteral("a, b ,c"), QStringLiteral("a,b,c")},
        {3, 0, 10, QString(), QString()},
        {3, 2, 10, ten, QStringLiteral("3, 4, 5, 6")},
        {5, 0, 10, ten, QStringLiteral("1, 2, 3, 4, 5")},
        {5, 5, 10, ten, QStringLiteral("6, 7, 8, 9, 10")},
        {5, 20, 10, ten, QString()},
        {1, 0, 0, ten, QStringLiteral("1,2,3,4,5,6,7,8,9,10")},
    };
    for (const auto &[count, start, total, list, expected] : cases)
        EXPECT_EQ(TBRSRV::CommaListWindow(count, start, total, list), expected) << count << " " << start << " " << total;
}

TEST_F(BrsrvTest, UpdateLabelAndMarkerComeFromTheCatalogueParams)
{
    folder.Started();
    const std::unique_ptr<TBRSRV> module = NewModule();
    // The catalogue has no such parameters yet, so the label falls back to N/A and the marker to
    // an empty string.
    EXPECT_EQ(TBRSRV::GetObnStr(module->wq()), QStringLiteral("N/A"));
    EXPECT_EQ(TBRSRV::GetObnGUI(module->wq()), QString());
    module->ZExecQueryG(QStringLiteral("insert into params values (-1, '125'); insert into params values (0, '2024-01-02');"
                                       "insert into params values (-4, '{A1}');"));
    // The label joins parameter -1, the number, with parameter 0, the date; the marker is
    // parameter -4.
    EXPECT_EQ(TBRSRV::GetObnStr(module->wq()), QStringLiteral("№125 ( 2024-01-02 )"));
    EXPECT_EQ(TBRSRV::GetObnGUI(module->iwqg()), QStringLiteral("{A1}"));
    // The server's clock is this machine's: its time falls within the call,
    // give or take the server's rounding.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime server = module->GetServerTime();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before.addSecs(-1), server);
    EXPECT_LE(server, after.addSecs(1));
}

TEST_F(BrsrvTest, MaintenanceKeepsOneRowPerIdTheNewestHistoryAndRaisesGenerators)
{
    folder.Started();
    const std::unique_ptr<TBRSRV> module = NewModule();
    // Firebird makes new tables usable once their transaction commits, hence the commit between
    // the create statements and the inserts.
    module->ZExecQueryG(QStringLiteral(
        "create table dups (id integer, v integer); create table hist (id integer, manid integer); "
        "create table empty_t (id integer); create generator empty_t_id; create generator dups_id; commit;"
        "insert into dups values (0, 1); insert into dups values (0, 2); insert into dups values (1, 3); "
        "insert into dups values (2, 4); insert into dups values (2, 5); insert into dups values (2, 6);"));
    // A history stores its IDs negated: -1 is the oldest entry.
    for (int id = 1; id <= 10; ++id)
        FbExecute(module->IBTransactionG(), QStringLiteral("insert into hist values (?, ?)"),
                  {-id, id <= 5 ? QVariant(1) : id <= 7 ? QVariant(2) : QVariant()});
    TBRSRV::CommitTransaction(module->IBTransactionG());

    module->RemoveDuplicateIds(dbCatalogue, QStringLiteral("dups"));
    // The IDs were 0, 0, 1, 2, 2, 2. Three rows alone could still hold a repeated ID, so the
    // distinct IDs are counted as well.
    EXPECT_EQ(FbSelectValue(module->IBTransactionG(), QStringLiteral("select count(*) from dups")).toInt(), 3);
    EXPECT_EQ(FbSelectValue(module->IBTransactionG(), QStringLiteral("select count(distinct id) from dups")).toInt(), 3);

    // Two entries are kept for each manid, the lowest IDs being the newest. Of -1 to -5 for manid
    // 1, -5 and -4 stay; both of manid 2, -6 and -7, stay; the rows without a manid form a group
    // too and keep -10 and -9.
    module->TrimHistory(dbCatalogue, QStringLiteral("hist"), QStringLiteral("manid"), 2);
    FbStatement left(module->IBTransactionG(), QStringLiteral("select id from hist order by id"));
    left.Execute();
    QList<int> ids;
    while (left.Fetch())
        ids << left.Value(0).toInt();
    EXPECT_EQ(ids, (QList<int>{-10, -9, -7, -6, -5, -4}));

    // An empty table counts as having 0 for its highest ID, so the first one reserved is 1.
    module->SetGeneratorToMaxId(dbCatalogue, QStringLiteral("empty_t"));
    EXPECT_EQ(module->ReserveGID(QStringLiteral("empty_t")), 1);
    module->SetGeneratorToMaxId(dbCatalogue, QStringLiteral("dups"));
    EXPECT_EQ(module->ReserveGID(QStringLiteral("dups")), 3);
    // The highest ID in the table is still 2, but 3 has been handed out already. The generator is
    // not set back, so the next ID is 4 and not 3 again.
    module->SetGeneratorToMaxId(dbCatalogue, QStringLiteral("dups"));
    EXPECT_EQ(module->ReserveGID(QStringLiteral("dups")), 4);
    EXPECT_THROW(module->RemoveDuplicateIds(dbCatalogue, QStringLiteral("dups where 1=1")), EDatabaseError);
}

TEST_F(BrsrvTest, ScriptsCommitAndTheModuleKeepsWorkWhenItCloses)
{
    folder.Started();
    bool joined = false;
    // The callback has to run when a module closes. It writes to a local variable by reference, so
    // it is taken away again before the test returns.
    TBRSRV::SetWaitForPThreads([&] { joined = true; });
    {
        const std::unique_ptr<TBRSRV> module = NewModule();
        module->ZExecQueryC(QStringLiteral("insert into cuts (id, name) values (1, 'a'); "
                                           "insert into cuts (id, name) values (2, 'b');"));
        EXPECT_THROW(module->ZExecQueryC(QStringLiteral("insert into no_such_table values (1)")), EDatabaseError);
        // Left uncommitted on purpose: closing the module at the end of this block has to commit
        // it, which the new module below checks by counting the row.
        FbExecute(module->IBTransactionU(), QStringLiteral("insert into cuttings (id) values (7)"));
        // Another connection sees what the script committed.
        EXPECT_EQ(CommittedValue(module->IBDatabaseC().DatabaseName(), QStringLiteral("select count(*) from cuts")).toInt(),
                  2);
    }
    TBRSRV::SetWaitForPThreads({});
    EXPECT_TRUE(joined);
    const std::unique_ptr<TBRSRV> module = NewModule();
    EXPECT_EQ(FbSelectValue(module->IBTransactionU(), QStringLiteral("select count(*) from cuttings")).toInt(), 1);
}

} // namespace
