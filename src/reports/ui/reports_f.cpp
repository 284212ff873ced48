/*
 * Connects the report host and its script engines to the running session. The form is the context
 * FHost calls back into: it supplies templates, list rows and settings, and brackets a run with
 * BeginRun and EndRun. Document starts pass through BrelmoxReportBeginDoc, directly or by way of
 * offerBeginDoc, where data sets, start variables and script functions are added. Global hook
 * slots let script functions reach this form, so they are filled when it is made and emptied when
 * it goes. Much of the code also works without DM, BRSRV or ViewOffersF and tests them before use.
 */
#include "reports/ui/reports_f.h"

#include "calc/datamodule/dmr.h"
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_reader.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/stored/session_order_values.h"
#include "data/brsrv.h"
#include "data/dm/dm_f.h"
#include "data/dm/offers_change_log.h"
#include "data/settings/access_passwords.h"
#include "foundation/connection_values.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/lang/translation.h"
#include "foundation/ui/form_lock.h"
#include "foundation/ui/translate_form.h"
#include "foundation/utils/currency_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/combined_calculation.h"
#include "offers/offer_layouts.h"
#include "offers/pane_collection.h"
#include "offers/reports/calc_export.h"
#include "offers/reports/offer_array.h"
#include "offers/ui/gmap_f.h"
#include "offers/ui/view_offers_f.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/report/export_pdf.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "platform/report/report_errors.h"
#include "platform/script/script_engine.h"
#include "platform/script/script_error.h"
#include "platform/script/script_text.h"
#include "platform/ui/db_grid.h"
#include "platform/ui/report/report_designer.h"
#include "platform/ui/report/report_preview.h"
#include "platform/ui/report/script_run_guard.h"
#include "pricing/offer/offer_report_vars.h"
#include "reports/calc_buffer.h"
#include "reports/current_documents.h"
#include "reports/custom_functions.h"
#include "reports/data_module_sources.h"
#include "reports/legacy_reports.h"
#include "reports/network/ready_posts.h"
#include "reports/network/script_http_client.h"
#include "reports/optimisation_cache.h"
#include "reports/report_data_sets.h"
#include "reports/report_start.h"
#include "reports/script/scripts_cu.h"

#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <functional>

TReportsF *ReportsF = nullptr;

namespace {

// A null set, a closed set and a missing field read as an empty text, so callers need no tests of
// their own.
QString TextOf(DataSet *Set, const char *Name)
{
    if (!Set || !Set->Active())
        return QString();
    const Field *field = Set->FindField(QString::fromLatin1(Name));
    return field ? field->AsString() : QString();
}

// Empty or non-numeric text gives 0, which Relocate and ClientEmail take to mean that there is no
// row.
int IntegerOf(DataSet *Set, const char *Name)
{
    return TextOf(Set, Name).toInt();
}

// The panels of the orders window that a run disables.
QList<QWidget *> RunPanels()
{
    QList<QWidget *> panels;
    if (!ViewOffersF)
        return panels;
    for (const char *name : {"Panel1", "Panel2"})
        if (auto *panel = ViewOffersF->findChild<QWidget *>(QLatin1String(name)))
            panels << panel;
    return panels;
}

// A text item of a configuration document; reading adds no item.
QString ItemText(TECXMLParser &Document, const QString &Name)
{
    TXMLItem *root = Document.Root();
    const int index = root->IndexOfName(Name);
    return index < 0 ? QString() : root->SubItems(index)->Text();
}

// The rate of the offers' currency, as the reports' CurrencyValue gives it.
double OfferCurrencyValue()
{
    return EvalRateExpression(ModelLoad().Hooks.CurrencyRates[1]);
}

// An ID of 0 comes from IntegerOf when there was no row to remember, and the cursor then stays
// where it is.
void Relocate(DataSet *Set, int ID)
{
    if (Set && Set->Active() && ID != 0)
        Set->Locate(QStringLiteral("ID"), ID);
}

// A value handed to a user script: an OfferArray becomes a script array
// with the same bounds, cell by cell.
ScriptValue ScriptValueOf(const QVariant &Value)
{
    const OfferArray *array = OfferArrayOf(Value);
    if (!array)
        return ScriptValue::FromVariant(Value);
    std::vector<ScriptArray::Bounds> bounds;
    for (int d = 0; d < array->DimCount(); ++d)
        bounds.push_back({array->DimBounds(d).Low, array->DimBounds(d).High});
    auto cells = std::make_shared<ScriptArray>(bounds, ScriptValue());
    const QVariantList &values = array->Cells();
    const int dimensions = array->DimCount();
    // The cells lie row after row, so the width is the number of columns. With bounds 1..2 and
    // 1..3 it is 3, and cell i = 4 goes to row 1 + 4 / 3 = 2, column 1 + 4 % 3 = 2. With one
    // dimension the width is 1 and i itself is the offset. The index pair has room for two
    // dimensions at most.
    const qint64 width = dimensions == 2 ? bounds[1].high - bounds[1].low + 1 : 1;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A cell that was not set keeps the empty ScriptValue the array was filled with.
        if (!values.at(i).isValid())
            continue;
        const qint64 indices[2] = {bounds[0].low + i / width, dimensions == 2 ? bounds[1].low + i % width : 0};
        cells->At(indices, dimensions) = ScriptValueOf(values.at(i));
    }
    return ScriptValue(std::move(cells));
}

