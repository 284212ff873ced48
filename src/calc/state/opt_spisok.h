#pragma once

#include "data/matlist.h"

// The production material list: the material lists of every construction
// of the orders prepared for production, appended one after another from
// index 1 (index 0 stays empty), each row marked with its order (o_id) and
// construction (c_id). The production batch window fills it; scripts read
// it through their views of it.
inline MaterialList OptSpisok;
