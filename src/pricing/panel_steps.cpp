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
    // The gray of "left as each construction has it" is the dialog's alone:
    // the whole panel's boxes are checked or not.
    for (const auto &option : FOfferOptions)
        option->SetGrayed(false);
}
