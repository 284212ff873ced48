#pragma once

#include "platform/errors.h"

#include <QString>

class DataSet;
class TBRSRV;

// The login of the system's users against the USERS table of the orders
// database (the users are not Firebird users: every connection goes in as
// the login's DatabaseUser).
//
// Login returns 0 when the user is in (the orders, personal, catalogue and
// cutting connections of the module are open with their transactions, the
// prices connection too when that database exists, and _UserName,
// _UserId, _UserGroup and _UserGroupS are set) and 1 when it is refused: an
// empty name, a name that is not in the table, or a wrong password; then
// every connection is closed and nothing was created. A name not in the table
// becomes a new user with that password unless the orders database's setting
// 10061 ("Отключить автосоздание пользователей при подключении") switches
// that off; when the setting cannot be read no user is created. The user's
// personal database and the cutting database are created when missing, and
// take their character set from a probe made after their creation. Each
// database that exists is attached once: the character-set probes and the
// existence checks use the module's connections. Database failures raise.
// A new user's row is written last: a first login that fails leaves neither
// the row nor the personal database it made. A name that cannot be part of a
// file name in the data folder (UserNameNamesFile) raises EUserNameError
// before any database is touched.
//
// The password is always checked: no mode of the program lets a wrong one in.
int Login(TBRSRV &Module, const QString &UserName, const QString &Password);

// A user name the login cannot use; the message says why.
BRELMOX_DECLARE_EXCEPTION(EUserNameError, Exception)

// Whether the name can be part of the user's file names ("BR_" + name +
// ".FDB", "BRGLOBAL." + name + ".FDB") inside the data folder: no path
// separator, no ":" (the engine reads it as the end of a server's name), no
// control character, not longer than a file name may be, nor than the users
// table keeps (80 characters).
bool UserNameNamesFile(const QString &UserName);

// What the login window shows for a refused login.
inline const QString LoginRefusedText = QStringLiteral("Неизвестный пользователь или пароль!");

// Searches the open users data set from its first record: Uname is set when a
// user of that name (any case) exists, UOK when one of them has that
// password, and the data set then stands on that user. Several users of one
// name are each tried, in table order.
void FindUsersI(DataSet &usersI, const QString &UserName, const QString &Password, bool &Uname, bool &UOK);

// Whether a stored password is one of the forms of Password the users table
// holds: "_" and the host-password scrambling, the scrambled text form (what
// new users get), the older scrambled bytes, or the password itself.
bool StoredPasswordMatches(const QString &Stored, const QString &Password);
