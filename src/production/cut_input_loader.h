#pragma once

#include "production/cut_input.h"

class DataSet;
class TDM;

// Reads the rows of the main data module's curpanes, cuttings, store and
// CurRParams into an optimiser input; the window's switches stay off for the
// caller to set. A set that is missing or closed gives no rows. More rows than
// a run holds (10001), or a size or quantity outside the 32-bit range, raises
// ERangeError naming the set and the row.
CutInput ReadCutInput(const TDM &dm);
CutInput ReadCutInput(DataSet *curpanes, DataSet *cuttings, DataSet *store, DataSet *CurRParams);

// Recreates the data module's four lists from an input, so that its rows are
// what the cutting window's data page shows and what ReadCutInput gives back.
// The switches of the input belong to the window and are not written.
void WriteCutInput(const CutInput &input, TDM &dm);
