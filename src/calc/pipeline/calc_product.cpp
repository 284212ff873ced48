// The calculation of one product: the stages in their fixed order over the
// global calculation state, each a private step below.

#include "calc/pipeline/calc_product.h"

#include "calc/stages/additional_items.h"
#include "calc/document/calc_document.h"
#include "calc/stages/calc_drawings.h"
#include "calc/pipeline/calc_entry.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_hooks.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/state/combined_list.h"
#include "calc/product/calc_variables.h"
#include "calc/matlist/companion_objects.h"
#include "calc/product/contour_cache.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "calc/stages/glass_units.h"
#include "calc/matlist/group_margins.h"
#include "calc/stages/impost_profiles.h"
#include "calc/stages/machining_placement.h"
#include "calc/stages/main_profiles.h"
#include "calc/document/man_data.h"
#include "calc/matlist/mat_list_groups.h"
#include "calc/matlist/mat_list_merge.h"
#include "calc/model_file/model_designer.h"
#include "calc/product/numbering_maps.h"
#include "calc/stages/pane_area_totals.h"
#include "calc/stages/pane_overrides.h"
#include "calc/product/product_checks.h"
#include "calc/product/product_constrs.h"
#include "calc/product/product_profile_lists.h"
#include "calc/product/product_variables.h"
#include "calc/stages/sash_assemblies.h"
#include "calc/stages/sash_fittings.h"
#include "calc/stages/special_profiles.h"
#include "calc/product/system_config.h"
#include "calc/matlist/spisok_rows.h"
#include "calc/stored/stock_search.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/xml_item.h"
#include "model/line_model/line_model_edits.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <algorithm>
#include <optional>

namespace {

// The model's background colours of a calculated product: ordinary, and
// virtual constructions drawn apart.
const QString PlainBackground = QStringLiteral("4278190080");   // FF000000
const QString VirtualBackground = QStringLiteral("4294901760"); // FFFF0000

TXMLItem *Child(TXMLItem *Item, const char *Name)
{
    return Item->NamedItem(QString::fromUtf8(Name));
}

TXMLItem *Level(int Level, const char *Name)
{
    return ProductLevelItem(Level, QString::fromUtf8(Name));
}

// One product calculation: the steps in their order, and the clean-up that
// runs on every path.
class ProductCalculation {
public:
    explicit ProductCalculation(CalcState &State) : S(State) {}
    ProductCalculation(const ProductCalculation &) = delete;
    ProductCalculation &operator=(const ProductCalculation &) = delete;

    void Run();
    void CleanUp();

private:
    void Progress(int Position);
    double ProfSys(const char *Field) const;

    void Prepare();
    void TakeSelections();
    void RaiseModelLevels();
    void CheckModel();
    void ProductVariables();
    void PanelMessages();
    void NumberProduct();
    void SpecialProfiles();
    void Margins();
    void CheckBars();
    void Sashes();
    void Glass();
    void FrameProfiles();
    void SashProfiles();
    void Imposts();
    void Beads();
    void ConstructionObjects();
    void PaneAndConstructionObjects();
    void WindowUnits();
    void MergeLists();
    void StoreResults();
    void ReportData();
    void Finish();
    void ShowMessages();

