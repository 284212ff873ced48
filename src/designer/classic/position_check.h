#pragma once

class TLineModel;

// The hinge check of a classic construction (CheckPOS): a sash hinged on the
// left (opening types 1 and 9) and one hinged on the right (2 and 10) whose
// hinge sides lie on one impost cannot both be hung there. Raises
// "{Невозможно установить две створки петлями на один импост}!" at the first
// such pair; a model of the graphic editor (ModelTip 7) is not checked.
void CheckPOS(const TLineModel &Model, int ModelTip);
