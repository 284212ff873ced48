// An archive of a support package (any format bsdtar reads), unpacked by
// the support import in a folder of its own: refused only with the system's
// exceptions, the archive then kept. Nothing lands beside the package's
// folder, no staging folder and no link is left in it, and no file in it
// is a second name of a file elsewhere.
#include "shell/maintenance/support_import.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Every file and folder under Folder, links included and not followed.
QStringList Entries(const QString &Folder)
{
    QStringList entries;
    QDirIterator it(Folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

void RequireInside(const QString &Package)
{
    // A file's names that the folder does not hold are names elsewhere.
    QHash<ino_t, nlink_t> names;
    QHash<ino_t, nlink_t> links;
    for (const QString &entry : Entries(Package)) {
        if (QFileInfo(entry).fileName().startsWith(QLatin1String(".unpack-")))
            std::abort();
        struct stat status = {};
        if (::lstat(QFile::encodeName(entry).constData(), &status) != 0 || S_ISLNK(status.st_mode))
            std::abort();
        if (S_ISREG(status.st_mode)) {
            ++names[status.st_ino];
            links[status.st_ino] = status.st_nlink;
        }
    }
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (links.value(it.key()) != it.value())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QTemporaryDir root;
    const QString package = root.filePath(QStringLiteral("package"));
    if (!root.isValid() || !QDir().mkpath(package + QStringLiteral("/sub")))
        std::abort();
    QFile archive(package + QStringLiteral("/sub/support.zip"));
    if (!archive.open(QIODevice::WriteOnly) ||
        archive.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    archive.close();
    try {
        SupportImport(package, root.filePath(QStringLiteral("clients/"))).UnpackArchives();
    } catch (const Exception &) {
        if (!archive.exists())
            std::abort();
    }
    if (QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot) !=
        QStringList{QStringLiteral("package")})
        std::abort();
    RequireInside(package);
    return 0;
}
