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
