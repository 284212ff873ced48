#include "pricing/pricing_panel.h"

void PricingPanel::RebuildList(PanelComboBox &, DataSet &, const QString &, const QString &) {}
void PricingPanel::RefreshProfSys() {}
void PricingPanel::RefreshFurnSys() {}
void PricingPanel::RefreshPaneTypes() {}
void PricingPanel::RefreshFDecors() {}
bool PricingPanel::RefreshConstrTypes(bool) { return false; }
void PricingPanel::RefreshUTypes(bool) {}
void PricingPanel::RefreshSProfs() {}
void PricingPanel::SafeSetCbxValue(PanelCheckBox &, bool) {}
void PricingPanel::ComboBoxPSChange(PanelControl *) {}
void PricingPanel::ComboBoxFSChange(PanelControl *) {}
void PricingPanel::ComboBoxCTypesChange(PanelControl *) {}
void PricingPanel::ComboBoxDistLamTypesChange(PanelControl *) {}
void PricingPanel::CheckBox2Click(PanelControl *) {}
void PricingPanel::SpinEditQtyChange(PanelControl *) {}
void PricingPanel::CheckBoxDistConstrTypesClick(PanelControl *) {}
void PricingPanel::ComboCloseUp(PanelControl *) {}
void PricingPanel::ComboBoxPSDropDown(PanelComboBox &, const QList<int> &, int, int) {}
void PricingPanel::StoreGPP() {}
void PricingPanel::SpinEditQtyKeyPress(int) {}
void PricingPanel::FormKeyUp(int) {}
void PricingPanel::BitBtnNextClick(PanelControl *) {}
void PricingPanel::GotoQAExecute(PanelControl *) {}
void PricingPanel::ResulExecute(PanelControl *) {}
void PricingPanel::FormCreate() {}
void PricingPanel::FormShow() {}
void PricingPanel::FormClose() {}
QStringList PricingPanel::Items(PanelSelector) { return {}; }
void PricingPanel::SetItems(PanelSelector, const QStringList &) {}
int PricingPanel::ItemIndex(PanelSelector) { return -1; }
void PricingPanel::SelectItem(PanelSelector, int) {}
PanelComboBox &PricingPanel::Selector(PanelSelector) { return ComboBoxPS; }
void PricingPanel::SetPaneTypeChangeAttached(bool) {}