// The main form's logo table, which the calculation is bound to as well.
DataSet *SessionLogoTable()
{
    // A database error while the environment is asked counts as having no logo table; LoadLogo
    // then leaves the logo alone.
    try {
        CalcEnvironment &environment = Calc().Environment();
        return environment.HasDataSet(QStringLiteral("LogoCD")) ? &environment.LogoCD() : nullptr;
    } catch (const EDatabaseError &) {
        return nullptr;
    }
}

void ShowReportProgress(int Position, int Count)
{
    if (!ViewOffersF || !ViewOffersF->ProgressBarOffers)
        return;
    // The maximum is kept at 1 or more, since QProgressBar with a range of 0 to 0 shows a busy
    // bar. The position is held inside the range: 5 of 3 shows as 3, and -1 as 0.
    ViewOffersF->ProgressBarOffers->setMaximum(qMax(Count, 1));
    ViewOffersF->ProgressBarOffers->setValue(qBound(0, Position, qMax(Count, 1)));
}

} // namespace

ReportComponent::ReportComponent(const QString &Name, Report &Target, QObject *parent)
    : QObject(parent)
    , FReport(Target)
{
    setObjectName(Name);
}

ScriptComponent::ScriptComponent(const QString &Name, QObject *parent)
    : QObject(parent)
    , FEngine(std::make_unique<ScriptEngine>())
{
    setObjectName(Name);
}

ScriptComponent::~ScriptComponent() = default;

// A static inside the function exists from the first call on, so a unit may add its provider
// during program start whatever the order of initialisation. AddCustomFunctions runs the providers
// in the order they were added.
std::vector<std::function<void(ScriptEngine &)>> &CustomFunctionProviders()
{
    static std::vector<std::function<void(ScriptEngine &)>> providers;
    return providers;
}

// The host gets this form as its context before the form is complete, so FormCreate wires up the
// reports afterwards. The start folder is taken once; a later change of the working directory does
// not move the paths built from it.
TReportsF::TReportsF(QWidget *parent)
    : QWidget(parent)
    , FHost(std::make_unique<ReportHost>(static_cast<ReportHostContext &>(*this)))
    , FTREP1(std::make_unique<Report>())
    , FTREP2(std::make_unique<Report>())
    , FTREP3(std::make_unique<Report>())
    , FStartFolder(QDir::currentPath())
{
    setObjectName(QStringLiteral("ReportsF"));
    FormCreate();
    TranslateForm(this);
    ReportsF = this;
}

TReportsF::~TReportsF()
{
    // The form goes with the session's end of work; the batch window's
    // temporary files go with it.
    DeleteOptimisationCacheFiles();
    RemoveFunctionHooks();
    // A newer form may have taken the global pointer over; it is then left as it is.
    if (ReportsF == this)
        ReportsF = nullptr;
}

void TReportsF::FormCreate()
{
    BrelmoxReport = new ReportComponent(QStringLiteral("BrelmoxReport"), FHost->BrelmoxReport(), this);
    TREP1 = new ReportComponent(QStringLiteral("TREP1"), *FTREP1, this);
    TREP2 = new ReportComponent(QStringLiteral("TREP2"), *FTREP2, this);
    TREP3 = new ReportComponent(QStringLiteral("TREP3"), *FTREP3, this);
    fsMAIN = new ScriptComponent(QStringLiteral("fsMAIN"), this);
    // The main report and the two numbered legacy ones start with the common handler, the label
    // reports with offerBeginDoc, which loads their templates first.
    FHost->BrelmoxReport().SetOnBeginDoc([this](Report &Target) { BrelmoxReportBeginDoc(Target); });
    FLegacy = std::make_unique<LegacyReports>(SessionLogoTable);
    for (const char *name : {"labels", "constrlabels"})
        FLegacy->Component(QLatin1String(name)).SetOnBeginDoc([this](Report &Target) { offerBeginDoc(Target); });
    for (const char *name : {"Report_123_1", "Report_137_1"})
        FLegacy->Component(QLatin1String(name)).SetOnBeginDoc([this](Report &Target) { BrelmoxReportBeginDoc(Target); });
    FTREP2->SetOnEndDoc([this](Report &Target) { TREP2EndDoc(Target); });
    for (size_t i = 0; i < VT.size(); ++i) {
        VT[i] = new DataSet(this);
        VT[i]->SetName(QStringLiteral("VT%1").arg(i + 1));
    }
    // The working report of each run begins its document as the main one
    // does, and runs its script under the guard that lets the user stop it.
    FHost->SetOnPrepare([this](Report &Target, const std::function<void()> &Prepare) {
        Target.SetOnBeginDoc([this](Report &Begun) { BrelmoxReportBeginDoc(Begun); });
        // Prepare runs inside the guard's lifetime, so the guard is dropped also when the script
        // raises.
        ScriptRunGuard guard(Target.Engine());
        Prepare();
    });
    InstallFunctionHooks();
    // The built-in scripts travel as ":/scripts/<Tag>.pas".
    for (int tag = 600; tag < 600 + ScriptTextCount; ++tag) {
        QFile resource(QStringLiteral(":/scripts/%1.pas").arg(tag));
        if (resource.open(QIODevice::ReadOnly))
            FScriptTexts[size_t(tag - 600)] = ScriptTextFromBytes(resource.readAll());
    }
}

