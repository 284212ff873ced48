#pragma once

class TCtrl;

// The calculation panel of the session (slot Ctrl): its window, the global
// Ctrl, the model-selection window's hand-over to the calculation and the
// main data module's questions to the panel. Freeing undoes all of it.
void CreateCalcPanel();
void FreeCalcPanel();
// The panel's window; nullptr while there is none.
TCtrl *CalcPanelForm();
