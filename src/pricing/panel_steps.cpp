#include "pricing/pricing_panel.h"

// The operations of the saving and closing steps:
// until those steps are built they change nothing, and the options dialog of
// a recalculation answers as cancelled.

void PricingPanel::CalcOnDestroy() {}
bool PricingPanel::ShowOptionsDialog() { return false; }
void PricingPanel::RecreateForm() {}
