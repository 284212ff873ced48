#pragma once

class DataSet;
class TDM;

// Applies the pending changes of Set (the orders through the data module's
// own apply). A change the database refused (another user's row lock, a row
// another user deleted) raises EAbort with the refusals' messages, so no
// command goes on or reports success over a change that was dropped; the
// data module has shown the refusal already, so windows show no second box.
void ApplyOrRaise(TDM &DM, DataSet &Set);
// Raises the refusals that an apply inside the data set's own events (a
// post or a delete) recorded since ClearRefusals.
void RaiseRefusals(TDM &DM);
void ClearRefusals(TDM &DM);
