#include "shell/maintenance/support_import.h"

#include "shell/maintenance/maintenance_base.h"

#include "data/settings/config_blob.h"
#include "data/settings/maintenance_settings.h"
#include "foundation/utils/file_helpers.h"
#include "foundation/utils/text_helpers.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/message_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <climits>
#include <filesystem>
#include <system_error>

namespace {

QStringList Found(const QString &Folder, const QString &Mask)
{
    QStringList list;
    FindFiles(list, Folder, Mask, true);
    return list;
}

// Whether a member's path stays inside the folder it is unpacked into.
bool StaysInside(const QString &Member)
{
    if (Member.startsWith(QLatin1Char('/')) || Member.startsWith(QLatin1Char('\\')) ||
        (Member.size() > 1 && Member.at(1) == QLatin1Char(':')))
        return false;
    const QStringList parts = QString(Member).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

// Whether a member's path can be a path on this system: its names no
// longer than a name may be, the whole shorter than a path may be.
bool CanBeAPath(QByteArrayView Member)
{
    if (Member.size() >= PATH_MAX)
        return false;
    for (qsizetype start = 0; start <= Member.size();) {
        qsizetype end = Member.indexOf('/', start);
        if (end < 0)
            end = Member.size();
        if (end - start > NAME_MAX)
            return false;
        start = end + 1;
    }
    return true;
}

// A name from an archive as a message names it: one short line, however
// long the name.
QString Named(const QString &Name)
{
    constexpr qsizetype MaxNamedLength = 120;
    return OneLineText(Name, MaxNamedLength);
}

// The entries of an unpacked folder and the bytes of its regular files.
struct Unpacked {
    qint64 Bytes = 0;
    qint64 Entries = 0;
};

Unpacked Measured(const QString &Folder)
{
    Unpacked total;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(QFile::encodeName(Folder).toStdString(), error), end;
         !error && it != end; it.increment(error)) {
        ++total.Entries;
        // A file the archiver is writing may be gone or not yet readable.
        std::error_code unreadable;
        if (!std::filesystem::is_regular_file(it->symlink_status(unreadable)))
            continue;
        const std::uintmax_t size = it->file_size(unreadable);
        if (!unreadable)
            total.Bytes += qint64(size);
    }
    return total;
}

QString BackupSuffix()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("_dd_MM_yyyy_hh_mm_ss"));
}

} // namespace

SupportImport::SupportImport(QString Folder, QString ClientsFolder)
    : FFolder(std::move(Folder))
    , FClientsFolder(std::move(ClientsFolder))
{
}

int SupportImport::Run()
{
    UnpackArchives();
    const QStringList bases = Found(FFolder, QStringLiteral("*.fdb"));
    const QStringList reports = Found(FFolder, QStringLiteral("*.fr3"));
    const QStringList scripts = Found(FFolder, QStringLiteral("*.pas"));
    int number = 0;
    if (bases.size() == 1)
        number = ReadClientID(bases.first());
    else if (bases.size() > 1)
        MessageDlg(QStringLiteral("Количество баз более одной!"), TMsgDlgType::mtError, mbOK);
    if (number == 0)
        number = AskClientNumber(bases, reports, scripts);
    if (number <= 0)
        return 0;
    const QString client = FClientsFolder + QStringLiteral("%1/").arg(number, 3, 10, QLatin1Char('0'));
    for (const QString &base : bases)
        File(base, client + QStringLiteral("DATA/brglobal.fdb"));
    for (const QString &file : reports + scripts)
        File(file, client + QStringLiteral("REPORTS/") + QFileInfo(file).fileName());
    return number;
}

void SupportImport::UnpackArchives()
{
    for (const QString &mask : {QStringLiteral("*.rar"), QStringLiteral("*.zip")})
        for (const QString &archive : Found(FFolder, mask))
            Unpack(archive);
}

