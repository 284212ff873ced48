#pragma once

#include "calc/mat_list_groups.h"

// The fitting options carried by the rows of CalcSpisok that belong to a
// sash are walked with that sash's variables into SashList.
void CalcFittingOptionItems();
