#pragma once

#include "model/line_model/constr_areas.h"

#include <functional>

class CalcPanel;
class DataSet;
class ModelDesigner;

// What the recalculation reaches above the calculation; the working session
// fills it in. An empty slot offers nothing.
struct MakeRecalcHooks {
    // The offcut dialog's list of offcuts (NAME, CKB checked, QtyToOffer the
    // quantity to add, GID), read when offcuts are added to a position.
    std::function<DataSet *()> recprofiles;
};
MakeRecalcHooks &RecalcHooks();

// Tmain.MakeRecalc: applies the caller's modes of Recalc() to the model just
// loaded into the panel and the designer, in this order: offcuts, splitting
// into positions, the model's stored rates, the new size, the refreshed tabs,
// the capture of options and articles, their application, the glazing-bar
// type, the conversion of the designer, and the designer window unless the
// recalculation is silent. RecalcMode is set while the model is rebuilt, not
// while the designer window is shown nor when the closing runs. Splitting a
// virtual construction raises Exception with ConstructionChanged cleared.
void MakeRecalc(CalcPanel &Panel, ModelDesigner &Designer);

// Tmain.ClearNewCalc: the end of every load: the modes and requests that last
// one load are cleared, the model loader's too, and refusals stop the walk again.
void ClearNewCalc();

// What the outline figures read of the panel and the calculation.
ConstrAreaInputs AreaInputs(CalcPanel &Panel);
