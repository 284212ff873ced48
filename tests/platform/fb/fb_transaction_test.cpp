/*
 * Checks transactions with two connections to one database file: what the reader sees shows what
 * the writer has really committed. The default transactions start by themselves with the first
 * statement and stay active until they are ended, by a call, an idle timer or the closing of the
 * connection. The idle tests depend on ServeEventsUntil, since the timers fire only while events
 * are being served.
 */
#include "fb_test_support.h"

#include "common/event_wait.h"

#include "platform/fb/fb_error.h"
#include "platform/fb/fb_statement.h"

#include <gtest/gtest.h>

namespace {

int CountRows(FbTransaction &transaction)
{
    return FbSelectValue(transaction, QStringLiteral("select count(*) from all_types")).toInt();
}

// Sets i to 0, the value the lock test later expects a reader to see.
void InsertRow(FbTransaction &transaction, int id)
{
    FbExecute(transaction, QStringLiteral("insert into all_types (id, i) values (?, 0)"), {id});
}

class FbTransactionTest : public ::testing::Test {
protected:
    FbTestFolder folder;
    QString database = folder.Template();
    // Both connections use database, so they are declared after it. They are also destroyed before
    // folder deletes the file.
    std::unique_ptr<FbConnection> writer = TestConnection(database);
    std::unique_ptr<FbConnection> reader = TestConnection(database);
};

} // namespace

TEST_F(FbTransactionTest, CommitRetainingIsSeenByASecondConnectionAndKeepsTheCursor)
{
    FbTransaction &writing = writer->DefaultTransaction();
    FbTransaction &reading = reader->DefaultTransaction();
    InsertRow(writing, 1);
    InsertRow(writing, 2);
    // Starts the reader's transaction before the commit. It stays open, so the later count is made
    // in the same transaction.
    EXPECT_EQ(CountRows(reading), 0);

    FbStatement cursor(writing, QStringLiteral("select id from all_types order by id"));
    cursor.Execute();
    ASSERT_TRUE(cursor.Fetch());
    writing.CommitRetaining();
    EXPECT_TRUE(writing.Active());
    // read_committed: the reader's running transaction sees the commit.
    EXPECT_EQ(CountRows(reading), 2);
    // The cursor was opened before CommitRetaining and goes on to the second row instead of being
    // closed.
    ASSERT_TRUE(cursor.Fetch());
    EXPECT_EQ(cursor.Value(0).toInt(), 2);

    InsertRow(writing, 3);
    writing.Rollback();
    EXPECT_FALSE(writing.Active());
    EXPECT_EQ(CountRows(reading), 2);
    // Ending an inactive transaction does nothing.
    EXPECT_NO_THROW(writing.Commit());
    EXPECT_NO_THROW(writing.CommitRetaining());
    // Only the second call can throw, because the transaction is inactive before the first.
    EXPECT_THROW({ writing.StartTransaction(); writing.StartTransaction(); }, EDatabaseError);
}

TEST_F(FbTransactionTest, ALockConflictFailsAtOnceNamingTheTable)
{
    InsertRow(writer->DefaultTransaction(), 1);
    writer->DefaultTransaction().Commit();
    // Left uncommitted on purpose, so that the writer holds row 1 while the reader tries to change
    // it.
    FbExecute(writer->DefaultTransaction(), QStringLiteral("update all_types set i = 1 where id = 1"));
    try {
        // The leading spaces, the upper-case keyword and the named parameter check that the table
        // name is still found in the statement text.
        FbExecute(reader->DefaultTransaction(), QStringLiteral("  UPDATE all_types set i = 2 where id = :id"), {1});
        FAIL() << "no lock conflict";
    } catch (const EFbLockConflict &error) {
        EXPECT_EQ(error.Table(), QStringLiteral("ALL_TYPES"));
        EXPECT_TRUE(error.Message().contains(QStringLiteral("ALL_TYPES"))) << error.what();
        EXPECT_LT(error.SqlCode(), 0);
    }
    EXPECT_THROW(FbExecute(reader->DefaultTransaction(), QStringLiteral("delete from all_types")), EFbLockConflict);
    // Readers are never blocked, and see the committed value.
    EXPECT_EQ(FbSelectValue(reader->DefaultTransaction(), QStringLiteral("select i from all_types")).toInt(), 0);
    writer->DefaultTransaction().Commit();
    // Runs in the reader's transaction that was refused before. It succeeds because read_committed
    // accepts the writer's newly committed version of the row.
    FbExecute(reader->DefaultTransaction(), QStringLiteral("update all_types set i = 2 where id = 1"));
}

