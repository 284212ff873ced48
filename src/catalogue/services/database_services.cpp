/*
 * Carries out maintenance on the databases reached through the shared module: emptying the orders
 * tables, storing files in userparams and removing them, keeping the update and build numbers in
 * params, and making backups. Packing runs from a loop over ids through LoadRep or LoadScript to
 * Pack, which reads the disk, and on to StoreFile, which writes and commits one row. Catalogue
 * work uses the module's shared transaction, while the wipe of the orders opens its own. Errors
 * mostly travel to the caller as exceptions, so a log is closed with Done only after the work
 * before it succeeded.
 */
#include "catalogue/services/database_services.h"

#include "catalogue/catalogue_errors.h"
#include "data/all_or_nothing.h"
#include "data/brsrv.h"
#include "data/maintenance/clear_thread.h"
#include "data/userparams_files.h"
#include "foundation/connection_values.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The user reports of the report list have these rows.
constexpr int FirstListedReport = 10001;
// Both ends are included. CompactForms takes 10000 off the row id to get the report number, so
// 10001 asks for report 1 and 10499 for report 499.
constexpr int LastListedReport = 10499;

// The listed reports are recognised by range alone, the rest through the file table. An id found
// in neither counts as no template, so ClearStoredFiles leaves its row in place.
bool IsTemplateRow(int ID)
{
    if (ID >= FirstListedReport && ID <= LastListedReport)
        return true;
    for (const UserParamsFile &file : UserParamsFiles())
        if (file.ID == ID)
            return file.Kind != UserParamsKind::Script;
    return false;
}

// Goes by fixed ranges, ends included, and not by the file table that CompactScripts packs from. A
// script given an id outside them would be packed but not deleted by ClearStoredFiles(false), so a
// new range has to be added here too.
bool IsScriptRow(int ID)
{
    return (ID >= 600 && ID <= 649) || (ID >= 750 && ID <= 758);
}

// The file name of a connection's database without a server in front.
QString LocalPart(const QString &DatabaseName, const QString &ServerPrefix)
{
    // With the prefix "srv:" the name "srv:/data/a.fdb" becomes "/data/a.fdb". A name that does
    // not start with the prefix comes back whole.
    return !ServerPrefix.isEmpty() && DatabaseName.startsWith(ServerPrefix) ? DatabaseName.mid(ServerPrefix.size())
                                                                            : DatabaseName;
}

// Whether the database server's files are this machine's.
bool LocalServer(const QString &Server)
{
    // Only these spellings count as local. This machine under its network name is treated as
    // remote, and MakeBackup then leaves out its folder and file checks.
    return Server.isEmpty() || Server.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           Server == QLatin1String("127.0.0.1");
}

} // namespace

// The module is held by reference and has to outlive this object.
DatabaseServices::DatabaseServices(TBRSRV &Module, ServiceLog Log) : FModule(Module), FLog(std::move(Log)) {}

void DatabaseServices::WipeOrders()
{
    FbTransaction wipe(FModule.IBDatabaseO());
    wipe.StartTransaction();
    // Table names cannot be bound as statement parameters, so they are joined into the text. They
    // come from this fixed list and never from input.
    for (const char *table : {"parts", "parts1", "parts2", "parts3", "parts4", "nhistory", "offers", "constructions",
                              "OSTPROFILESHISTORY", "OSTPROFILESPROFILES", "opthistory"})
        FbExecute(wipe, QStringLiteral("delete from ") + QString::fromLatin1(table));
    // The orders' numbering starts again: their payments would go to the new
    // orders. A client's payment without an order stays.
    FbExecute(wipe, QStringLiteral("delete from pays where offers_id <> 0"));
    // Generators stand outside transactions: they restart only once every
    // delete went through.
    for (const char *generator : {"PARTS_ID", "OFFERS_ID", "CONSTRUCTIONS_ID"})
        FbExecute(wipe, QStringLiteral("set generator ") + QString::fromLatin1(generator) + QStringLiteral(" to 0"));
    wipe.Commit();
}

void DatabaseServices::CleanOrders()
{
    FLog.Reset();
    FLog.Write(TranslateText(QStringLiteral("{Очистка базы данных заказов.}")));
    try {
        // The drop has to come before the clean-up starts, since it removes the mark of the last
        // run. Only a database error is swallowed; any other exception ends the command here.
        FModule.ZExecQueryO(QStringLiteral("DROP GENERATOR CLEARBASE"));
    } catch (const EDatabaseError &) {
        // Never made or already dropped: the clean-up runs at once either way.
    }
    StartClearThread(FModule);
    WaitForClearThread();
    FLog.Done();
}

