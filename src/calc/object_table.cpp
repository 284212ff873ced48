/*
 * Keeps calculation objects in a fixed array of slots 0 to MaxSlot, with range-checked access.
 * Slot 0 is named "-" from construction on and again after each Clear. FEvaluating holds slot and
 * parameter pairs, which IsEvaluating searches.
 */
#include "calc/object_table.h"

#include "calc/bounded_table.h"

#include <algorithm>

// Ignores case and returns the first match, or -1.
int ObjectSlot::ParamIndex(const QString &Name) const
{
    for (int i = 0; i < ParamNames.size(); ++i) {
        if (ParamNames.at(i).compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

CalcObjectTable::CalcObjectTable()
    : FSlots(size_t(MaxSlot + 1))
{
    FSlots[0].Name = QStringLiteral("-");
}

ObjectSlot &CalcObjectTable::operator[](int Slot)
{
    if (Slot < 0 || Slot > MaxSlot)
        RaiseTableIndexError("ObjectTable", Slot);
    return FSlots[size_t(Slot)];
}

const ObjectSlot &CalcObjectTable::operator[](int Slot) const
{
    if (Slot < 0 || Slot > MaxSlot)
        RaiseTableIndexError("ObjectTable", Slot);
    return FSlots[size_t(Slot)];
}

void CalcObjectTable::Clear()
{
    // Slots are reset in place, so the array keeps its size and references to slots stay valid.
    for (ObjectSlot &slot : FSlots)
        slot = ObjectSlot();
    FSlots[0].Name = QStringLiteral("-");
    ObjCount = 0;
    ObjCursor = 1;
    FEvaluating.clear();
    CycleAt = {-1, -1};
}

bool CalcObjectTable::IsEvaluating(int Slot, int Param) const
{
    return std::find(FEvaluating.begin(), FEvaluating.end(), std::make_pair(Slot, Param)) != FEvaluating.end();
}
