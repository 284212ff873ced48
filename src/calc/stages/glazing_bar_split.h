#pragma once

#include <QString>

struct TPaneSize;

// Glazing bars of the line model's table that lie in one glass pane: the
// pane's bar figures (SprossName, SN, SID, SLength, TC, XC, CS) and the
// segments for the pane drawing (GlazingBarSegments). The pane and the bars
// are in one coordinate system. A pane split by bars of two names raises.

// SN (record number) and SID of the glazing-bar type Name in t_inners, found
// without regard to case; 0 when it is not there. Found: t_inners stands on it.
bool FindGlazingBarType(TPaneSize &Pane, const QString &Name);

// A pane given by its box; a bar reaching beyond it is cut at its sides.
void SplitPaneByGlazingBars(int n);
// A pane given by its contour "Pane_" + n of PaneContours; bars are not cut.
void SplitContourPaneByGlazingBars(int n);