int DatabaseServices::ClearStoredFiles(bool Templates)
{
    FLog.Reset();
    FLog.Write(TranslateText(Templates ? QStringLiteral("{Удаление форм из базы данных.}")
                                       : QStringLiteral("{Удаление скриптов из базы данных.}")));
    FbTransaction &catalogue = FModule.IBTransactionG();
    QList<QPair<int, QString>> rows;
    {
        // The rows are gathered first and the block ends the query before the first delete,
        // because the commits in the loop below would close a cursor still open in the same
        // transaction.
        FbStatement query(catalogue, QStringLiteral("select id, name from userparams order by id"));
        query.Execute();
        while (query.Fetch()) {
            const int id = query.Value(0).toInt();
            if (Templates ? IsTemplateRow(id) : IsScriptRow(id))
                rows.append({id, query.Value(1).toString()});
        }
    }
    for (const auto &[id, name] : rows) {
        FbExecute(catalogue, QStringLiteral("delete from userparams where id = ?"), {id});
        // Each row is committed by itself and logged afterwards. A failure halfway leaves the
        // earlier rows deleted, and each log line names a file that is really gone.
        TBRSRV::CommitTransaction(catalogue);
        FLog.WriteNamed(QStringLiteral("{Файл %s удален из базы данных.}"), {name});
    }
    FLog.Done();
    return int(rows.size());
}

void DatabaseServices::ClearOptHistory()
{
    FLog.Reset();
    FLog.Write(TranslateText(QStringLiteral("{Очистка истории резок.}")));
    FModule.ZExecQueryO(QStringLiteral("delete from opthistory"));
    FLog.Done();
}

// Matching on id keeps one row per file: a second call with the same id replaces name and
// contents. Pack relies on this to let the later folder win. Path serves only the log line.
void DatabaseServices::StoreFile(int ID, const QString &FileName, const QByteArray &Contents, const QString &Path)
{
    FbTransaction &catalogue = FModule.IBTransactionG();
    FbExecute(catalogue, QStringLiteral("update or insert into userparams (id, name, zres) values (?, ?, ?) matching (id)"),
              {ID, FileName, Contents});
    TBRSRV::CommitTransaction(catalogue);
    FLog.WriteNamed(QStringLiteral("{Файл %s упакован в базу данных.}"), {Path});
}

// Stores the file from each folder that has it, in the order given, so the last one found remains.
// With two folders the result is 0, 1 or 2, counting writes and not rows.
int DatabaseServices::Pack(int ID, const QString &FileName, const QStringList &Folders, bool Compressed)
{
    int stored = 0;
    for (const QString &folder : Folders) {
        const QString path = folder + FileName;
        // An empty folder would turn the path into a bare file name looked up in the current
        // directory. An empty file name leaves the folder's own path, which isFile rejects, so it
        // is skipped as well.
        if (folder.isEmpty() || !QFileInfo(path).isFile())
            continue;
        QFile file(path);
        // A file that exists but cannot be opened stops the whole packing instead of being
        // skipped. Files stored before it stay, as each was committed.
        if (!file.open(QIODevice::ReadOnly))
            throw EFileError(QStringLiteral("{Не удалось прочитать файл %s}: %s"), {path, file.errorString()});
        const QByteArray bytes = file.readAll();
        StoreFile(ID, FileName, Compressed ? CompressBytes(bytes) : bytes, QDir::toNativeSeparators(path));
        ++stored;
    }
    return stored;
}

int DatabaseServices::LoadRep(int ID, const QString &FileName, const PackedFileFolders &Folders)
{
    return Pack(ID, FileName, {Folders.Reports, Folders.ClientReports}, true);
}

int DatabaseServices::LoadScript(int ID, const QString &FileName, const PackedFileFolders &Folders)
{
    return Pack(ID, FileName, {Folders.Scripts, Folders.ClientScripts}, false);
}

void DatabaseServices::CompactForms(const PackedFileFolders &Folders,
                                    const std::function<QString(int ReportID)> &ReportFileName)
{
    FLog.Reset();
    FLog.Write(TranslateText(QStringLiteral("{Упаковка форм в базу данных: }")) + QDir::toNativeSeparators(Folders.Reports));
    // The ranges include both ends and leave out 670 and 671, which lie between two of them.
    for (const auto &[first, last] : {QPair<int, int>(650, 669), {801, 819}, {851, 869}, {672, 689}})
        for (int id = first; id <= last; ++id)
            LoadRep(id, UserParamsFileName(id), Folders);
    // ReportFileName must be set, as calling an empty std::function throws. An empty name returned
    // for a number is harmless, since Pack skips it.
    for (int id = FirstListedReport; id <= LastListedReport; ++id)
        LoadRep(id, ReportFileName(id - 10000), Folders);
    FLog.Done();
}

void DatabaseServices::CompactScripts(const PackedFileFolders &Folders)
{
    FLog.Reset();
    FLog.Write(TranslateText(QStringLiteral("{Упаковка скриптов в базу данных: }")) +
               QDir::toNativeSeparators(Folders.Scripts));
    for (const UserParamsFile &file : UserParamsFiles())
        if (file.Kind == UserParamsKind::Script)
            LoadScript(file.ID, file.FileName, Folders);
    FLog.Done();
}

