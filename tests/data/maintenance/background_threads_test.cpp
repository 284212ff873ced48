/*
 * Tests two background threads against real database files: a clean-up that deletes rows whose
 * parent is gone, once a day, and a poll that brings an update marker from the catalogue to the
 * main thread. The clean-up test commits its rows, runs the thread to its end and reads the tables
 * back. The poll tests write a marker, close the module's catalogue connection and then serve
 * events, because a marker arrives through the main thread's event queue. Their waits have a time
 * limit, so a missing marker fails the test and does not hang it.
 */
#include "data/maintenance/check_updates_thread.h"
#include "data/maintenance/clear_thread.h"

#include "../data_test_support.h"
#include "common/event_wait.h"

#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The value of a column in each row of a table, in order.
QStringList Column(TBRSRV &module, const QString &table, const QString &column)
{
    // Sorting by the one selected column makes the result independent of the order of insertion.
    // The column may also be an expression, such as two ids joined by a slash.
    FbStatement query(module.IBTransactionO(), QStringLiteral("select ") + column + QStringLiteral(" from ") + table +
                                                   QStringLiteral(" order by 1"));
    query.Execute();
    QStringList values;
    while (query.Fetch())
        values << query.Value(0).toString();
    return values;
}

// Runs one clean-up from start to end. Waiting also clears the current thread, so the next run can
// start. A failed ASSERT leaves this helper, not the test that called it.
void RunClearThread(TBRSRV &module)
{
    StartClearThread(module);
    ASSERT_NE(ClearThread(), nullptr);
    WaitForClearThread();
    EXPECT_EQ(ClearThread(), nullptr);
}

class BackgroundThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFolder.Started();
        FModule = NewModule();
        // The clean-up tests work on the orders database; the poll tests reach the catalogue
        // through ZExecQueryG.
        FModule->OpenDatabase(dbOrders);
    }

    // The folder is declared first so that it outlives the module whose databases it holds.
    DataTestFolder FFolder;
    std::unique_ptr<TBRSRV> FModule;
};

} // namespace

TEST_F(BackgroundThreads, TheCleanUpDeletesExactlyTheOrphanRowsOnceADay)
{
    // Tables that the main data module adds later; TABLES stays missing, and
    // the deletes after it still run.
    FModule->ZExecQueryO(QStringLiteral(
        "CREATE TABLE BARSPARAMS (PID DID, BID DNAME, NOR DID, NOS DID, CQ DID);"
        "CREATE TABLE TABLESC (PID DID, C_ID DID, ZVALUE DBLOB);"
        "CREATE TABLE NPHISTORY (CID DID, OID DID);"));
    // Order 1 and its construction 10 exist; order 2 is gone, so construction
    // 11 is an orphan and so are its children; construction 12 never existed.
    FModule->ZExecQueryO(QStringLiteral(
        "insert into offers (id) values (1);"
        "insert into constructions (id, pid) values (10, 1);"
        "insert into constructions (id, pid) values (11, 2);"
        "insert into parts (id) values (6);"));
    // Each case gives a table, its parent column, the ids to insert and the ids that must remain,
    // the latter in sorted order to suit Column. Some lists put the orphan first, so its place
    // among the rows plays no part.
    const struct {
        QString table, column;
        QStringList values, kept;
    } cases[] = {
        {QStringLiteral("calcrep"), QStringLiteral("pid"), {"10", "11", "12"}, {"10"}},
        {QStringLiteral("constructions_user_data"), QStringLiteral("constructions_id"), {"10", "11"}, {"10"}},
        {QStringLiteral("constructions_arc"), QStringLiteral("constructions_id"), {"10", "12"}, {"10"}},
        {QStringLiteral("constructions_sprofs"), QStringLiteral("pid"), {"11", "10"}, {"10"}},
        {QStringLiteral("constructions_oc"), QStringLiteral("pid"), {"10", "11"}, {"10"}},
        {QStringLiteral("offersstat"), QStringLiteral("zoffersid"), {"1", "2"}, {"1"}},
        {QStringLiteral("offers_ch"), QStringLiteral("oid"), {"3", "1"}, {"1"}},
        {QStringLiteral("offerrecyclers"), QStringLiteral("pid"), {"1", "2"}, {"1"}},
        // Offcuts without a batch stay.
        {QStringLiteral("partrecyclers"), QStringLiteral("pid"), {"0", "5", "6"}, {"0", "6"}},
        {QStringLiteral("barsparams"), QStringLiteral("pid"), {"10", "11"}, {"10"}},
        {QStringLiteral("tablesc"), QStringLiteral("pid"), {"11", "10"}, {"10"}},
    };
    for (const auto &c : cases) {
        for (const QString &value : c.values)
            FbExecute(FModule->IBTransactionO(),
                      QStringLiteral("insert into ") + c.table + QStringLiteral(" (") + c.column + QStringLiteral(") values (?)"),
                      {value.toInt()});
    }
    // A history row needs both its parents. 10/1 has them, 11/1 loses its construction and 10/2
    // has no order, so 10/1 alone remains.
    FbExecute(FModule->IBTransactionO(), QStringLiteral("insert into nphistory (cid, oid) values (10, 1)"));
    FbExecute(FModule->IBTransactionO(), QStringLiteral("insert into nphistory (cid, oid) values (11, 1)"));
    FbExecute(FModule->IBTransactionO(), QStringLiteral("insert into nphistory (cid, oid) values (10, 2)"));
    // Until this commit the rows are invisible to other transactions.
    TBRSRV::CommitTransaction(FModule->IBTransactionO());

    RunClearThread(*FModule);
    // Construction 11 goes because order 2 is missing. Its children, tested next, must go in the
    // same run although their parent was still there when it began.
    EXPECT_EQ(Column(*FModule, QStringLiteral("constructions"), QStringLiteral("id")), QStringList{"10"});
    for (const auto &c : cases)
        EXPECT_EQ(Column(*FModule, c.table, c.column), c.kept) << c.table.toStdString();
    EXPECT_EQ(Column(*FModule, QStringLiteral("nphistory"), QStringLiteral("cid || '/' || oid")), QStringList{"10/1"});

    // The same day a second start finds the clean-up done.
    FModule->ZExecQueryO(QStringLiteral("insert into calcrep (pid) values (13);"));
    RunClearThread(*FModule);
    // Row 13 has no construction either, and stays because the day's clean-up is already marked as
    // done.
    EXPECT_EQ(Column(*FModule, QStringLiteral("calcrep"), QStringLiteral("pid")), (QStringList{"10", "13"}));

    // A forced clean-up drops the day's mark first.
    FModule->ZExecQueryO(QStringLiteral("DROP GENERATOR CLEARBASE;"));
    // The mark is the generator CLEARBASE. With it gone, the same day's run deletes again and
    // takes row 13.
    RunClearThread(*FModule);
    EXPECT_EQ(Column(*FModule, QStringLiteral("calcrep"), QStringLiteral("pid")), QStringList{"10"});
    EXPECT_EQ(Column(*FModule, QStringLiteral("partrecyclers"), QStringLiteral("pid")), (QStringList{"0", "6"}));
}

