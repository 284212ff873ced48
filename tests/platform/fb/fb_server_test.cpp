#include "fb_test_support.h"

#include "common/fb_test_server.h"
#include "platform/fb/fb_database_shutdown.h"
#include "platform/fb/fb_error.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A copy of the test database reached through the test's own server.
class FbServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = FbTestServer::Instance();
        if (!FServer)
            GTEST_SKIP() << FbTestServer::SkipReason().toStdString();
        FName = FServer->Prefix() + FFolder.Template();
    }

    std::unique_ptr<FbConnection> Connect() const
    {
        auto connection = TestConnection(FName);
        connection->SetUserName(FbTestServer::User());
        connection->SetPassword(FbTestServer::Password());
        return connection;
    }

    int Rows()
    {
        return FbSelectValue(Connect()->DefaultTransaction(), QStringLiteral("select count(*) from ALL_TYPES")).toInt();
    }

    FbTestServer *FServer = nullptr;
    FbTestFolder FFolder;
    QString FName;
};

void Insert(FbTransaction &transaction, int id)
{
    FbExecute(transaction, QStringLiteral("insert into ALL_TYPES (ID) values (?)"), {id});
}

TEST_F(FbServerTest, AfterARestartTheNextStatementAttachesOnceAndRuns)
{
    // One transaction goes on (committed with retaining), the other has ended.
    const auto retained = Connect();
    const auto ended = Connect();
    FbStatement count(retained->DefaultTransaction(), QStringLiteral("select count(*) from ALL_TYPES where ID > ?"));
    const auto rows = [&] {
        count.SetParam(0, 0);
        count.Execute();
        EXPECT_TRUE(count.Fetch());
        return count.Value(0).toInt();
    };
    Insert(retained->DefaultTransaction(), 1);
    retained->DefaultTransaction().CommitRetaining();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(FbSelectValue(ended->DefaultTransaction(), QStringLiteral("select max(ID) from ALL_TYPES")).toInt(), 1);
    ended->DefaultTransaction().Commit();
    FServer->Restart();

    // Each statement runs on a new attachment, the prepared one with its parameter.
    const quint64 attached = FbConnection::AttachAttempts();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(FbSelectValue(ended->DefaultTransaction(), QStringLiteral("select max(ID) from ALL_TYPES")).toInt(), 1);
    EXPECT_EQ(FbConnection::AttachAttempts() - attached, 2u);
    Insert(retained->DefaultTransaction(), 2);
    retained->DefaultTransaction().Commit();
    EXPECT_EQ(Rows(), 2);
}

TEST_F(FbServerTest, UncommittedChangesLostWithTheServerAreReportedOnce)
{
    const auto connection = Connect();
    const auto discarded = Connect();
    FbTransaction &transaction = connection->DefaultTransaction();
    FbTransaction other(*connection);
    Insert(transaction, 1);
    Insert(other, 2);
    Insert(discarded->DefaultTransaction(), 3);
    FServer->Restart();

    try {
        Insert(transaction, 4);
        ADD_FAILURE() << "the lost insert was not reported";
    } catch (const EFbConnectionLost &error) {
        EXPECT_TRUE(error.RawMessage().contains(QStringLiteral("пропали"))) << error.what();
        EXPECT_EQ(error.Arguments().value(0), FName);
    }
    // Told once: the statement after the report works on a new attachment.
    Insert(transaction, 4);
    transaction.Commit();
    // The other transaction on that connection lost its insert too: its commit says so.
    EXPECT_THROW(other.Commit(), EFbConnectionLost);
    EXPECT_NO_THROW(other.Commit());
    // A rollback wanted the changes gone, so it reports nothing.
    EXPECT_NO_THROW(discarded->DefaultTransaction().Rollback());
    EXPECT_EQ(Rows(), 1);
}

TEST_F(FbServerTest, WhileTheServerIsDownStatementsFailAndRecoverWhenItIsBack)
{
    const auto connection = Connect();
    FbTransaction &transaction = connection->DefaultTransaction();
    const QString window = QStringLiteral("select W from ALL_TYPES where ID = 1");
    // The server has the character sets: Cyrillic goes into a WIN1251 column and back.
    FbExecute(transaction, QStringLiteral("insert into ALL_TYPES (ID, W) values (1, ?)"), {QStringLiteral("Окно")});
    transaction.Commit();
    FServer->Stop();
    EXPECT_THROW(FbSelectValue(transaction, window), EDatabaseError);
    EXPECT_FALSE(connection->Connected());
    FServer->Start();
    EXPECT_EQ(FbSelectValue(transaction, window).toString(), QStringLiteral("Окно"));
}

// A database whose file is to be replaced is shut through the server: not
// while another client is attached, which is named and goes on; then no
// client gets in until it is online again, with every committed row. When
// the file was replaced, clients open the new one and the one moved aside
// opens as it was.
TEST_F(FbServerTest, AShutdownWaitsForNobodyAndLetsNobodyIn)
{
    const QString server = FServer->Prefix().chopped(1);
    const QString file = FName.mid(FServer->Prefix().size());
    const auto shut = [&] {
        return std::make_unique<FbDatabaseShutdown>(server, file, FbTestServer::User(), FbTestServer::Password());
    };
    const auto refused = [this] {
        try {
            Rows();
            return QString();
        } catch (const EFbError &error) {
            return error.FbMessage();
        }
    };
    {
        const auto other = Connect();
        Insert(other->DefaultTransaction(), 1);
        other->DefaultTransaction().Commit();
        try {
            shut();
            ADD_FAILURE() << "shut under an attached client";
        } catch (const EDatabaseError &error) {
            EXPECT_TRUE(error.RawMessage().startsWith(QStringLiteral("{К базе данных %s подключены другие пользователи")));
            EXPECT_TRUE(error.Message().contains(QStringLiteral("PID ") + QString::number(QCoreApplication::applicationPid())))
                << error.what();
        }
        Insert(other->DefaultTransaction(), 2);
        other->DefaultTransaction().Commit();
    }
    {
        const auto closed = shut();
        EXPECT_TRUE(refused().contains(QStringLiteral("shutdown"))) << refused().toStdString();
    }
    EXPECT_EQ(Rows(), 2);

    const QString aside = file + QStringLiteral("_old");
    {
        const auto closed = shut();
        ASSERT_TRUE(QFile::rename(file, aside));
        ASSERT_TRUE(QFile::rename(FFolder.Template(QStringLiteral("FRESH.FDB")), file));
        EXPECT_TRUE(closed->Replaced(aside));
    }
    EXPECT_EQ(Rows(), 0);
    const auto previous = Connect();
    previous->SetDatabaseName(FServer->Prefix() + aside);
    EXPECT_EQ(FbSelectValue(previous->DefaultTransaction(), QStringLiteral("select count(*) from ALL_TYPES")).toInt(), 2);
}

} // namespace