// Spaces around the number are ignored, so " 412 " gives 412 while "41a" gives 0. A failed query
// gives 0 too, so the caller cannot tell it from a missing number.
int DatabaseServices::UpdateNumber()
{
    try {
        bool ok = false;
        const int number =
            FbSelectValue(FModule.IBTransactionG(), QStringLiteral("select expr from params where id = -1"))
                .toString()
                .trimmed()
                .toInt(&ok);
        return ok ? number : 0;
    } catch (const Exception &) {
        return 0;
    }
}

void DatabaseServices::SetUpdateNumber(const QString &Typed, const QDateTime &Now)
{
    const int number = TypedInteger(Typed, QStringLiteral("{Номер обновления должен быть целым числом: %s}"));
    FbTransaction &catalogue = FModule.IBTransactionG();
    CommitAllOrNothing(catalogue, [&] {
        // Row -1 holds the number and row 0 the time stamp. Both are deleted before the inserts,
        // so one of each remains, and they change together or not at all.
        FbExecute(catalogue, QStringLiteral("delete from params where id = -1 or id = 0"));
        // The parsed value is written and not the typed text: " 0412 " is stored as "412".
        FbExecute(catalogue, QStringLiteral("insert into params (id, expr) values (-1, ?)"), {QString::number(number)});
        FbExecute(catalogue, QStringLiteral("insert into params (id, expr) values (0, ?)"),
                  {Now.toString(QStringLiteral("hh:mm - d.MM.yyyy"))});
    });
}

// A missing row gives an empty text, but a database error reaches the caller here, unlike in
// UpdateNumber.
QString DatabaseServices::MinimumBuild()
{
    return FbSelectValue(FModule.IBTransactionG(), QStringLiteral("select expr from params where id = -3")).toString();
}

void DatabaseServices::SetMinimumBuild(const QString &Typed)
{
    // Called only for the exception it raises on a text that is no integer. The value is dropped
    // and the text is stored as typed, spaces included.
    TypedInteger(Typed, QStringLiteral("{Номер сборки должен быть целым числом: %s}"));
    FbTransaction &catalogue = FModule.IBTransactionG();
    CommitAllOrNothing(catalogue, [&] {
        FbExecute(catalogue, QStringLiteral("delete from params where id = -3"));
        FbExecute(catalogue, QStringLiteral("insert into params (id, expr) values (-3, ?)"), {Typed});
    });
}

QStringList DatabaseServices::MakeBackup(const QDateTime &ServerTime)
{
    const ConnectionValues &values = Connection();
    QString server = values.ServerPrefix;
    // The service connection and LocalServer need the bare name, so "srv:" becomes "srv". The
    // prefix with its colon is still needed for LocalPart.
    if (server.endsWith(QLatin1Char(':')))
        server.chop(1);
    // Taken once before the loop, so both restored files carry the same stamp and can be
    // recognised as a pair.
    const QString stamp = BackupStamp(ServerTime);
    QStringList restored;
    const QList<QPair<FbConnection *, const char *>> bases = {{&FModule.IBDatabaseG(), "_BRGLOBAL_"},
                                                             {&FModule.IBDatabaseP(), "_BRPRICES_"}};
    for (const auto &[connection, prefix] : bases) {
        const QString database = LocalPart(connection->DatabaseName(), values.ServerPrefix);
        const QString archive = QFileInfo(database).absolutePath() + QStringLiteral("/archive/");
        // For a remote server the path belongs to that machine, so no folder is created from here.
        if (LocalServer(server) && !QDir().mkpath(archive))
            throw EFileError(QStringLiteral("{Не удалось создать папку %s}"), {QDir::toNativeSeparators(archive)});
        const QString backup = archive + QStringLiteral("temp.fdk");
        const QString target = archive + QString::fromLatin1(prefix) + stamp + QStringLiteral(".fdb");
        FbService service(server, connection->UserName(), connection->Password());
        // A failed restore takes away only the file it began itself.
        const bool earlier = LocalServer(server) && QFileInfo::exists(target);
        try {
            // Both databases use the same temporary name, so a leftover from the previous pass or
            // run is removed first. A missing file only makes remove return false, which is
            // ignored.
            QFile::remove(backup);
            service.Backup(database, backup, {});
            service.Restore(backup, target, 8192, {});
        } catch (...) {
            if (LocalServer(server) && !earlier)
                QFile::remove(target);
            throw;
        }
        restored << target;
    }
    return restored;
}

// Year first and padded fields make the names sort by time. Two backups within one second would
// get the same name.
QString BackupStamp(const QDateTime &Time)
{
    return Time.toString(QStringLiteral("yyyy-MM-dd_hh.mm.ss"));
}

// Surrounding spaces are allowed, but an empty text or a value beyond the range of int, such as
// 3000000000, raises. The message quotes the text untrimmed, as the user typed it.
int TypedInteger(const QString &Text, const QString &Message)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok);
    if (!ok)
        throw EConfigError(Message, {QLatin1Char('"') + Text + QLatin1Char('"')});
    return value;
}
