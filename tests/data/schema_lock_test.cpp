/*
 * Checks against an orders database that a lock taken through one connection blocks a second
 * holder on another thread until the first gives it up. The single test plays two rounds with the
 * same lock object: the first ends with an explicit release, the second by closing the connection
 * the lock was taken through.
 */
#include "data_test_support.h"

#include "data/schema_lock.h"
#include "foundation/connection_values.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

void Point(FbConnection &connection, const QString &databaseName)
{
    connection.SetDatabaseName(databaseName);
    connection.SetUserName(Connection().DatabaseUser);
    connection.SetPassword(Connection().DatabasePassword);
}

} // namespace

// The first holder makes the table and its row; a second attachment waits
// until the first releases, and a closed connection releases as well.
TEST(SchemaLockTest, ASecondHolderWaitsUntilTheFirstReleases)
{
    DataTestFolder folder;
    folder.Installed();
    const QString orders = folder.Path(QStringLiteral("BROFFERS.FDB"));
    FbConnection base;
    Point(base, orders);
    SchemaLock first;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        first.Acquire(base);
        ASSERT_TRUE(first.Held());
        std::atomic<bool> taken = false;
        std::thread other([&orders, &taken] {
            try {
                FbConnection own;
                Point(own, orders);
                SchemaLock second;
                second.Acquire(own);
                taken = true;
                second.Release();
            } catch (const Exception &error) {
                ADD_FAILURE() << error.Message().toStdString();
            }
        });
        // The flag turns true only after the second Acquire has returned, so it must still be
        // false after this pause.
        QThread::msleep(300);
        EXPECT_FALSE(taken);
        if (round == 0)
            first.Release();
        else
            base.Close();
        other.join();
        EXPECT_TRUE(taken);
        EXPECT_FALSE(first.Held());
    }
    // Two rounds make four acquisitions, yet one row remains.
    EXPECT_EQ(CommittedValue(orders, QStringLiteral("select count(*) from SCHEMA_LOCK")).toInt(), 1);
}
