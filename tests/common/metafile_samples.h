#pragma once

#include <QByteArray>

// Two small metafiles written byte by byte: a red square on a white
// ground, one inch a side, as a placeable Windows metafile and as an
// enhanced metafile.
QByteArray RedSquareWmf();
QByteArray RedSquareEmf();