    // The global state, held by reference: what a step writes here is seen at once by the free
    // functions that reach it through Calc().
    CalcState &S;
    // Null until Prepare has asked the designer, which is why CleanUp tests it.
    TZkImage *FImage = nullptr;
    DataSet *FItems = nullptr; // curkompl while it notifies no controls
    // The model's contours read once, from the raised levels until the
    // report pictures are drawn.
    std::optional<ContourCacheScope> FContours;
    // Set even when no ShowProgress hook is installed; CleanUp tests the HideProgress hook on its
    // own.
    bool FProgressShown = false;
};

// The order is part of the result: a step reads what earlier ones left in the state, as MergeLists
// uses the sash table after Sashes and ReportData the rows merged before it. Nothing is caught
// here, so an exception from any step ends the run and reaches CalcProduct, which cleans up.
void ProductCalculation::Run()
{
    Prepare();
    TakeSelections();
    RaiseModelLevels();
    FContours.emplace(ProductContours());
    CheckModel();
    ProductVariables();
    PanelMessages();
    NumberProduct();
    SpecialProfiles();
    ApplyKomplPaneOverrides();
    // With KeepCalcLists set, the lists are not emptied here and the calculation goes on with what
    // they hold. The clearing has to come before Margins, which starts the first object walks.
    if (!S.KeepCalcLists)
        ClearCalcLists(true);
    Margins();
    CheckBars();
    Sashes();
    Glass();
    FrameProfiles();
    SashProfiles();
    Imposts();
    Beads();
    Progress(70);
    CalcAdditionalItems();
    ConstructionObjects();
    PaneAndConstructionObjects();
    Progress(95);
    // The drawings go through the view, which may touch the model.
    FContours.reset();
    DrawConstrAllModes(*FImage, *FImage->Data());
    MergeLists();
    StoreResults();
    ReportData();
    Finish();
}

// Called after success and after failure, so it can't assume that any step was reached: each thing
// is undone only if it was done. The members are reset as well, so a second call would not enable
// the controls or hide the progress again.
void ProductCalculation::CleanUp()
{
    FContours.reset();
    // Still on only if a level failed to build between the two SetCalc calls of RaiseModelLevels.
    if (FImage && FImage->Calc())
        FImage->SetCalc(false);
    if (FItems) {
        FItems->EnableControls();
        FItems = nullptr;
    }
    if (FProgressShown && S.Hooks.HideProgress)
        S.Hooks.HideProgress();
    FProgressShown = false;
    S.VirtualConstruction = false;
}

void ProductCalculation::Progress(int Position)
{
    if (S.Hooks.SetProgress)
        S.Hooks.SetProgress(Position);
}

double ProductCalculation::ProfSys(const char *Field) const
{
    return S.Environment().profsys().FieldByName(QString::fromLatin1(Field))->AsFloat();
}

// The state emptied, the model taken, the progress shown.
void ProductCalculation::Prepare()
{
    // The pointer may be null here; it isn't followed until S.Product() below has refused that
    // case.
    FImage = S.Designer().DesignerModel();
    S.ProductImage = FImage;
    S.Product(); // refuses when the designer holds no model
    if (!DMr)
        throw EDatabaseError(QStringLiteral("{Модуль расчета не создан}"));
    ResetCalcState();
    S.ResetAt(CalcResetPoint::FrameCellZero);

    const CalcPanelState &panel = S.Panel().State();
    // The plain colour is written first in either case, so the virtual colour left in the model by
    // an earlier calculation doesn't survive once the box is unticked.
    TXMLItem *background = Child(Child(FImage->Root(), "DConfig"), "GBlack");
    background->SetText(PlainBackground);
    if (panel.CheckBoxVirtual) {
        background->SetText(VirtualBackground);
        S.VirtualConstruction = true;
    }

    DataSet &items = S.Environment().curkompl();
    // The rows are walked and edited during the calculation, and bound controls would follow each
    // step. FItems is set straight after this call, so CleanUp pairs EnableControls with it
    // whatever fails later.
    items.DisableControls();
    FItems = &items;
    if (S.Hooks.ShowProgress)
        S.Hooks.ShowProgress(TranslateText(QStringLiteral("{Расчет}")));
    FProgressShown = true;
    Progress(0);

    S.ResetAt(CalcResetPoint::Messages);
}

// Margins, colours and the panel's systems; the lamination must name its side.
void ProductCalculation::TakeSelections()
{
    CalcPanel &panel = S.Panel();
    // The order counts: the margins are loaded and the document is reset before anything is
    // written to it, and the colours are copied after RefreshColorInfo. The configuration is built
    // last, from the state that ApplyExecute leaves.
    LoadPriceGroupMargins();
    DMr->Pricing.ModelTip = S.Designer().ModelTip();
    S.ResetAt(CalcResetPoint::CalculationDocument);
    panel.RefreshColorInfo();
    const CalcPanelState &colours = panel.State();
    S.ColorChoice = colours.ColorChoice;
    S.ColorSideA = colours.ColorSideA;
    S.ColorSideB = colours.ColorSideB;
    S.ColorMass = colours.ColorMass;
    S.CV = colours.CV;
    S.CN = colours.CN;
    S.ColorCode = colours.ColorCode;
    S.DrawingColor = colours.DrawingColor;
    Child(S.CalcXML.Root(), "FullColorName")->SetText(colours.FullColorName);
    // Choices from 2 up count as laminated, as in LaminatedSideFlags, and need a side A other than
    // 0. Side B isn't tested.
    if (S.ColorChoice >= 2 && S.ColorSideA == 0)
        throw Exception(QStringLiteral("{Необходимо выбрать тип ламинации}!"));

    // Starting value of the shape coefficient. Margins later saves the value reached by then in
    // ShapeCoefCopy, the base to which SetProductParams(-1) returns.
    S.ShapeCoef = 1.0;
    panel.ApplyExecute();
    // Read after ApplyExecute and from a fresh State(), so that a quantity this call brings up to
    // date is the one used.
    S.ProductQty = panel.State().ProductQty;
    BuildSystemConfigXML(Child(FImage->Root(), "Config"), panel.State().CheckBoxDistConstrTypes, 0.0);
}

// Every level rebuilt from the outline up, with the configuration just made.
void ProductCalculation::RaiseModelLevels()
{
    FImage->SetUMst(1.0);
    // The calculation flag is on only while the two levels are built, and CleanUp switches it off
    // if one of them raises.
    FImage->SetCalc(true);
    FImage->SetLevel(0);
    FImage->SetLevel(9);
    FImage->SetCalc(false);
    // One frame gives 0, three frames give 1 - 3 = -2.
    S.LineModel.SetCConturR(1 - Level(1, "Conturs")->Count());
}

// These checks stand before the lists are cleared and the first profile is calculated, so a model
// refused here stops the run early. They need the levels raised just before and the contours
// cached in Run.
void ProductCalculation::CheckModel()
{
    CalcPanel &panel = S.Panel();
    panel.TabSheetModelShow();
    panel.MoveDSToIDS();
    CalcProductConstrs();
    SumSashAreas();
    CheckSpecProfiles(true);
    CheckFrameContours();
}

void ProductCalculation::ProductVariables()
{
    SetProductVariables();
    FillUsedArticles();
    CheckItemParamScopes();
    // Taken after CheckItemParamScopes, which may rewrite PAR1 to PAR3 of items placed by a point.
    // WalkItemSnapshot reads these bytes and not the data set, so a later edit of curkompl doesn't
    // reach the item lines of sashes and panes.
    S.KomplSnapshot = S.Environment().curkompl().SaveToBytes();
    // Their values follow the impost stages.
    AppendGlobalVariable(QStringLiteral("КВОТСОЕДИВИЗДЕЛИИ"), QStringLiteral("0"));
    // Both names exist with 0 from here on, so a formula evaluated before Imposts has stored the
    // counts finds a value. They are added after CheckItemParamScopes has compared the items'
    // names with the globals.
    AppendGlobalVariable(QStringLiteral("КВОХСОЕДИВИЗДЕЛИИ"), QStringLiteral("0"));
    StoreParamsInCalcXML();
    S.ResetAt(CalcResetPoint::Panes);
}

// What the panel warns about, and the construction types it allows.
void ProductCalculation::PanelMessages()
{
    CalcPanel &panel = S.Panel();
    const CalcPanelState &state = panel.State();
    const FictitiousFlags fictitious = RefreshF(state.FBox1, state.FBox2, state.FBox3, HasOpeningSash(*FImage));
    // One warning covers the three flags, however many of them are set.
    if (fictitious.FR || fictitious.FST || fictitious.FSH)
        AddCalcWarning(QStringLiteral("Внимание! В конструкции присутствуют фиктивные элементы!"));
    if (state.OverlayColorIndex != 0)
        AddCalcWarning(QStringLiteral("Внимание! В конструкции установлены цвета накладок: ") +
                       state.OverlayColorName + QLatin1Char('!'));
    CheckConstructionTypes(state.CheckBoxDistConstrTypes);
    // Has to run before NonRectSashWarning is read; the state is asked for again below rather than
    // taken from the reference above.
    panel.ShowVNF();
    if (!panel.State().NonRectSashWarning.isEmpty())
        AddCalcWarning(panel.State().NonRectSashWarning);
    // The rows the walks make carry the order's number, the position and
    // the name of the colour shown.
    CalcEnvironment &environment = S.Environment();
    DMr->Objects.RowNo = environment.offers().FieldByName(QStringLiteral("No"))->AsString();
    DMr->Objects.RowPos = environment.constructions().FieldByName(QStringLiteral("POS"))->AsString();
    DMr->Objects.ColorName = state.LamColorName;
    S.MountingTotal = 0;
    Progress(1);
}

// Elements are named after the construction's ID; the profile lists and the
// numbering maps follow the model.
void ProductCalculation::NumberProduct()
{
    S.ResetAt(CalcResetPoint::Elements);
    IntToBase36(1, S.ElementNamePrefix, S.Environment().constructions().FieldByName(QStringLiteral("ID"))->AsInteger());
    S.ElementNamePrefix += QLatin1Char('_');
    FillProductProfileLists();
    FillNumberingMaps();
}

// The special profiles prepared: their area, their global profile
// parameters, and those the system does not know.
void ProductCalculation::SpecialProfiles()
{
    // The first of two calls. This one, with false, comes before the areas and parameters are
    // summed from the SProfiles rows; FrameProfiles makes the second with true, after the frame's
    // own profiles.
    CalcSpecialProfiles(false);
    TXMLItem *known = Child(Child(FImage->Root(), "Config"), "L0");
    TXMLItem *profiles = Child(S.CalcXML.Root(), "SProfiles");
    double area = 0;
    for (int i = 0; i < profiles->Count(); ++i) {
        TXMLItem *profile = profiles->SubItems(i);
        // L 2000 and WW 50 give 2000 / 1000 * 50 / 1000 = 0.1, which is square metres for sizes in
        // millimetres.
        area += Child(profile, "L")->AsFloat() / 1000 * Child(profile, "WW")->AsFloat() / 1000;
        for (int k = 1; k <= 5; ++k) {
            const QString name = QStringLiteral("PP") + QString::number(k);
            const int at = profile->IndexOfName(name);
            // A parameter the profile lacks is passed as 0, which leaves the stored value alone.
            // Because the check is on, two profiles giving PP1 the values 3 and 3 pass, while 3
            // and 5 are refused.
            SetGlobalParamChecked(name, true, at < 0 ? 0.0 : profile->SubItems(at)->AsFloat());
        }
        const QString name = Child(profile, "Name")->Text();
        if (known->IndexOfName(name) < 0)
            AddCalcWarning(FillPlaceholders(
                TranslateText(QStringLiteral("{Спец.профиль \"%s\" не существует в данной системе}!")), {name}));
    }
    S.SpecialProfileArea = area;
    SetGlobalParamChecked(QStringLiteral("ПЛОЩАДЬДОПОВ"), false, area);
    // ПЛОЩАДЬДОПОВ is set in both cases; this switch decides whether the area also enters the
    // product's total. With a total of 2.5 and an area of 0.1, ZS and ПЛОЩАДЬ become 2.6.
    // Otherwise the total stays and SpecialProfileArea goes back to 0, so code reading the field
    // sees no extra area although the variable keeps it.
    if (Child(S.Environment().GlobalConfigDoc().Root(), "IncSSqr")->AsBoolean()) {
        S.TotalArea += area;
        SetGlobalParamChecked(QStringLiteral("ZS"), false, S.TotalArea);
        SetGlobalParamChecked(QStringLiteral("ПЛОЩАДЬ"), false, S.TotalArea);
    } else {
        S.SpecialProfileArea = 0;
    }
}

void ProductCalculation::Margins()
{
    S.MarginCoef = 1.0;
    Progress(5);
    // SetProductParams for a single construction overwrites ShapeCoef with that construction's
    // margin. The call with -1 starts again from this copy, so the copy has to be made before the
    // first such call below.
    S.ShapeCoefCopy = S.ShapeCoef;
    SetProductParams(-1);
    const int frames = Level(1, "Conturs")->Count();
    Child(S.CalcXML.Root(), "Count")->SetAsInteger(S.ProductQty);
    // Product quantity times frame contours: 3 products of 2 frames give 6.
    Child(S.CalcXML.Root(), "CountQ")->SetAsInteger(S.ProductQty * frames);
    WalkMarginObjects();
    WalkPaneSizeObjects();
}

// The bars of the raised model agree with its frames before any is cut.
void ProductCalculation::CheckBars()
{
    S.ResetAt(CalcResetPoint::ProfileRows);
    CheckShtulpConfig();
    CheckElementCounts();
    CheckFrameVertices();
}

void ProductCalculation::Sashes()
{
    Progress(10);
    S.ResetAt(CalcResetPoint::Sashes);
    // Emptied before the assemblies are calculated, because MergeLists later pairs sash n with
    // child n - 1 of this item; a child left from before would shift the pairs.
    Child(S.CalcXML.Root(), "STVORKI")->Clear();
    // Sashes of level 2 come before those of level 4, the sashes within sashes.
    CalcSashAssemblies(2);
    CalcSashAssemblies(4);
    SetProductParams(-1);
    // The ten variables are written through the checked setter. With three sashes, numbers 4 to 10
    // pass 0, which doesn't replace a value already stored; sashes after the tenth get no variable
    // here.
    for (int n = 1; n <= 10; ++n)
        SetGlobalParamChecked(QStringLiteral("КОДОТКРЫВАНИЯ") + QString::number(n), true,
                              n <= S.SashCount ? S.SashTable[n].SashCode : 0);
    for (int n = 1; n <= S.SashCount; ++n)
        SumSashMaterialWeight(n);
}

void ProductCalculation::Glass()
{
    Progress(20);
    CalcGlassUnits(Level(6, "Conturs"));
    StorePaneNamesInConfig();
    AddDrawingsInOpenings();
}

void ProductCalculation::FrameProfiles()
{
    Progress(30);
    // StageNamesDoc is shared by the stages, so it is reset and given the names of the coming
    // stage just before each use. Without the reset the names of an earlier stage would still
    // stand in it.
    S.ResetAt(CalcResetPoint::StageNames);
    S.StageNamesDoc.Root()->New()->SetText(QStringLiteral("рама"));
    S.ResetAt(CalcResetPoint::ProfileStage);
    CalcFrameSashBeadProfiles({QStringLiteral("Основной профиль - РАМА"), S.StageNamesDoc.Root(), QStringLiteral("R"),
                               1, ProfSys("MINR"), Level(1, "FubConturs"), Level(1, "FubSashCodes"),
                               Level(1, "FubLines"), Level(1, "Lines"), Level(1, "Conturs"), Level(1, "ResultR1"), 1,
                               MainProfileStage::Frames, QStringLiteral("R")});
    CalcSpecialProfiles(true);
}

void ProductCalculation::SashProfiles()
{
    Progress(40);
    QString sashObject;
    const QString prefix = S.Panel().State().ProfileSystemPrefix;
    // The call fills sashObject, which becomes the second stage name below, so it has to come
    // before the names are stored.
    Form4().GetORName(S.Environment().profsys().FieldByName(QStringLiteral("OR4_ID"))->AsInteger(),
                      prefix + QStringLiteral("створка"), sashObject, QString());
    S.ResetAt(CalcResetPoint::StageNames);
    S.StageNamesDoc.Root()->New()->SetText(QStringLiteral("створка"));
    S.StageNamesDoc.Root()->New()->SetText(sashObject);
    S.ResetAt(CalcResetPoint::ProfileStage);
    const double minRadius = ProfSys("MINRS");
    CalcFrameSashBeadProfiles({QStringLiteral("Основной профиль - СТВОРКА"), S.StageNamesDoc.Root(),
                               QStringLiteral("S"), 3, minRadius, Level(2, "FubConturs"), Level(2, "FubSashCodes"),
                               Level(2, "FubLines"), Level(3, "Lines"), Level(2, "Conturs"), Level(2, "ResultR2"), 0,
                               MainProfileStage::Sashes, QStringLiteral("S1")});
    // Differs from the call above in its title, contours, result item, stage and last key: level 4
    // instead of 2, S2 instead of S1. The prepared lines of levels 2 and 3 are the same for both,
    // so a change to those arguments belongs in both calls.
    CalcFrameSashBeadProfiles({QStringLiteral("Основной профиль - СТВОРКА В СТВОРКЕ"), S.StageNamesDoc.Root(),
                               QStringLiteral("S"), 3, minRadius, Level(2, "FubConturs"), Level(2, "FubSashCodes"),
                               Level(2, "FubLines"), Level(3, "Lines"), Level(4, "Conturs"), Level(4, "ResultR4"), 0,
                               MainProfileStage::SashesInSashes, QStringLiteral("S2")});
}

void ProductCalculation::Imposts()
{
    Progress(50);
    // The impost stages count upwards, so both counters start from 0 here.
    S.TJointCount = 0;
    S.XJointCount = 0;
    S.ResetAt(CalcResetPoint::ProfileStage);
    // Lines of the sash level all count as imposts; lines of the frame level are split by LType, 0
    // for an impost and anything else for a shtulp. Two lines in ResultL3 and frame lines of types
    // 0, 0 and 1 give ImpostCount 4 and ShtulpCount 1.
    S.ImpostCount = Level(3, "ResultL3")->Count();
    S.ShtulpCount = 0;
    TXMLItem *frameLines = Level(1, "ResultL1");
    for (int i = 0; i < frameLines->Count(); ++i) {
        if (Child(frameLines->SubItems(i), "LType")->AsInteger() != 0)
            ++S.ShtulpCount;
        else
            ++S.ImpostCount;
    }
    for (const ImpostStageKind kind :
         {ImpostStageKind::FrameImposts, ImpostStageKind::Shtulps, ImpostStageKind::SashImposts})
        CalcImpostProfiles(ProductImpostStage(kind));
    // Waits for all three stages, since a cross joint is counted once from each of its lines and
    // the halving needs both.
    StoreJointCounts();
}

void ProductCalculation::Beads()
{
    Progress(60);
    S.ResetAt(CalcResetPoint::StageNames);
    S.StageNamesDoc.Root()->New()->SetText(QStringLiteral("штапик"));
    // Beads are made from the contours of level 5 alone: no prepared lines, no smallest radius and
    // no title are passed, so the called function has to accept the null items for this stage.
    CalcFrameSashBeadProfiles({QString(), S.StageNamesDoc.Root(), QString(), 0, 0, nullptr, nullptr, nullptr, nullptr,
                               Level(5, "Conturs"), Level(5, "ResultR5"), 0, MainProfileStage::Beads, QString()});
}

// The constructions' contours and variables, and the objects of the frames'
// profiles and of the options.
void ProductCalculation::ConstructionObjects()
{
    Progress(80);
    S.ResetAt(CalcResetPoint::ProductRows);
    LoadAllConstrContours(true);
    TXMLItem *params = Child(S.CalcXML.Root(), "ConstrParams");
    // Emptied first, so that a product with fewer constructions than the last one keeps no stale N
    // items.
    params->Clear();
    for (int n = 1; n <= S.ConstrCount; ++n) {
        // Slot 0 serves as scratch space. AddConstrVariables appends, so without this the lines of
        // construction 1 would also be written under N2.
        S.CalcRootVars[0].clear();
        AddConstrVariables(n, 0);
        TXMLItem *constr = params->New(QLatin1Char('N') + QString::number(n));
        // Turns each line back into a name and a value. In *КВОСТВОРОК=2 the equals sign is at 11,
        // so the name is the 10 characters from position 1 and the value is the rest from 12. A
        // line whose name is empty has the sign at 1 and is skipped.
        for (const QString &line : S.CalcRootVars[0]) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (line.startsWith(QLatin1Char('*')) && equals > 1)
                constr->NamedItem(line.mid(1, equals - 1))->SetText(line.mid(equals + 1));
        }
    }
    WalkFrameProfileObjects();
    WalkOptionObjects();
}

