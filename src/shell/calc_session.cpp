#include "shell/calc_session.h"

#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "data/dm/session_cache.h"
#include "data/settings/settings_values.h"
#include "foundation/format_settings.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/progress_f.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "shell/designer_forms_session.h"
#include "shell/main_f.h"
#include "shell/program_info.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QWindow>

#include <algorithm>

namespace {

// The one name the model-selection window holds; every other data set of
// the calculation is the main data module's of the same name.
const QString LogoName = QStringLiteral("LogoCD");

std::unique_ptr<SessionCalcSettings> &BoundSettings()
{
    static std::unique_ptr<SessionCalcSettings> settings;
    return settings;
}

void BindModuleDocuments(CalcEnvironment &Environment, TDM *Module)
{
    Environment.BindDocument(QStringLiteral("GlobalConfigDoc"), Module ? &Module->GlobalConfigDoc() : nullptr);
    Environment.BindDocument(QStringLiteral("UserConfigDoc"), Module ? &Module->UserConfigDoc() : nullptr);
    Environment.BindDocument(QStringLiteral("OfferConfigDoc"), Module ? &Module->OfferConfigDoc() : nullptr);
    Environment.BindDocument(QStringLiteral("UserRightsDoc"), Module ? &Module->Rights.UserRightsDoc() : nullptr);
    Environment.BindDocument(QStringLiteral("TableCacheDoc"), Module ? &SessionCacheDoc() : nullptr);
}

// The data sets of the module by their names (none: unbound); a name the
// module lacks stays unbound, so asking for it names it.
void BindModuleDataSets(CalcEnvironment &Environment, TDM *Module)
{
    for (const QString &name : CalcEnvironment::DataSetNames()) {
        if (name != LogoName)
            Environment.BindDataSet(name,
                                    Module ? Module->findChild<DataSet *>(name, Qt::FindDirectChildrenOnly) : nullptr);
    }
}

// The price settings of the calculation module from the catalogue's
// settings in force: the price mode, the rates of the three currencies, the
// coefficients of the price groups 1 to 6 (rows A, B, ... F), the model
// margins and the coefficients of the construction types.
void LoadCalcPricing()
{
    if (!DM || !DMr)
        return;
    static constexpr int GroupRows[] = {1604, 1607, 1605, 1608, 1606, 1609};
    const SettingsValues &values = DM->Values();
    PriceSettings &pricing = DMr->Pricing;
    pricing.PriceMode = values.Integer(1600);
    // The nine rates go into the model documents; the first three are the
    // currencies' the prices take.
    std::array<double, 9> &rates = ModelFile().CurrencyRates;
    for (int c = 0; c < int(rates.size()); ++c)
        rates[size_t(c)] = values.Float(1601 + c);
    std::copy_n(rates.cbegin(), pricing.CurrencyRates.size(), pricing.CurrencyRates.begin());
    for (int g = 0; g < int(pricing.PriceGroupCoefs.size()); ++g)
        pricing.PriceGroupCoefs[size_t(g)] = values.Float(GroupRows[g]);
    for (int kind = 0; kind <= PriceSettings::MaxModelTip; ++kind)
        pricing.ModelMargins[size_t(kind)] = values.ModelCoefficient(kind);
    for (int type = 0; type <= PriceSettings::MaxConstrType; ++type)
        pricing.ConstrTypePriceCoefs[size_t(type)] = DM->ConstrTypeK(type);
}

} // namespace

bool SessionCalcSettings::Flag(int ID) const
{
    return FValues.Flag(ID);
}

int SessionCalcSettings::Integer(int ID) const
{
    return FValues.Integer(ID);
}

double SessionCalcSettings::Float(int ID) const
{
    return FValues.Float(ID);
}

QString SessionCalcSettings::Text(int ID) const
{
    return FValues.Text(ID);
}

std::pair<int, int> SessionCalcSettings::Integers(int ID) const
{
    const IntPair &pair = FValues.Value<IntPair>(ID);
    return {pair.I1, pair.I2};
}

double SessionCalcSettings::ModelCoefficient(int Kind) const
{
    return FValues.ModelCoefficient(Kind);
}

CalcSettings::SwitchedRates SessionCalcSettings::Rates(int ID) const
{
    const MountingRate &rate = FValues.Value<MountingRate>(ID);
    return {rate.On, rate.F1, rate.F2};
}

