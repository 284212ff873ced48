#include "shell/panel_session.h"

#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/ctrl_f.h"
#include "shell/help_key.h"
#include "shell/main_f.h"

namespace {

std::unique_ptr<TCtrl> &Form()
{
    static std::unique_ptr<TCtrl> form;
    return form;
}

void MakeForm()
{
    auto form = std::make_unique<TCtrl>(Calc());
    form->HelpHook = ShowHelpTopic;
    Ctrl = &form->Panel();
    Ctrl->CurrentArticlesChanged = [] {
        if (DM)
            DM->ds_curarticulsDataChange();
    };
    Ctrl->OfferPictureDrawn = [](const QImage &Picture) {
        if (mainF)
            mainF->CIMAGE = Picture;
    };
    Form() = std::move(form);
    if (mainF) {
        Form()->SetCurrencyAction(mainF->Action(QStringLiteral("ChCurrA")));
        // The session has no designer window of its own yet.
        mainF->SetCalcWindows(Ctrl, nullptr);
    }
}

void DropForm()
{
    if (mainF)
        mainF->SetCalcWindows(nullptr, nullptr);
    Ctrl = nullptr;
    Form().reset();
}

void InstallSessionHooks()
{
    DMHooks &hooks = TDM::Hooks();
    hooks.RecreateCalcPanel = [] {
        DropForm();
        MakeForm();
    };
    InstallPanelHooks(hooks);
}

void RemoveSessionHooks()
{
    DMHooks &hooks = TDM::Hooks();
    hooks.RecreateCalcPanel = nullptr;
    RemovePanelHooks(hooks);
}

} // namespace

void CreateCalcPanel()
{
    MakeForm();
    InstallSessionHooks();
}

void FreeCalcPanel()
{
    RemoveSessionHooks();
    DropForm();
}

TCtrl *CalcPanelForm()
{
    return Form().get();
}
