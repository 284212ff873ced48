#include "shell/orders_window_session.h"

#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "designer/ui/vbm1.h"
#include "offers/order_clients.h"
#include "offers/pane_collection.h"
#include "offers/ui/cuts_panel.h"
#include "offers/ui/gmap_f.h"
#include "offers/ui/mrk_frm_f.h"
#include "offers/ui/view_offers_f.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/process_flags.h"
#include "offers/loaded_offers.h"
#include "offers/view_offers_hooks.h"
#include "shell/calc_session.h"
#include "shell/client_card.h"
#include "foundation/utils/command_line.h"
#include "shell/help_key.h"
#include "shell/login_f.h"
#include "shell/server_field.h"
#include "shell/main_f.h"
#include "shell/maintenance_hooks.h"
#include "shell/panel_session.h"
#include "shell/reports_session.h"
#include "shell/session_marker.h"
#include "shell/stored_cut_job_session.h"
#include "shell/temp_f.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "pricing/pricing_panel.h"
#include "production/ui/add_recyclers_f.h"
#include "production/ui/draft_preview_f.h"
#include "production/ui/rec_form_f.h"
#include "production/ui/batch_window_start.h"
#include "production/ui/batch_profile_step.h"
#include "production/ui/add_to_man_f.h"
#include "production/profile_optimisation.h"
#include "reports/calc_buffer.h"
#include "reports/current_documents.h"
#include "reports/ui/script_dialogs.h"

#include <QAction>
#include <QApplication>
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
    // the offer form, the strip's rows and the batch level
    Params.DNoForm = Options.DNoForm;
    Params.ColCountInOffers = Options.ColCountInOffers;
    Params.DPartNo = Options.DPartNo;

    Params.ShowGWarnings = Options.ShowGWarnings;
}

