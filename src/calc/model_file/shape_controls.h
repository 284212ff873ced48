#pragma once

#include <QStringList>

// The shape dialog's controls that a classic model type keeps in its model
// document, as P1, P2, ...: the spin edits first, then the flags (radio
// buttons or check boxes).
struct ShapeControls {
    QStringList Spins;
    QStringList Flags;
};

ShapeControls ShapeControlsOf(int ModelTip);

// The items of the polygon's intermediate points 1..Points ("1SP1", "2SP1",
// "3SP1", "1SP2", ...); the dialog's spin edit of each is "_" + the name.
QStringList PolygonPointNames(int Points);
