#include "shell/orders_window_session.h"

#include "offers/ui/view_offers_f.h"
#include "offers/view_offers_hooks.h"
#include "shell/calc_session.h"
#include "shell/command_line.h"
#include "shell/help_key.h"
#include "shell/login_f.h"
#include "shell/main_f.h"
#include "shell/panel_session.h"
#include "shell/session_marker.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QSpinBox>

namespace {

void StoreOptions(MainParams &Params, const ViewOffersOptions &Options)
{
    Params.ViewByReady = Options.ViewByReady;
    Params.ViewQTY = Options.ViewQTY;
    Params.StartFromCurrent = Options.StartFromCurrent;
    Params.ShowPDays = Options.ShowPDays;
    Params.CurrView = Options.CurrView;
}

void FillHooks()
{
    ViewOffersHooks &hooks = OffersHooks();
    hooks = {};
    hooks.ServerName = [] { return LoginF ? LoginF->UServer->currentText() : QString(); };
    hooks.BaseNumber = [] { return LoginF ? QString::number(LoginF->UBase->value()) : QString(); };
    hooks.CurrencySign = [] { return mainF ? mainF->Params.CurName : QString(); };
    hooks.GetSupportValue = [] {
        QString raw;
        return ProgramCommandLine().FindRawValue(QStringLiteral("GetSupport"), raw) ? raw : QString();
    };
    hooks.LoadOptions = [] { return mainF ? ViewOffersOptions(mainF->Params) : ViewOffersOptions(); };
    hooks.StoreOptions = [](const ViewOffersOptions &Options) {
        if (mainF)
            StoreOptions(mainF->Params, Options);
    };
    hooks.SaveMainOptions = [] {
        if (mainF)
            mainF->SaveParams();
    };
    hooks.LoadMainOptions = [] {
        if (mainF)
            mainF->LoadParams();
    };
    hooks.ObnLabel = [](int Label) {
        const QLabel *shown = !mainF ? nullptr : Label == 2 ? mainF->Label2 : Label == 3 ? mainF->Label3 : nullptr;
        return shown ? ObnLabelText{shown->text(), shown->font()} : ObnLabelText{};
    };
    hooks.MarkNoticesToday = [] {
        return CreateSessionMarker(QStringLiteral("BRELMOX_INFO_") + QDate::currentDate().toString(Qt::ISODate));
    };
    hooks.ShowHelpTopic = ShowHelpTopic;
    // the order and position commands open stored positions in the main form
    hooks.LoadConstructionFromBase = [](bool RefreshConstr) {
        if (mainF)
            mainF->LoadConstructionFromBase(RefreshConstr);
    };
    // a new position starts on a new construction in the designer
    hooks.LoadModelFromXML = [] {
        if (mainF)
            mainF->LoadModelFromXML(nullptr);
    };
    // recalculation of orders and the bulk change of their parameters
    hooks.DefaultMargins = [] { return mainF ? mainF->Params.GI : std::array<double, 9>{}; };
    hooks.SetDefaultMargins = [](const std::array<double, 9> &Margins) {
        if (!mainF)
            return;
        mainF->Params.GI = Margins;
        RefreshCalcGroupMargins();
    };
    hooks.DefaultDiscounts = [] { return mainF ? mainF->Params.GR : std::array<double, 9>{}; };
    hooks.KeepCalcPanel = TakeCalcPanelForm;
    hooks.LendCalcPanel = LendCalcPanelForm;
}

} // namespace

void CreateOrdersWindow()
{
    FillHooks();
    auto *window = new TViewOffersF;
    if (mainF)
        window->OfferCommands(mainF->Actions());
}

void FreeOrdersWindow()
{
    delete ViewOffersF;
    OffersHooks() = {};
}
