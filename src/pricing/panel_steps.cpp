#include "pricing/pricing_panel.h"

// The operations of the classic-page, saving and closing steps:
// until those steps are built they change nothing, and the options dialog of
// a recalculation answers as cancelled.

void PricingPanel::CalcOnDestroy() {}
void PricingPanel::TabSheet8Show() {}
void PricingPanel::TabSheet4Show() {}
void PricingPanel::Raspr() {}
void PricingPanel::PricPr() {}
bool PricingPanel::ShowOptionsDialog() { return false; }
void PricingPanel::RecreateForm() {}
