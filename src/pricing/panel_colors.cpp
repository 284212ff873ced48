#include "pricing/pricing_panel.h"

void PricingPanel::RefreshLamTypes(bool) {}
void PricingPanel::LamTypesCBXChange(PanelControl *) {}
void PricingPanel::RefreshColorInfo() {}
void PricingPanel::UpdatePaneTemplate() {}
QString PricingPanel::UpdatelabelPaneTypes(int, int, bool) { return {}; }
void PricingPanel::ShowVNF() {}
