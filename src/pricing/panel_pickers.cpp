#include "pricing/pricing_panel.h"

void PricingPanel::ShowList(PanelComboBox &, DataSet &, const QString &, const QString &, const QString &) {}
void PricingPanel::LabelPSClick(PanelControl *) {}
void PricingPanel::LabelFSClick(PanelControl *) {}
void PricingPanel::LabelPaneTypesClick(PanelControl *) {}
