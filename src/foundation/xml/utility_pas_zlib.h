#pragma once

#include <QByteArray>

class QIODevice;

// zlib streams (RFC 1950) as every stored block of the system uses them.
// The level is the compression level index 0..3; 3, zlib's level 9, is what
// every caller passes.
constexpr int HighestCompression = 3;

// Compresses the source from its current position to its end into Dest.
void CompressStream(QIODevice &Source, QIODevice &Dest, int Level = HighestCompression);
// Inflates a zlib stream from the source's current position and appends the
// output to Dest; raises EDecompressionError on data that is not a whole
// zlib stream, and on output longer than MaxSize bytes when MaxSize is not
// negative, so that a small damaged or hostile block cannot fill the memory.
void DecompressStream(QIODevice &Source, QIODevice &Dest, qint64 MaxSize = -1);

QByteArray CompressBytes(const QByteArray &data, int Level = HighestCompression);
QByteArray DecompressBytes(const QByteArray &block, qint64 MaxSize = -1);
