/*
 * Turns bytes into zlib streams and back, between devices or on whole arrays. CompressStream reads
 * its source whole and relies on CompressBytes, while DecompressBytes wraps its block in buffers
 * and relies on DecompressStream. Inflating goes chunk by chunk, so the output limit is checked
 * before each chunk is written. Failures that zlib reports surface as EDecompressionError, in
 * compression too.
 */
#include "foundation/xml/utility_pas_zlib.h"

#include "platform/errors.h"

#include <QBuffer>
#include <QIODevice>

#include <zlib.h>

namespace {

constexpr int ChunkSize = 4096;

int ZlibLevel(int levelIndex)
{
    // An index outside 0..2, a negative one included, gets the strongest compression.
    switch (levelIndex) {
    case 0: return Z_NO_COMPRESSION;
    case 1: return Z_BEST_SPEED;
    case 2: return Z_DEFAULT_COMPRESSION;
    default: return Z_BEST_COMPRESSION;
    }
}

[[noreturn]] void RaiseDecompression()
{
    throw EDecompressionError(QStringLiteral("{Ошибка распаковки данных}"));
}

} // namespace

QByteArray CompressBytes(const QByteArray &data, int Level)
{
    // The bound covers the worst case; compress2 then sets size to the length really used, and the
    // block is cut to it.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray block(qsizetype(size), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(block.data()), &size,
                             reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                             ZlibLevel(Level));
    if (rc != Z_OK)
        throw EDecompressionError(QStringLiteral("{Ошибка сжатия данных}"));
    block.truncate(qsizetype(size));
    return block;
}

void CompressStream(QIODevice &Source, QIODevice &Dest, int Level)
{
    Dest.write(CompressBytes(Source.readAll(), Level));
}

void DecompressStream(QIODevice &Source, QIODevice &Dest, qint64 MaxSize)
{
    qint64 written = 0;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        RaiseDecompression();
    char input[ChunkSize];
    char output[ChunkSize];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // An empty or cut-off source leaves the loop with rc short of Z_STREAM_END and raises at
        // the end, after the output so far has already gone to Dest.
        const qint64 got = Source.read(input, ChunkSize);
        if (got <= 0)
            break;
        stream.next_in = reinterpret_cast<Bytef *>(input);
        stream.avail_in = uInt(got);
        do {
            stream.next_out = reinterpret_cast<Bytef *>(output);
            stream.avail_out = ChunkSize;
            rc = inflate(&stream, Z_NO_FLUSH);
            // Z_BUF_ERROR only means no progress was possible, as when the previous round filled
            // the output exactly and used up the input; the next read continues.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                inflateEnd(&stream);
                RaiseDecompression();
            }
            const qint64 produced = ChunkSize - qint64(stream.avail_out);
            written += produced;
            if (MaxSize >= 0 && written > MaxSize) {
                inflateEnd(&stream);
                throw EDecompressionError(QStringLiteral("{Распакованные данные превышают допустимый размер}"));
            }
            Dest.write(output, produced);
        } while (stream.avail_out == 0 && rc != Z_STREAM_END);
    }
    // Leave the source just after the zlib stream, as a caller reading on expects.
    if (rc == Z_STREAM_END && stream.avail_in > 0 && !Source.isSequential())
        Source.seek(Source.pos() - qint64(stream.avail_in));
    inflateEnd(&stream);
    if (rc != Z_STREAM_END)
        RaiseDecompression();
}

QByteArray DecompressBytes(const QByteArray &block, qint64 MaxSize)
{
    QBuffer source;
    source.setData(block);
    source.open(QIODevice::ReadOnly);
    QBuffer dest;
    dest.open(QIODevice::WriteOnly);
    DecompressStream(source, dest, MaxSize);
    return dest.data();
}
