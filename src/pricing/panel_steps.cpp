#include "pricing/pricing_panel.h"

bool PricingPanel::ShowOptionsDialog()
{
    // The dialog shows what the loader set; a grayed option is left to each
    // construction as it has it.
    PullState();
    for (const auto &option : FOfferOptions)
        option->SetGrayed(true);
    return OnShowOptionsDialog && OnShowOptionsDialog();
}

void PricingPanel::RecreateForm()
{
    if (OnRecreateForm)
        OnRecreateForm();
}
