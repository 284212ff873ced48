#pragma once

#include <functional>

// The designer's check of a classic construction before it is calculated
// (CheckPOS): it raises when an impost would carry the hinges of two sashes.
// The calculation entry runs it for every model that is not the graphic
// editor's; empty until the designer starts.
inline std::function<void()> &ClassicPositionCheck()
{
    static std::function<void()> check;
    return check;
}

// A classic model has no calculation of its own. A caller that holds the
// stored results of the classic construction being calculated fills this
// slot for its scope: the calculation entry then asks it to restore them
// and mark them current (CalcValid) before it would refuse the model.
inline std::function<void()> &ClassicStoredResults()
{
    static std::function<void()> restore;
    return restore;
}