void ProductCalculation::PaneAndConstructionObjects()
{
    Progress(85);
    WalkGlassUnitObjects();
    CalcSashFittings();
    SetGlobalParamChecked(QStringLiteral("ИМПОСТОТОСИ"), false, S.MinCrossingDistance);
    const QString modelName = S.Designer().ModelName();
    for (int n = 1; n <= S.ConstrCount; ++n) {
        // Each construction's objects are walked before its stock search, and both are done for
        // one construction before the next begins.
        WalkConstructionObjects(n);
        SearchStockConstructions(n, modelName);
    }
    S.MountingTotal = 0;
    const MaterialList &installation = S.InstallationList;
    // Last is the index of the last row, not a count, hence the comparison with <=.
    for (int i = 0; i <= installation.Last; ++i) {
        const matlist &row = installation.Rows[size_t(i)];
        // Zero is tested first because mat_type is the divisor in the second half. Rows whose
        // quantity isn't positive add nothing.
        if (row.mat_type == 0 || row.qty * row.znach / row.mat_type <= 0)
            continue;
        // The recyclers percentage raises the quantity before the price is applied: recyclers 100,
        // znach 2, qty 3, mat_type 6 and prize 50 give 2 * 2 * 3 / 6 * 50 = 100.
        S.MountingTotal += (1 + row.recyclers / 100) * row.znach * row.qty / row.mat_type * row.prize;
    }
    WindowUnits();
}

