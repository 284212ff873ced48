/*
 * Hands the window's impost, shtulp and conversion commands, and the hinge check, to their
 * routines with the program's calculation state, fetched on each call.
 */
#include "designer/classic/classic_tool_seams.h"

#include "calc/model_file/model_designer.h"
#include "calc/stages/position_check_hook.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_shtulps.h"
#include "designer/classic/position_check.h"
#include "designer/conversion/model_conversion.h"
#include "designer/designer_seams.h"

void InstallClassicToolSeams(DesignerSeams &Seams)
{
    // Seams is held by reference and must outlive the handlers. CandidateLine is looked up on each
    // call, so it may be installed later than this.
    const auto candidate = [&Seams](DesignerWindow &Window) -> ClassicCandidateLine * {
        return Seams.CandidateLine ? Seams.CandidateLine(Window) : nullptr;
    };
    Seams.SetupShtulp = [](DesignerWindow &Window) { SetupShtulp(Window, Calc().LineModel, Calc().Panel()); };
    Seams.AddImp = [candidate](DesignerWindow &Window) {
        if (ClassicCandidateLine *line = candidate(Window))
            AddImp(Window, Calc().LineModel, *line);
    };
    Seams.ConvertToNewDesigner = [](DesignerWindow &Window, bool ConvertADS) {
        ConvertToNewDesigner(Window, Calc(), ConvertADS);
    };
    // Without a candidate line this still converts and passes null, whereas AddImp does nothing.
    Seams.ConvertToOldDesigner = [candidate](DesignerWindow &Window) {
        ConvertToOldDesigner(Window, Calc(), candidate(Window));
    };
    ClassicPositionCheck() = [] { CheckPOS(Calc().LineModel, Calc().Designer().ModelTip()); };
}