TEST_F(FbTransactionTest, SavepointsUndoPartOfTheWork)
{
    FbTransaction &transaction = writer->DefaultTransaction();
    InsertRow(transaction, 1);
    transaction.SetSavepoint(QStringLiteral("s1"));
    InsertRow(transaction, 2);
    transaction.RollbackToSavepoint(QStringLiteral("S1"));
    EXPECT_EQ(CountRows(transaction), 1);
    transaction.SetSavepoint(QStringLiteral("s2"));
    InsertRow(transaction, 3);
    transaction.ReleaseSavepoint(QStringLiteral("s2"));
    // Releasing s2 removes the savepoint but keeps row 3, so there is nothing left to roll back
    // to.
    EXPECT_THROW(transaction.RollbackToSavepoint(QStringLiteral("s2")), EFbError);
    EXPECT_THROW(transaction.SetSavepoint(QStringLiteral("s; commit")), EDatabaseError);
    transaction.Commit();
    // Rows 1 and 3 remain, since row 2 was undone with s1.
    EXPECT_EQ(CountRows(reader->DefaultTransaction()), 2);
}

TEST_F(FbTransactionTest, AnIdleTransactionCommits)
{
    FbTransaction &transaction = writer->DefaultTransaction();
    transaction.SetIdleTimer(50);
    InsertRow(transaction, 1);
    ASSERT_TRUE(transaction.Active());
    EXPECT_TRUE(ServeEventsUntil([&] { return !transaction.Active(); }));
    // A visible row proves that the timer committed the work and did not roll it back.
    EXPECT_EQ(CountRows(reader->DefaultTransaction()), 1);
    // Work keeps it going: each statement restarts the wait.
    transaction.SetIdleTimer(1000);
    InsertRow(transaction, 2);
    for (int i = 0; i < 6; ++i) {
        // The condition is never met, so this serves events for the full 250 ms. Six rounds take
        // about 1500 ms, longer than the 1000 ms limit, and only the restarts by CountRows keep
        // the transaction active.
        ServeEventsUntil([] { return false; }, std::chrono::milliseconds(250));
        CountRows(transaction);
    }
    EXPECT_TRUE(transaction.Active());
}

TEST_F(FbTransactionTest, AnIdleConnectionClosesAfterCommittingAndReopensOnUse)
{
    writer->SetIdleTimer(50);
    FbTransaction &transaction = writer->DefaultTransaction();
    FbStatement insert(transaction, QStringLiteral("insert into all_types (id) values (?)"));
    insert.SetParam(0, 1);
    insert.Execute();
    EXPECT_TRUE(ServeEventsUntil([&] { return !writer->Connected(); }));
    EXPECT_EQ(CountRows(reader->DefaultTransaction()), 1);
    // The prepared statement survives the reconnection.
    insert.SetParam(0, 2);
    insert.Execute();
    EXPECT_TRUE(writer->Connected());
    transaction.Commit();
    EXPECT_EQ(CountRows(reader->DefaultTransaction()), 2);
}

TEST_F(FbTransactionTest, CloseAndDestructionRollBackUncommittedWork)
{
    InsertRow(writer->DefaultTransaction(), 1);
    writer->Close();
    {
        // Going out of scope without a commit must undo row 2. Its insert also reopens the closed
        // connection, which is why the writer is connected at the end.
        FbTransaction own(*writer);
        InsertRow(own, 2);
    }
    EXPECT_EQ(CountRows(reader->DefaultTransaction()), 0);
    EXPECT_TRUE(writer->Connected());
}

TEST_F(FbTransactionTest, TransactionsOutlivingTheirConnectionRefuseWork)
{
    auto connection = TestConnection(database);
    FbTransaction orphan(*connection);
    InsertRow(orphan, 1);
    // Destroys the connection while orphan still refers to it. The transaction must become
    // inactive, lose row 1 and refuse further work with an exception.
    connection.reset();
    EXPECT_FALSE(orphan.Active());
    EXPECT_THROW(InsertRow(orphan, 2), EDatabaseError);
    EXPECT_EQ(CountRows(reader->DefaultTransaction()), 0);
}