// The settings are read at each use, so a changed configuration counts at once.
ReportSources TReportsF::Sources() const
{
    // Without the data module there are no source tables, an empty base path and client 0, so the
    // sources rest on the folders alone.
    const QString base = DM ? ItemText(DM->GlobalConfigDoc(), "BaseReportPath") : QString();
    return ReportSources(DM ? DataModuleSourceTables(*DM) : ReportSourceTables{},
                         InstallationSourceFolders(FStartFolder, base, DM ? DM->GetClientID() : 0));
}

void TReportsF::EmptyScratchTables()
{
    // A closed table is skipped. BeginRun calls this so that rows of one run do not turn up in the
    // next.
    for (DataSet *table : VT)
        if (table->Active())
            EmptyClientDataSet(*table);
}

// What the script functions ask of the orders window.
void TReportsF::InstallFunctionHooks()
{
    // The slots are global and several lambdas hold this form's pointer. A hook added here needs a
    // matching line in RemoveFunctionHooks, or it would outlive the form.
    CustomFunctionHooks &hooks = CustomFunctionSlots();
    hooks.ReportDataSets = [this] {
        QList<ReportDataSource *> sets;
        if (!DM)
            return sets;
        // FReportDataSets and FSelections are null until this call, which needs DM; hence the test
        // before it. The list holds plain pointers, and the objects stay with the form.
        CreateReportDataSets();
        for (const auto &source : FReportDataSets->Sources())
            sets.append(source.get());
        sets << &FSelections->offers_selected << &FSelections->offers_selof << &FSelections->constructions_selected
             << &FSelections->parts_selected;
        return sets;
    };
    hooks.CurrentDocument = [](const QString &Name) -> TECXMLParser * {
        CurrentDocuments &documents = CurrentPositionDocuments();
        if (Name == QLatin1String("CurrOffer"))
            return &documents.CurrOffer;
        if (Name == QLatin1String("CurrInfo"))
            return &documents.CurrInfo;
        if (Name == QLatin1String("CurrModel"))
            return &documents.CurrModel;
        return nullptr;
    };
    hooks.ScratchModel = [] { return Calc().Designer().DesignerModel(); };
    hooks.AddPanesToDemand = [] { AddPanesToDemandList(); };
    hooks.StoredReportFigures = [] {
        // Emptied before it is filled, so no figure of an earlier call is left. The table counts
        // from 1 and the array from 0: Value(1, 1) goes to figures[0][0].
        OfferReportData().Clear();
        GetRepDataOfConstr();
        ReportFigures figures{};
        for (int row = 1; row <= ReportDataTable::Rows; ++row)
            for (int column = 1; column <= ReportDataTable::Columns; ++column)
                figures[size_t(row - 1)][size_t(column - 1)] = OfferReportData().Value(row, column);
        return figures;
    };
    hooks.DeleteCurOffer = [] {
        if (ViewOffersF)
            ViewOffersF->DeleteAExecute(false);
    };
    hooks.SelectAllOffers = [] {
        if (ViewOffersF)
            ViewOffersF->cxGridOffers->SelectAllRows();
    };
    hooks.ChooseMapAddress = [this](const QString &Address) {
        LockFormControls(this);
        // Unlocks the form when the lambda is left, also when the map window raises.
        struct Unlock {
            QWidget *Form;
            ~Unlock() { UnlockFormControls(Form); }
        } unlock{this};
        return GMGetAddr(Address, ViewOffersF);
    };
    hooks.CalcElement = [](int Index) {
        const OfferArray &rows = LastCalcRows();
        // An index outside the bounds gives the script an empty value instead of an error.
        return Index >= rows.Low() && Index <= rows.High() ? ScriptValueOf(rows[Index]) : ScriptValue();
    };
}

void TReportsF::RemoveFunctionHooks()
{
    CustomFunctionHooks &hooks = CustomFunctionSlots();
    hooks.ReportDataSets = nullptr;
    hooks.CurrentDocument = nullptr;
    hooks.ScratchModel = nullptr;
    hooks.AddPanesToDemand = nullptr;
    hooks.StoredReportFigures = nullptr;
    hooks.DeleteCurOffer = nullptr;
    hooks.SelectAllOffers = nullptr;
    hooks.ChooseMapAddress = nullptr;
    hooks.CalcElement = nullptr;
}

// The leading :: picks the free function of the same name; without it the method would call
// itself.
void TReportsF::ConvertBmpToPCX(QBuffer &Stream)
{
    ::ConvertBmpToPCX(Stream);
}

// The library's functions come first and the providers after them, so a provider finds the common
// functions registered.
void TReportsF::AddCustomFunctions(ScriptEngine &Engine)
{
    ::AddCustomFunctions(Engine, FHost.get());
    for (const auto &provider : CustomFunctionProviders())
        provider(Engine);
}

void TReportsF::BrelmoxReportBeginDoc(Report &Target)
{
    // without the data modules (the report file modes) a report gets the functions only
    if (DM) {
        LoadLogo();
        CreateReportDataSets();
        // The selection sets live on from one document to the next, so what the document before
        // left in them is cleared here.
        FSelections->Reset();
        ScriptEngine &engine = Target.Engine();
        // The class is registered before the objects that name it as their type.
        engine.AddClass(QStringLiteral("TECXMLParser"), QStringLiteral("TComponent"));
        engine.AddObject(QStringLiteral("OPT"), &OptResultDoc(), QStringLiteral("TECXMLParser"));
        engine.AddObject(QStringLiteral("OPTHistory"), &ReportCalculation().OPTHistory(), QStringLiteral("TECXMLParser"));
        engine.AddObject(QStringLiteral("ReportDataDoc"), &ReportDataDoc(), QStringLiteral("TECXMLParser"));
        SetReportStartVariables(engine, StartValues(), OptResultDoc(), HasBatchVariables(Target));
        AddReportDataSets(Target, *FReportDataSets, *FSelections);
    }
    AddCustomFunctions(Target.Engine());
}