void SupportImport::Unpack(const QString &Archive)
{
    CheckMembers(Archive);
    const QString target = QFileInfo(Archive).absolutePath();
    QTemporaryDir staging(target + QStringLiteral("/.unpack-XXXXXX"));
    if (!staging.isValid())
        throw EFileError(QStringLiteral("%s: %s"), {target, staging.errorString()});
    // Removed by its bytes: a member's name that is no UTF-8 has no QString.
    staging.setAutoRemove(false);
    const auto removeStaging = qScopeGuard([&staging] {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(staging.path()).toStdString(), ignored);
    });
    // What lands on the disk counts, not the sizes the archive's headers
    // claim: it is measured while the archiver runs and once more after.
    Unpacked unpacked;
    RunArchiver({QStringLiteral("-x"), QStringLiteral("-f"), Archive, QStringLiteral("-C"), staging.path()},
                [&](QProcess &) {
                    unpacked = Measured(staging.path());
                    CheckUnpacked(Archive, unpacked.Bytes, unpacked.Entries);
                });
    FUnpackedBytes += unpacked.Bytes;
    FUnpackedEntries += unpacked.Entries;
    // Only regular files leave the staging folder: a link cannot point a
    // later write outside. Every name is checked before anything moves: one
    // that is no UTF-8 would be passed over and lost.
    const QDir staged(staging.path());
    QStringList sources;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(QFile::encodeName(staging.path()).toStdString(), error), end;
         !error && it != end; it.increment(error)) {
        const QByteArray raw = QByteArray::fromStdString(it->path().native());
        const QString source = QFile::decodeName(raw);
        if (QFile::encodeName(source) != raw)
            throw EFileError(QStringLiteral("{В архиве %s имя файла не в кодировке UTF-8: %s}"),
                             {Archive, Named(staged.relativeFilePath(source))});
        const std::filesystem::file_status status = it->symlink_status(error);
        if (!error && std::filesystem::is_regular_file(status))
            sources << source;
    }
    if (error)
        throw EFileError(QStringLiteral("%s: %s"), {Archive, QString::fromStdString(error.message())});
    for (const QString &source : std::as_const(sources)) {
        const QString destination = target + QLatin1Char('/') + staged.relativeFilePath(source);
        QDir().mkpath(QFileInfo(destination).absolutePath());
        if (QFileInfo::exists(destination) && !QFile::rename(destination, destination + BackupSuffix()))
            throw EFileError(QStringLiteral("%s"), {destination});
        if (!QFile::rename(source, destination))
            throw EFileError(QStringLiteral("%s"), {destination});
    }
    if (!QFile::remove(Archive))
        throw EFileError(QStringLiteral("%s"), {Archive});
}

void SupportImport::CheckMembers(const QString &Archive)
{
    // The listing is read as it comes: a small archive may name millions of
    // members, or members with endless names.
    const qint64 maxListingBytes = MaxUnpackedEntries * MaxMemberPathBytes;
    qint64 listed = 0;
    qint64 members = 0;
    const auto refuseLongName = [&Archive](QByteArrayView Member) {
        throw EFileError(QStringLiteral("{В архиве %s имя файла длиннее, чем допускает файловая система: %s}"),
                         {Archive, Named(QString::fromUtf8(Member))});
    };
    const auto take = [&](QByteArrayView Line) {
        if (Line.isEmpty())
            return;
        if (!CanBeAPath(Line))
            refuseLongName(Line);
        const QString member = QString::fromUtf8(Line);
        if (!StaysInside(member))
            throw EFileError(QStringLiteral("%s: %s"), {Archive, Named(member)});
        CheckUnpacked(Archive, 0, ++members);
    };
    QByteArray pending;
    RunArchiver({QStringLiteral("-t"), QStringLiteral("-f"), Archive}, [&](QProcess &Process) {
        const QByteArray chunk = Process.readAllStandardOutput();
        listed += chunk.size();
        pending += chunk;
        qsizetype start = 0;
        for (qsizetype end = 0; (end = pending.indexOf('\n', start)) >= 0; start = end + 1)
            take(QByteArrayView(pending).sliced(start, end - start));
        pending.remove(0, start);
        // A name still coming may already be too long for a path; that says
        // more than the listing's length, however much a busy machine lets
        // come at once.
        if (pending.size() >= PATH_MAX)
            refuseLongName(pending);
        if (listed > maxListingBytes)
            RefuseUnpacking(Archive);
    });
    take(pending);
}

void SupportImport::CheckUnpacked(const QString &Archive, qint64 Bytes, qint64 Entries) const
{
    if (FUnpackedBytes + Bytes > MaxUnpackedBytes || FUnpackedEntries + Entries > MaxUnpackedEntries)
        RefuseUnpacking(Archive);
}

