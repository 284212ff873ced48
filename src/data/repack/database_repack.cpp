/*
 * Rebuilds a Firebird database file by backup and restore, then puts the result in its place.
 * RepackAExecute checks the file, asks the user if wanted, derives the working file names and
 * calls Run, which carries out the steps strictly in order. Everything up to SwapIn works on files
 * beside the database, so an exception from an earlier step leaves Run while the database still
 * has its name and contents. CopyBase records the size in FBaseSize and SwapIn compares against
 * it, so the copy has to come first. Progress goes line by line through Add, with times counted
 * from FStart.
 */
#include "data/repack/database_repack.h"

#include "platform/errors.h"

#include "data/brsrv.h"
#include "foundation/lang/translation.h"
#include "foundation/utils/registry.h"
#include "platform/disk_sync.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_database_shutdown.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"
#include "platform/message_dialog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// The services run as the server's administrator, whatever the login chose.
const QString ServiceUser = QStringLiteral("SYSDBA");
const QString ServicePassword = QStringLiteral("plinthode");

const QString RegistryKey = QStringLiteral("\\Software\\Qel\\Brelmox");
const QString RegistryValue = QStringLiteral("BaseFix");

QString Quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Describes errno as it stands at the call, so it belongs directly after the failed system call,
// before another library call can overwrite the value.
QString SystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A user text column still to be converted: not UTF8, and not OCTETS, whose
// bytes are no text.
struct TextColumn {
    QString Column;
    QString Table;
    QString Domain;
    int Length = 0;
};

// Reads the whole list before returning, so no cursor is open on the system tables while the
// caller alters domains and columns. Columns that share a domain are listed one by one, each with
// the same domain name and length.
QList<TextColumn> ColumnsToConvert(FbTransaction &transaction)
{
    // The update flag keeps computed columns out: the conversion assigns every listed column to
    // itself, which a computed column does not allow.
    FbStatement query(transaction,
                      QStringLiteral("SELECT RF.RDB$FIELD_NAME, RF.RDB$RELATION_NAME, F.RDB$FIELD_NAME, "
                                     "F.RDB$CHARACTER_SET_ID, F.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS RF "
                                     "left join RDB$FIELDS F on RF.RDB$FIELD_SOURCE = F.RDB$FIELD_NAME "
                                     "where RF.RDB$SYSTEM_FLAG = 0 and F.RDB$FIELD_TYPE = 37 and "
                                     "F.RDB$CHARACTER_SET_ID <> 4 and F.RDB$CHARACTER_SET_ID <> 1 AND "
                                     "RDB$UPDATE_FLAG = 1"));
    query.Execute();
    QList<TextColumn> columns;
    while (query.Fetch()) {
        // System names come padded with blanks, hence the trimming. They go through CheckSqlName
        // because the conversion pastes them into statement text, where a parameter cannot stand
        // for a name. The length counts characters, not bytes, so it can be reused for the UTF8
        // type as it is.
        columns.append({CheckSqlName(query.Value(0).toString().trimmed()),
                        CheckSqlName(query.Value(1).toString().trimmed()),
                        CheckSqlName(query.Value(2).toString().trimmed()), query.Value(4).toInt()});
    }
    return columns;
}

} // namespace

// Example: "/data/shop.v2.fdb" splits into the folder "/data/" and the name "shop.v2.fdb", which
// is cut at its first dot, so the copy is "/data/shop_copy.fdb". A path without a slash gives an
// empty folder and relative names. All files share the folder of the database, which the rename in
// SwapIn relies on.
RepackFiles RepackFiles::For(const QString &base)
{
    const qsizetype slash = base.lastIndexOf(QLatin1Char('/'));
    const QString folder = base.left(slash + 1);
    QString name = base.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QString stem = folder + name;
    return {base, stem + QStringLiteral("_copy.fdb"), stem + QStringLiteral("_copy.fdk"), stem + QStringLiteral("_fix.fdb"),
            stem + QStringLiteral("_old.fdb")};
}

DatabaseRepack::DatabaseRepack(QString server)
    : FServer(std::move(server))
{
}

