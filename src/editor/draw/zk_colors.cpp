/*
 * Swaps red and blue between alpha and classic colours, and holds one program-wide black for the
 * drawing code.
 */
#include "editor/draw/zk_colors.h"

namespace {

QRgb TheDrawingBlack = ZkBlack;

} // namespace

quint32 AlphaColorToColor(QRgb C)
{
    // ZkRed, 0xFFFF0000, becomes 0x000000FF.
    return quint32(qRed(C)) | quint32(qGreen(C)) << 8 | quint32(qBlue(C)) << 16;
}

QRgb ColorToAlphaColor(quint32 C)
{
    return qRgb(int(C & 0xFF), int(C >> 8 & 0xFF), int(C >> 16 & 0xFF));
}

QRgb DrawingBlack()
{
    return TheDrawingBlack;
}

void SetDrawingBlack(QRgb C)
{
    TheDrawingBlack = C;
}
