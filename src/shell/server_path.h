#pragma once

#include "foundation/connection_values.h"
#include "platform/errors.h"

#include <QString>

struct ServerField;

// A server or base list that the login cannot use.
BRELMOX_DECLARE_EXCEPTION(ELoginError, Exception)

// What the login asks of database servers; tests answer it.
class ServerDirectory {
public:
    virtual ~ServerDirectory() = default;
    // The base folder (the server's root folder, with a trailing separator)
    // of the server on Host. User and Password are the administrator's
    // credentials that worked, for the base list's connection.
    virtual QString BaseFolder(const QString &Host, QString &User, QString &Password) = 0;
    // The database name of the server's base list "korvale.fdb".
    virtual QString BaseListDatabase(const QString &Host, const QString &Folder) const;
};

// The real servers: the services API for the base folder (with the stored
// administrator password "IBPsw", then a question, when the default one is
// refused).
class FirebirdServerDirectory : public ServerDirectory {
public:
    QString BaseFolder(const QString &Host, QString &User, QString &Password) override;
};

// One row of a server's base list.
struct BaseListEntry {
    QString Path;
    QString User;
    QString Password;
};

// Reads the row of database Number from the base list (ZK_BASES); false when
// there is none. Connection failures raise.
bool FindBaseListEntry(const QString &Database, const QString &User, const QString &Password, int Number,
                       BaseListEntry &Entry);

// SetServerPath: the connection values for the parsed server field, built on
// Current (the credentials before). A local folder opens its files in this
// process and asks no server: a server on this computer is named as such
// ("localhost"). A server's
// database comes from the base list in its base folder. A base list that
// cannot be opened, or a number it does not hold, raises ELoginError with
// the message the user sees, so no login runs on the values from before.
ConnectionValues ResolveServer(const ServerField &Field, const ConnectionValues &Current, ServerDirectory &Directory);