void TReportsF::offerBeginDoc(Report &Target)
{
    // The handler is given the report alone, so its name is found by comparing addresses; a report
    // that is no legacy component leaves the name empty.
    QString name;
    for (const QString &candidate : FLegacy->ComponentNames())
        if (FLegacy->FindComponent(candidate) == &Target)
            name = candidate;
    FHost->SetExportFNames(QString());
    if (name == QLatin1String("offer_g"))
        Target.SetTemplate(FLegacy->Component(QStringLiteral("do1")).Template());
    FLegacy->LoadBuiltInTemplate(name, Target);
    // The sources are tried in their listed order and the result of a load is not looked at, so
    // one that finds nothing does not stop the rest.
    for (const LegacyTemplate &source : FLegacy->BeginDocTemplates(name))
        LoadRep3(source.ID, Target, 0, source.FileName);
    // the selections and the script functions come with the common start
    BrelmoxReportBeginDoc(Target);
}

void TReportsF::FillOfferReportVars()
{
    const SessionOrderValues &order = OrderValues();
    OfferReportSources sources;
    sources.ActDate = order.ActDate;
    sources.NoNakl = order.NoNakl;
    sources.NoText = order.NoText;
    sources.NoBill = order.NoBill;
    sources.CustomerTel = order.CustomerTel;
    sources.CustomerAddr = order.CustomerAddr;
    sources.ConstructName = order.ConstructName;
    if (DM) {
        sources.ClientName = DM->GetClientName(order.ClientID);
        if (DM->offers->Active() && !DM->offers->IsEmpty())
            sources.ReadyDate = DM->offers->FieldByName(QStringLiteral("ZREADYD"))->AsDateTime().date();
    }
    const ModelLoaderHooks &currencies = ModelLoad().Hooks;
    // Entry 1 of these lists belongs to the offer's currency, entry 2 to the extra one.
    sources.OfferCurrencySign = currencies.CurrencySigns[1];
    sources.OfferCurrencyRate = currencies.CurrencyRates[1];
    sources.ExtraCurrencySign = currencies.CurrencySigns[2];
    sources.ExtraCurrencyRate = currencies.CurrencyRates[2];
    if (ViewOffersF) {
        sources.UpdateText = ViewOffersF->Olabel1->text();
        sources.VersionText = ViewOffersF->Vlabel1->text();
    }
    sources.StartFolder = FStartFolder + u'/';
    sources.BatchName = BatchName();
    ::FillOfferReportVars(sources);
}

// The variables are filled first, ahead of the document start that PrepareReport brings about. The
// handler set here replaces one that FormCreate may have given the report. The pages are processed
// before they are returned, and they stay with the legacy report; the caller gets a reference.
PreparedReport &TReportsF::PrepareLegacyReport(const QString &Name)
{
    FillOfferReportVars();
    Report &report = FLegacy->Component(Name);
    report.SetOnBeginDoc([this](Report &Target) { offerBeginDoc(Target); });
    report.PrepareReport();
    FHost->ProcessPages(report.Prepared(), 0, TranslateText(report.Variable(QStringLiteral("ReportName")).toString()));
    return report.Prepared();
}

// Reports are told apart by address. A working report or legacy component that does not exist is a
// null pointer, which equals no target, so it needs no test.
bool TReportsF::HasBatchVariables(const Report &Target)
{
    const Report *batchReports[] = {&FHost->BrelmoxReport(), FHost->WorkingReport(), FTREP2.get(),
                                    FLegacy->FindComponent(QStringLiteral("Report_123_1")),
                                    FLegacy->FindComponent(QStringLiteral("Report_137_1"))};
    return std::find(std::begin(batchReports), std::end(batchReports), &Target) != std::end(batchReports);
}

ReportStartValues TReportsF::StartValues()
{
    ReportStartValues values;
    const ReportStartHookSet &hooks = ReportStartHooks();
    values.DBPath = Connection().DataFolder;
    values.EditMode = hooks.EditMode && hooks.EditMode();
    values.OptMode = OptMode();
    if (BRSRV) {
        values.OffersSQL = BRSRV->OffersSQL;
        values.CurrentUserName = BRSRV->_UserName;
        values.CurrentUserID = BRSRV->_UserId;
    }
    if (ViewOffersF) {
        values.UpdateVer = ViewOffersF->Olabel1->text();
        values.BuildVer = ViewOffersF->Vlabel1->text();
    }
    const ModelLoaderHooks &currencies = ModelLoad().Hooks;
    values.CurrencyName = CurrencySignOrDefault(currencies.CurrencySigns[1]);
    values.CurrencyValue = OfferCurrencyValue();
    values.CurrencyNameEx = CurrencySignOrDefault(currencies.CurrencySigns[2]);
    values.CurrencyValueEx = EvalRateExpression(currencies.CurrencyRates[2]);
    values.FDIR = FStartFolder + u'/';
    // The hook returns its two values together and std::tie spreads them over two fields, so the
    // order of the fields has to match the hook's.
    if (hooks.PaneSearch)
        std::tie(values.PANESDELTA, values.FModePanes) = hooks.PaneSearch();
    if (hooks.ConstrSearch)
        std::tie(values.ConstrDeltaX, values.ConstrDeltaY) = hooks.ConstrSearch();
    for (int part = 0; part < int(values.Rekv.size()); ++part)
        values.Rekv[size_t(part)] = GetCompanyRequisites(part);
    return values;
}

