/*
 * Gives range-checked access to pane records: writing grows the array, const reading accepts
 * existing entries only.
 */
#include "calc/stages/pane_size.h"

#include "calc/state/bounded_table.h"
#include "data/matlist.h"

TPaneSize &PaneTable::operator[](int Index)
{
    if (Index < 0 || Index > MaxIndex)
        RaiseTableIndexError(FName, Index);
    // Growth can move the records, invalidating references taken earlier.
    GrowForIndex(FItems, Index);
    return FItems[size_t(Index)];
}

const TPaneSize &PaneTable::operator[](int Index) const
{
    if (Index < 0 || Index >= Length())
        RaiseTableIndexError(FName, Index);
    return FItems[size_t(Index)];
}
