/*
 * Turns a parsed server field into the values that a database connection needs. A local folder is
 * answered at once, without a question to any server. For a host, ResolveServer asks the
 * ServerDirectory for the base folder, which also settles the administrator's credentials, then
 * opens the base list in that folder and reads the row of the wanted database. The row supplies
 * the path and may replace the credentials. A step that fails leaves by an exception, so the
 * caller gets no half-filled values.
 */
#include "shell/server_path.h"

#include "foundation/utils/password_scrambling.h"
#include "foundation/utils/registry.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_error.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"
#include "shell/program_info.h"
#include "shell/server_field.h"


namespace {

const QString DefaultAdminPassword = QStringLiteral("plinthode");
const QString BrelmoxKey = QStringLiteral("\\Software\\Qel\\Brelmox");
// Firebird's code for a refused user name or password.
constexpr qint64 LoginRefusedCode = 335544472;

QString FolderWithSeparator(const QString &folder)
{
    // An empty folder stays empty and does not become "/"; a trailing "\" counts as a separator
    // too.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

bool RefusedLogin(const Exception &error)
{
    // An error of another class makes the cast give nullptr and so does not count as a refused
    // login.
    const auto *fbError = dynamic_cast<const EFbError *>(&error);
    return fbError && fbError->GdsCode() == LoginRefusedCode;
}

QString StoredAdminPassword()
{
    // The machine-wide value comes first; the user's own is read only when that one is empty.
    QString stored = LoadStringFromRegistry(RegistryLocalMachine, BrelmoxKey, QStringLiteral("IBPsw"));
    if (stored.isEmpty())
        stored = LoadStringFromRegistry(RegistryCurrentUser, BrelmoxKey, QStringLiteral("IBPsw"));
    try {
        return UnscrambleStoredPassword(stored);
    } catch (const Exception &) {
        return QString();
    }
}

void StoreAdminPassword(const QString &password)
{
    const QString stored = ScrambleStoredPassword(password);
    for (int root : {RegistryLocalMachine, RegistryCurrentUser}) {
        // Each scope has its own try, so a refusal by the first does not keep the second from
        // being written.
        try {
            SaveStringToRegistry(root, BrelmoxKey, QStringLiteral("IBPsw"), stored);
        } catch (const ERegistryException &) {
            // The machine-wide scope is often not writable for a user.
        }
    }
}

} // namespace

QString ServerDirectory::BaseListDatabase(const QString &Host, const QString &Folder) const
{
    return Host + QLatin1Char(':') + Folder + QStringLiteral("korvale.fdb");
}

QString FirebirdServerDirectory::BaseFolder(const QString &Host, QString &User, QString &Password)
{
    User = QStringLiteral("SYSDBA");
    Password = DefaultAdminPassword;
    // Password is captured by reference, so each call of root() signs in with the value it holds
    // at that moment.
    const auto root = [&] { return FbService(Host, User, Password).RootDirectory(); };
    try {
        return FolderWithSeparator(root());
    } catch (const Exception &error) {
        // Only a refused login leads on to the next password; another error goes straight to the
        // caller, since a different password would not cure it.
        if (!RefusedLogin(error))
            throw;
    }
    Password = StoredAdminPassword();
    try {
        return FolderWithSeparator(root());
    } catch (const Exception &error) {
        if (!RefusedLogin(error))
            throw;
    }
    Password = InputBox(QString(), QString(), QString());
    // A refusal is not caught this time, so a typed password is stored only after the server has
    // accepted it.
    const QString folder = FolderWithSeparator(root());
    StoreAdminPassword(Password);
    return folder;
}

bool FindBaseListEntry(const QString &Database, const QString &User, const QString &Password, int Number,
                       BaseListEntry &Entry)
{
    FbConnection connection;
    connection.SetDatabaseName(Database);
    connection.SetUserName(User);
    connection.SetPassword(Password);
    connection.SetCharSet(QStringLiteral("WIN1251"));
    connection.Open();
    FbStatement query(connection.DefaultTransaction(),
                      QStringLiteral("select path, zuser, zpassword from zk_bases where id = ?"));
    query.SetParam(0, Number);
    query.Execute();
    const bool found = query.Fetch();
    // The values are copied out before the query closes. Without a row Entry stays untouched, and
    // the caller has to go by the result.
    if (found) {
        Entry.Path = query.Value(0).toString();
        Entry.User = query.Value(1).toString();
        Entry.Password = query.Value(2).toString();
    }
    query.Close();
    connection.DefaultTransaction().Commit();
    connection.Close();
    return found;
}

ConnectionValues ResolveServer(const ServerField &Field, const ConnectionValues &Current, ServerDirectory &Directory)
{
    // Starting from a copy, the fields not set below keep their present values.
    ConnectionValues values = Current;
    values.BaseNumber = Field.BaseNumber;
    if (Field.LocalFolder) {
        values.DataFolder = Field.Folder;
        values.OffersFolder = Field.Folder;
        values.DatabaseUser = QStringLiteral("SYSDBA");
        values.DatabasePassword = DefaultAdminPassword;
        values.ServerPrefix.clear();
        return values;
    }

    // The call writes the credentials that worked into values, and the base list is then opened
    // with them.
    const QString folder = Directory.BaseFolder(Field.Host, values.DatabaseUser, values.DatabasePassword);
    const QString database = Directory.BaseListDatabase(Field.Host, folder);
    BaseListEntry entry;
    bool found = false;
    // Only failures of the base list are turned into ELoginError, with the cause and the database
    // name in the message; errors of BaseFolder above pass on unchanged.
    try {
        found = FindBaseListEntry(database, values.DatabaseUser, values.DatabasePassword, Field.BaseNumber, entry);
    } catch (const Exception &error) {
        throw ELoginError(QStringLiteral("Ошибка подключения к серверу Korvale!\r\r%s\r\r%s"),
                          {error.Summary(), Field.Host + QLatin1Char(':') + folder + QStringLiteral("korvale.fdb")},
                          error.Detail());
    }
    if (!found)
        throw ELoginError(QStringLiteral("Не найден путь базы данных №%s в настройках!"),
                          {QString::number(Field.BaseNumber)});
    // Host "srv" with the path "/data/base" gives the prefix "srv:" and the folder "/data/base/".
    values.ServerPrefix = Field.Host + QLatin1Char(':');
    values.DataFolder = FolderWithSeparator(entry.Path);
    values.OffersFolder = values.DataFolder;
    // User and password are judged apart: an empty one in the row keeps the administrator's value
    // from BaseFolder.
    if (!entry.User.isEmpty())
        values.DatabaseUser = entry.User;
    if (!entry.Password.isEmpty())
        values.DatabasePassword = entry.Password;
    return values;
}