void TReportsF::LoadLogo()
{
    DataSet *logo = SessionLogoTable();
    if (!logo)
        return;
    const int client = DM->GetClientID();
    // Client 7 reads the item LogoPNG7 and client 0 plain LogoPNG; in the user's document the name
    // carries no number. DM is used without a test, since BrelmoxReportBeginDoc makes it before
    // the call.
    const QString item = QStringLiteral("LogoPNG") + (client > 0 ? QString::number(client) : QString());
    LoadReportLogo(*logo, ItemText(DM->GlobalConfigDoc(), item), FStartFolder,
                   ItemText(DM->UserConfigDoc(), QStringLiteral("LogoPNG")));
}

// Builds the sets once per form: later calls return at once, so pointers given out earlier stay
// valid. DM has to exist, since the sets are bound to it, and the logo table is the one found at
// this first call.
void TReportsF::CreateReportDataSets()
{
    if (FReportDataSets)
        return;
    FReportDataSets = std::make_unique<ReportDataSets>(*DM, DMr, SessionLogoTable(), VT, ShowReportProgress);
    FSelections = std::make_unique<ReportSelections>(*DM, ShowReportProgress);
}

// A stored report that finishes a document is post-processed and writes its
// marker files as a run's pages do.
void TReportsF::TREP2EndDoc(Report &Target)
{
    FHost->ProcessPages(Target.Prepared(), 0,
                        TranslateText(Target.Variable(QStringLiteral("ReportName")).toString()));
    FHost->SaveReportsToFiles(Target.Prepared());
}

// --- the queue

void TReportsF::ExecuteStandartReport(int NO, bool ClearPR)
{
    FHost->ExecuteStandartReport(NO, ClearPR);
}

void TReportsF::ExecuteReportsQuery(bool ClearPR)
{
    FHost->ExecuteReportsQuery(ClearPR);
}

void TReportsF::AddReportToQuery(int ID)
{
    FHost->AddReportToQuery(ID);
}

void TReportsF::AddReportFileToSave(const QString &Caption, const QString &FileName, bool ClearBR, bool HideReport,
                                    bool HideFile)
{
    FHost->AddReportFileToSave(Caption, FileName, ClearBR, HideReport, HideFile);
}

void TReportsF::SetExportFNames(const QString &Stem)
{
    FHost->SetExportFNames(Stem);
}

QString TReportsF::GetReportFileName(int ID)
{
    return FHost->GetReportFileName(ID);
}

void TReportsF::UpdateActionByReport(QAction *Action, int ID)
{
    // The main report serves as the place to read the template's variables. It is emptied first,
    // so that a file that is not found leaves no variables of the template before, and it keeps
    // the loaded template afterwards.
    FHost->BrelmoxReport().SetTemplate(ReportTemplate());
    // a connected report whose file is missing keeps the caption it was made with
    FHost->LoadListedTemplate(ID, FHost->BrelmoxReport());
    const Report &source = FHost->BrelmoxReport();
    // A variable the template does not define is null, and the action then keeps its present
    // value; the two below work alike.
    if (const QVariant name = source.Variable(QStringLiteral("ReportName")); !name.isNull())
        Action->setText(TranslateText(name.toString()));
    if (const QVariant image = source.Variable(QStringLiteral("ImageIndex")); !image.isNull())
        Action->setProperty("ImageIndex", image.toInt());
    if (const QVariant shortcut = source.Variable(QStringLiteral("ShortCut")); !shortcut.isNull())
        Action->setShortcut(QKeySequence::fromString(shortcut.toString()));
    // In Qt a shortcut works once its action belongs to a widget.
    if (ViewOffersF)
        ViewOffersF->addAction(Action);
}

void TReportsF::GetPDFOfReport(int NO, QIODevice &Stream)
{
    FHost->GetPDFOfReport(NO, Stream);
}

bool TReportsF::LoadRep3(int ID, Report &Target, int RepID, const QString &FileName)
{
    return Sources().LoadRep3(ID, Target, RepID, FileName);
}

void TReportsF::LoadScript(int ID, QStringList &List, const QString &FileName)
{
    Sources().LoadScript(ID, List, FileName);
}

// --- what a run asks of the session

bool TReportsF::LoadTemplate(int ID, Report &Target, int ReportID, const QString &FileName)
{
    return LoadRep3(ID, Target, ReportID, FileName);
}

std::optional<ReportListRow> TReportsF::ReportRow(int ID)
{
    if (!DM || !DM->Reports->Active())
        return std::nullopt;
    // Lookup returns the three fields as a list in the order they are named here, and null when no
    // row has the ID. The structure below is filled by position, so both orders have to stay the
    // same.
    const QVariant row = DM->Reports->Lookup(QStringLiteral("ID"), ID, QStringLiteral("NAME;EXECUTEAFTER;GROUP_IDS"));
    if (row.isNull())
        return std::nullopt;
    const QVariantList values = row.toList();
    return ReportListRow{values.value(0).toString(), values.value(1).toString(), values.value(2).toString()};
}

bool TReportsF::UserInGroups(const QString &Group_IDS)
{
    // Without BRSRV there is no user to check, and the answer is true.
    return !BRSRV || BRSRV->CheckInGroup(Group_IDS);
}

