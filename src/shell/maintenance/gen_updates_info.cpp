/*
 * Prepares the files of an update offer in the "output" folder: info.xml with the versions and the
 * marker, and compressed copies of the catalogue and the program. GenUpdatesInfo checks the
 * catalogue and the folder before it writes anything, and closes its own connection before
 * ConsistentCopy backs the catalogue up. RunGenUpdatesInfo calls it for the current folder and the
 * running program.
 */
#include "shell/maintenance/gen_updates_info.h"

#include "shell/maintenance/maintenance_base.h"
#include "shell/program_info.h"

#include "data/brsrv.h"
#include "foundation/connection_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_service.h"
#include "platform/fb/fb_statement.h"
#include "platform/whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QByteArray ReadWhole(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("%s: %s"), {FileName, file.errorString()});
    return file.readAll();
}

// The catalogue as one consistent database file: a backup through the
// services restored into a temporary file.
QByteArray ConsistentCopy(const QString &Database)
{
    // Deleted with its contents on return, which is why the copy is handed back as bytes and not
    // as a file name.
    QTemporaryDir work;
    if (!work.isValid())
        throw EFileError(QStringLiteral("%s: %s"), {QDir::tempPath(), work.errorString()});
    const ConnectionValues defaults;
    FbService service(QString(), defaults.DatabaseUser, defaults.DatabasePassword);
    const QString backup = work.filePath(QStringLiteral("brglobal.fbk"));
    const QString copy = work.filePath(QStringLiteral("brglobal.fdb"));
    // A backup sees the database as of one moment, whereas reading the file directly could mix
    // pages from before and after a change.
    service.Backup(Database, backup, {});
    service.Restore(backup, copy, 8192, {});
    return ReadWhole(copy);
}

} // namespace

void GenUpdatesInfo(const QString &Folder, const QString &ProgramFile, const QString &ProgramVersion)
{
    const QString database = QDir(Folder).filePath(QStringLiteral("brelmox/DATA/BRGLOBAL.FDB"));
    const QString output = QDir(Folder).filePath(QStringLiteral("output"));
    // Neither the catalogue nor the output folder is created here; both must exist.
    if (!QFileInfo::exists(database))
        throw EFileError(QStringLiteral("{Файл не найден}: %s"), {database});
    if (!QFileInfo(output).isDir())
        throw EFileError(QStringLiteral("{Папка не найдена}: %s"), {output});

    TECXMLParser info;
    info.Root()->SetName(QStringLiteral("UpdatesInfo"));
    {
        // The inner scope ends the connection before the catalogue is copied.
        FbConnection connection;
        OpenMaintenanceBase(connection, database);
        FbTransaction transaction(connection);
        FbStatement query(transaction);
        info.Root()->NamedItem(QStringLiteral("ProgramVersion"))->SetText(ProgramVersion);
        info.Root()->NamedItem(QStringLiteral("UpdateVersion"))->SetText(TBRSRV::GetObnStr(query));
        info.Root()->NamedItem(QStringLiteral("UpdateGuid"))->SetText(TBRSRV::GetObnGUI(query));
        transaction.Commit();
        connection.Close();
    }
    info.SaveToFile(QDir(output).filePath(QStringLiteral("info.xml")));
    // The database and its packed form are both held in memory, so memory use grows with the
    // catalogue.
    SaveWholeFile(QDir(output).filePath(QStringLiteral("brglobal.zlib")), CompressBytes(ConsistentCopy(database)));
    SaveWholeFile(QDir(output).filePath(QStringLiteral("brelmox_d.zlib")), CompressBytes(ReadWhole(ProgramFile)));
}

void RunGenUpdatesInfo()
{
    GenUpdatesInfo(QDir::currentPath(), QCoreApplication::applicationFilePath(), Program().VersionText);
}
