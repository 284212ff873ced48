#pragma once

#include "data/matlist.h"

#include <vector>

// Material lines for the tests of merges and buffers: an object with its
// profile name and amount (qty × znach / mat_type).
inline matlist MaterialLine(int ID, const char *Prof, double Qty, double Znach, double MatType = 1)
{
    matlist line;
    line.id = ID;
    line.prof = QString::fromUtf8(Prof);
    line.qty = int(Qty);
    line.znach = Znach;
    line.mat_type = MatType;
    return line;
}

inline MaterialList MaterialListOf(std::vector<matlist> Rows)
{
    MaterialList list;
    list.Last = int(Rows.size()) - 1;
    list.Rows = std::move(Rows);
    return list;
}
