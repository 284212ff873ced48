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

void InstallPanelHooks()
{
    DMHooks &hooks = TDM::Hooks();
    hooks.RecreateCalcPanel = [] {
        DropForm();
        MakeForm();
    };
    hooks.ConstrTypesIndex = [] { return Ctrl->ComboBoxCTypes.ItemIndex(); };
    hooks.LaminationIndex = [] { return Ctrl->LamTypesCBX.ItemIndex(); };
    hooks.GlassUnitIndex = [] { return Ctrl->ComboBoxPaneTypes.ItemIndex(); };
    hooks.GlassUnitText = [] { return Ctrl->ComboBoxPaneTypes.Text(); };
    hooks.GasketIndex = [] { return Ctrl->ComboBoxUTypes.ItemIndex(); };
    hooks.SeveralConstrTypes = [] { return Ctrl->CheckBoxDistConstrTypes.Checked(); };
    hooks.ShowArticleCaption = [](const QString &Caption) { Ctrl->PanelArticulsDSC.SetCaption(Caption); };
    hooks.ClearCalculatedState = [] { Calc().CalcValid = false; };
}

void RemovePanelHooks()
{
    DMHooks &hooks = TDM::Hooks();
    hooks.RecreateCalcPanel = nullptr;
    hooks.ConstrTypesIndex = nullptr;
    hooks.LaminationIndex = nullptr;
    hooks.GlassUnitIndex = nullptr;
    hooks.GlassUnitText = nullptr;
    hooks.GasketIndex = nullptr;
    hooks.SeveralConstrTypes = nullptr;
    hooks.ShowArticleCaption = nullptr;
    hooks.ClearCalculatedState = nullptr;
}

} // namespace

void CreateCalcPanel()
{
    MakeForm();
    InstallPanelHooks();
}

void FreeCalcPanel()
{
    RemovePanelHooks();
    DropForm();
}

TCtrl *CalcPanelForm()
{
    return Form().get();
}