QString DatabaseRepack::LoadBaseFix()
{
    return LoadStringFromRegistry(RegistryCurrentUser, RegistryKey, RegistryValue);
}

void DatabaseRepack::SaveBaseFix(const QString &Base)
{
    SaveStringToRegistry(RegistryCurrentUser, RegistryKey, RegistryValue, Base);
}

// Example: server "localhost" and file "/data/shop.fdb" give "localhost:/data/shop.fdb"; without a
// server the path stays as it is. Run uses this form for database files only and passes the
// archive as a plain path.
QString DatabaseRepack::ServiceName(const QString &file) const
{
    return FServer.isEmpty() ? file : FServer + QLatin1Char(':') + file;
}

void DatabaseRepack::Add(const QString &line)
{
    // Without a log receiver the line is dropped and the repack runs on silently.
    if (FLog)
        FLog(TranslateText(line));
}

// Reports the time since the start of the run, not the length of the last step: 3725000 ms after
// FStart the line reads 01:02:05.
void DatabaseRepack::AddElapsed()
{
    Add(QTime(0, 0).addMSecs(int(QDateTime::currentMSecsSinceEpoch() - FStart)).toString(QStringLiteral("hh:mm:ss")));
}

// Returns true only after Run has finished; a failed step leaves by exception, so false means that
// the user declined. The file is checked before the question, so nobody is asked about a path that
// is missing or is a folder.
bool DatabaseRepack::RepackAExecute(const QString &Base, bool Confirm)
{
    if (Base.isEmpty() || !QFileInfo(Base).isFile())
        throw EFileError(QStringLiteral("{Файл базы данных %s не найден}"), {Base});
    if (Confirm && MessageDlg(QStringLiteral("{Начать процесс перепаковки файла} ") + Quoted(Base) + QStringLiteral(" ?"),
                              TMsgDlgType::mtWarning, mbOK | mbCancel) != mrOk)
        return false;
    Run(RepackFiles::For(Base));
    return true;
}

// The order of the steps carries the safety of the data: shut, copy, mend, back up, restore,
// convert, set the write mode, swap. The shutdown object lives until the end of the function and
// so covers all of them.
void DatabaseRepack::Run(const RepackFiles &files)
{
    FStart = QDateTime::currentMSecsSinceEpoch();
    if (FClearLog)
        FClearLog();
    const auto output = [this](const QString &line) { Add(line); };
    FbService service(FServer, ServiceUser, ServicePassword);

    Add(QStringLiteral("{Начат процесс перепаковки базы данных} ") + Quoted(files.Base));
    // Nobody may write into the database while it is rebuilt, nor stay
    // attached to the file that is moved aside.
    FbDatabaseShutdown closed(FServer, files.Base, ServiceUser, ServicePassword);
    Add(QStringLiteral("Копирование файла ") + Quoted(files.Base) + QStringLiteral(" -> ") + Quoted(files.Copy) +
        QStringLiteral("..."));
    // Copied only after the shutdown, because a plain file copy of a database in use could mix
    // pages from before and after a write.
    CopyBase(files);
    // The copy is taken shut as well.
    service.Online(ServiceName(files.Copy));
    AddElapsed();

    Add(QStringLiteral("{Подготовка к экспорту данных из} ") + Quoted(files.Archive) + QStringLiteral("..."));
    // Mending changes the file it works on, so it is done on the copy and the original pages stay
    // untouched.
    service.Validate(ServiceName(files.Copy),
                     FbService::ValidateOption::IgnoreChecksum | FbService::ValidateOption::Mend, output);
    AddElapsed();

    Add(QStringLiteral("{Экспорт данных из} ") + Quoted(files.Copy) + QStringLiteral(" -> ") + Quoted(files.Archive) +
        QStringLiteral("..."));
    // An archive left by an earlier run is removed so that the backup starts with a fresh file.
    QFile::remove(files.Archive);
    // Checksum errors and limbo transactions are passed over so that they do not stop the export.
    // Garbage collection would only tidy a copy that no later step reads.
    service.Backup(ServiceName(files.Copy), files.Archive,
                   FbService::BackupOption::IgnoreChecksums | FbService::BackupOption::IgnoreLimbo |
                       FbService::BackupOption::NoGarbageCollection,
                   output);
    AddElapsed();

    Add(QStringLiteral("{Создание базы} ") + Quoted(files.Fix) + QStringLiteral(" <- ") + Quoted(files.Archive) +
        QStringLiteral("..."));
    // Validity conditions are left out so that rows breaking them cannot stop the restore. Replace
    // lets it overwrite a rebuilt file that an earlier run left behind.
    service.Restore(files.Archive, ServiceName(files.Fix), 8192,
                    FbService::RestoreOption::NoValidityCheck | FbService::RestoreOption::Replace, output);
    AddElapsed();

    if (FAnsiToUtf) {
        Add(QStringLiteral("Converting ANSI fields to UTF8 ... "));
        // Works on the rebuilt file before the swap, so a conversion that fails half-way never
        // reaches the database in use.
        ConvertAnsiToUtf(ServiceName(files.Fix));
    }

    Add(QStringLiteral("Setting SYNC WRITES MODE ... "));
    // Set before the swap, so the file already writes synchronously when it takes the database's
    // name.
    service.SetWriteMode(ServiceName(files.Fix), FbService::WriteMode::Sync);

    // Afterwards files.Base names the rebuilt file, and the file that was shut is found under
    // files.Old. That is why the shutdown object is given the new name next.
    SwapIn(files);
    // The repack is done once the rebuilt file is in place, whether or not
    // the previous one opens again.
    const bool oldOnline = closed.Replaced(files.Old);
    Add(QString());
    // Translated before the file name is filled in, because the placeholder lies inside the braces
    // and the translation has to see the text as written.
    Add(FillPlaceholders(TranslateText(QStringLiteral("{Процесс перепаковки базы данных \"%s\" завершен}.")),
                         {files.Base}));
    Add(QString());
    if (oldOnline)
        Add(QStringLiteral("{Прежняя база данных сохранена в файле} ") + Quoted(files.Old));
    else
        Add(FbDatabaseShutdown::StillShutNote(Quoted(files.Old)));
    AddElapsed();
}