CalcSettings::ReportPositionLists SessionCalcSettings::ReportPosition(int K) const
{
    const ::ReportPosition &position = FValues.Value<::ReportPosition>(500 + K);
    return {position.Ident, position.Cost1, position.Cost2};
}

CalcProgressWindow::CalcProgressWindow() = default;
CalcProgressWindow::~CalcProgressWindow() = default;

void CalcProgressWindow::Show(const QString &Caption)
{
    if (!FWindow)
        FWindow = std::make_unique<TProgressF>();
    FWindow->setWindowTitle(TranslateText(Caption));
    FWindow->Pr1->setValue(0);
    // While a modal window runs the user works in it, even if its own
    // activation has not arrived yet.
    if (!FWindow->isVisible()) {
        QWidget *modal = QApplication::activeModalWidget();
        FReturnTo = modal ? modal : QApplication::activeWindow();
    }
    FWindow->show();
    FWindow->repaint();
}

void CalcProgressWindow::SetPosition(int Position)
{
    if (!FWindow || !FWindow->isVisible())
        return;
    FWindow->Pr1->setValue(Position);
    FWindow->repaint();
}

void CalcProgressWindow::Hide()
{
    if (!FWindow || !FWindow->isVisible())
        return;
    FWindow->hide();
    // Asked even while that window still looks active: the progress window's
    // own activation may not have been delivered yet.
    if (FReturnTo && FReturnTo->isVisible() && FReturnTo->windowHandle())
        FReturnTo->windowHandle()->requestActivate();
}

void CalcProgressWindow::Free()
{
    FWindow.reset();
}

CalcEnvironment &SessionCalcEnvironment()
{
    static CalcEnvironment environment;
    return environment;
}

CalcProgressWindow &SessionCalcProgress()
{
    static CalcProgressWindow window;
    return window;
}

void BindCalcModules()
{
    if (!DM)
        return;
    CalcEnvironment &environment = SessionCalcEnvironment();
    BindModuleDataSets(environment, DM);
    BindModuleDocuments(environment, DM);
    BoundSettings() = std::make_unique<SessionCalcSettings>(DM->Values());
    environment.BindSettings(BoundSettings().get());
    Calc().BindEnvironment(&environment);
    LoadCalcPricing();

    CalcHooks &hooks = Calc().Hooks;
    hooks.ShowProgress = [](const QString &Caption) { SessionCalcProgress().Show(Caption); };
    hooks.SetProgress = [](int Position) { SessionCalcProgress().SetPosition(Position); };
    hooks.HideProgress = [] { SessionCalcProgress().Hide(); };
    hooks.RecalRSPK = [](arrayofmatlist &List, int Last) { DM->RecalRSPK(List, Last); };
    hooks.RefreshCalcBase = [] { DM->IfRefreshCalcBase(); };
    // A corner of the classic designer resized: the calculation is out of
    // date and the panel lays the extenders and special profiles anew along
    // the new edges, asking nothing.
    Calc().LineModel.SetOnCornerResized([] {
        CalcState &calc = Calc();
        calc.InvalidateResults();
        ScopedRecalcMode silent(&RecalcSession::ProfilesSilentRun);
        calc.Panel().Raspr();
        calc.Panel().PricPr();
    });
    // The data module numbers rows of the graphic editor by the calculation
    // document and reads the objects of material rows from the catalogue cache.
    DMHooks &moduleHooks = TDM::Hooks();
    moduleHooks.CalcXML = [] { return Calc().CalcXML.Root(); };
    moduleHooks.CalcObjectCacheItem = [](int CacheIndex) -> TXMLItem * {
        if (!DMr)
            return nullptr;
        TXMLItem *byName = DMr->CatalogueCache.Root()->NamedItem(QStringLiteral("1"));
        return CacheIndex >= 0 && CacheIndex < byName->SubItemCount() ? byName->SubItems(CacheIndex) : nullptr;
    };
    // Rows of the classic designer are numbered by its line model.
    moduleHooks.ModelTip = [] {
        const ModelDesigner *designer = SessionDesigner();
        return designer ? designer->ModelTip() : 0;
    };
    moduleHooks.CurrentLineModel = []() -> const TLineModel * { return &Calc().LineModel; };
    // The catalogue's articles fit the construction the loader works on, and
    // additions aligned to the width follow the construction's.
    moduleHooks.ModelLoadActive = [] { return ModelLoad().Active; };
    moduleHooks.LastModelXG = [] { return Calc().XG; };

    ModelLoadState &load = ModelLoad();
    load.KomplCatalogue = DM->kompl;
    // The uniformity switches of orders (one construction type, ...).
    load.Hooks.OrderParamSet = [](int Number) { return DM->Values().Flag(Number); };
}

