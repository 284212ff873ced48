#pragma once

#include <QByteArray>

class QImage;

// Two small metafiles written byte by byte: a red square on a white
// ground, one inch a side, as a placeable Windows metafile and as an
// enhanced metafile.
QByteArray RedSquareWmf();
QByteArray RedSquareEmf();

// Whether the picture shows the samples' red somewhere.
bool ShowsRed(const QImage &Picture);
