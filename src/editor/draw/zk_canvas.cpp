/*
 * Keeps the pen, fill and font state of a canvas, storing each setting in the form its kind uses.
 * Pen and fill colours pass through Converted on the way in, and ToQColor turns a stored value
 * back into a Qt colour. PixelOf is separate from that state and supplies the rounding to whole
 * pixels.
 */
#include "editor/draw/zk_canvas.h"

#include "editor/draw/zk_colors.h"

#include <QPaintDevice>

#include <cmath>
#include <limits>

std::optional<int> PixelOf(double V)
{
    if (!std::isfinite(V))
        return std::nullopt;
    // nearbyint rounds halves to even in the default rounding mode.
    const double rounded = std::nearbyint(V);
    // Tested before the cast, because converting an out-of-range double to int is undefined.
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(rounded);
}

quint32 ZkCanvas::Converted(QRgb C) const
{
    return IsVCL() ? AlphaColorToColor(C) : quint32(C);
}

QColor ZkCanvas::ToQColor(quint32 C) const
{
    return IsVCL() ? QColor(ColorToAlphaColor(C)) : QColor::fromRgba(C);
}

void ZkCanvas::SetPenColor(QRgb C)
{
    FPenColor = Converted(C);
}

void ZkCanvas::SetPenStyle(int SD)
{
    switch (SD) {
    case 0:
        FPenStyle = Qt::SolidLine;
        break;
    case 1:
        // The classic pen has no dash of its own.
        if (!IsVCL())
            FPenStyle = Qt::DashLine;
        break;
    case 2:
        FPenStyle = Qt::DotLine;
        break;
    case 3:
        FPenStyle = Qt::DashDotLine;
        break;
    case 4:
        FPenStyle = Qt::DashDotDotLine;
        break;
    default:
        break;
    }
}

void ZkCanvas::SetFillColor(QRgb C)
{
    FFillColor = Converted(C);
}

void ZkCanvas::SetFontColor(QRgb C)
{
    // The scene canvas has a single colour for both, so a later SetFillColor also replaces the
    // font colour, and the reverse.
    if (IsVCL())
        FFontColor = Converted(C);
    else
        FFillColor = C;
}

void ZkCanvas::SetFontSize(int S)
{
    if (IsVCL()) {
        FFontSize = std::abs(S);
        FFontBold = S < 0;
    } else {
        // 8 points become 10.67 here; the bold flag is left as it was.
        FFontSize = std::abs(S) * 96.0 / 72.0;
    }
}

QSizeF ZkCanvas::AreaSize() const
{
    const QPaintDevice *device = Device();
    return device ? QSizeF(device->width(), device->height()) : QSizeF();
}