void SupportImport::RefuseUnpacking(const QString &Archive) const
{
    constexpr qint64 MiB = 1024 * 1024;
    throw EFileError(
        QStringLiteral("{Архив %s не распакован: пакет поддержки может занимать не более %s МБ и %s файлов}"),
        {Archive, QString::number((MaxUnpackedBytes + MiB - 1) / MiB), QString::number(MaxUnpackedEntries)});
}

void SupportImport::RunArchiver(const QStringList &Arguments, const std::function<void(QProcess &)> &Watch)
{
    QProcess process;
    // An encrypted member makes the archiver ask for a passphrase: it reads
    // none and fails, where an open input would keep it waiting for ever.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(ArchiveProgram, Arguments);
    if (!process.waitForStarted())
        throw Exception(QStringLiteral("Error in execute %s\n\r%s "), {ArchiveProgram, QStringLiteral("CreateProcess failed.")});
    constexpr int WatchPeriod = 50;
    // The archiver's complaints name the members, whatever their length:
    // their beginning is kept, a few short lines of it told.
    constexpr qsizetype MaxErrorBytes = 4096;
    constexpr qsizetype MaxErrorLines = 8;
    constexpr qsizetype MaxErrorLineLength = 200;
    QByteArray errors;
    const auto keepErrors = [&] {
        errors += process.readAllStandardError();
        errors.truncate(MaxErrorBytes);
    };
    try {
        while (!process.waitForFinished(WatchPeriod) && process.state() != QProcess::NotRunning) {
            Watch(process);
            keepErrors();
        }
        // What it wrote last, or all of it when it ended at once.
        Watch(process);
        keepErrors();
    } catch (...) {
        process.kill();
        process.waitForFinished(-1);
        throw;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        QStringList lines = QString::fromLocal8Bit(errors).trimmed().split(QLatin1Char('\n'));
        if (lines.size() > MaxErrorLines) {
            lines.resize(MaxErrorLines);
            lines << QStringLiteral("…");
        }
        for (QString &line : lines)
            line = OneLineText(line, MaxErrorLineLength);
        throw Exception(QStringLiteral("%s: %s"), {ArchiveProgram, lines.join(QLatin1Char('\n'))});
    }
}

int SupportImport::ReadClientID(const QString &Database)
{
    try {
        FbConnection connection;
        OpenMaintenanceBase(connection, Database, QStringLiteral("WIN1251"));
        FbTransaction transaction(connection);
        const QVariant blob = FbSelectValue(transaction, QStringLiteral("select b1 from userconfig where id = 0"));
        TECXMLParser config;
        int number = 0;
        if (LoadConfigBlock(config, blob.toByteArray(), ConfigStartKey, ConfigMultKey, ConfigKey) ==
            ConfigBlobResult::Loaded)
            number = config.Root()->NamedItem(QStringLiteral("ClientID"))->AsInteger();
        transaction.Commit();
        connection.Close();
        return number;
    } catch (const Exception &) {
        return 0;
    }
}

int SupportImport::AskClientNumber(const QStringList &Bases, const QStringList &Reports, const QStringList &Scripts)
{
    if (Scripts.isEmpty() && Reports.isEmpty() && Bases.size() < 2)
        return 0;
    bool ok = false;
    const int number = InputBox(QStringLiteral("Введите номер клиента"), QStringLiteral("Ввод номра клиента"),
                                QStringLiteral("0"))
                           .trimmed()
                           .toInt(&ok);
    return ok ? number : 0;
}

void SupportImport::File(const QString &Source, const QString &Target)
{
    // A replaced file is kept beside the new one.
    QString backup;
    if (QFileInfo::exists(Target)) {
        backup = Target + BackupSuffix();
        if (!QFile::rename(Target, backup)) {
            MessageDlg(QStringLiteral("%1: %2").arg(Target, QFile(Target).errorString()), TMsgDlgType::mtError, mbOK);
            return;
        }
    }
    QDir().mkpath(QFileInfo(Target).absolutePath());
    QFile source(Source);
    if (!source.copy(Target)) {
        MessageDlg(QStringLiteral("%1: %2").arg(Target, source.errorString()), TMsgDlgType::mtError, mbOK);
        if (!backup.isEmpty())
            QFile::rename(backup, Target);
        return;
    }
    if (!source.remove())
        MessageDlg(QStringLiteral("%1: %2").arg(Source, source.errorString()), TMsgDlgType::mtError, mbOK);
}

int RunSupportImport(const QString &Folder)
{
    return SupportImport(Folder, ClientsFolder()).Run();
}
