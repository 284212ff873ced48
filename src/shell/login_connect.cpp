/*
 * Turns the server field into connection values and logs the user in, with one fallback to local
 * files. SetServerPath has to run before LogIn, because the login, the fallback test and the error
 * text depend on the shared Connection() values it fills. ELoginError marks a final answer and
 * passes through; other exceptions lead to the second try or are wrapped with the database folder.
 */
#include "shell/login_connect.h"

#include "data/login/brsrv_login.h"
#include "foundation/connection_values.h"
#include "shell/first_start.h"
#include "shell/server_path.h"

LoginConnect::LoginConnect(TBRSRV &Module, ServerDirectory &Directory)
    : FModule(Module)
    , FDirectory(Directory)
{
}

ServerField LoginConnect::SetServerPath(const QString &FieldText, int ShownNumber)
{
    const ServerField field = ServerField::Parse(FieldText, ShownNumber);
    Connection() = ResolveServer(field, Connection(), FDirectory);
    return field;
}

bool LoginConnect::OnThisComputer(const ServerField &Field) const
{
    // Compared in upper case, so "LocalHost" matches too. Base number 0 also counts as this
    // computer, whatever the field says.
    const QString text = Field.Text.toUpper();
    return text == QLatin1String("LOCALHOST") || text == QLatin1String("127.0.0.1") ||
           text == Connection().ComputerName.toUpper() || Connection().BaseNumber == 0;
}

ServerField LoginConnect::Connect(const QString &FieldText, int ShownNumber, const QString &User,
                                  const QString &Password)
{
    const ServerField field = SetServerPath(FieldText, ShownNumber);
    LogIn(field, User, Password);
    return field;
}

void LoginConnect::LogIn(const ServerField &field, const QString &User, const QString &Password)
{
    const auto login = [&] {
        try {
            if (Login(FModule, User, Password) != 0)
                throw ELoginError(LoginRefusedText);
        } catch (const EUserNameError &error) {
            // Rethrown as ELoginError so that the handlers below treat a bad user name as final
            // and neither retry nor wrap it.
            throw ELoginError(error.RawMessage(), error.Arguments());
        }
    };
    const auto failure = [](const Exception &error) {
        const ConnectionValues &values = Connection();
        return ELoginError(QStringLiteral("Ошибка подключения к базе данных!\r\r%s\r\r%s"),
                           {error.Summary(), values.ServerPrefix + QLatin1Char(':') + values.DataFolder},
                           error.Detail());
    };
    // A local folder that holds only some of the databases is named, not half opened.
    if (field.LocalFolder) {
        const QStringList missing = MissingBaseFiles(field.Folder);
        if (!missing.isEmpty())
            throw failure(
                EFileError(QStringLiteral("{Не найден файл базы данных} %s"), {missing.join(QStringLiteral(", "))}));
    }
    try {
        login();
        return;
    } catch (const ELoginError &) {
        // A refusal came from a database that did open, so local files are not tried.
        throw;
    } catch (const Exception &error) {
        // Local files were what failed already: a second try would repeat it.
        if (!OnThisComputer(field) || Connection().ServerPrefix.isEmpty())
            throw failure(error);
    }
    // An empty prefix sends the second login to local files. It is not put back, so a session that
    // starts this way keeps working on them.
    Connection().ServerPrefix.clear();
    try {
        login();
    } catch (const ELoginError &) {
        throw;
    } catch (const Exception &error) {
        throw failure(error);
    }
}
