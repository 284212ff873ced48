#pragma once

#include "calc/mat_list_groups.h"

// The fitting options of the rows of CalcSpisok are walked with their
// sash's variables by CalcRowMachiningObjects (companion_objects.h); walking
// them again would count their machining twice, so this step adds nothing.
// Kept until the pipeline stops calling it.
void CalcFittingOptionItems();
