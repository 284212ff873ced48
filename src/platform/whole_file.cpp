#include "platform/whole_file.h"

#include "platform/errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

[[noreturn]] void RaiseNotWritten(const QString &FileName, const QString &Reason)
{
    throw EFileError(QStringLiteral("{Не удалось записать файл %s}"), {FileName}, Reason);
}

[[noreturn]] void RaiseNotOpened(const QString &FileName, const QString &Reason)
{
    throw EFileError(QStringLiteral("{Не удалось открыть файл %s: %s}"), {FileName, Reason});
}

} // namespace

void SaveWholeFile(const QString &FileName, const std::function<void(QIODevice &)> &Write)
{
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        RaiseNotWritten(FileName, file.errorString());
    Write(file); // an exception drops the new file with the QSaveFile
    // A write that the disk takes only in part is seen at the flush alone:
    // the commit would rename the cut file over the old one.
    if (!file.flush() || file.error() != QFileDevice::NoError || !file.commit())
        RaiseNotWritten(FileName, file.errorString());
}

void SaveWholeFile(const QString &FileName, const QByteArray &Bytes)
{
    SaveWholeFile(FileName, [&](QIODevice &file) {
        if (file.write(Bytes) != Bytes.size())
            RaiseNotWritten(FileName, file.errorString());
    });
}

void CopyWholeFile(const QString &Source, const QString &Target)
{
    const QFileInfo source(Source);
    const QFileInfo target(Target);
    if (target.exists() && source.canonicalFilePath() == target.canonicalFilePath())
        return;
    QFile input(Source);
    if (!input.open(QIODevice::ReadOnly))
        RaiseNotOpened(Source, input.errorString());
    SaveWholeFile(Target, [&](QIODevice &output) {
        constexpr qint64 Chunk = 1 << 20;
        while (!input.atEnd()) {
            const QByteArray block = input.read(Chunk);
            if (block.isEmpty() && input.error() != QFileDevice::NoError)
                RaiseNotOpened(Source, input.errorString());
            if (output.write(block) != block.size())
                RaiseNotWritten(Target, output.errorString());
        }
    });
    // The copy keeps the source's permissions, as a plain file copy does.
    QFile::setPermissions(Target, input.permissions());
}
