#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QImage;

// Path of a file under tests/fixtures.
QString FixturePath(const QString &relativePath);
// Whole content of a fixture file; fails the calling test when it cannot be read.
QByteArray ReadFixture(const QString &relativePath);
// Whole content of a file; empty when there is none or it cannot be read.
QByteArray ReadFileBytes(const QString &path);

// A Width x Height bitmap filled with Color, stored behind the 8-byte header
// (16-bit 1, 16-bit 256, 32-bit length of the rest) that dealer catalogues carry.
QByteArray HeaderedBitmap(int Width, int Height, unsigned Color);

// The JPEG file's frame claiming that size, its first scan cut right behind
// the scan header when asked: what a damaged file holds, whose reader would
// make up a whole picture of that size.
QByteArray JpegClaiming(QByteArray Jpeg, int Width, int Height, bool WithoutScan);
// The picture written in Format ("PNG", "JPG", ...).
QByteArray EncodedPicture(const QImage &Picture, const char *Format);
// A GIF of one pixel whose screen (which its reader fills) is Width x Height.
QByteArray GifOnScreen(quint16 Width, quint16 Height);

// Runs Work in a child process whose address space may grow by at most
// ExtraBytes beyond the test's, and returns the message (what()) of the
// exception it raised there, "" when it raised none. Running out of that
// memory, or any other failure of the child, fails the calling test: a
// reader handed a small hostile input must refuse it without building a
// huge structure first.
QString RefusalWithinMemory(const std::function<void()> &Work, qint64 ExtraBytes);

// While it lives, no file of this process may grow past Bytes: a write past
// it fails as on a full disk (EFBIG), without the signal that would end the
// process. Each test runs in a process of its own, so nothing else sees it.
class FullDiskAt {
public:
    explicit FullDiskAt(qint64 Bytes);
    ~FullDiskAt();
    FullDiskAt(const FullDiskAt &) = delete;
    FullDiskAt &operator=(const FullDiskAt &) = delete;

private:
    unsigned long long FOldSoft;
    void (*FOldHandler)(int);
};

// Head, Count copies of Piece and Tail as one zlib stream (a gzip stream
// with Gzip), built in the time and memory of its compressed form: whole
// pieces are deflated once into a block that stands alone and the block is
// repeated. So a test makes the small input that inflates to gigabytes.
QByteArray DeflatedRepeat(const QByteArray &Head, const QByteArray &Piece, qint64 Count, const QByteArray &Tail,
                          bool Gzip = false);
