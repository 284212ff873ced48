// The catalogue's database copy with the database server taken as one of
// another computer: the server's files lie in a folder of its own, the
// copies of this process in another, and only the server's paths are named
// to it.

#include "common/fb_test_server.h"

#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "server/catalogue_database_copy.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CatalogueDatabaseCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FServer = FbTestServer::Instance();
        if (!FServer)
            GTEST_SKIP() << FbTestServer::SkipReason().toStdString();
    }

    QString ServerName() const { return FServer->Prefix().chopped(1); }
    QString OnServer(const QString &Name) const { return ServerFolder.filePath(Name); }
    CatalogueDatabaseCopy Copy() const
    {
        return CatalogueDatabaseCopy(ServerName(), FbTestServer::User(), FbTestServer::Password());
    }

    // A database through the server (a path of its folder) or of this process.
    static std::unique_ptr<FbConnection> Connect(const QString &Name, bool ThroughServer)
    {
        auto connection = std::make_unique<FbConnection>();
        connection->SetDatabaseName(Name);
        connection->SetUserName(FbTestServer::User());
        if (ThroughServer)
            connection->SetPassword(FbTestServer::Password());
        return connection;
    }
    std::unique_ptr<FbConnection> OnServerConnection(const QString &Name) const
    {
        return Connect(FServer->Prefix() + OnServer(Name), true);
    }
    static void Run(FbConnection &Connection, const QStringList &Statements)
    {
        for (const QString &statement : Statements) {
            FbExecute(Connection.DefaultTransaction(), statement);
            Connection.DefaultTransaction().Commit();
        }
    }
    static QString Values(FbConnection &Connection, const QString &Select)
    {
        return FbSelectValue(Connection.DefaultTransaction(), Select).toString();
    }
    // A database of this process holding the text in MARK.
    static QString LocalDatabase(const QString &Path, const QString &Text)
    {
        auto local = Connect(Path, false);
        local->CreateDatabase();
        Run(*local, {QStringLiteral("create table MARK (TXT varchar(20))"),
                     QStringLiteral("insert into MARK values ('") + Text + QStringLiteral("')")});
        local->Close();
        return Path;
    }

    FbTestServer *FServer = nullptr;
    QTemporaryDir ServerFolder;
    QTemporaryDir LocalFolder;
};

} // namespace

// The upload's copy: the backup streams from the server into this process's
// folder and is restored and cleared here; the server's catalogue keeps its
// pictures.
TEST_F(CatalogueDatabaseCopyTest, TheUploadCopyComesThroughTheServiceAndIsClearedHere)
{
    {
        auto catalogue = OnServerConnection(QStringLiteral("BRGLOBAL.FDB"));
        catalogue->CreateDatabase();
        Run(*catalogue, {QStringLiteral("create table GOODS (ID integer, NAME varchar(20), IMG blob)"),
                         QStringLiteral("create table KOMPL (ID integer, DSC_IMG blob)"),
                         QStringLiteral("create table USERPARAMS (ID integer, ZRES blob)"),
                         QStringLiteral("insert into GOODS values (1, 'Рама', 'picture')"),
                         QStringLiteral("insert into GOODS values (2, 'Створка', 'picture')"),
                         QStringLiteral("insert into KOMPL values (5, 'picture')"),
                         QStringLiteral("insert into USERPARAMS values (10005, 'dictionary')"),
                         QStringLiteral("insert into USERPARAMS values (7, 'template')")});
    }
    const QString copy = Copy().Make(OnServer(QStringLiteral("BRGLOBAL.FDB")), LocalFolder.path() + QLatin1Char('/'));
    ASSERT_TRUE(copy.startsWith(LocalFolder.path())) << copy.toStdString();

    auto local = Connect(copy, false);
    EXPECT_EQ(Values(*local, QStringLiteral("select list(NAME) from (select NAME from GOODS order by ID)")),
              QStringLiteral("Рама,Створка"));
    EXPECT_EQ(Values(*local, QStringLiteral("select count(*) from GOODS where IMG is not null")).toInt(), 0);
    EXPECT_EQ(Values(*local, QStringLiteral("select count(*) from KOMPL where DSC_IMG is not null")).toInt(), 0);
    EXPECT_EQ(Values(*local, QStringLiteral("select list(ID) from USERPARAMS")), QStringLiteral("10005"));
    local->Close();
    auto original = OnServerConnection(QStringLiteral("BRGLOBAL.FDB"));
    EXPECT_EQ(Values(*original, QStringLiteral("select count(*) from GOODS where IMG is not null")).toInt(), 2);
}

// A downloaded copy goes into the server's folder through the service and
// replaces the copy there; a file that is no database, or a folder the
// server lacks, is refused with the reason and the copy there stays.
TEST_F(CatalogueDatabaseCopyTest, ADownloadedCopyIsPlacedWhereTheServerOpensIt)
{
    const QString target = OnServer(QStringLiteral("BRGlobal.0.77.fdb"));
    Copy().Place(LocalDatabase(LocalFolder.filePath(QStringLiteral("first.fdb")), QStringLiteral("first")), target);
    EXPECT_EQ(Values(*OnServerConnection(QStringLiteral("BRGlobal.0.77.fdb")), QStringLiteral("select TXT from MARK")),
              QStringLiteral("first"));

    Copy().Place(LocalDatabase(LocalFolder.filePath(QStringLiteral("second.fdb")), QStringLiteral("second")), target);
    EXPECT_EQ(Values(*OnServerConnection(QStringLiteral("BRGlobal.0.77.fdb")), QStringLiteral("select TXT from MARK")),
              QStringLiteral("second"));

    const QString garbage = LocalFolder.filePath(QStringLiteral("garbage.fdb"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no database");
    }
    EXPECT_THROW(Copy().Place(garbage, target), EDatabaseError);
    try {
        Copy().Place(LocalDatabase(LocalFolder.filePath(QStringLiteral("third.fdb")), QStringLiteral("third")),
                     OnServer(QStringLiteral("missing/BRGlobal.1.9.fdb")));
        ADD_FAILURE() << "a folder the server lacks took the copy";
    } catch (const EDatabaseError &error) {
        EXPECT_TRUE(error.Message().contains(ServerName())) << error.Message().toStdString();
    }
    EXPECT_EQ(Values(*OnServerConnection(QStringLiteral("BRGlobal.0.77.fdb")), QStringLiteral("select TXT from MARK")),
              QStringLiteral("second"));
}
