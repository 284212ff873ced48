#pragma once

#include <QByteArray>

class DataSet;

// Replaces the rows of Set by those of Blob, the zlib-compressed binary form
// of a data set as a stored cut job keeps it; an empty blob holds no rows.
// An image that does not inflate or read raises and leaves Set as it was.
void LoadDataSetFromCompressedBlob(DataSet &Set, const QByteArray &Blob);
