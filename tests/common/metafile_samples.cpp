#include "common/metafile_samples.h"

#include <QColor>
#include <QImage>
#include <QtEndian>

#include <initializer_list>

namespace {

void Words(QByteArray &Bytes, std::initializer_list<quint16> Values)
{
    for (const quint16 value : Values) {
        char word[2];
        qToLittleEndian(value, word);
        Bytes.append(word, 2);
    }
}

void DoubleWords(QByteArray &Bytes, std::initializer_list<quint32> Values)
{
    for (const quint32 value : Values) {
        char doubleWord[4];
        qToLittleEndian(value, doubleWord);
        Bytes.append(doubleWord, 4);
    }
}

} // namespace

QByteArray RedSquareWmf()
{
    // The placeable header: key, no handle, a box of 1000 units, 1000 units
    // to the inch, and the checksum of its first ten words.
    QByteArray bytes;
    DoubleWords(bytes, {0x9AC6CDD7});
    Words(bytes, {0, 0, 0, 1000, 1000, 1000});
    DoubleWords(bytes, {0});
    quint16 checksum = 0;
    for (int at = 0; at < 20; at += 2)
        checksum ^= qFromLittleEndian<quint16>(bytes.constData() + at);
    Words(bytes, {checksum});
    // The metafile header: on disk, 9 words, version 3, 40 words in all, one
    // object, the longest record 7 words.
    Words(bytes, {1, 9, 0x0300});
    DoubleWords(bytes, {40});
    Words(bytes, {1});
    DoubleWords(bytes, {7});
    Words(bytes, {0});
    // Records: their size in words, their function, their parameters (last first).
    DoubleWords(bytes, {5});
    Words(bytes, {0x020B, 0, 0});        // SETWINDOWORG 0, 0
    DoubleWords(bytes, {5});
    Words(bytes, {0x020C, 1000, 1000}); // SETWINDOWEXT 1000 x 1000
    DoubleWords(bytes, {7});
    Words(bytes, {0x02FC, 0, 0x00FF, 0x0000, 0}); // CREATEBRUSHINDIRECT solid, red
    DoubleWords(bytes, {4});
    Words(bytes, {0x012D, 0});                   // SELECTOBJECT 0
    DoubleWords(bytes, {7});
    Words(bytes, {0x041B, 900, 900, 100, 100});  // RECTANGLE bottom, right, top, left
    DoubleWords(bytes, {3});
    Words(bytes, {0x0000});                      // EOF
    return bytes;
}

QByteArray RedSquareEmf()
{
    QByteArray bytes;
    // EMR_HEADER, 88 bytes: bounds and frame (0.01 mm, one inch), " EMF",
    // version 1.0, 168 bytes in 5 records, 2 handles, no description or
    // palette, a reference device of 1024 x 768 pixels on 320 x 240 mm.
    DoubleWords(bytes, {1, 88, 0, 0, 95, 95, 0, 0, 2540, 2540, 0x464D4520, 0x10000, 168, 5});
    Words(bytes, {2, 0});
    DoubleWords(bytes, {0, 0, 0, 1024, 768, 320, 240});
    DoubleWords(bytes, {39, 24, 1, 0, 0x000000FF, 0}); // EMR_CREATEBRUSHINDIRECT 1: solid, red
    DoubleWords(bytes, {37, 12, 1});                    // EMR_SELECTOBJECT 1
    DoubleWords(bytes, {43, 24, 10, 10, 85, 85});       // EMR_RECTANGLE
    DoubleWords(bytes, {14, 20, 0, 16, 20});            // EMR_EOF
    return bytes;
}

bool ShowsRed(const QImage &Picture)
{
    for (int y = 0; y < Picture.height(); ++y) {
        for (int x = 0; x < Picture.width(); ++x) {
            const QColor colour = Picture.pixelColor(x, y);
            if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60)
                return true;
        }
    }
    return false;
}