void FillHooks()
{
    ViewOffersHooks &hooks = OffersHooks();
    hooks = {};
    hooks.StandardReport = RunStandardReport;
    hooks.StartedByAutomation = [] { return Flags().AutomationStarted; };
    hooks.ServerName = [] { return LoginF ? ServerField::TitleText(LoginF->UServer->currentText()) : QString(); };
    if (ShellMaintenanceHooks().ShowServerPanel)
        hooks.ShowServerPanel = [] { ShellMaintenanceHooks().ShowServerPanel(ViewOffersF); };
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
    hooks.ChooseModel = [] { return mainF && mainF->exec() == QDialog::Accepted; };
    hooks.ShowHelpTopic = ShowHelpTopic;
    hooks.ShowBatchWindow = ShowBatchWindow;
    ProfileOptimisationHook() = [] {
        if (AddToManf)
            RunBatchProfileStep(*AddToManf);
    };
    // files dropped onto the orders window load as one batch
    hooks.LoadOfferFiles = [](const QStringList &FileNames) {
        try {
            if (ViewOffersF)
                ViewOffersF->LoadOfferFiles(FileNames, false);
        } catch (const Exception &error) {
            ShowError(error);
        }
    };
    // the support folder's files: one counts as loaded when it added an order
    hooks.LoadOfferFromXMLFile = [](const QString &FileName) {
        if (!ViewOffersF)
            return false;
        const int before = LoadedOffersDoc().Root()->Count();
        int answer = 0;
        int client = 0;
        ViewOffersF->LoadOfferFromXMLFile(FileName, answer, 0, client, false, false);
        return LoadedOffersDoc().Root()->Count() > before;
    };
    // the order and position commands open stored positions in the main form;
    // meanwhile the designer works on an order's position, which its exit
    // must not add to the order again
    hooks.LoadConstructionFromBase = [](bool RefreshConstr) {
        if (!mainF)
            return;
        const OrderEditScope editing(Form1 ? &Form1->Logic() : nullptr);
        mainF->LoadConstructionFromBase(RefreshConstr);
    };
    // a new position starts on a new construction in the designer
    hooks.LoadModelFromXML = [] {
        if (mainF)
            mainF->LoadModelFromXML(nullptr);
    };
    hooks.LoadModelDocument = [](TECXMLParser &Model) {
        if (mainF)
            mainF->LoadModelFromXML(&Model);
    };
    // the sort filter is kept with the main form's parameters
    hooks.SortFilterText = [] { return mainF ? mainF->Params.FltVle : QString(); };
    hooks.SetSortFilterText = [](const QString &Text) {
        if (mainF)
            mainF->Params.FltVle = Text;
    };

    // new orders take the user's default margins
    hooks.DefaultGroupMargins = [] { return mainF ? mainF->Params.GI : std::array<double, 9>{}; };
    hooks.ShowRealWaste = [] {
        TAddRecyclersF form(*DM, QApplication::activeWindow());
        form.exec();
    };
    hooks.CutsPanel = []() -> QWidget * { return TempF ? TempF->PanelCuts : nullptr; };
    hooks.RunCutJobReports = RunStoredCutJobReports;
    hooks.ClientsPanel = []() -> QWidget * { return TempF ? TempF->PanelClients : nullptr; };
    hooks.HidePriceGroups = [] {
        if (TempF)
            TempF->PanelClients->HidePriceGroups();
    };
    // the production floor: the remnant stock and the barcode station
    hooks.ShowRemnantStock = ShowRemnantStockWindow;
    hooks.ShowBarcodeStation = [] { ShowBarcodeStation(ViewOffersF); };

    // pane lists and cutting: the calculation hands its panes to the orders
    // window's lists; the cutting takes the glass description of the main form
    Calc().Hooks.StoreCalcPanes = StoreCalcPanes;
    hooks.PaneDescription = [] { return mainF ? mainF->GetPaneDSC() : QString(); };
    // the report host's fittings lines, stored calculation and profile systems
    hooks.LoadFittingsIntoDDATA = [] { CurrentDocuments::LoadMatInDataSets(2); };
    hooks.ResetReportCalculation = [] { ReportCalculation().GetStoredCalculation(); };
    hooks.ReportProfileSystems = [] { return &ReportCalculation().ProfileSystems(); };

    // recalculation of orders and the bulk change of their parameters
    hooks.SetDefaultMargins = [](const std::array<double, 9> &Margins) {
        if (!mainF)
            return;
        mainF->Params.GI = Margins;
        RefreshCalcGroupMargins();
    };
    hooks.DefaultDiscounts = [] { return mainF ? mainF->Params.GR : std::array<double, 9>{}; };
    hooks.ShowUpdates = [] {
        if (ShellMaintenanceHooks().ShowUpdates)
            ShellMaintenanceHooks().ShowUpdates(ViewOffersF);
    };
    hooks.KeepCalcPanel = TakeCalcPanelForm;
    hooks.LendCalcPanel = LendCalcPanelForm;
    FillScriptFileDialogs(hooks);
}

// The pricing panel's client button, address button and new-order request
// work on the order through the orders window's rules.
void FillPanelRequests()
{
    if (!Ctrl)
        return;
    Ctrl->OnSetClientData = [] {
        if (DM)
            SetClientData(*DM);
    };
    Ctrl->OnEditAddress = [] {
        if (DM)
            ChooseOrderAddress(*DM->offers);
    };
    Ctrl->OnNewOffer = [] { return ViewOffersF ? ViewOffersF->NewOfferAExecute(false) : 0; };
}

} // namespace

void CreateOrdersWindow()
{
    FillHooks();
    FillPanelRequests();
    auto *window = new TViewOffersF;
    if (!mainF)
        return;
    // The model-selection window's commands that the orders window offers;
    // the configurator, hidden there, is the window's own "{Конфигуратор}".
    QList<QAction *> commands;
    for (const char *name : {"EditReportA", "DesignReportA", "DirectionsA", "OstpanesA", "OstConstructionsA", "ChCurrA",
                             "SettingsA", "ConfiGA", "AboutA"})
        commands << mainF->Action(QLatin1String(name));
    window->OfferCommands(commands);
    QObject::connect(window->MenuItem14, &QAction::triggered, mainF->Action(QStringLiteral("ConfiGA")),
                     &QAction::trigger);
}

void CreateSelectionForm()
{
    new TMrkFrm(DM ? QString::number(DM->GetClientID()) : QString());
}

void FreeSelectionForm()
{
    delete MrkFrm;
}

void FreeOrdersWindow()
{
    delete ViewOffersF;
    OffersHooks() = {};
    Calc().Hooks.StoreCalcPanes = nullptr;
}
