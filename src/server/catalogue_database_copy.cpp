/*
 * Moves a catalogue database between a server and a local file by way of Firebird backups. Make
 * backs the server's database up into a folder, restores it as a working copy, strips that copy
 * and repacks it. Place goes the other way, backing up a local file and restoring it on the
 * server. ReplaceWithCheckedFile stands apart and swaps a finished file into place once a check
 * accepts it.
 */
#include "server/catalogue_database_copy.h"

#include "data/repack/database_repack.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Used by the restores in both directions, so the page size doesn't follow the source database.
constexpr int CopyPageSize = 8192;

// The picture columns of the user tables, as table and column names.
QList<std::pair<QString, QString>> PictureColumns(FbTransaction &Transaction)
{
    // The null view_blr test leaves out views, and the flag test leaves out system tables. Names
    // in the system tables are padded with blanks, hence the trim. A table with both columns
    // yields two pairs.
    FbStatement query(Transaction,
                      QStringLiteral("select trim(f.rdb$relation_name), trim(f.rdb$field_name) "
                                     "from rdb$relation_fields f join rdb$relations r "
                                     "on r.rdb$relation_name = f.rdb$relation_name "
                                     "where r.rdb$view_blr is null "
                                     "and (r.rdb$system_flag is null or r.rdb$system_flag = 0) "
                                     "and f.rdb$field_name in ('IMG', 'DSC_IMG')"));
    query.Execute();
    QList<std::pair<QString, QString>> columns;
    while (query.Fetch()) {
        // A name that cannot stand in a statement is left alone.
        try {
            // Names can't be bound as parameters and ClearCopy joins them into its statement, so
            // they are checked here. Both checks run before the append, so one refused name drops
            // the whole pair.
            columns.append({CheckSqlName(query.Value(0).toString()), CheckSqlName(query.Value(1).toString())});
        } catch (const Exception &) {
        }
    }
    return columns;
}

} // namespace

CatalogueDatabaseCopy::CatalogueDatabaseCopy(QString Server, QString User, QString Password)
    : FServer(std::move(Server))
    , FUser(std::move(User))
    , FPassword(std::move(Password))
{
}

// Folder must end with a separator, as names are simply appended: "work/" gives "work/upload.fbk",
// but "work" gives "workupload.fbk". Both files stay in the folder afterwards.
QString CatalogueDatabaseCopy::Make(const QString &Database, const QString &Folder)
{
    const QString backup = Folder + QStringLiteral("upload.fbk");
    const QString copy = Folder + QStringLiteral("upload.fdb");
    // The backup comes to this computer: a server of another computer could
    // not write into this folder.
    if (FServer.isEmpty())
        FbService(FServer, FUser, FPassword).Backup(Database, backup, {});
    else
        FbService(FServer, FUser, FPassword).BackupToLocalFile(Database, backup, {});
    // The working copy is this process's own: no server and no password.
    FbService(QString(), FUser, QString()).Restore(backup, copy, CopyPageSize, FbService::RestoreOption::Replace);
    // Clearing comes before the repack, so the repack works on the reduced data, and ClearCopy has
    // closed its connection by then.
    ClearCopy(copy);
    DatabaseRepack().RepackAExecute(copy, false);
    return copy;
}

void CatalogueDatabaseCopy::Place(const QString &LocalFile, const QString &Target)
{
    // Deletes itself with the backup inside when the function ends, also by an exception.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EFileError(QStringLiteral("{Не удалось создать временную папку}: %s"), {folder.errorString()});
    const QString backup = folder.filePath(QStringLiteral("download.fbk"));
    FbService(QString(), FUser, QString()).Backup(LocalFile, backup, {});
    // Covers the server step alone; a failed local backup keeps its own error.
    try {
        FbService(FServer, FUser, FPassword)
            .RestoreFromLocalFile(backup, Target, CopyPageSize, FbService::RestoreOption::Replace);
    } catch (const Exception &error) {
        throw EDatabaseError(QStringLiteral("{Сервер %s не принял копию каталога %s: %s}"),
                             {FServer, Target, error.Message()});
    }
}

// Check rejects a file by throwing. Written and Target must be different paths, since Target is
// removed before the rename.
void ReplaceWithCheckedFile(const QString &Written, const QString &Target,
                            const std::function<void(const QString &FileName)> &Check)
{
    try {
        Check(Written);
    } catch (...) {
        // A rejected file is deleted while Target is still untouched, and the original exception
        // goes on to the caller.
        QFile::remove(Written);
        throw;
    }
    // QFile::rename doesn't overwrite an existing file, so the old one goes first. The result is
    // ignored because Target may not exist yet; if it can't be removed, the rename fails and
    // reports it.
    QFile::remove(Target);
    if (!QFile::rename(Written, Target))
        throw EFileError(QStringLiteral("{Не удалось записать файл %s: %s}"), {Target, Written});
}

void CatalogueDatabaseCopy::ClearCopy(const QString &Copy)
{
    FbConnection connection;
    connection.SetDatabaseName(Copy);
    connection.SetUserName(FUser);
    FbTransaction &transaction = connection.DefaultTransaction();
    // A statement the copy refuses leaves that part as it was: the copy is
    // still a whole catalogue.
    const auto tryExecute = [&transaction](const QString &Statement, const QVariantList &Params) {
        // Other exceptions than EDatabaseError leave ClearCopy before the commit.
        try {
            FbExecute(transaction, Statement, Params);
        } catch (const EDatabaseError &) {
        }
    };
    // The column list is complete before the first update runs. The pair GOODS and IMG becomes
    // "update GOODS set IMG = null", which empties the column in all rows.
    for (const auto &column : PictureColumns(transaction))
        tryExecute(QStringLiteral("update ") + column.first + QStringLiteral(" set ") + column.second +
                       QStringLiteral(" = null"),
                   {});
    tryExecute(QStringLiteral("delete from userparams where id <> ?"), {KeptStoredFile});
    // The updates and the delete share one transaction, so they need this commit before the
    // connection closes.
    transaction.Commit();
    connection.Close();
}
