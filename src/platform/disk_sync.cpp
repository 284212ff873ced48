/*
 * Forces the contents of a file or folder to the disk with fsync, or hands the path to an
 * installed handler instead; the folder variant only works out the path and then goes the same
 * way.
 */
#include "platform/disk_sync.h"

#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

DiskSyncHandler &Handler()
{
    static DiskSyncHandler handler;
    return handler;
}

void Flush(const QString &Path)
{
    const int descriptor = ::open(QFile::encodeName(Path).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0 || ::fsync(descriptor) != 0) {
        // The reason is read before close, which may itself change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        if (descriptor >= 0)
            ::close(descriptor);
        throw EFileError(QStringLiteral("{Не удалось записать на диск файл %s}\n%s"), {Path, reason});
    }
    ::close(descriptor);
}

} // namespace

void SyncToDisk(const QString &Path)
{
    if (Handler())
        Handler()(Path);
    else
        Flush(Path);
}

void SyncFolderOf(const QString &Path)
{
    const QString folder = QFileInfo(Path).path();
    SyncToDisk(folder.isEmpty() ? QStringLiteral(".") : folder);
}

DiskSyncHandler SetDiskSyncHandler(DiskSyncHandler Handler)
{
    // The leading :: is needed because the parameter hides the function of the same name.
    return std::exchange(::Handler(), std::move(Handler));
}
