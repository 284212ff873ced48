#include "pricing/pricing_panel.h"

// The operations of the accessory, saving and closing steps:
// until those steps are built they change nothing, and the options dialog of
// a recalculation answers as cancelled.

void PricingPanel::UpdateCurKomplByCRec(const TXMLItem *) {}
void PricingPanel::StoreConstrParams(const QString &, double) {}
void PricingPanel::CalcOnDestroy() {}
bool PricingPanel::ShowOptionsDialog() { return false; }
void PricingPanel::RecreateForm() {}
