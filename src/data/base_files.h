#pragma once

#include <QString>

#include <functional>

class FbConnection;

// The file behind a database name when it is opened in this process
// ("/data/BROFFERS.FDB"); empty for a name on a server. Firebird reads a ":"
// after the first character as the end of the server part, and a server with
// a port is written "host/3051:/data/...", so the part before the ":" may
// hold a "/" ("inet://host:3051//data/..." is a server name too).
QString LocalDatabaseFile(const QString &databaseName);

// Whether the database can be opened as user with password.
bool DatabaseOpens(const QString &databaseName, const QString &user, const QString &password);

// The character set a connection uses with its database: UTF8 when the
// database opens with it, else WIN1251. A database that opened stays
// connected for its users (each attachment is a round trip to a server); one
// that did not is left closed, and a missing local file is not tried. True
// when the connection is open.
bool ProbeCharSet(FbConnection &connection);

// Removes what an interrupted creation of a local database left behind: the
// file it was being made under, and an empty file under the database's own
// name (no database is ever empty). Anything else, even a file that does not
// open, is left alone. True when no file of that name is there now; always
// false for a database on a server.
bool RemoveCreationLeftover(const QString &databaseName);

// When a new local database gets forced writes. It is made and built
// without them: a creation killed midway is thrown away anyway, and waiting
// for each page to reach the disk made a first login take many seconds.
// WhenBuilt switches them on before the file takes its name. AfterSchema is
// for a database that the schema steps of its first session fill: it keeps
// them off, marked, until SwitchOnPendingForcedWrites after those steps, so
// a session killed before that switches them on at the next start.
enum class ForcedWrites { WhenBuilt, AfterSchema };

// Creates a new database (page size 8192) and lets build fill it while it is
// connected. An existing database is never replaced: that raises. A local
// database is made under a name of its own in its folder and renamed into
// place only when it is whole, so a process killed meanwhile leaves nothing
// under the database's name; the leftover of such a creation is removed
// first. The file is flushed to the disk before forced writes go on and
// before the rename, and its folder after it. When the creation or build
// fails the new database is dropped again.
// A database on a server is made with forced writes.
void CreateDatabaseFile(const QString &databaseName, const QString &user, const QString &password,
                        const std::function<void(FbConnection &)> &build = {},
                        ForcedWrites forcedWrites = ForcedWrites::WhenBuilt);

// Switches forced writes on for the database open on Base when it carries
// the mark of ForcedWrites::AfterSchema, once its file is flushed to the
// disk, and removes the mark. True when it did.
bool SwitchOnPendingForcedWrites(FbConnection &Base);

// The script that creates the installed database CID (catalogue, orders or
// prices); raises for another code.
QString InstalledBaseScript(int CID);
// Creates the catalogue (code 1), orders (4) or prices (6) database as the
// system installs it, for the schema steps of the first start to extend
// (the prices database gets none: it has forced writes when made).
void CreateInstalledBase(int CID, const QString &databaseName, const QString &user, const QString &password);
// How the installed database CID gets forced writes.
ForcedWrites InstalledBaseForcedWrites(int CID);
