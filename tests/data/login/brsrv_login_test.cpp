/*
 * Tests the login against real database files: which stored passwords match, what the module holds
 * after a login, what a refusal leaves behind and when an unknown name becomes a user. Each
 * LoginTest starts with its own folder of databases and a new module. The helpers prepare and
 * check the orders database through separate connections, so a test closes the module's
 * connections before it looks at the files from outside. Login gives 0 when it accepts the user
 * and 1 when it refuses.
 */
#include "data/login/brsrv_login.h"

#include "../data_test_support.h"

#include "data/brsrv.h"
#include "foundation/connection_values.h"
#include "foundation/process_flags.h"
#include "foundation/utils/password_scrambling.h"
#include "platform/ansi_code_page.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FFolder.Started();
        FModule = std::make_unique<TBRSRV>();
    }

    // Runs statements on the orders database while the module has it closed.
    void Orders(const QString &sql, const QVariantList &params = {})
    {
        // The connection lives for this call alone, and the commit makes the change visible to the
        // transaction a later login opens.
        FbConnection orders;
        orders.SetDatabaseName(FFolder.Path(QStringLiteral("BROFFERS.FDB")));
        FbExecute(orders.DefaultTransaction(), sql, params);
        orders.DefaultTransaction().Commit();
    }

    QVariant OrdersValue(const QString &sql, const QVariantList &params = {})
    {
        return CommittedValue(FFolder.Path(QStringLiteral("BROFFERS.FDB")), sql, params);
    }

    // The stored text goes into passwrd unchanged, so the test decides which form of password the
    // row holds. The id is given outright and not drawn from the users_id generator.
    void AddUser(int id, const QString &name, const QString &stored, int group = 0, const QString &groups = {})
    {
        Orders(QStringLiteral("insert into users (id, name, passwrd, group_id, group_ids) values (?, ?, ?, ?, ?)"),
               {id, name, stored, group, groups});
    }

    // Both sides are put in upper case, so "petrov" and "PETROV" count as the same name and an
    // unwanted second user in another spelling would show.
    int UsersNamed(const QString &name)
    {
        return OrdersValue(QStringLiteral("select count(*) from users where upper(name) = upper(?)"), {name}).toInt();
    }

    // Update or insert works whether or not the settings table already has row 10061.
    void SwitchCreationOff()
    {
        Orders(QStringLiteral("update or insert into userconfigo (id, i1) values (10061, 1) matching (id)"));
    }

    // Logs in and closes the module's connections again, so the test can
    // look at the files.
    int LoginAndClose(const QString &name, const QString &password)
    {
        // The user fields of the module stay readable after the connections close, and the tests
        // check them then.
        const int result = Login(*FModule, name, password);
        FModule->SetDBPaths(false);
        return result;
    }

    // Members are destroyed in reverse order, so the module goes before the folder that holds its
    // databases. Keep this order.
    DataTestFolder FFolder;
    std::unique_ptr<TBRSRV> FModule;
};

} // namespace