// Window units are a figure beside the bill of materials: a product whose
// units cannot be counted still calculates, with the count -1 and a message
// saying so, never with the part summed before the failure.
void ProductCalculation::WindowUnits()
{
    S.WindowUnitCount = -1.0;
    try {
        WalkWindowUnitObjects();
        double count = 0;
        const MaterialList &units = S.WindowUnitList;
        for (int i = 0; i <= units.Last; ++i) {
            const matlist &row = units.Rows[size_t(i)];
            count += row.qty * row.znach * (1 + row.recyclers / 100);
        }
        // Assigned only after the whole list is summed, so a failure at any row leaves the -1 from
        // above.
        S.WindowUnitCount = count;
    } catch (const Exception &error) {
        // Rows that the failed walk had already added are reset too. Only Exception and its
        // descendants are caught; anything else ends the whole calculation through CalcProduct.
        S.ResetAt(CalcResetPoint::WindowUnits);
        const QString position = S.Environment().constructions().FieldByName(QStringLiteral("POS"))->AsString();
        AddCalcWarning(FillPlaceholders(
            TranslateText(QStringLiteral("{Оконные единицы не рассчитаны}! {Позиция} %s: %s")),
            {position, error.Message()}));
    }
}

void ProductCalculation::MergeLists()
{
    Progress(97);
    Form4().GetAdsToFurn(0);
    MergeMatLists();
    // The row objects' walk covers the sashes' fitting options too.
    CalcRowMachiningObjects();
    PlaceMachiningOperations();
    BuildMatListGroups();
    // Rows are dropped after merging, when their final quantities are known, and before
    // AssignPositionElementIDs below.
    RemoveNegligibleRows();
    MarkNonStandardRows();
    ReplaceCellRefsInCalc(S.CalcSpisok.Last, S.CalcSpisok.Rows);
    ResolveIndCells(S.CalcSpisok.Last, S.CalcSpisok.Rows);
    AssignPositionElementIDs();
    TXMLItem *sashes = Child(S.CalcXML.Root(), "STVORKI");
    // The sash table counts from 1 and the document's children from 0. The second bound stops the
    // loop if the document holds fewer sashes than the table.
    for (int n = 1; n <= S.SashCount && n <= sashes->Count(); ++n) {
        QString options;
        GetMatListSummary(QString(), S.SashTable[n].NOR, S.SashTable[n].NOS, options);
        Child(sashes->SubItems(n - 1), "ФурнитурныеОпции")->SetText(options);
    }
}

