#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The sketch of a template code for an image of the given size: the frame,
// rows and cells in proportion, with the fixed crosses, the imposts in sashes
// and the opening symbols, on a white picture with a 50-pixel margin. A code
// that does not parse gives a null image (nothing is drawn).
QImage DrawModelTemplate(QSize Area, const QString &Code);
