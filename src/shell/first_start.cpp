/*
 * Creates the installed databases in a data folder that has none, or finishes a set whose creation
 * was interrupted. A marker file written before the first creation and removed after the last
 * tells an interrupted start from a folder that simply lacks a file.
 */
#include "shell/first_start.h"

#include "data/base_files.h"
#include "data/brsrv.h"
#include "data/starter_catalogue.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct InstalledBase {
    int Code;
    const char *File;
};

constexpr InstalledBase InstalledBases[] = {
    {dbCatalogue, "BRGLOBAL.FDB"},
    {dbOrders, "BROFFERS.FDB"},
    {dbPrices, "BRPRICES.FDB"},
};

// Stands in the folder while the first start creates the databases, so that
// a start after an interruption completes the set.
const QLatin1String PendingMarker(".first-start");

} // namespace

QStringList InstalledBaseFiles()
{
    QStringList files;
    for (const InstalledBase &base : InstalledBases)
        files << QString::fromLatin1(base.File);
    return files;
}

QStringList MissingBaseFiles(const QString &Folder)
{
    QStringList missing;
    for (const QString &file : InstalledBaseFiles()) {
        if (!QFileInfo::exists(QDir(Folder).filePath(file)))
            missing << file;
    }
    return missing;
}

bool PrepareFirstStart(const QString &Folder, const QString &User, const QString &Password)
{
    const QDir folder(Folder);
    // Leftovers go first, so that the checks below do not count them as finished databases.
    for (const QString &file : InstalledBaseFiles())
        RemoveCreationLeftover(folder.filePath(file));
    const QString marker = folder.filePath(PendingMarker);
    const bool resumed = QFileInfo::exists(marker);
    // With one of three files missing, this returns false without a marker; with one, that file is
    // created.
    if (!resumed && MissingBaseFiles(Folder).size() != InstalledBaseFiles().size())
        return false;
    QDir().mkpath(Folder);
    QFile pending(marker);
    if (!pending.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("{Не удалось создать файл} %s"), {marker});
    pending.close();
    for (const InstalledBase &base : InstalledBases) {
        const QString file = folder.filePath(QString::fromLatin1(base.File));
        // Keeps databases finished before the interruption.
        if (QFileInfo::exists(file))
            continue;
        if (base.Code == dbCatalogue || base.Code == dbOrders)
            CreateStarterBase(base.Code, file, User, Password);
        else
            CreateInstalledBase(base.Code, file, User, Password);
    }
    // Reached only if nothing threw, so a failed creation leaves the marker for the next start.
    QFile::remove(marker);
    return true;
}