QString TReportsF::ExportTemplate()
{
    return DM ? ItemText(DM->UserConfigDoc(), "ReportExportTemplate") : QString();
}

QList<std::pair<QString, QString>> TReportsF::OrderFields()
{
    QList<std::pair<QString, QString>> fields;
    if (!DM || !DM->offers->Active())
        return fields;
    for (int i = 0; i < DM->offers->FieldCount(); ++i) {
        const Field *field = DM->offers->Fields().At(i);
        fields.append({field->FieldName(), field->AsString()});
    }
    return fields;
}

QString TReportsF::ClientEmail()
{
    if (!DM || !DM->Clients->Active())
        return QString();
    // With the offers closed IntegerOf gives 0, and a client of 0 has no address.
    const int client = IntegerOf(DM->offers, "ClientID");
    if (client == 0)
        return QString();
    return DM->Clients->Lookup(QStringLiteral("ID"), client, QStringLiteral("Email")).toString();
}

QString TReportsF::CurrencySign()
{
    return OffersHooks().CurrencySign ? OffersHooks().CurrencySign() : QString();
}

bool TReportsF::OptMode()
{
    const auto &slot = ReportStartHooks().OptMode;
    return slot && slot();
}

QString TReportsF::BatchName()
{
    const auto &slot = ReportStartHooks().BatchName;
    return slot ? slot() : QString();
}

void TReportsF::BeginRun()
{
    EmptyScratchTables();
    // The row IDs are remembered for RestoreSessionAfterRun; 0 stands for no row.
    FOrderID = DM ? IntegerOf(DM->offers, "ID") : 0;
    FPositionID = DM ? IntegerOf(DM->constructions, "ID") : 0;
    // A report may rearrange the orders grid; the user gets it back as it was.
    FOrdersLayout.clear();
    if (ViewOffersF) {
        LayoutBytes layout;
        // Stored under the same key that RestoreSessionAfterRun reads; without the window the
        // bytes stay empty and nothing is restored.
        ViewOffersF->cxGridOffers->StoreLayout(layout, LayoutBytes::Key());
        FOrdersLayout = layout.Bytes();
    }
    // What the run takes from the session comes last: the run's end gives
    // it back.
    if (ViewOffersF)
        LockFormControls(ViewOffersF);
    if (DM)
        DM->EnableOffersCache();
    for (QWidget *panel : RunPanels())
        panel->setEnabled(false);
}

void TReportsF::EndRun()
{
    // The positions leave the run's cache and the window is given back
    // whatever else fails here: a cache left on would show its old rows,
    // which nothing can store, to the rest of the session.
    const auto release = [] {
        for (QWidget *panel : RunPanels())
            panel->setEnabled(true);
        if (ViewOffersF)
            UnlockFormControls(ViewOffersF);
        if (DM)
            DM->DisableOffersCache();
    };
    // On either path release runs once: before the error goes on to the caller, or after a normal
    // restore.
    try {
        RestoreSessionAfterRun();
    } catch (...) {
        release();
        throw;
    }
    release();
}

void TReportsF::RestoreSessionAfterRun()
{
    RestoreCalcEngineAfterRun();
    const auto &automation = OffersHooks().StartedByAutomation;
    if (ViewOffersF && !FOrdersLayout.isEmpty() && !(automation && automation())) {
        LayoutBytes layout(FOrdersLayout);
        ViewOffersF->cxGridOffers->RestoreLayout(layout, LayoutBytes::Key());
    }
    if (DM) {
        // The offer goes first, then the position, each by the ID noted at the run's start; a
        // closed set is skipped.
        Relocate(DM->offers, FOrderID);
        Relocate(DM->constructions, FPositionID);
    }
}

void TReportsF::RunCommand(const QString &Name)
{
    // An action runs through its own trigger, which does nothing while it
    // is disabled; the bill of materials is the orders window's handler itself.
    if (Name == QLatin1String("SpecA1Execute")) {
        // Called by name through Qt's meta-object system, so the handler has to stay a slot or an
        // invokable method.
        if (ViewOffersF)
            QMetaObject::invokeMethod(ViewOffersF, "SpecA1Execute");
        return;
    }
    // The orders window is searched first, so its action wins over one of the same name elsewhere.
    // The first match ends the search even when it is disabled, and an unknown name does nothing.
    QList<QWidget *> owners;
    if (ViewOffersF)
        owners << ViewOffersF;
    owners << QApplication::topLevelWidgets();
    for (QWidget *owner : owners) {
        if (QAction *action = owner->findChild<QAction *>(Name)) {
            if (action->isEnabled())
                action->trigger();
            return;
        }
    }
}

void TReportsF::ShowPages(PreparedReport &Pages, const QString &Title)
{
    ReportPreviewHooks hooks;
    hooks.OnPrinted = [this] { FHost->ReportPrinted(); };
    hooks.SendMail = [this](const PreparedReport &Sent, const QString &Name) { FHost->MailPages(Sent, Name); };
    hooks.PrepareExport = [this](ReportExportFilter &Filter) { FHost->PrepareExport(Filter); };
    ShowPreparedReport(Pages, Title, hooks, ViewOffersF);
}

