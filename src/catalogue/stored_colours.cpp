/*
 * Packs and unpacks colours: 0x0000FF is pure red, 0xFF0000 pure blue; alpha is dropped.
 */
#include "catalogue/stored_colours.h"

QColor StoredColour(int Value)
{
    const auto v = quint32(Value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int StoredColourValue(const QColor &Colour)
{
    return Colour.red() | (Colour.green() << 8) | (Colour.blue() << 16);
}
