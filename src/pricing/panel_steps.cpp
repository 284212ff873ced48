#include "pricing/pricing_panel.h"

// The operations of the pricing, offer and accessory steps: until
// those steps are built they change nothing.

void PricingPanel::UpdateCurKomplByCRec(const TXMLItem *) {}
void PricingPanel::StoreConstrParams(const QString &, double) {}
void PricingPanel::CalcOnDestroy() {}
void PricingPanel::TabSheet8Show() {}
void PricingPanel::TabSheet4Show() {}
void PricingPanel::Raspr() {}
void PricingPanel::PricPr() {}
bool PricingPanel::ShowOptionsDialog() { return false; }
void PricingPanel::RecreateForm() {}
