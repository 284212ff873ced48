/*
 * Owns the session's calculation panel window and keeps the global Ctrl pointing at the panel of
 * the window in use. Building a window wires its callbacks first, then stores it and hands its
 * panel to the main window; dropping it takes the panel away from the main window before the
 * window is destroyed. The data module can ask for a rebuild through a hook, which is installed
 * after the first window exists and removed before the window is dropped. A window can also be
 * handed out to a caller, or a kept one put in the place of the session's own.
 */
#include "shell/panel_session.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "foundation/ui/zk_dict_form_f.h"
#include "offers/ui/view_offers_f.h"
#include "pricing/closing/position_steps.h"
#include "pricing/pricing_panel.h"
#include "pricing/ui/catalogue_menu_builder.h"
#include "pricing/ui/ctrl_f.h"
#include "pricing/ui/set_kompl_f.h"
#include "shell/client_card.h"
#include "shell/designer_forms_session.h"
#include "shell/help_key.h"
#include "shell/main_f.h"
#include "shell/temp_f.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>

namespace {

// A null pointer here means that the session owns no window, which is also the case while a kept
// one is lent.
std::unique_ptr<TCtrl> &Form()
{
    static std::unique_ptr<TCtrl> form;
    return form;
}

// accessory lines: the windows the panel's accessory commands open.
void ConnectAccessoryWindows(TCtrl &Form)
{
    PricingPanel &panel = Form.Panel();
    panel.OnPickAccessory = [](DataSet &Folders, DataSet &Items, TECXMLParser &Params,
                               const std::function<void()> &DblClick) {
        DictionaryCallbacks callbacks;
        callbacks.DblClick = DblClick;
        return ShowDictionary(&Folders, &Items, &Params, callbacks);
    };
    // The lambda holds a reference to the window, so it may run only while that window lives.
    panel.OnSetupKompl = [&Form] {
        TSetKomplF dialog(Form.Panel().Kompl(), Calc().Environment().curkompl(), &Form);
        dialog.exec();
    };
    panel.OnPopupSProfs = [&Form] {
        // The panel's own popup handler runs before the menu is read, so whatever it changes there
        // is in the menu shown.
        Form.Panel().PopupMenuSProfsPopup();
        QMenu menu(&Form);
        FillCatalogueMenu(menu, Form.Panel().PopupMenuSProfs);
        menu.exec(QCursor::pos());
    };
    panel.OnMinimiseApplication = [] {
        if (mainF)
            mainF->setEnabled(true);
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                window->showMinimized();
        }
    };
}

void MakeForm()
{
    auto form = std::make_unique<TCtrl>(Calc());
    form->HelpHook = ShowHelpTopic;
    form->ClientsPanelHook = []() -> QWidget * { return TempF ? TempF->PanelClients : nullptr; };
    Ctrl = &form->Panel();
    Ctrl->CurrentArticlesChanged = [] {
        if (DM)
            DM->ds_curarticulsDataChange();
    };
    Ctrl->OfferPictureDrawn = [](const QImage &Picture) {
        if (mainF)
            mainF->CIMAGE = Picture;
    };
    ConnectAccessoryWindows(*form);
    // The orders window's report actions, hidden ones too, for its current position.
    Ctrl->OnOrdersReport = [](int Report) {
        if (!ViewOffersF)
            return;
        if (auto *action = ViewOffersF->findChild<QAction *>(QStringLiteral("StandartReport_") + QString::number(Report),
                                                              Qt::FindDirectChildrenOnly))
            ViewOffersF->StandartReportExecute(action);
    };
    // adding to the order: the add closes the panel's window.
    Ctrl->OnClosePanel = [window = form.get()] { window->accept(); };
    // The move hands over ownership and leaves the window where it is, so Ctrl and the pointers
    // captured above stay good.
    Form() = std::move(form);
    if (mainF) {
        Form()->SetCurrencyAction(mainF->Action(QStringLiteral("ChCurrA")));
        mainF->SetCalcWindows(Ctrl, SessionDesigner());
    }
}

void DropForm()
{
    // The main window and Ctrl let go of the panel before reset() destroys it.
    if (mainF)
        mainF->SetCalcWindows(nullptr, SessionDesigner());
    Ctrl = nullptr;
    Form().reset();
}

void InstallSessionHooks()
{
    DMHooks &hooks = TDM::Hooks();
    hooks.RecreateCalcPanel = [] {
        // The old window is gone before the new one is built, so two never exist side by side
        // here.
        DropForm();
        MakeForm();
    };
    InstallPanelHooks(hooks);
    // closing the calculation: the offer's other conditions stay for the next one.
    CalcClosingHooks().KeepOtherConditions = [](const QString &Offer, const QString &) {
        if (mainF)
            mainF->Params.Remark = Offer;
    };
}

void RemoveSessionHooks()
{
    DMHooks &hooks = TDM::Hooks();
    hooks.RecreateCalcPanel = nullptr;
    RemovePanelHooks(hooks);
    CalcClosingHooks().KeepOtherConditions = nullptr;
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

TCtrl *TakeCalcPanelForm()
{
    if (!Form())
        return nullptr;
    // release() gives the window up without destroying it; MakeForm then points Ctrl and the main
    // window at a fresh one.
    TCtrl *kept = Form().release();
    Ctrl = nullptr;
    MakeForm();
    return kept;
}

void LendCalcPanelForm(TCtrl *Kept)
{
    // This destroys the session's own window, if there is one. A kept window is not stored in
    // Form(), so CalcPanelForm() returns nullptr while it is lent, and the caller must keep it
    // alive until the next call moves Ctrl away from it.
    DropForm();
    if (!Kept) {
        MakeForm();
        return;
    }
    Ctrl = &Kept->Panel();
    if (mainF)
        mainF->SetCalcWindows(Ctrl, SessionDesigner());
}
