#pragma once

#include "data/matlist.h"
#include "platform/script/script_value.h"

#include <functional>

// A view of a production material list as scripts take it: the rows 0 to
// the list's last index that pass Take and have qty * znach above 0, in
// list order, as a variant array of rows 1 to last index + 1 and columns 1
// to 20 (rows after the taken ones empty). Columns: id, prof, znach, redid,
// inprize, prize, articul, qty, mat_type, matgroup, matgroup1, articul
// again, no, pos, edizm, recyclers, pid, o_id, c_id, empty; Columns below 20
// leaves the later ones empty. Returns the number of rows taken; a list
// shorter than its last index raises ERangeError.
struct OptSpisokView {
    int Count = 0;
    ScriptValue Rows;
};
OptSpisokView ViewOptSpisok(const MaterialList &List, const std::function<bool(const matlist &)> &Take,
                            int Columns = 20);
