#pragma once

#include <QColor>

// Colours are stored as numbers with red in the low byte, then green, then blue.
QColor StoredColour(int Value);
int StoredColourValue(const QColor &Colour);
