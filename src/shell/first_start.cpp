#include "shell/first_start.h"

#include "data/base_files.h"
#include "data/brsrv.h"

#include <QDir>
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
    if (MissingBaseFiles(Folder).size() != InstalledBaseFiles().size())
        return false;
    QDir().mkpath(Folder);
    for (const InstalledBase &base : InstalledBases)
        CreateInstalledBase(base.Code, QDir(Folder).filePath(QString::fromLatin1(base.File)), User, Password);
    return true;
}
