#pragma once

#include <QByteArray>

class DataSet;

// A data set's image as a stored cut job keeps it in its blobs: the binary
// form of the data set, zlib-compressed.
QByteArray CompressedDataSetImage(DataSet &Set);

// Replaces the rows of Set by those of the compressed image Blob; an image
// that does not inflate or read raises and leaves Set as it was.
void LoadDataSetFromCompressedBlob(DataSet &Set, const QByteArray &Blob);
