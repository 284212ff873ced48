#pragma once

class DataSet;
class TDM;

// Applies the pending changes of Set, the orders through the data module's
// own apply. A change the database refused (another user's row lock, a row
// another user deleted) raises EUpdateRefused with the refusals' texts, as
// every apply does, so no command goes on or reports success over it.
void ApplyOrRaise(TDM &DM, DataSet &Set);
