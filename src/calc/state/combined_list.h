#pragma once

#include "data/matlist.h"

// The combined calculation of an offer: while the switch is set, every
// product calculation appends its material rows to the combined list. The
// callers empty the list before walking an offer's positions and set the
// switch around each position. Main thread only.
bool &CombinedDocSwitch();
MaterialList &CombinedList();

// Appends rows 0..Last of Rows after the combined list's last row.
void AppendToCombinedList(const MaterialList &Rows);
