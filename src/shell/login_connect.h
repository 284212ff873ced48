#pragma once

#include "shell/server_field.h"

#include <QString>

class ServerDirectory;
class TBRSRV;

// The connect of the login window without the window (ConnectAExecute's
// steps 1 to 3): resolves the server field, sets the connection values and
// logs the user in. A refused login raises "Неизвестный пользователь или
// пароль!", a user name that cannot name a file the login's own message. A
// failed login on a server of this computer (the field "localhost",
// "127.0.0.1" or the computer's name) is tried once more on local files;
// elsewhere, or when the second try fails too, it raises "Ошибка подключения
// к базе данных!" with the reason and the database folder, the engine's own
// text as the detail. A local folder without one of the installed databases
// fails that way naming the missing files, before any login.
class LoginConnect {
public:
    LoginConnect(TBRSRV &Module, ServerDirectory &Directory);

    // Returns the field as parsed: the text the window keeps and the number
    // it shows.
    ServerField Connect(const QString &FieldText, int ShownNumber, const QString &User, const QString &Password);

    // Fills the connection values for the field without logging in.
    ServerField SetServerPath(const QString &FieldText, int ShownNumber);
    // The login on the values SetServerPath filled for Field.
    void LogIn(const ServerField &Field, const QString &User, const QString &Password);

private:
    bool OnThisComputer(const ServerField &Field) const;

    TBRSRV &FModule;
    ServerDirectory &FDirectory;
};