TEST_F(BackgroundThreads, ThePollDeliversTheUpdateMarkerAndStopsAtOnce)
{
    FModule->ZExecQueryG(QStringLiteral("update or insert into params (id, expr) values (-4, 'first') matching (id);"));
    FModule->CloseGBase();
    // A marker left by an earlier test would otherwise satisfy the wait before the poll had read
    // anything.
    CurrentUpdateMarker.clear();
    // The poll gets a copy of the connection settings and works apart from the module. The 20 is
    // its interval in milliseconds, in place of the default.
    auto poll = std::make_unique<TCheckUpdatesThread>(ConnectionSettings::Of(FModule->IBDatabaseG()), 20);
    ASSERT_TRUE(ServeEventsUntil([] { return CurrentUpdateMarker == QLatin1String("first"); }))
        << CurrentUpdateMarker.toStdString();

    // A replaced catalogue is noticed by a later pass.
    FModule->ZExecQueryG(QStringLiteral("update params set expr = 'second' where id = -4;"));
    // Closed again after the change, so that the running poll reads the new value through its own
    // connection.
    FModule->CloseGBase();
    EXPECT_TRUE(ServeEventsUntil([] { return CurrentUpdateMarker == QLatin1String("second"); }))
        << CurrentUpdateMarker.toStdString();

    // Passes made while the main thread is busy stay queued; they must not
    // reach a later session once the poll is gone.
    QThread::msleep(500);
    // Half a second at 20 ms leaves room for up to about 25 passes whose results wait in the
    // queue. The poll goes first, then the marker is cleared, and only then are events served, so
    // any result that outlived the poll would fill the marker again.
    poll.reset();
    CurrentUpdateMarker.clear();
    EXPECT_FALSE(ServeEventsUntil([] { return !CurrentUpdateMarker.isEmpty(); }, std::chrono::milliseconds(300)))
        << CurrentUpdateMarker.toStdString();

    // With the full interval the thread sleeps after its first pass, and a
    // stop ends it long before that interval is over.
    CurrentUpdateMarker.clear();
    poll = std::make_unique<TCheckUpdatesThread>(ConnectionSettings::Of(FModule->IBDatabaseG()));
    // The marker arriving within the wait shows that the first pass does not sleep through the
    // interval beforehand.
    ASSERT_TRUE(ServeEventsUntil([] { return CurrentUpdateMarker == QLatin1String("second"); }));
    // If the wait were as long as the interval, a thread that ignored the stop and simply woke up
    // would pass as well.
    static_assert(PatientWait < std::chrono::milliseconds(TCheckUpdatesThread::DefaultInterval));
    poll->Stop();
    EXPECT_TRUE(poll->wait(QDeadlineTimer(PatientWait)));
}

TEST_F(BackgroundThreads, APollOfACatalogueOutOfReachDeliversNothingUntilItIsBack)
{
    FModule->ZExecQueryG(QStringLiteral("update or insert into params (id, expr) values (-4, 'back') matching (id);"));
    FModule->CloseGBase();
    // A copy of the settings that differs in the file name alone; no database of that name exists
    // yet.
    ConnectionSettings away = ConnectionSettings::Of(FModule->IBDatabaseG());
    const QString catalogue = away.DatabaseName;
    away.DatabaseName = FFolder.Path(QStringLiteral("AWAY.FDB"));

    // A value the catalogue does not hold, so any delivery, even of an empty marker, would be
    // noticed.
    CurrentUpdateMarker = QStringLiteral("loaded");
    TCheckUpdatesThread poll(away, 20);
    // 300 ms spans up to about 15 intervals, so this covers repeated attempts and not just the
    // first.
    EXPECT_FALSE(
        ServeEventsUntil([] { return CurrentUpdateMarker != QLatin1String("loaded"); }, std::chrono::milliseconds(300)));
    // The module closed the catalogue above, so the copy includes the marker just written.
    ASSERT_TRUE(QFile::copy(catalogue, away.DatabaseName));
    // The same poll object is still running: failed passes must not have ended it.
    EXPECT_TRUE(ServeEventsUntil([] { return CurrentUpdateMarker == QLatin1String("back"); }))
        << CurrentUpdateMarker.toStdString();
}