void DatabaseRepack::CopyBase(const RepackFiles &files)
{
    // Taken while the database is shut, so the size still holds when SwapIn compares a second copy
    // with it.
    FBaseSize = QFileInfo(files.Base).size();
    // QFile::copy does not overwrite an existing file, so a copy from an earlier run has to go
    // first.
    QFile::remove(files.Copy);
    QFile source(files.Base);
    if (!source.copy(files.Copy))
        throw EFileError(QStringLiteral("{Не удалось скопировать файл %s в %s}\n%s"),
                         {files.Base, files.Copy, source.errorString()});
    if (QFileInfo(files.Copy).size() != FBaseSize)
        throw EFileError(QStringLiteral("{Копия %s не совпадает по размеру с файлом %s}"), {files.Copy, files.Base});
    // The copy inherits the permissions of its source; a read-only database would otherwise give a
    // copy that cannot be mended.
    QFile::setPermissions(files.Copy, QFile::permissions(files.Copy) | QFile::ReadOwner | QFile::WriteOwner);
}

// Converts in three passes: rewrite the values, provide the fallback domain, change the types.
// Each step is committed on its own, so an error leaves the file partly converted; it then
// propagates and the swap does not happen.
void DatabaseRepack::ConvertAnsiToUtf(const QString &database)
{
    FbConnection connection;
    connection.SetDatabaseName(database);
    connection.SetUserName(ServiceUser);
    connection.SetPassword(ServicePassword);
    connection.SetCharSet(QStringLiteral("UTF8"));
    FbTransaction &transaction = connection.DefaultTransaction();
    connection.Open();
    transaction.StartTransaction();
    {
        FbStatement domains(transaction);
        TBRSRV::ConvertDomainsToWin1251(domains);
    }
    // Read after the domain step, so the list reflects the character sets that step left behind.
    const QList<TextColumn> columns = ColumnsToConvert(transaction);
    for (const TextColumn &column : columns) {
        Add(QStringLiteral("Updating ") + column.Table + QLatin1Char('.') + column.Column);
        // Firebird keeps stored rows in their old format when a column's type changes. Assigning
        // the column to itself rewrites each row in the current format before the type changes
        // again.
        FbExecute(transaction, QStringLiteral("UPDATE ") + column.Table + QStringLiteral(" SET ") + column.Column +
                                   QStringLiteral(" = ") + column.Column);
        // A retaining commit keeps the transaction active, so the next statement can follow
        // without a new start.
        transaction.CommitRetaining();
    }
    try {
        transaction.ExecuteImmediate(QStringLiteral("CREATE DOMAIN DNAME_UTF AS VARCHAR(80) CHARACTER SET UTF8"));
        transaction.CommitRetaining();
    } catch (const Exception &) {
        // The domain is there from an earlier conversion.
        transaction.RollbackRetaining();
    }
    for (const TextColumn &column : columns) {
        Add(QStringLiteral("Converting ") + column.Table + QLatin1Char('.') + column.Column);
        const QString utf8 =
            QStringLiteral("VARCHAR(") + QString::number(column.Length) + QStringLiteral(") CHARACTER SET UTF8");
        try {
            // A successful change converts every column based on the domain. Later entries with
            // the same domain then repeat the change with the same type.
            transaction.ExecuteImmediate(QStringLiteral("ALTER DOMAIN ") + column.Domain + QStringLiteral(" TYPE ") + utf8);
            transaction.CommitRetaining();
        } catch (const Exception &) {
            // A domain that cannot change moves the column onto a UTF8 type of
            // its own length; the shared 80-character domain would cut longer values.
            transaction.RollbackRetaining();
            // A length of 80 still takes the shared domain, while 81 gives VARCHAR(81) CHARACTER
            // SET UTF8. An error in the ALTER TABLE below is not caught here and ends the repack.
            const QString type = column.Length <= 80 ? QStringLiteral("DNAME_UTF") : utf8;
            transaction.ExecuteImmediate(QStringLiteral("ALTER TABLE ") + column.Table + QStringLiteral(" ALTER COLUMN ") +
                                         column.Column + QStringLiteral(" TYPE ") + type);
            transaction.CommitRetaining();
        }
    }
    transaction.Commit();
    connection.Close();
}

