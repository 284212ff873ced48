/*
 * Helpers that give tests fixture bytes, small inputs that claim or unpack to something huge, and
 * limits on what a process may use. The input makers work in memory: a JPEG or GIF whose claimed
 * size dwarfs its data, or a compressed stream made by repeating one compressed block.
 * RefusalWithinMemory forks; the child runs the work under an address space limit, sends the
 * exception's message back through a pipe and tells other outcomes by its exit code. FullDiskAt
 * instead limits file size in the calling process and puts the old limit and signal handler back
 * when destroyed.
 */
#include "common/test_support.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>

QString FixturePath(const QString &relativePath)
{
    return QStringLiteral(BRELMOX_FIXTURES_DIR "/") + relativePath;
}

QByteArray ReadFixture(const QString &relativePath)
{
    QFile file(FixturePath(relativePath));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read fixture " << relativePath.toStdString();
        return {};
    }
    return file.readAll();
}

QByteArray ReadFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// The bytes of address space the process maps now.
qint64 MappedBytes()
{
    // The first field of statm is the total mapped size counted in pages, hence the multiplication
    // by the page size.
    long pages = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return qint64(pages) * sysconf(_SC_PAGESIZE);
}

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed blocks in a quarantine of up to 256 MB, which
// stays mapped beside what the work itself holds.
constexpr qint64 AllocatorReserve = Q_INT64_C(256) << 20;
#else
constexpr qint64 AllocatorReserve = 0;
#endif

// The child's side: exits 0 having written the message of what Work raised.
[[noreturn]] void RunLimited(const std::function<void()> &Work, qint64 ExtraBytes, int Out)
{
    // The limit counts what is already mapped, so the present size is added: 300 MB mapped and 64
    // MB extra, without a reserve, give a cap of 364 MB.
    const qint64 cap = MappedBytes() + ExtraBytes + AllocatorReserve;
    const rlimit limit{rlim_t(cap), rlim_t(cap)};
    setrlimit(RLIMIT_AS, &limit);
    QByteArray message;
    int code = 0;
    try {
        Work();
    } catch (const std::bad_alloc &) {
        // Exit codes: 0 for a normal end or a std::exception, whose message goes through the pipe,
        // 2 for memory run out, 3 for anything else thrown, 4 when the message cannot be written.
        // bad_alloc is itself a std::exception, so it has to be caught first.
        code = 2;
    } catch (const std::exception &error) {
        message = error.what();
    } catch (...) {
        code = 3;
    }
    // A write to a pipe may take only part of the bytes, so it goes on from where the last one
    // stopped.
    for (qsizetype at = 0; at < message.size();) {
        const ssize_t written = write(Out, message.constData() + at, size_t(message.size() - at));
        if (written <= 0)
            _exit(4);
        at += written;
    }
    // _exit leaves out the exit handlers and static destructors that the child inherited from the
    // test program.
    _exit(code);
}

} // namespace

FullDiskAt::FullDiskAt(qint64 Bytes) : FOldHandler(std::signal(SIGXFSZ, SIG_IGN))
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    FOldSoft = limit.rlim_cur;
    // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
    // limit again without privileges.
    limit.rlim_cur = rlim_t(Bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FullDiskAt::~FullDiskAt()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(FOldSoft);
    // The limit goes back before the handler, so at no moment is the low limit in force with the
    // signal active.
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, FOldHandler);
}

QString RefusalWithinMemory(const std::function<void()> &Work, qint64 ExtraBytes)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    // Output still buffered would be copied into the child and could appear twice if Work flushed
    // it.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        RunLimited(Work, ExtraBytes, pipeEnds[1]);
    if (child < 0) {
        ADD_FAILURE() << "no child process";
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return {};
    }
    // While the parent holds a write end of its own, read would never report the end of the data.
    close(pipeEnds[1]);
    QByteArray message;
    char buffer[4096];
    // The pipe is emptied before waitpid: a child with a message larger than the pipe holds would
    // block in write and never exit.
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, got);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the work failed or ran out of its memory (status " << status << ")";
    return QString::fromUtf8(message);
}

namespace {

// Compresses all of Input and returns the bytes it yields; Stream carries its state from one call
// to the next. A buffer filled to the brim may mean more output is waiting, so the loop ends only
// once some room is left.
QByteArray Deflate(z_stream &Stream, const QByteArray &Input, int Flush)
{
    QByteArray output;
    Stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Input.constData()));
    Stream.avail_in = uInt(Input.size());
    char buffer[65536];
    do {
        Stream.next_out = reinterpret_cast<Bytef *>(buffer);
        Stream.avail_out = sizeof buffer;
        deflate(&Stream, Flush);
        output.append(buffer, qsizetype(sizeof buffer - Stream.avail_out));
    } while (Stream.avail_out == 0);
    return output;
}

void PutBigEndian32(char *At, quint32 Value)
{
    for (int i = 0; i < 4; ++i)
        At[i] = char(Value >> (24 - 8 * i));
}

