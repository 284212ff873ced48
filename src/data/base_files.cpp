/*
 * Creates, probes and finishes Firebird databases, with local files and databases on a server
 * taking different paths. LocalDatabaseFile makes that choice, and its empty result means there is
 * no file to check, flush or rename. CreateDatabaseFile leaves a mark inside a database whose
 * forced writes are postponed; SwitchOnPendingForcedWrites looks for it in a later step and drops
 * it, so both depend on the same generator name.
 */
#include "data/base_files.h"

#include "data/brsrv.h"
#include "data/schema_scripts.h"
#include "platform/disk_sync.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_script.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The name a local database has while it is being made.
QString CreationFile(const QString &file)
{
    return file + QStringLiteral(".creating");
}

// A generator, so that it commits with the database's own work.
const QString ForcedWritesMark = QStringLiteral("FORCED_WRITES_PENDING");

void SwitchOnForcedWrites(const QString &file, const QString &user, const QString &password)
{
    FbService(QString(), user, password).SetWriteMode(file, FbService::WriteMode::Sync);
}

} // namespace

QString LocalDatabaseFile(const QString &databaseName)
{
    // "srv:/data/a.fdb" has its colon at index 3 and gives an empty string; "/data/a.fdb" has none
    // (-1) and comes back unchanged.
    return databaseName.indexOf(QLatin1Char(':')) > 0 ? QString() : databaseName;
}

bool DatabaseOpens(const QString &databaseName, const QString &user, const QString &password)
{
    const QString file = LocalDatabaseFile(databaseName);
    if (!file.isEmpty() && !QFileInfo::exists(file))
        return false;
    FbConnection probe;
    try {
        probe.SetDatabaseName(databaseName);
        probe.SetUserName(user);
        probe.SetPassword(password);
        probe.Open();
        probe.Close();
        return true;
    } catch (const Exception &) {
        return false;
    }
}

bool ProbeCharSet(FbConnection &connection)
{
    // The character set takes effect when attaching, so an open connection is closed before it
    // changes.
    connection.Close();
    connection.SetCharSet(QStringLiteral("UTF8"));
    const QString file = LocalDatabaseFile(connection.DatabaseName());
    if (file.isEmpty() || QFileInfo::exists(file)) {
        try {
            connection.Open();
            return true;
        } catch (const Exception &) {
            connection.Close();
        }
    }
    // This set is not tried here: the caller's own Open reports the real error if the character
    // set was not the cause.
    connection.SetCharSet(QStringLiteral("WIN1251"));
    return false;
}

bool RemoveCreationLeftover(const QString &databaseName)
{
    const QString file = LocalDatabaseFile(databaseName);
    if (file.isEmpty())
        return false;
    QFile::remove(CreationFile(file));
    const QFileInfo info(file);
    if (info.exists() && info.size() == 0)
        QFile::remove(file);
    // Looks at the disk again, so a file that could not be deleted still counts as present.
    return !QFileInfo::exists(file);
}

void CreateDatabaseFile(const QString &databaseName, const QString &user, const QString &password,
                        const std::function<void(FbConnection &)> &build, ForcedWrites forcedWrites)
{
    const QString file = LocalDatabaseFile(databaseName);
    // For a server only a successful open shows that the database exists; for a local name any
    // file that remains after the cleanup blocks the creation, even one that does not open.
    const bool exists = file.isEmpty() ? DatabaseOpens(databaseName, user, password) : !RemoveCreationLeftover(file);
    if (exists)
        throw EDatabaseError(QStringLiteral("{База данных %s уже существует}"), {databaseName});
    FbConnection base;
    base.SetDatabaseName(file.isEmpty() ? databaseName : CreationFile(file));
    base.SetUserName(user);
    base.SetPassword(password);
    try {
        base.CreateDatabase(8192, file.isEmpty());
    } catch (...) {
        // Nothing is connected yet, so there is only a partial file to remove, not a database to
        // drop.
        if (!file.isEmpty())
            QFile::remove(CreationFile(file));
        throw;
    }
    try {
        if (build)
            build(base);
        if (!file.isEmpty() && forcedWrites == ForcedWrites::AfterSchema) {
            // Committed before the rename, so the database never appears under its own name
            // without the mark.
            base.DefaultTransaction().ExecuteImmediate(QStringLiteral("CREATE GENERATOR ") + ForcedWritesMark);
            base.DefaultTransaction().Commit();
        }
        base.Close();
        if (!file.isEmpty()) {
            // Its pages were left to the system's cache: they reach the disk
            // before the file claims forced writes and before it takes its name.
            SyncToDisk(CreationFile(file));
            if (forcedWrites == ForcedWrites::WhenBuilt) {
                SwitchOnForcedWrites(CreationFile(file), user, password);
                // Changing the write mode alters the file after the first flush, so it is flushed
                // again.
                SyncToDisk(CreationFile(file));
            }
            // QFile::rename does not overwrite, so a file that took the name meanwhile survives
            // and this creation fails.
            if (!QFile::rename(CreationFile(file), file))
                throw EFileError(QStringLiteral("{Не удалось создать файл базы данных %s}"), {file});
        }
    } catch (...) {
        try {
            base.DropDatabase();
        } catch (const Exception &) {
            // The first error is the one to report.
        }
        // Also clears the file when the drop itself failed.
        if (!file.isEmpty())
            QFile::remove(CreationFile(file));
        throw;
    }
    // Outside the try block: an error here reaches the caller but no longer removes the finished
    // database.
    if (!file.isEmpty())
        SyncFolderOf(file);
}

bool SwitchOnPendingForcedWrites(FbConnection &Base)
{
    FbTransaction &transaction = Base.DefaultTransaction();
    // Firebird stores unquoted names in upper case, so the mark must be written in upper case to
    // be found here.
    const bool marked =
        FbSelectValue(transaction, QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = ?"),
                      {ForcedWritesMark})
            .toInt() > 0;
    if (!marked)
        return false;
    const QString file = LocalDatabaseFile(Base.DatabaseName());
    // What the schema steps wrote without forced writes reaches the disk first.
    SyncToDisk(file);
    SwitchOnForcedWrites(file, Base.UserName(), Base.Password());
    // The mark goes last: if a step above raises, it stays and the next call repeats the whole
    // sequence.
    transaction.ExecuteImmediate(QStringLiteral("DROP GENERATOR ") + ForcedWritesMark);
    // Keeps the transaction's context for further use, and commits whatever else was pending in
    // it.
    transaction.CommitRetaining();
    return true;
}

QString InstalledBaseScript(int CID)
{
    switch (CID) {
    case dbCatalogue:
        return SchemaScript(QStringLiteral("install_catalogue.sql"));
    case dbOrders:
        return SchemaScript(QStringLiteral("install_orders.sql"));
    case dbPrices:
        return SchemaScript(QStringLiteral("install_prices.sql"));
    default:
        throw EDatabaseError(QStringLiteral("{Неверный код базы данных: %s}"), {QString::number(CID)});
    }
}

void CreateInstalledBase(int CID, const QString &databaseName, const QString &user, const QString &password)
{
    // Fetched first, so an unknown code raises before any file is made.
    const QString script = InstalledBaseScript(CID);
    CreateDatabaseFile(
        databaseName, user, password, [&](FbConnection &base) { FbScript(base.DefaultTransaction()).Execute(script); },
        InstalledBaseForcedWrites(CID));
}

ForcedWrites InstalledBaseForcedWrites(int CID)
{
    return CID == dbPrices ? ForcedWrites::WhenBuilt : ForcedWrites::AfterSchema;
}