void TReportsF::ShowPagesFile(const QString &FileName, const QString &Printer)
{
    // TREP2's pages serve as the store for the file and are emptied once the preview call returns.
    // The hooks for printing and mail are not set here, unlike in ShowPages.
    FTREP2->Prepared().LoadFromFile(FileName);
    ReportPreviewHooks hooks;
    hooks.PrinterName = Printer;
    hooks.PrepareExport = [this](ReportExportFilter &Filter) { FHost->PrepareExport(Filter); };
    ShowPreparedReport(FTREP2->Prepared(), QFileInfo(FileName).completeBaseName(), hooks, ViewOffersF);
    FTREP2->Prepared().Clear();
}

void TReportsF::SetExportFolder(const QString &Folder)
{
    FHost->SetExportFolder(Folder);
}

void TReportsF::OpenFile(const QString &FileName)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(FileName));
}

void TReportsF::RecordOfferChange(int Action, const QString &ExportName)
{
    if (!DM || !BRSRV || !DM->offers->Active())
        return;
    // The change document is shared, so it is emptied of the change before and filled completely
    // ahead of MakeOfferCH.
    OffersChangeDoc().Clear();
    TXMLItem *change = OffersChangeDoc().Root();
    // a user barred from prices printed and passed on no sum
    if (!DM->PricesHidden())
        change->NamedItem(QStringLiteral("OSUM"))->SetText(TextOf(DM->offers, "ZSUM"));
    change->NamedItem(QStringLiteral("OCUR"))->SetAsFloat(OfferCurrencyValue());
    if (!ExportName.isEmpty())
        change->NamedItem(QStringLiteral("ExportName"))->SetText(ExportName);
    DM->MakeOfferCH(IntegerOf(DM->offers, "ID"), DM->constructions->Active() ? DM->constructions->RecordCount() : 0,
                    Action);
}

// --- the designer and the editor

void TReportsF::DesignReportAExecute()
{
    if (DM)
        DM->EnableOffersCache();
    // Switches the cache off when the method is left, also after an error; without that the
    // session would go on with it.
    struct CacheOff {
        ~CacheOff()
        {
            if (DM)
                DM->DisableOffersCache();
        }
    } cacheOff;
    // An empty template starts a new design. The document start is run by hand once, so the report
    // has the data sets and functions before the designer opens; the hook repeats it for later
    // starts.
    FTREP2->SetTemplate(ReportTemplate());
    BrelmoxReportBeginDoc(*FTREP2);
    ReportDesignerHooks hooks;
    hooks.BeginDoc = [this](Report &Target) { BrelmoxReportBeginDoc(Target); };
    DesignReport(*FTREP2, hooks, ViewOffersF);
}

void TReportsF::EditReportAExecute()
{
    if (!CheckAccessPassword(3, QString(), QString()))
        return;
    // AppendPages adds to what is there, so the pages of the edit before are removed first.
    FTREP3->Prepared().Clear();
    FTREP3->Prepared().AppendPages(FHost->BrelmoxReport().Prepared());
    ReportPreviewHooks hooks;
    hooks.AllowEdit = true;
    // Editing is allowed in this window only; the edits stay in its pages.
    ShowPreparedReport(FTREP3->Prepared(), TranslateText(QStringLiteral("{Редактор отчета}")), hooks, ViewOffersF);
}

// Returns 0 when the designer was shown and 1 when the file could not be loaded. The file is
// loaded here first to catch that error before the window opens; the designer then opens it again
// itself. Scripts get the functions without the session's data sets.
int TReportsF::DesignReportFile(const QString &FileName)
{
    try {
        FTREP2->LoadTemplateFile(FileName);
    } catch (const Exception &error) {
        MessageDlg(error.Message(), TMsgDlgType::mtError, mbOK);
        return 1;
    }
    AddCustomFunctions(FTREP2->Engine());
    ReportDesignerHooks hooks;
    hooks.BeginDoc = [this](Report &Target) { AddCustomFunctions(Target.Engine()); };
    ReportDesignerForm designer(*FTREP2, hooks);
    designer.OpenFile(FileName);
    designer.exec();
    return 0;
}

// Returns 0 and 1 as DesignReportFile does. The preview is given neither hooks nor a parent
// window.
int TReportsF::ShowPreparedFile(const QString &FileName)
{
    try {
        FTREP2->Prepared().LoadFromFile(FileName);
    } catch (const Exception &error) {
        MessageDlg(error.Message(), TMsgDlgType::mtError, mbOK);
        return 1;
    }
    ShowPreparedReport(FTREP2->Prepared(), QFileInfo(FileName).completeBaseName());
    FTREP2->Prepared().Clear();
    return 0;
}

// --- what the orders window asks

QByteArray TReportsF::PrepareOfferPages()
{
    // the report of the action bound to the offer button
    int report = 5;
    if (ViewOffersF) {
        const QString name = ViewOffersF->BitBtnOffer->property("Action").toString();
        // The sign of the tag is dropped: -12 runs report 12. Without the window or the action,
        // report 5 stands.
        if (const QAction *action = ViewOffersF->findChild<QAction *>(name))
            report = std::abs(action->property("Tag").toInt());
    }
    return PrepareReportPages(report);
}

QByteArray TReportsF::PrepareReportPages(int NO)
{
    // Silent mode belongs to the shared host, so Loud switches it off again on leaving, also after
    // an error.
    FHost->SetSilentReports(true);
    struct Loud {
        ReportHost &Host;
        ~Loud() { Host.SetSilentReports(false); }
    } loud{*FHost};
    FHost->ExecuteStandartReport(NO, true);
    const PreparedReport &pages = FHost->BrelmoxReport().Prepared();
    // An empty array tells the caller that the run made no pages.
    return pages.PageCount() > 0 ? pages.ToBytes() : QByteArray();
}