// The calculation document's stored sections and the manufacturing data.
void ProductCalculation::StoreResults()
{
    TXMLItem *root = S.CalcXML.Root();
    Child(root, "FastLoad")->SetAsInteger(1);
    Child(root, "FastCalc")->SetAsInteger(1);
    TXMLItem *rows = Child(root, "CALCU");
    // The three stored sections are refilled from the state; clearing comes first so that rows of
    // an earlier calculation don't stay in front of the new ones.
    rows->Clear();
    StoreSpecRowsToXML(rows, S.CalcSpisok.Last, S.CalcSpisok.Rows);
    TXMLItem *panes = Child(root, "Panes");
    panes->Clear();
    StorePanesToXML(panes);
    StoreCalcStateToXML(Child(root, "DrawPrms"));
    BuildManData();
}

// The cells expanded, the pane totals, and the data sets the reports read.
void ProductCalculation::ReportData()
{
    // Expands the rows in place, after StoreResults has written them. The CALCU section is thus
    // made from rows whose references aren't expanded yet, while the combined list and the report
    // sets get the expanded ones.
    ExpandAllCellRefs(S.CalcSpisok.Last, S.CalcSpisok.Rows);
    if (CombinedDocSwitch())
        AppendToCombinedList(S.CalcSpisok);
    CalcPaneAreaTotals();
    S.Panel().CorrectRedicts();
    const CalcEnvironment &environment = S.Environment();
    DataSet &current = environment.constructions_calculationU();
    // Emptied before the hook below loads the new rows, so the reports don't see two calculations
    // together. A closed data set is left alone.
    if (current.Active())
        EmptyClientDataSet(current);
    if (S.Hooks.LoadCurrSpisokInCU)
        S.Hooks.LoadCurrSpisokInCU(current);
    if (S.Hooks.StoreCalcPanes)
        S.Hooks.StoreCalcPanes();
    DataSet &offer = environment.constructions_calculation();
    if (offer.Active())
        EmptyClientDataSet(offer);
    // Without the data module the offer's set stays as emptied above.
    if (DM)
        DM->LoadSpisokInCUDataSet(S.KomPredList.Last, S.KomPredList.Rows, true, offer);
}

