#pragma once

#include <QRgb>

// Colours of the editor's drawing. The editor keeps alpha colours
// (0xAARRGGBB); a classic canvas takes colours 0x00BBGGRR without alpha.

inline constexpr QRgb ZkWhite = 0xFFFFFFFF;
inline constexpr QRgb ZkBlack = 0xFF000000;
inline constexpr QRgb ZkRed = 0xFFFF0000;

// The classic colour of an alpha colour: bytes re-ordered, alpha dropped.
quint32 AlphaColorToColor(QRgb C);
// The opaque alpha colour of a classic colour (red in the low byte).
QRgb ColorToAlphaColor(quint32 C);

// The colour every outline, joint line and label is drawn in; the rendering
// pass takes it from the drawing configuration before it draws.
QRgb DrawingBlack();
void SetDrawingBlack(QRgb C);
