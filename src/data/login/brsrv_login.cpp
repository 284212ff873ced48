#include "data/login/brsrv_login.h"

#include "data/base_files.h"
#include "data/brsrv.h"
#include "foundation/connection_values.h"
#include "foundation/utils/password_scrambling.h"
#include "platform/ansi_code_page.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDebug>

#include <algorithm>

namespace {

// Whether the orders database allows a new user to be created at login. A
// database without the settings table has never had the switch set; any
// failure to read it refuses.
bool CreationAllowed(FbTransaction &Orders)
{
    try {
        if (FbSelectValue(Orders, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'USERCONFIGO'"))
                .isNull())
            return true;
        return FbSelectValue(Orders, QStringLiteral("select i1 from userconfigo where id = 10061")).toInt() == 0;
    } catch (const Exception &) {
        return false;
    }
}

void TakeUser(TBRSRV &Module, DataSet &users)
{
    Module._UserId = users.FieldByName(QStringLiteral("ID"))->AsInteger();
    Module._UserGroup = users.FieldByName(QStringLiteral("GROUP_ID"))->AsInteger();
    Module._UserGroupS = users.FieldByName(QStringLiteral("GROUP_IDS"))->AsString();
}

// The generator's next value, past every ID in the table: users copied in
// from another database carry IDs the generator never handed out. The
// table's unique index refuses a duplicate that comes anyway.
int NewUserId(TBRSRV &Module, FbTransaction &Orders)
{
    const int highest = FbSelectValue(Orders, QStringLiteral("select max(id) from users")).toInt();
    const int current = Module.ReserveOId(QStringLiteral("USERS"), 0);
    return Module.ReserveOId(QStringLiteral("USERS"), std::max(1, highest - current + 1));
}

// A user of that name with that password, created in usersI.
void CreateUser(TBRSRV &Module, DataSet &users, const QString &UserName, const QString &Password)
{
    const int id = NewUserId(Module, Module.IBTransactionO());
    users.Append();
    users.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    users.FieldByName(QStringLiteral("NAME"))->SetAsString(UserName);
    users.FieldByName(QStringLiteral("PASSWRD"))->SetAsString(ScrambleStoredPassword(Password));
    users.Post();
    // The post applies at once; a refused insert stays in the change log.
    if (users.ChangeCount() != 0)
        throw EDatabaseError(QStringLiteral("{Не удалось добавить пользователя %s}"), {UserName});
}

// Creates a database of the user's folder that is missing, and probes the
// character set of its connection now that it exists. True when it was
// created here.
bool CreateMissingBase(TBRSRV &Module, const QString &FileName, FbConnection &Base)
{
    const ConnectionValues &values = Connection();
    if (Module.RemoteBaseExist(FileName, values.OffersFolder))
        return false;
    Module.CreateBase(values.ServerPrefix + values.OffersFolder + FileName);
    ProbeCharSet(Base);
    return true;
}

} // namespace

bool UserNameNamesFile(const QString &UserName)
{
    constexpr qsizetype LongestFileName = 255;
    // The users table keeps 80 characters: a longer name would be stored cut
    // and never found again, so each login would add another user.
    constexpr qsizetype LongestStoredName = 80;
    const QString upper = UserName.toUpper();
    if (upper.size() > LongestStoredName)
        return false;
    // The longest of the user's files: "BRGLOBAL." + name + ".FDB".
    const QString longest = QStringLiteral("BRGLOBAL.") + upper + QStringLiteral(".FDB");
    if (upper.isEmpty() || longest.toUtf8().size() > LongestFileName)
        return false;
    return std::none_of(upper.cbegin(), upper.cend(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
               c.category() == QChar::Other_Control;
    });
}

bool StoredPasswordMatches(const QString &Stored, const QString &Password)
{
    return Stored == Password || Stored == ScrambleStoredPassword(Password) ||
           Stored == AnsiToText(ScrambleStoredPasswordRaw(Password)) ||
           Stored == QLatin1Char('_') + AnsiToText(EncodeHostPas(TextToAnsi(Password)));
}

void FindUsersI(DataSet &usersI, const QString &UserName, const QString &Password, bool &Uname, bool &UOK)
{
    const QString name = UserName.toUpper();
    Field &names = *usersI.FieldByName(QStringLiteral("NAME"));
    Field &passwords = *usersI.FieldByName(QStringLiteral("PASSWRD"));
    for (usersI.First(); !usersI.Eof(); usersI.Next()) {
        if (names.AsString().toUpper() != name)
            continue;
        Uname = true;
        if (StoredPasswordMatches(passwords.AsString(), Password)) {
            UOK = true;
            return;
        }
    }
}

namespace {

enum class UserFound { Refused, Known, New };

// Looks the user up in the orders database; a name that is in nowhere
// becomes a new user when the database allows that.
UserFound FindUser(TBRSRV &Module, const QString &UserName, const QString &Password)
{
    FbTransaction &orders = Module.IBTransactionO();
    DataSet &users = Module.usersI();
    UserFound result = UserFound::Refused;
    try {
        users.Open();
        bool nameExists = false;
        bool found = false;
        FindUsersI(users, UserName, Password, nameExists, found);
        if (found) {
            TakeUser(Module, users);
            result = UserFound::Known;
        } else if (!nameExists && CreationAllowed(orders)) {
            result = UserFound::New;
        }
        users.Close();
    } catch (...) {
        users.Close();
        throw;
    }
    orders.Commit();
    return result;
}

// The user's row, written last: a first login that fails before leaves none.
void AddUser(TBRSRV &Module, const QString &UserName, const QString &Password)
{
    DataSet &users = Module.usersI();
    try {
        users.Open();
        CreateUser(Module, users, UserName, Password);
        TakeUser(Module, users);
        users.Close();
    } catch (...) {
        users.Close();
        throw;
    }
}

// The login's steps; the caller closes everything when one fails.
int LoginSteps(TBRSRV &Module, const QString &UserName, const QString &Password)
{
    // The probe opens the databases that exist; the login works on those
    // connections, so each database is attached once.
    Module.SetDBPaths(true);
    Module.OpenDatabase(dbOrders);
    Module.UpgradeUsersTable();
    const UserFound found = FindUser(Module, UserName, Password);
    if (found == UserFound::Refused) {
        Module.SetDBPaths(false);
        return 1;
    }

    // The same names again: the open connections stay as they are.
    Module.SetDBPaths(true);
    const QString personal = QStringLiteral("BR_") + UserName.toUpper() + QStringLiteral(".FDB");
    const bool created = CreateMissingBase(Module, personal, Module.IBDatabaseU());
    try {
        Module.OpenDatabase(dbPersonal);
        Module.OpenDatabase(dbCatalogue);
        Module.OpenDatabase(dbOrders);
        Module.UpgradeOffersStatTable();
        CreateMissingBase(Module, QStringLiteral("BRCUTS.FDB"), Module.IBDatabaseC());
        if (found == UserFound::New)
            AddUser(Module, UserName, Password);
    } catch (...) {
        // A personal database made for a user who did not come in goes again.
        if (created) {
            try {
                Module.IBDatabaseU().DropDatabase();
            } catch (const Exception &error) {
                qWarning().noquote() << "the new personal database stays:" << error.Message();
            }
        }
        throw;
    }
    // The cutting and prices connections stay as the probe left them: the
    // session uses both at once, and the last detach of a database file
    // costs the engine a shutdown and the next attach its start.
    return 0;
}

} // namespace

int Login(TBRSRV &Module, const QString &UserName, const QString &Password)
{
    Module._UserName = UserName;
    // Nobody's rights stay behind from an earlier login.
    Module._UserId = 0;
    Module._UserGroup = 0;
    Module._UserGroupS.clear();
    if (UserName.isEmpty()) {
        Module.SetDBPaths(false);
        return 1;
    }
    // The name becomes part of file names in the data folder.
    if (!UserNameNamesFile(UserName)) {
        Module._UserName.clear();
        Module.SetDBPaths(false);
        throw EUserNameError(QStringLiteral("{Имя пользователя %s нельзя использовать в имени файла базы данных}"),
                             {UserName});
    }
    try {
        return LoginSteps(Module, UserName, Password);
    } catch (...) {
        Module.SetDBPaths(false);
        throw;
    }
}
