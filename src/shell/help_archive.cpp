/*
 * Decompresses a gzip stream in memory and walks the tar blocks inside it to list or write the
 * regular files. UnpackHelpArchive reads the whole archive before it touches the folder, which is
 * why damage found on the way leaves existing pages alone.
 */
#include "shell/help_archive.h"

#include "platform/errors.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFileInfo>

#include <zlib.h>

namespace {

constexpr int BlockSize = 512;

[[noreturn]] void Damaged()
{
    throw EDecompressionError(QStringLiteral("{Файл помощи поврежден}"));
}

QByteArray Gunzip(const QByteArray &data)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        Damaged();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    QByteArray result;
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            inflateEnd(&stream);
            Damaged();
        }
        result.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        // Checked after each block of at most 64 KB, so the result overshoots the limit by less
        // than one buffer before it is refused.
        if (result.size() > MaxHelpArchiveSize) {
            inflateEnd(&stream);
            throw EDecompressionError(QStringLiteral("{Файл помощи поврежден}: {больше %s байт}"),
                                      {QString::number(MaxHelpArchiveSize)});
        }
        // Input used up while the output still has room means the stream was cut before its end. A
        // full output buffer may hide pending data, so then the loop goes on.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            inflateEnd(&stream);
            Damaged();
        }
    }
    inflateEnd(&stream);
    return result;
}

QByteArray Field(const char *header, int offset, int length)
{
    QByteArray field(header + offset, length);
    // A tar field that fills its whole width has no terminating zero.
    const qsizetype end = field.indexOf('\0');
    return end < 0 ? field : field.left(end);
}

} // namespace

QList<std::pair<QString, QByteArray>> ReadHelpArchive(const QByteArray &Archive)
{
    const QByteArray tar = Gunzip(Archive);
    QList<std::pair<QString, QByteArray>> files;
    for (qsizetype offset = 0; offset + BlockSize <= tar.size();) {
        const char *header = tar.constData() + offset;
        if (header[0] == '\0')
            break;
        bool ok = false;
        // Sizes are octal text: "00000001750" is 1000 bytes.
        const qint64 size = Field(header, 124, 12).trimmed().toLongLong(&ok, 8);
        if (!ok || size < 0 || offset + BlockSize + size > tar.size())
            Damaged();
        const char type = header[156];
        const QString name = QFileInfo(QString::fromUtf8(Field(header, 0, 100))).fileName();
        if ((type == '0' || type == '\0') && !name.isEmpty() && name != QLatin1String("..") &&
            name != QLatin1String("."))
            files.append({name, tar.mid(offset + BlockSize, size)});
        // Content is padded to whole blocks: 1000 bytes occupy 1024, so the next header lies 1536
        // bytes further on.
        offset += BlockSize + (size + BlockSize - 1) / BlockSize * BlockSize;
    }
    return files;
}

QStringList UnpackHelpArchive(const QByteArray &Archive, const QString &Folder)
{
    const QList<std::pair<QString, QByteArray>> files = ReadHelpArchive(Archive);
    QDir().mkpath(Folder);
    QStringList written;
    for (const auto &[name, content] : files) {
        SaveWholeFile(QDir(Folder).filePath(name), content);
        written << name;
    }
    return written;
}
