#include "pricing/pricing_panel.h"

// The operations of the recalculation's steps still to come: until they are
// built they change nothing, and the options dialog answers as cancelled.

bool PricingPanel::ShowOptionsDialog() { return false; }
void PricingPanel::RecreateForm() {}