// The host-encoded form counts only behind a leading underscore: the same encoded text matches
// with it and fails without it.
TEST(StoredPassword, MatchesEachFormTheUsersTableHolds)
{
    // The Cyrillic letters make the ANSI conversions matter, and the capital letter lets the
    // lower-case entry show that the comparison is case sensitive.
    const QString password = QStringLiteral("Пароль7");
    const struct {
        QString stored;
        bool matches;
    } cases[] = {
        {password, true},
        {ScrambleStoredPassword(password), true},
        {AnsiToText(ScrambleStoredPasswordRaw(password)), true},
        {QLatin1Char('_') + AnsiToText(EncodeHostPas(TextToAnsi(password))), true},
        {QStringLiteral("пароль7"), false},
        {ScrambleStoredPassword(QStringLiteral("Пароль8")), false},
        {AnsiToText(EncodeHostPas(TextToAnsi(password))), false},
        {QString(), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StoredPasswordMatches(c.stored, password), c.matches) << c.stored.toStdString();
    // No password matches an empty stored one and nothing else.
    EXPECT_TRUE(StoredPasswordMatches(QString(), QString()));
    EXPECT_FALSE(StoredPasswordMatches(QStringLiteral("x"), QString()));
}

TEST_F(LoginTest, ALoggedInUserHasTheSessionsConnectionsAndGroups)
{
    // The row says "Petrov" and the login says "PETROV": the lookup ignores case, while _UserName
    // keeps the spelling that was typed.
    AddUser(12, QStringLiteral("Petrov"), ScrambleStoredPassword(QStringLiteral("secret")), 5, QStringLiteral("3,7"));
    // With the user's own database already in place, the login has nothing to create and the
    // attach count below covers plain attachments.
    ASSERT_EQ(QFile::copy(FFolder.Path(QStringLiteral("BR_TESTER.FDB")), FFolder.Path(QStringLiteral("BR_PETROV.FDB"))), true);
    // The counter belongs to the class and also counts connections made earlier, such as the one
    // in AddUser, so the difference is what matters. It is read again right after the login,
    // before the accessors below are used.
    const quint64 attached = FbConnection::AttachAttempts();
    ASSERT_EQ(Login(*FModule, QStringLiteral("PETROV"), QStringLiteral("secret")), 0);
    // The five databases, once each.
    EXPECT_EQ(FbConnection::AttachAttempts() - attached, 5u);
    EXPECT_EQ(FModule->_UserName, QStringLiteral("PETROV"));
    EXPECT_EQ(FModule->_UserId, 12);
    EXPECT_EQ(FModule->_UserGroup, 5);
    EXPECT_EQ(FModule->_UserGroupS, QStringLiteral("3,7"));
    EXPECT_TRUE(FModule->IBDatabaseO().Connected());
    EXPECT_TRUE(FModule->IBDatabaseU().Connected());
    EXPECT_TRUE(FModule->IBDatabaseG().Connected());
    EXPECT_TRUE(FModule->IBTransactionO().Active());
    // The session goes on with the same attachments.
    EXPECT_TRUE(FModule->IBDatabaseC().Connected());
    EXPECT_TRUE(FModule->IBDatabaseP().Connected());
    EXPECT_TRUE(FModule->IBDatabaseU().DatabaseName().endsWith(QStringLiteral("BR_PETROV.FDB")));
    // Logging in under another spelling added no second row.
    EXPECT_EQ(UsersNamed(QStringLiteral("petrov")), 1);
}

// One module goes through the cases in turn, so each refusal must also leave it fit for the next
// attempt. The typed name stays in _UserName even then, while the id and groups stay empty.
TEST_F(LoginTest, RefusesAnEmptyNameAndAWrongPasswordWithoutCreatingAnything)
{
    AddUser(12, QStringLiteral("petrov"), QStringLiteral("secret"), 5, QStringLiteral("3"));
    // The order server's switch lets no wrong password through either.
    Flags().ServerOfferLoad = true;
    const struct {
        QString name, password;
    } cases[] = {
        {QString(), QStringLiteral("secret")},
        {QStringLiteral("petrov"), QStringLiteral("Secret")},
        {QStringLiteral("petrov"), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Login(*FModule, c.name, c.password), 1) << c.name.toStdString() << "/" << c.password.toStdString();
        EXPECT_EQ(FModule->_UserName, c.name);
        EXPECT_EQ(FModule->_UserId, 0);
        EXPECT_TRUE(FModule->_UserGroupS.isEmpty());
        EXPECT_FALSE(FModule->IBDatabaseO().Connected());
        EXPECT_FALSE(FModule->IBDatabaseU().Connected());
        EXPECT_FALSE(FModule->IBDatabaseG().Connected());
    }
    // Flags() lies outside the fixture, so the switch is put back by hand. The loop uses EXPECT
    // because a failed ASSERT would leave the test before this line.
    Flags().ServerOfferLoad = false;
    EXPECT_EQ(UsersNamed(QStringLiteral("petrov")), 1);
    EXPECT_FALSE(QFile::exists(FFolder.Path(QStringLiteral("BR_PETROV.FDB"))));
    // This is the file name that an empty user name would produce.
    EXPECT_FALSE(QFile::exists(FFolder.Path(QStringLiteral("BR_.FDB"))));
}

// The rows differ in the letter case of the name and in the form of the stored password. Choosing
// 21 first and then 20 shows that the position of the row does not decide.
TEST_F(LoginTest, OfTwoUsersOfOneNameThePasswordChoosesTheUser)
{
    AddUser(20, QStringLiteral("sidorov"), QStringLiteral("first"), 1);
    AddUser(21, QStringLiteral("SIDOROV"), QLatin1Char('_') + AnsiToText(EncodeHostPas("second")), 2);
    ASSERT_EQ(LoginAndClose(QStringLiteral("Sidorov"), QStringLiteral("second")), 0);
    EXPECT_EQ(FModule->_UserId, 21);
    EXPECT_EQ(FModule->_UserGroup, 2);
    ASSERT_EQ(LoginAndClose(QStringLiteral("sidorov"), QStringLiteral("first")), 0);
    EXPECT_EQ(FModule->_UserId, 20);
    // A password that fits neither row is a refusal; the name is known, so no third user is made.
    EXPECT_EQ(LoginAndClose(QStringLiteral("sidorov"), QStringLiteral("third")), 1);
    EXPECT_EQ(UsersNamed(QStringLiteral("sidorov")), 2);
}

TEST_F(LoginTest, ANewNameBecomesAUserWithItsOwnDatabases)
{
    // Without the cuttings database, the login has to create it along with the user's own.
    QFile::remove(FFolder.Path(QStringLiteral("BRCUTS.FDB")));
    // A step of 0 reads the generator without moving it. If it stands at 7, the new user must get
    // 8.
    const int next = OrdersValue(QStringLiteral("select gen_id(users_id, 0) from RDB$DATABASE")).toInt() + 1;
    ASSERT_EQ(Login(*FModule, QStringLiteral("Ivanov"), QStringLiteral("новый")), 0);
    EXPECT_EQ(FModule->_UserId, next);
    // Databases created by the login are used with the character set their own probe found.
    EXPECT_EQ(FModule->IBDatabaseU().CharSet(), QStringLiteral("UTF8"));
    EXPECT_EQ(FModule->IBDatabaseC().CharSet(), QStringLiteral("UTF8"));
    // The checks that follow look at the files and open the orders database from outside, so the
    // module lets go of them first.
    FModule->SetDBPaths(false);
    EXPECT_TRUE(QFile::exists(FFolder.Path(QStringLiteral("BR_IVANOV.FDB"))));
    EXPECT_TRUE(QFile::exists(FFolder.Path(QStringLiteral("BRCUTS.FDB"))));
    // A created user's password is stored scrambled, not as typed.
    EXPECT_EQ(OrdersValue(QStringLiteral("select passwrd from users where id = ?"), {next}).toString(),
              ScrambleStoredPassword(QStringLiteral("новый")));
    // The row keeps the name as typed, while the file name uses it in upper case.
    EXPECT_EQ(OrdersValue(QStringLiteral("select name from users where id = ?"), {next}).toString(), QStringLiteral("Ivanov"));

    // The new user logs in again with the password, and only with it.
    EXPECT_EQ(LoginAndClose(QStringLiteral("IVANOV"), QStringLiteral("новый")), 0);
    EXPECT_EQ(FModule->_UserId, next);
    EXPECT_EQ(LoginAndClose(QStringLiteral("ivanov"), QStringLiteral("старый")), 1);
    EXPECT_EQ(UsersNamed(QStringLiteral("ivanov")), 1);
}

TEST_F(LoginTest, ANewUsersIdPassesCopiedInIdsAndTheDatabaseRefusesADuplicate)
{
    // With the generator at 7 the copied row gets id 12. The generator alone would offer 8, but
    // the login must give 13, past the highest id present.
    const int copied = OrdersValue(QStringLiteral("select gen_id(users_id, 0) from RDB$DATABASE")).toInt() + 5;
    AddUser(copied, QStringLiteral("copied"), QStringLiteral("pw"));
    ASSERT_EQ(LoginAndClose(QStringLiteral("novikov"), QStringLiteral("pw")), 0);
    EXPECT_EQ(FModule->_UserId, copied + 1);
    // The login has just taken this id, so the insert must fail in the database itself.
    EXPECT_THROW(AddUser(copied + 1, QStringLiteral("twin"), QStringLiteral("pw")), EDatabaseError);
}

TEST_F(LoginTest, NoUserIsCreatedWhenTheSwitchIsSetOrCannotBeRead)
{
    // Both run on the same database in this order. The first writes column i1, which the second
    // drops, so they cannot be swapped.
    const std::function<void()> switches[] = {
        [this] { SwitchCreationOff(); },
        // A settings table whose switch cannot be read.
        [this] { Orders(QStringLiteral("alter table userconfigo drop i1")); },
    };
    for (const auto &setSwitch : switches) {
        setSwitch();
        EXPECT_EQ(LoginAndClose(QStringLiteral("kozlov"), QStringLiteral("pw")), 1);
        // A refused unknown name must leave neither a row nor a file behind.
        EXPECT_EQ(UsersNamed(QStringLiteral("kozlov")), 0);
        EXPECT_FALSE(QFile::exists(FFolder.Path(QStringLiteral("BR_KOZLOV.FDB"))));
    }
}

TEST_F(LoginTest, AFreshlyInstalledDatabaseWithoutSettingsAllowsTheFirstUser)
{
    // This test logs in through its own module, declared after its folder so that it is destroyed
    // first.
    DataTestFolder installed;
    installed.Installed();
    TBRSRV module;
    ASSERT_EQ(Login(module, QStringLiteral("admin"), QStringLiteral("pw")), 0);
    EXPECT_GT(module._UserId, 0);
}