void UnbindCalcModules()
{
    Calc().BindEnvironment(nullptr);
    CalcEnvironment &environment = SessionCalcEnvironment();
    BindModuleDataSets(environment, nullptr);
    BindModuleDocuments(environment, nullptr);
    environment.BindSettings(nullptr);
    BoundSettings().reset();

    CalcHooks &hooks = Calc().Hooks;
    SessionCalcProgress().Free();
    hooks.ShowProgress = nullptr;
    hooks.SetProgress = nullptr;
    hooks.HideProgress = nullptr;
    hooks.RecalRSPK = nullptr;
    hooks.RefreshCalcBase = nullptr;
    Calc().LineModel.SetOnCornerResized(nullptr);
    DMHooks &moduleHooks = TDM::Hooks();
    moduleHooks.CalcXML = nullptr;
    moduleHooks.CalcObjectCacheItem = nullptr;
    moduleHooks.ModelTip = nullptr;
    moduleHooks.CurrentLineModel = nullptr;
    moduleHooks.ModelLoadActive = nullptr;
    moduleHooks.LastModelXG = nullptr;

    ModelFile().CurrencyRates.fill(0);
    ModelLoadState &load = ModelLoad();
    load.KomplCatalogue = nullptr;
    load.Hooks.OrderParamSet = [](int) { return false; };
}

void BindCalcMainForm()
{
    if (!mainF)
        return;
    SessionCalcEnvironment().BindDataSet(LogoName, mainF->LogoCD.get());
    ModelLoaderHooks &hooks = ModelLoad().Hooks;
    hooks.ObnGUI = [] { return mainF->ObnGUI; };
    ModelFile().CurrentProgram = [] {
        return ProgramMarks{Program().VersionText, mainF->Label2->text(), DM ? DM->LoadedUpdateMarker : QString()};
    };
    hooks.StartDecimalSeparator = DecimalSeparator();
    RefreshCalcCurrencies();
    RefreshCalcGroupMargins();
    // Parameters read again later (by the window's command) reach the calculation too.
    QObject::connect(mainF->Action(QStringLiteral("LoadParams")), &QAction::triggered, mainF,
                     [] { RefreshCalcGroupMargins(); });
}

void UnbindCalcMainForm()
{
    Calc().BaseGroupMargins.Fill(0);
    Calc().GroupPurchaseDiscounts.Fill(0);
    SessionCalcEnvironment().BindDataSet(LogoName, nullptr);
    ModelLoaderHooks &hooks = ModelLoad().Hooks;
    hooks.ObnGUI = nullptr;
    ModelFile().CurrentProgram = nullptr;
    hooks.StartDecimalSeparator = QChar();
    hooks.CurrencySigns.fill(QString());
    hooks.CurrencyRates.fill(QStringLiteral("1"));
}

void RefreshCalcGroupMargins()
{
    CalcState &state = Calc();
    for (int group = 1; group <= CalcState::PriceGroups; ++group) {
        state.BaseGroupMargins[group] = mainF ? mainF->Params.GI[size_t(group - 1)] : 0;
        state.GroupPurchaseDiscounts[group] = mainF ? mainF->Params.GR[size_t(group - 1)] : 0;
    }
}

void RefreshCalcCurrencies()
{
    LoadCalcPricing();
    if (!mainF)
        return;
    // Currency 1 is the base currency (its default sign, rate 1); 2 that of
    // the offers, 3 the additional one.
    const MainParams &params = mainF->Params;
    ModelLoaderHooks &hooks = ModelLoad().Hooks;
    hooks.CurrencySigns = {QString(), params.CurName, params.CurNameA};
    hooks.CurrencyRates = {QStringLiteral("1"), params.CurValue, params.CurValueA};
}
