#include "data/login/brsrv_login.h"

#include "../data_test_support.h"

#include "common/fb_test_server.h"
#include "data/brsrv.h"
#include "foundation/connection_values.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

// Offices that reach the started databases through the test's own server,
// written as a host with a port: "localhost/<port>:" before the folder.
class ServerLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = FbTestServer::Instance();
        if (!FServer)
            GTEST_SKIP() << FbTestServer::SkipReason().toStdString();
        FFolder.Started();
        ConnectionValues &values = Connection();
        values.ServerPrefix = FServer->Prefix();
        values.DatabaseUser = FbTestServer::User();
        values.DatabasePassword = FbTestServer::Password();
        AddUser(1, TestUser);
        AddUser(2, QStringLiteral("petrov"));
    }

    void TearDown() override { Connection() = FSaved; }

    QString OrdersName() const { return Connection().ServerPrefix + Connection().OffersFolder + QStringLiteral("BROFFERS.FDB"); }

    void AddUser(int id, const QString &name)
    {
        FbConnection orders;
        orders.SetDatabaseName(OrdersName());
        orders.SetPassword(FbTestServer::Password());
        FbExecute(orders.DefaultTransaction(), QStringLiteral("insert into users (id, name, passwrd) values (?, ?, ?)"),
                  {id, name, Password});
        orders.DefaultTransaction().Commit();
    }

    static inline const QString Password = QStringLiteral("secret");
    const ConnectionValues FSaved = Connection();
    FbTestServer *FServer = nullptr;
    DataTestFolder FFolder;
};

TEST_F(ServerLoginTest, AHostWithAPortLogsInAttachingEachDatabaseOnce)
{
    TBRSRV module;
    const quint64 attached = FbConnection::AttachAttempts();
    ASSERT_EQ(Login(module, TestUser, Password), 0);
    // BRGLOBAL, BR_TESTER, BROFFERS, BRCUTS and BRPRICES once each, and one
    // look for the user's own catalogue BRGLOBAL.TESTER.FDB, which is missing.
    EXPECT_EQ(FbConnection::AttachAttempts() - attached, 6u);
    EXPECT_EQ(module.IBDatabaseO().DatabaseName(), OrdersName());
    for (FbConnection *base : {&module.IBDatabaseO(), &module.IBDatabaseU(), &module.IBDatabaseG()})
        EXPECT_TRUE(base->Connected()) << base->DatabaseName().toStdString();
    EXPECT_EQ(module._UserId, 1);
}

TEST_F(ServerLoginTest, TwoOfficesLogInAtOnce)
{
    const QString names[] = {TestUser, QStringLiteral("petrov")};
    int results[] = {-1, -1};
    int users[] = {0, 0};
    std::unique_ptr<QThread> offices[2];
    for (int i = 0; i < 2; ++i) {
        offices[i].reset(QThread::create([&, i] {
            TBRSRV module;
            results[i] = Login(module, names[i], Password);
            users[i] = module._UserId;
        }));
    }
    for (auto &office : offices)
        office->start();
    for (auto &office : offices)
        ASSERT_TRUE(office->wait(60000));
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(users[0], 1);
    EXPECT_EQ(users[1], 2);
}

TEST_F(ServerLoginTest, AnOfficeWorksOnAfterTheServerRestarts)
{
    TBRSRV module;
    ASSERT_EQ(Login(module, TestUser, Password), 0);
    EXPECT_GT(module.ReserveOId(QStringLiteral("offers"), 1), 0);
    FServer->Restart();

    // Every connection the session holds attaches again on its next use. (The
    // test databases write without forced writes, so what a killed server had
    // not written yet, such as a generator step, may be gone.)
    EXPECT_GT(module.ReserveOId(QStringLiteral("offers"), 1), 0);
    EXPECT_GT(module.ReserveGID(QStringLiteral("kompl")), 0);
    EXPECT_GT(module.ReserveUId(QStringLiteral("cuttings")), 0);
    DataSet &users = module.usersI();
    users.Open();
    EXPECT_EQ(users.RecordCount(), 2);
    users.Close();
    module.ZExecQueryO(QStringLiteral("update users set d1 = 'after' where id = 1;"));
    EXPECT_EQ(CommittedValue(OrdersName(), QStringLiteral("select d1 from users where id = 1")).toString(),
              QStringLiteral("after"));
}

} // namespace