void PutLittleEndian32(char *At, quint32 Value)
{
    for (int i = 0; i < 4; ++i)
        At[i] = char(Value >> (8 * i));
}

} // namespace

QByteArray DeflatedRepeat(const QByteArray &Head, const QByteArray &Piece, qint64 Count, const QByteArray &Tail,
                          bool Gzip)
{
    // A block holds about 1 MiB of whole pieces, at least one. With a Piece of 1000 bytes and a
    // Count of 5000, perBlock is 1048, blocks is 4 and the last part takes the remaining 808
    // pieces. The inner max keeps an empty Piece from dividing by zero.
    const qint64 perBlock = std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(Piece.size(), 1));
    const qint64 blocks = Count / perBlock;
    const QByteArray block = Piece.repeated(qsizetype(std::min(perBlock, Count)));
    const QByteArray last = Piece.repeated(qsizetype(Count % perBlock)) + Tail;

    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip wrapper instead of its own.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, Gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // A full flush empties the dictionary, so the block deflates alike
    // wherever it stands.
    QByteArray output = Deflate(stream, Head, Z_FULL_FLUSH);
    // A full flush also ends on a byte boundary, so the compressed block can be joined to itself
    // as plain bytes.
    if (blocks > 0)
        output += Deflate(stream, block, Z_FULL_FLUSH).repeated(qsizetype(blocks));
    output += Deflate(stream, last, Z_FINISH);
    deflateEnd(&stream);

    // The checksum of the stream deflate saw is replaced by that of the whole.
    const auto sum = [Gzip](uLong Sum, const QByteArray &Bytes) {
        const auto *data = reinterpret_cast<const Bytef *>(Bytes.constData());
        return Gzip ? crc32(Sum, data, uInt(Bytes.size())) : adler32(Sum, data, uInt(Bytes.size()));
    };
    uLong total = sum(Gzip ? crc32(0, nullptr, 0) : adler32(0, nullptr, 0), Head);
    const uLong blockSum = sum(Gzip ? crc32(0, nullptr, 0) : adler32(0, nullptr, 0), block);
    // The combine functions work out the checksum of two joined parts from their sums and the
    // length of the second, so the repeated data never has to be built.
    for (qint64 i = 0; i < blocks; ++i)
        total = Gzip ? crc32_combine(total, blockSum, z_off_t(block.size()))
                     : adler32_combine(total, blockSum, z_off_t(block.size()));
    total = sum(total, last);
    const qint64 size = Head.size() + blocks * block.size() + last.size();
    // A gzip stream ends with the CRC and then the length modulo 2^32, both little-endian; a zlib
    // stream ends with the Adler-32 alone, big-endian.
    if (Gzip) {
        PutLittleEndian32(output.data() + output.size() - 8, quint32(total));
        PutLittleEndian32(output.data() + output.size() - 4, quint32(size));
    } else {
        PutBigEndian32(output.data() + output.size() - 4, quint32(total));
    }
    return output;
}

QByteArray HeaderedBitmap(int Width, int Height, unsigned Color)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Color);
    QByteArray bitmap;
    QBuffer buffer(&bitmap);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    QByteArray header(8, '\0');
    qToLittleEndian<quint16>(1, header.data());
    qToLittleEndian<quint16>(256, header.data() + 2);
    qToLittleEndian<quint32>(quint32(bitmap.size()), header.data() + 4);
    return header + bitmap;
}

QByteArray JpegClaiming(QByteArray Jpeg, int Width, int Height, bool WithoutScan)
{
    // Jpeg must hold a baseline frame, marked FF C0. Behind the marker stand a 2-byte length and a
    // precision byte, so the height is at 5 and the width at 7.
    const qsizetype frame = Jpeg.indexOf("\xFF\xC0");
    qToBigEndian<quint16>(quint16(Height), Jpeg.data() + frame + 5);
    qToBigEndian<quint16>(quint16(Width), Jpeg.data() + frame + 7);
    if (WithoutScan) {
        const qsizetype scan = Jpeg.indexOf("\xFF\xDA");
        // The segment length counts its own two bytes but not the marker: a length of 12 keeps 14
        // bytes from the marker on. The end marker FF D9 follows at once.
        Jpeg = Jpeg.left(scan + 2 + qFromBigEndian<quint16>(Jpeg.constData() + scan + 2)) + "\xFF\xD9";
    }
    return Jpeg;
}

QByteArray EncodedPicture(const QImage &Picture, const char *Format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Picture.save(&buffer, Format);
    return bytes;
}

QByteArray GifOnScreen(quint16 Width, quint16 Height)
{
    QByteArray gif("GIF89a");
    gif += QByteArray(7, 0);
    qToLittleEndian<quint16>(Width, gif.data() + 6);
    qToLittleEndian<quint16>(Height, gif.data() + 8);
    // The length is given because the literal holds zero bytes, at which the plain constructor
    // would stop.
    gif += QByteArray("\x2C\0\0\0\0\1\0\1\0\0", 10); // the image: 1 x 1 at the corner
    gif += QByteArray("\2\2\x44\1\0\x3B", 6);            // its codes, the end
    return gif;
}
