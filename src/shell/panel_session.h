#pragma once

class TCtrl;

// The calculation panel of the session (slot Ctrl): its window, the global
// Ctrl, the model-selection window's hand-over to the calculation and the
// main data module's questions to the panel. Freeing undoes all of it.
void CreateCalcPanel();
void FreeCalcPanel();
// The panel's window; nullptr while there is none.
TCtrl *CalcPanelForm();
// The bulk change of order parameters keeps panel windows beside the
// session's: the current window leaves the session (the caller owns it) and
// a fresh one becomes current; a kept window is made current until the next
// call, nullptr making a fresh one current again.
TCtrl *TakeCalcPanelForm();
void LendCalcPanelForm(TCtrl *Kept);