void DatabaseRepack::SwapIn(const RepackFiles &files)
{
    // The rebuilt file is the database now, with the rights the old one had.
    QFile::setPermissions(files.Fix, QFile::permissions(files.Base));
    // The contents must be on disk before the rename, or a power failure could leave the
    // database's name on an incomplete file.
    SyncToDisk(files.Fix);

    // The previous database gets its second name before the new one takes the
    // first, so at every moment the database's name holds a whole database.
    const QByteArray old = QFile::encodeName(files.Old);
    // A link cannot be created over an existing name, so the file kept by the previous repack is
    // removed first. ENOENT only means that there was none.
    if (::unlink(old.constData()) != 0 && errno != ENOENT)
        throw EFileError(QStringLiteral("{Не удалось удалить файл %s}\n%s"), {files.Old, SystemError()});
    // A hard link gives the same file a second name without copying data. The rename below then
    // takes away only the first name.
    if (::link(QFile::encodeName(files.Base).constData(), old.constData()) != 0) {
        // A file system without hard links gets a copy.
        QFile source(files.Base);
        if (!source.copy(files.Old) || QFileInfo(files.Old).size() != FBaseSize)
            throw EFileError(QStringLiteral("{Не удалось скопировать файл %s в %s}\n%s"),
                             {files.Base, files.Old, source.errorString()});
        SyncToDisk(files.Old);
    }
    // Puts the second name on disk before the rename drops the first, so the previous database
    // cannot lose both in a crash.
    SyncFolderOf(files.Old);
    // Within one folder rename replaces the target in a single step, so no moment exists at which
    // the database's name is missing.
    if (::rename(QFile::encodeName(files.Fix).constData(), QFile::encodeName(files.Base).constData()) != 0)
        throw EFileError(QStringLiteral("{Не удалось переименовать файл %s в %s}\n%s"),
                         {files.Fix, files.Base, SystemError()});
    SyncFolderOf(files.Base);
}
