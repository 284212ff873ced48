/*
 * Lists, creates, writes and reads files, and finds unused names. NewTempFileWritten fills the
 * empty file that NewTempFileDeletedOnReboot leaves on disk, and removes it again when the writing
 * fails. Files that cannot be opened or created are reported by raising EFileError.
 */
#include "foundation/utils/file_helpers.h"

#include "platform/errors.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

void FindFiles(QStringList &List, const QString &Folder, const QString &Mask, bool Recurse)
{
    // QDir takes an empty path as the current directory, so without this check an empty name would
    // list whatever folder the program runs in.
    if (Folder.isEmpty())
        return;
    const QDir dir(Folder);
    // "*.*" is the old way to say "every file", also those without a dot.
    const QString filter = Mask == QLatin1String("*.*") ? QStringLiteral("*") : Mask;
    const QFileInfoList files =
        dir.entryInfoList({filter}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files)
        List.append(file.absoluteFilePath());
    if (!Recurse)
        return;
    // Listed apart from the files and without the mask, since a folder whose own name does not fit
    // the mask can still hold files that do.
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &folder : folders)
        if (!folder.fileName().startsWith(QLatin1Char('.')))
            FindFiles(List, folder.absoluteFilePath(), Mask, true);
}

QString NewTempFileDeletedOnReboot()
{
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/tmpXXXXXX"));
    // With automatic removal left on, the file would vanish when this object is destroyed, and the
    // returned name would no longer be reserved.
    file.setAutoRemove(false);
    if (!file.open())
        throw EFileError(QStringLiteral("{Не удалось создать временный файл}"));
    return file.fileName();
}

QString NewTempFileWritten(const std::function<void(QIODevice &)> &Write)
{
    const QString fileName = NewTempFileDeletedOnReboot();
    try {
        SaveWholeFile(fileName, Write);
    } catch (...) {
        QFile::remove(fileName);
        throw;
    }
    return fileName;
}

QByteArray ReadFileWithin(const QString &FileName, qint64 Max)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {FileName, file.errorString()});
    const auto tooLarge = [&FileName] { return EFileError(QStringLiteral("{Файл слишком велик}: %s"), {FileName}); };
    // Sequential devices have no meaningful size, so for them only the count in the loop below
    // applies the bound.
    if (!file.isSequential() && file.size() > Max)
        throw tooLarge();
    constexpr qint64 Block = qint64(1) << 16;
    QByteArray bytes;
    // Asks for at most one byte more than allowed. With Max 100000 the reads ask for up to 65536
    // and then 34465 bytes; reaching 100001 ends the loop and raises, while a file of exactly
    // 100000 bytes meets an empty read and is returned.
    while (bytes.size() <= Max) {
        const QByteArray block = file.read(std::min(Block, Max + 1 - bytes.size()));
        if (block.isEmpty())
            return bytes;
        bytes += block;
    }
    throw tooLarge();
}

QString FreeFileName(const QString &FileName, const std::function<bool(const QString &)> &Taken)
{
    const QFileInfo file(FileName);
    // The folder part is kept and only the last suffix is split off: "a/b.tar.gz" gives "a/b.tar"
    // and ".gz", so the first alternative is "a/b.tar (2).gz".
    const QString stem = FileName.chopped(file.fileName().size()) + file.completeBaseName();
    const QString extension = file.suffix().isEmpty() ? QString() : u'.' + file.suffix();
    QString name = FileName;
    // Nothing else ends this loop, so Taken must answer false for some name.
    for (int n = 2; Taken(name); ++n)
        name = stem + QStringLiteral(" (%1)").arg(n) + extension;
    return name;
}
