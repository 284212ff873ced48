/*
 * Builds lists of control and item names from a fixed prefix and a number counted from 1. Type 3,
 * for example, gives BSpinEdit1 to BSpinEdit6 as spins and RadioButton1 to RadioButton3 as flags;
 * a type without a case gives two empty lists.
 */
#include "calc/model_file/shape_controls.h"

namespace {

QStringList Numbered(const char *Prefix, int Count)
{
    QStringList names;
    for (int i = 1; i <= Count; ++i)
        names << QString::fromLatin1(Prefix) + QString::number(i);
    return names;
}

} // namespace

ShapeControls ShapeControlsOf(int ModelTip)
{
    switch (ModelTip) {
    case 0: return {Numbered("RSpinEdit", 2), {}};
    case 2: return {Numbered("MSpinEdit", 13), {}};
    case 3: return {Numbered("BSpinEdit", 6), Numbered("RadioButton", 3)};
    case 4: return {Numbered("ASpinEdit", 3), Numbered("ACheckBox", 1)};
    case 6: return {Numbered("KSpinEdit", 1), {}};
    default: return {};
    }
}

// Zero points give an empty list; 2 points give six names, ending in "3SP2".
QStringList PolygonPointNames(int Points)
{
    QStringList names;
    for (int i = 1; i <= Points; ++i)
        for (const char *kind : {"1SP", "2SP", "3SP"})
            names << QString::fromLatin1(kind) + QString::number(i);
    return names;
}