void TReportsF::ShowPages(const QByteArray &Pages)
{
    PreparedReport pages;
    pages.FromBytes(Pages);
    ShowPreparedReport(pages, TranslateText(QStringLiteral("{Предложение}")), ReportPreviewHooks(), ViewOffersF);
}

namespace {

// Prepared pages as PDF without dialog and progress, to the file or the
// stream Target sets.
void ExportPagesToPdf(const QByteArray &Pages, const QString &Title, const std::function<void(PdfExportFilter &)> &Target)
{
    PreparedReport pages;
    pages.FromBytes(Pages);
    PdfExportFilter pdf;
    pdf.SetShowDialog(false);
    pdf.SetShowProgress(false);
    Target(pdf);
    pdf.Export(pages, Title);
}

} // namespace

void TReportsF::ExportPdf(const QByteArray &Pages, const QString &FileName)
{
    // The document title is the file name without its last extension: "offer.v2.pdf" gives
    // "offer.v2".
    ExportPagesToPdf(Pages, QFileInfo(FileName).completeBaseName(),
                     [&FileName](PdfExportFilter &Pdf) { Pdf.SetFileName(FileName); });
}

QByteArray TReportsF::PdfOfPages(const QByteArray &Pages)
{
    QBuffer buffer;
    // The buffer has to be open for writing before the export and is declared outside the
    // callback, so it outlives the filter that writes to it.
    buffer.open(QIODevice::WriteOnly);
    ExportPagesToPdf(Pages, TranslateText(QStringLiteral("{Предложение}")),
                     [&buffer](PdfExportFilter &Pdf) { Pdf.SetStream(&buffer); });
    return buffer.data();
}

int TReportsF::CurrentStandardReport() const
{
    return FHost->CurrentStandardReport();
}

QList<ReportOutputFile> TReportsF::LastRunOutputs() const
{
    QList<ReportOutputFile> files;
    for (const ReportOutput &output : FHost->ReportOutputs())
        files.append({output.Caption, output.FileName, output.Printer});
    return files;
}

void TReportsF::SetCurrentStandardReport(int NO)
{
    FHost->SetCurrentStandardReport(NO);
}

void TReportsF::ClearMainScript()
{
    // The main script is one engine that these calls work on in turn: clear, load, add functions,
    // compile, set variables, execute. What one call leaves there the next one uses.
    fsMAIN->Engine().Clear();
}

void TReportsF::LoadMainScript(int ID, int Slot, const QString &FileName)
{
    // the slot keeps its built-in text; an override is read at each load
    QStringList lines = ScriptTexts(Slot);
    // The list is a copy; if LoadScript leaves it unchanged, the built-in text goes to the engine.
    LoadScript(ID, lines, FileName);
    fsMAIN->Engine().SetLines(lines);
}

void TReportsF::AddCustomFunctions()
{
    AddCustomFunctions(fsMAIN->Engine());
}

bool TReportsF::CompileMainScript()
{
    return fsMAIN->Engine().Compile();
}

QString TReportsF::ScriptErrorMessage() const
{
    return fsMAIN->Engine().ErrorMessage();
}

QString TReportsF::ScriptErrorPosition() const
{
    const ScriptEngine &engine = fsMAIN->Engine();
    return QStringLiteral("%1:%2").arg(engine.ErrorLine()).arg(engine.ErrorColumn());
}

void TReportsF::SetScriptVariable(const QString &Name, const QVariant &Value)
{
    fsMAIN->Engine().SetVariable(Name, ScriptValueOf(Value));
}

QVariant TReportsF::ScriptVariable(const QString &Name) const
{
    return fsMAIN->Engine().Variable(Name).ToVariant();
}

void TReportsF::ExecuteMainScript()
{
    ScriptEngine &engine = fsMAIN->Engine();
    ScriptRunGuard guard(engine);
    // Locals are destroyed in reverse order, so the calculation engine is put back first and the
    // guard ends last, on success and on error alike.
    struct CalcEngineBack {
        ~CalcEngineBack() { RestoreCalcEngineAfterRun(); }
    } calcEngineBack;
    if (!engine.Execute())
        throw Exception(engine.ErrorMessage() + u' ' + ScriptErrorPosition());
}

// The readiness list that the orders window's script filled in the
// script library's string list Mode goes to the company's endpoint; the
// answer replaces it and is shown.
void TReportsF::HTTPStoreReady(int Mode)
{
    // Held by reference, so the answer that StoreReadyList puts in it reaches the script library's
    // list.
    QStringList &list = TFSD::Instance().StringList(Mode);
    ScriptHttpClient client;
    MessageDlg(StoreReadyList(client, UserReadyEndpoint(), list), TMsgDlgType::mtInformation, mbOK);
}

void TReportsF::CurrentOfferDocument(TECXMLParser &Document)
{
    // Cleared before the tests, so without a current position the document comes back empty and
    // not with an earlier one's content.
    Document.Clear();
    if (!DM || !DM->constructions->Active() || DM->constructions->IsEmpty())
        return;
    LoadFromBlob(Document, *DM->constructions->FieldByName(QStringLiteral("OFFER")), 0, 0, 0);
    // The prices are zeroed in the loaded document; the stored blob is not written.
    if (DM->PricesHidden())
        ZeroOfferPrices(Document.Root());
}
