/*
 * Checks the life of a Firebird connection: creating, attaching, closing and dropping a database,
 * and what is reported when attaching fails. Each test works in its own FbTestFolder, either on a
 * path where nothing exists yet or on the ready database from Template(). Settings such as the
 * role must be made while the connection is closed, and statements run through its default
 * transaction, which attaches by itself when needed.
 */
#include "fb_test_support.h"

#include "common/event_wait.h"

#include "platform/fb/fb_error.h"
#include "platform/fb/fb_file_holders.h"
#include "platform/fb/fb_script.h"
#include "platform/fb/fb_statement.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

TEST(FbConnection, CreatesAttachesAndDropsADatabase)
{
    FbTestFolder folder;
    const QString path = folder.Path(QStringLiteral("NEW.FDB"));
    auto connection = TestConnection(path);
    connection->CreateDatabase();
    EXPECT_TRUE(connection->Connected());
    // The table is committed before Close, so finding it after Open shows that it came from the
    // file and not from the old attachment.
    connection->DefaultTransaction().ExecuteImmediate(QStringLiteral("create table t (x integer)"));
    connection->DefaultTransaction().Commit();
    connection->Close();
    EXPECT_FALSE(connection->Connected());
    ASSERT_TRUE(QFile::exists(path));

    connection->Open();
    // Firebird stores unquoted names in upper case, so the table created as t is looked up as 'T'.
    EXPECT_EQ(FbSelectValue(connection->DefaultTransaction(),
                            QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = 'T'"))
                  .toInt(),
              1);
    // Dialect 1 for the database and the attachment.
    EXPECT_EQ(FbSelectValue(connection->DefaultTransaction(), QStringLiteral("select mon$sql_dialect from mon$database")).toInt(), 1);
    // Dropping must both end the attachment and remove the file.
    connection->DropDatabase();
    EXPECT_FALSE(connection->Connected());
    EXPECT_FALSE(QFile::exists(path));
}

TEST(FbConnection, AnUnreachableDatabaseNamesThePathAndFirebirdsMessage)
{
    FbTestFolder folder;
    // The folder in this path does not exist either. The second name goes over TCP to port 1, so
    // its failure arises in the network and not at the file, but must be reported in the same
    // form.
    const QString missing = folder.Path(QStringLiteral("nowhere/MISSING.FDB"));
    for (const QString &name : {missing, QString(QStringLiteral("127.0.0.1/1:") + missing)}) {
        auto connection = TestConnection(name);
        try {
            connection->Open();
            FAIL() << "opened " << name.toStdString();
        } catch (const EFbError &error) {
            // Message() holds both the name and Firebird's own text. Summary() leaves that text
            // out, and Detail() is exactly that text.
            EXPECT_TRUE(error.Message().contains(name)) << error.what();
            EXPECT_FALSE(error.FbMessage().isEmpty());
            EXPECT_TRUE(error.Message().contains(error.FbMessage())) << error.what();
            EXPECT_FALSE(error.Summary().contains(error.FbMessage())) << error.what();
            EXPECT_EQ(error.Detail(), error.FbMessage());
        }
        EXPECT_FALSE(connection->Connected());
    }
}

// A database another program holds cannot be attached: the message names
// that program, so that the user knows which one to end.
TEST(FbConnection, ADatabaseHeldByAnotherProgramNamesThatProgram)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        GTEST_SKIP() << "isql-fb is not installed";
    FbTestFolder folder;
    const QString path = folder.Template();
    // isql attaches and waits for its input
    QProcess holder;
    holder.start(isql, {QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
    ASSERT_TRUE(holder.waitForStarted());
    const QString named = QStringLiteral("isql-fb (PID %1)").arg(holder.processId());
    // A started process has not necessarily opened the database yet. Without this wait Open could
    // come first and succeed.
    ASSERT_TRUE(ServeEventsUntil([&] { return FileHolders(path).contains(named); }));
    auto connection = TestConnection(path);
    // Stays empty if Open succeeds, so the checks at the end fail in that case too. They come
    // after the holder has ended, so a failed check does not leave it running.
    QString message;
    try {
        connection->Open();
    } catch (const EFbError &error) {
        message = error.Message();
    }
    // isql reads the end of its input and exits, which releases the database.
    holder.closeWriteChannel();
    holder.waitForFinished();
    EXPECT_TRUE(message.contains(named)) << message.toStdString();
    EXPECT_TRUE(message.contains(path)) << message.toStdString();
}

TEST(FbConnection, CreatingOverAnExistingFileFails)
{
    FbTestFolder folder;
    auto connection = TestConnection(folder.Template());
    // Template() has already put a database at this path; CreateDatabase must refuse it and leave
    // the connection closed.
    EXPECT_THROW(connection->CreateDatabase(), EFbError);
    EXPECT_FALSE(connection->Connected());
}

TEST(FbConnection, SettingsAreFixedWhileConnectedAndCharSetsAreChecked)
{
    FbTestFolder folder;
    auto connection = TestConnection(folder.Template());
    // Refused although the connection is still closed, so the name itself is the reason. WIN1251
    // below is a name the connection accepts and fails only because it is open.
    EXPECT_THROW(connection->SetCharSet(QStringLiteral("KOI8R")), EDatabaseError);
    connection->Open();
    EXPECT_THROW(connection->SetDatabaseName(folder.Path(QStringLiteral("OTHER.FDB"))), EDatabaseError);
    EXPECT_THROW(connection->SetCharSet(QStringLiteral("WIN1251")), EDatabaseError);
    EXPECT_EQ(connection->CharSet(), QStringLiteral("UTF8"));
}

TEST(FbConnection, AttachmentCarriesUserRoleAndCharSet)
{
    FbTestFolder folder;
    auto connection = TestConnection(folder.Template(), QStringLiteral("win1251"));
    // The role has to be committed before it can be granted, hence the commit inside the script.
    // The connection is then closed, since a role takes effect only when attaching.
    FbScript(connection->DefaultTransaction()).Execute(QStringLiteral("create role manager; commit; grant manager to sysdba;"));
    connection->DefaultTransaction().Commit();
    connection->Close();
    connection->SetRoleName(QStringLiteral("MANAGER"));
    FbTransaction &transaction = connection->DefaultTransaction();
    // There is no Open after Close: the statement attaches again by itself, now with the role. It
    // asks the server what the attachment really has, not the connection object what it was told.
    FbStatement statement(transaction, QStringLiteral(
        "select current_user, current_role, c.rdb$character_set_name from mon$attachments a "
        "join rdb$character_sets c on c.rdb$character_set_id = a.mon$character_set_id "
        "where a.mon$attachment_id = current_connection"));
    statement.Execute();
    ASSERT_TRUE(statement.Fetch());
    EXPECT_EQ(statement.Value(0).toString(), QStringLiteral("SYSDBA"));
    // Names from the system tables may come padded with blanks, hence trimmed().
    EXPECT_EQ(statement.Value(1).toString().trimmed(), QStringLiteral("MANAGER"));
    EXPECT_EQ(statement.Value(2).toString().trimmed(), QStringLiteral("WIN1251"));
}

TEST(FbConnection, LockFolderIsPerUserWhenUnset)
{
    FbTestFolder folder;
    // The connection is gone at the end of this line, but the environment variable set on its
    // behalf stays for the process. It must name a folder other than the shared default one.
    TestConnection(folder.Template())->Open();
    const QString lock = qEnvironmentVariable("FIREBIRD_LOCK");
    EXPECT_FALSE(lock.isEmpty());
    EXPECT_NE(lock, QStringLiteral("/tmp/firebird"));
}
