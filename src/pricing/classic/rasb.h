#pragma once

class TLineModel;

// Removes every glazing bar of the classic model: its glazing-bar lines, the
// bar flags of the regions 1..CConturS and the rows of the design lines
// (main_t1) whose AI is negative; the other rows stay.
void RemoveGlazingBars(TLineModel &Model);
