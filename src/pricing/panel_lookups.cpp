#include "pricing/pricing_panel.h"

void PricingPanel::MoveDSToIDS() {}
QString PricingPanel::GetCurrTNName() const { return {}; }
void PricingPanel::GetShtapDscName() {}
int PricingPanel::GetSideIndex(const QString &) { return -1; }
void PricingPanel::ButtonLamTypesClick(PanelControl *) {}
