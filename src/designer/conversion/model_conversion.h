#pragma once

class CalcState;
class ClassicCandidateLine;
class DesignerWindow;

// The conversions of the designer window between the classic line model
// (Calc.LineModel, its points and design lines, the region marks and
// profiles of ModelFile()) and the graphic editor's levelled model (the
// window's DesignerModel()).
//
// Classic: drawing units, Y down, UnitK millimetres a unit. Graphic:
// millimetres, Y up, the arc's sign the other way round. Classic to graphic:
// X' = X × UnitK, Y' = ConstrHeight − Y × UnitK, R' = −R × UnitK.

// The classic model becomes the graphic editor's model (ModelTip 7) and the
// graphic face shows; the classic model is left as it was. ConvertADS also
// re-points the additions of the construction (curkompl) from the classic
// openings to the graphic model's glass (TIP 4, 6, 9) or sash (TIP 3) contours.
void ConvertToNewDesigner(DesignerWindow &Window, CalcState &Calc, bool ConvertADS);

// The graphic model becomes a classic model (ModelTip 0, or 2 with a frame
// that is not a rectangle) and the classic face shows. The imposts are placed
// through Candidate and the impost command. It refuses, before it changes
// anything of the classic model, an impost with both ends on one profile
// piece, a sash in a sash and an arched glazing bar; a failure of a later
// step puts the classic model back as it was, so the window keeps its face.
void ConvertToOldDesigner(DesignerWindow &Window, CalcState &Calc, ClassicCandidateLine *Candidate);