void ProductCalculation::Finish()
{
    Progress(100);
    // Set ahead of the last steps. Should one of them raise, CalcProduct invalidates the results
    // again, so the next call calculates.
    S.CalcCurrent = true;
    Form4().UpdateDevPriority();
    S.LineModel.SetDrawScale(1.0);

    // The glazing bars as the classic drawing keeps them, Y turned over.
    S.ResetAt(CalcResetPoint::GlazingBarLines);
    // The model measures Y from the other edge: with YMAX 1500, a bar end at YN 200 is stored as
    // 1300.
    const double top = Child(Child(FImage->LevelItem(0), "PARAMS"), "YMAX")->AsFloat();
    TXMLItem *bars = FImage->LevelItem(6)->NamedItem(QStringLiteral("Lines"));
    // At most 1000 bars are kept for this drawing; any beyond that are left out of it. The count
    // is set before the loop writes the lines, which are numbered from 1.
    const int count = std::min(bars->Count(), 1000);
    S.LineModel.SetLinedCount(count);
    for (int i = 0; i < count; ++i) {
        TXMLItem *bar = bars->SubItems(i);
        GlazingBarLine &line = S.LineModel.LINED(i + 1);
        line.x1 = Child(bar, "XN")->AsFloat();
        line.y1 = top - Child(bar, "YN")->AsFloat();
        line.x2 = Child(bar, "XK")->AsFloat();
        line.y2 = top - Child(bar, "YK")->AsFloat();
        line.PW = Child(bar, "PW")->AsInteger();
        line.PH = Child(bar, "PH")->AsInteger();
    }
    Form4().CheckShpros();
    CheckGroupDiscounts(); // not in the order server's service mode
    // Comes after the last checks, so that a message added by one of them is still shown.
    ShowMessages();

    S.PipelineScratchDoc.Clear();
    QStringList names;
    TXMLItem *profiles = S.KomPredProfiles.Root();
    for (int i = 0; i < profiles->Count(); ++i)
        names << Child(profiles->SubItems(i), "Name")->Text();
    S.ProfileConfigNames = names.join(QStringLiteral(" / "));
}

