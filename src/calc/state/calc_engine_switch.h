#pragma once

// While set the calculation builds no material lists: the manual glass
// division runs the calculation entry only to bring the model's state up to
// date.
inline bool &CalcEngineDisabled()
{
    static bool disabled = false;
    return disabled;
}