// Each message once, in order; shown together when the caller allows it.
void ProductCalculation::ShowMessages()
{
    TXMLItem *list = S.CalcMessageList.Root();
    QStringList texts;
    for (int i = 0; i < list->Count(); ++i)
        texts << Child(list->SubItems(i), "NAME")->Text();
    // SetProductParams runs several times in one calculation and can add the same sash warning on
    // each run.
    texts.removeDuplicates();
    texts.sort();
    // The texts were copied out above, so the list can be emptied and filled again with each text
    // once, in sorted order. This happens whether or not the dialog below is shown.
    S.CalcMessageList.Clear();
    for (const QString &text : texts)
        S.AddCalcMessage(text);
    if (S.ReportRefusals && S.ShowCalcWarnings && !texts.isEmpty())
        MessageDlg(texts.join(QStringLiteral(" * ")), TMsgDlgType::mtWarning, mbOK);
}

} // namespace

void StoreJointCounts()
{
    const CalcState &state = Calc();
    SetGlobalParamChecked(QStringLiteral("КВОТСОЕДИВИЗДЕЛИИ"), false, state.TJointCount);
    // The stages add 2 for a cross joint, one from each line, so a counter of 6 means 3 joints.
    // With the check off, a count of 0 is written as well.
    SetGlobalParamChecked(QStringLiteral("КВОХСОЕДИВИЗДЕЛИИ"), false, state.XJointCount / 2);
}

void CalcProduct()
{
    // Taken before the test of CalcCurrent, so a call made during a calculation is refused even
    // though Finish sets that flag before the run has ended.
    const CalculationGuard guard;
    CalcState &state = Calc();
    if (state.CalcCurrent)
        return;
    // Cleared before the run, so prices from an earlier calculation don't pass as valid while or
    // after the lists change.
    state.PriceValid = false;
    ProductCalculation calculation(state);
    try {
        calculation.Run();
    } catch (...) {
        // Results are invalidated first and the clean-up follows; the bare throw then hands the
        // same exception to the caller.
        state.InvalidateResults();
        calculation.CleanUp();
        throw;
    }
    // Stands outside the try block, so an exception raised by this clean-up doesn't lead to a
    // second one in the handler.
    calculation.CleanUp();
}
