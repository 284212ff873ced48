/*
 * Brings the calculation back to the state of a new construction and supplies small helpers that
 * fill or read that state. InitNewCalc drives the reset: it empties the classic model, seeds the
 * designer, then fills the panel in steps that build on each other, so their order matters. The
 * steps share the one CalcState from Calc() and write the panel through Panel.State(). With Act
 * set, the selections of a reference construction are laid over those defaults, read from a
 * document cached per order. The remaining functions describe panes, copy catalogue rows, sum
 * lists, number nodes and gather material lines and bars for production.
 */
#include "calc/stored/new_calc_setup.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/discount_bounds.h"
#include "calc/state/calc_state.h"
#include "calc/state/pane_fill.h"
#include "calc/model_file/model_designer.h"
#include "calc/model_file/model_file_globals.h"
#include "calc/model_file/model_reader.h"
#include "calc/stored/recalc_session.h"
#include "data/brsrv.h"
#include "data/matlist.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/utils/currency_values.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "model/line_model/line_model.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_statement.h"

#include <QDate>

#include <utility>

namespace {

constexpr int SeparateMountingSetting = 3;  // "Раздельный монтаж/демонтаж"
constexpr int MountingBySquareSetting = 14; // "Монтаж по квадратным местрам"
constexpr int MountingByLengthSetting = 18; // "Монтаж по погонным метрам"
constexpr int OverlayColourSetting = 7;     // "Разрешить выбор цвета накладок"
// Group 3, for example, is read as setting 1003.
constexpr int DiscountGroupSetting = 1000;  // + n: the name of discount group n

// Walks from the root one name at a time, so "MontConfig/WorkType" takes two NamedItem steps. The
// walk relies on NamedItem returning an item for each name, since the result is used at once for
// the next step.
TXMLItem *Path(TECXMLParser &Document, const QString &Path)
{
    TXMLItem *item = Document.Root();
    for (const QString &name : Path.split(QLatin1Char('/')))
        item = item->NamedItem(name);
    return item;
}

// The panel keeps its rates as text, so each number passes through here to get the same two
// decimals; a rate of 0 is written out and not left blank.
QString Rate(double Value)
{
    return FormatFloat(QStringLiteral("0.00"), Value);
}

// Each counter holds the last number handed out, not the next one, so 0 means that none has been
// given yet.
struct NodeCounters {
    int Nodes = 0; // USELS
    int Lines = 0; // POINTS
};

// The static makes one pair of counters for the whole program, shared by NextNodeNumber and
// ResetNodeNumbers.
NodeCounters &Counters()
{
    static NodeCounters counters;
    return counters;
}

// Empties the model in memory, its side tables and the current additions and articles. The node
// counters restart with it, so the lines and nodes of the next model are numbered from 1 again.
void ResetClassicModel(CalcState &State)
{
    ResetNodeNumbers();
    TLineModel &model = State.LineModel;
    model.SetLineCount(0);
    model.SetLinedCount(0);
    model.SetCConturS(0);
    model.SetCContur(0);
    model.SetCConturR(1);
    model.BAlign().REC.fill(0);
    // Points are cleared to -1 and not to 0 as the records above are, which keeps a cleared entry
    // distinct from a point at 0.
    model.BAlign().POINT.fill(-1.0);
    ModelFileGlobals &globals = ModelFile();
    globals.AProfile.clear();
    globals.SProfile.clear();
    globals.Regions.clear();
    globals.ARKAO = 0;
    // Pane captions are counted from 1, and MaxPane itself is included.
    for (int i = 1; i <= CalcState::MaxPane; ++i)
        State.PaneCaptions[i].clear();
    CalcEnvironment &environment = State.Environment();
    EmptyClientDataSet(environment.curkompl());
    EmptyClientDataSet(environment.curarticuls());
    // These two tables may be absent or closed, and are then skipped; the additions and articles
    // above are emptied without such a test.
    for (DataSet *set : {model.Points(), model.DesignLines()}) {
        if (set && set->Active())
            EmptyClientDataSet(*set);
    }
}

// The graphic model starts as a 1000 x 1000 rectangle on level 0.
void SeedDesigner(ModelDesigner &Designer)
{
    // A designer without a graphic model is left as it is.
    TZkImage *image = Designer.DesignerModel();
    if (!image)
        return;
    image->ClearDesigner();
    TXMLItem *contur = image->LevelItem(0)->NamedItem(QStringLiteral("Conturs"))->New(QStringLiteral("Item"));
    // The corners run around the outline, (0,0), (0,1000), (1000,1000), (1000,0), so neighbouring
    // points form the sides. The closing corner is not repeated.
    for (const auto &[x, y] : {std::pair{0, 0}, std::pair{0, 1000}, std::pair{1000, 1000}, std::pair{1000, 0}}) {
        TXMLItem *point = contur->New(QStringLiteral("Item"));
        point->NamedItem(QStringLiteral("X"))->SetAsInteger(x);
        point->NamedItem(QStringLiteral("Y"))->SetAsInteger(y);
        point->NamedItem(QStringLiteral("R"))->SetAsInteger(0);
    }
    // The level is selected only after its contour has been written.
    image->SetLevel(0);
}

// Gives the offer's date as year-month-day text. A missing field, a null and an invalid date all
// lead to today's date.
QString DateOr(DataSet &Offers, const char *Field)
{
    const ::Field *field = Offers.FindField(QString::fromLatin1(Field));
    const QDate date = field && !field->IsNull() ? field->AsDateTime().date() : QDate();
    return (date.isValid() ? date : QDate::currentDate()).toString(QStringLiteral("yyyy-MM-dd"));
}

// Puts the panel's plain fields back first; the mounting, discount and option steps that follow
// write over some of them, so this has to run before those steps.
void ResetPanelDefaults(CalcPanel &Panel, CalcState &State)
{
    CalcEnvironment &environment = State.Environment();
    CalcPanelState &panel = Panel.State();
    panel.Caption = QStringLiteral("{Панель расчета изделия}");
    panel.DraftVisible = false;
    panel.PriceInfo.clear();
    panel.Qty = 1;
    {
        // The glass unit is judged once the other selectors are set.
        const PaneTypeChangeDetached quiet(Panel);
        // A selector without items is skipped, as it has no entry 0 to select.
        for (int s = 0; s < int(PanelSelector::Count); ++s) {
            if (!Panel.Items(PanelSelector(s)).isEmpty())
                Panel.SelectItem(PanelSelector(s), 0);
        }
    }
    panel.RR.fill(QString());
    panel.MountingRates.fill(QString());
    panel.OfferDSC.clear();
    panel.DrawingDSC.clear();
    panel.ManDSC.clear();
    panel.MountingBox = panel.MountingOnlyBox = panel.DemountingBox = false;
    panel.OrderOptions.fill(false);
    panel.CheckBoxVirtual = panel.CheckBoxOptVeto = panel.CheckBoxDistConstrTypes = false;
    panel.FBox1 = panel.FBox2 = panel.FBox3 = false;
    // Only the values are cleared here; SetUpOfferOptions later sets the entries of the options it
    // finds in the cached tables.
    for (bool &option : panel.OfferOptions)
        option = false;

    // A price button appears only when its rate would show a different price. With rates 1.2 and
    // 1.2 only the first button is visible; with 1 and 1.2 only the second; with 1 and 1 neither.
    const ModelLoaderHooks &hooks = ModelLoad().Hooks;
    const double rate2 = EvalRateExpression(hooks.CurrencyRates[1]);
    const double rate3 = EvalRateExpression(hooks.CurrencyRates[2]);
    panel.ButtonPrice1Caption = CurrencySignOrDefault(hooks.CurrencySigns[1]);
    panel.ButtonPrice1Visible = rate2 != 1;
    panel.ButtonPrice2Caption = CurrencySignOrDefault(hooks.CurrencySigns[2]);
    panel.ButtonPrice2Visible = rate3 != 1 && rate3 != rate2;
    panel.ConstrToComplEnabled = environment.TableCacheDoc().Root()->NamedItem(QStringLiteral("is7Tip"))->AsBoolean();
    DataSet &offers = environment.offers();
    // This one works in reverse: the order parameter being set switches the choice off.
    panel.DistConstrTypesEnabled = !ModelLoad().Hooks.OrderParamSet(10072);
    panel.DistLamTypesEnabled = environment.Settings().Flag(OverlayColourSetting);
    panel.OfferDate = DateOr(offers, "ACTDATE");
    panel.ReadyDate = DateOr(offers, "ZREADYD");
}

// Fills eight rates and the mounting mode from one of two sources. The user's own configuration
// replaces the common settings as a whole when UserMont/Enable is on; the two are not mixed rate
// by rate.
void SetUpMounting(CalcPanel &Panel, CalcState &State)
{
    CalcEnvironment &environment = State.Environment();
    CalcPanelState &panel = Panel.State();
    TECXMLParser &global = environment.GlobalConfigDoc();
    TECXMLParser &user = environment.UserConfigDoc();
    // The caption depends on the common configuration even when the user's own mounting rates are
    // in force.
    panel.MountingCaption = Path(global, QStringLiteral("MontConfig/WorkType"))->AsInteger() == 3
                                ? QStringLiteral("Монтаж")
                                : QStringLiteral("{Монтаж}/{Демонтаж}");
    const bool userMounting = Path(user, QStringLiteral("UserMont/Enable"))->AsBoolean();
    panel.SeparateMounting = userMounting ? Path(user, QStringLiteral("UserMont/DistinctWork"))->AsBoolean()
                                          : environment.Settings().Flag(SeparateMountingSetting);
    panel.PanelMontVisible = true;
    if (userMounting) {
        // The order of the names is the order of the slots in MountingRates, so it must agree with
        // the slots 0 to 7 filled one by one in the other branch.
        const char *names[8] = {"MPerV", "DPerV", "MSV", "DSV", "MPV", "DPV", "MQV", "DQV"};
        for (int i = 0; i < 8; ++i)
            panel.MountingRates[i] = Rate(Path(user, QStringLiteral("UserMont/") + QString::fromLatin1(names[i]))->AsFloat());
        panel.MPRG = Path(user, QStringLiteral("UserMont/MontType"))->AsInteger();
    } else {
        DataSet &systems = environment.profsys();
        // The first two rates come from the current row of the profile systems; a table without
        // the field gives a rate of 0.
        const Field *mont = systems.FindField(QStringLiteral("MONTP"));
        const Field *demont = systems.FindField(QStringLiteral("DEMONTP"));
        panel.MountingRates[0] = Rate(mont ? mont->AsFloat() : 0);
        panel.MountingRates[1] = Rate(demont ? demont->AsFloat() : 0);
        const CalcSettings &settings = environment.Settings();
        const CalcSettings::SwitchedRates bySquare = settings.Rates(MountingBySquareSetting);
        const CalcSettings::SwitchedRates byLength = settings.Rates(MountingByLengthSetting);
        panel.MountingRates[2] = Rate(bySquare.F1);
        panel.MountingRates[3] = Rate(bySquare.F2);
        panel.MountingRates[4] = Rate(byLength.F1);
        panel.MountingRates[5] = Rate(byLength.F2);
        // The three tests run in rising priority, each overwriting the one before: with the square
        // and length settings both on, MPRG ends as 2, and counting by pieces gives 3 whatever the
        // others say.
        if (bySquare.On)
            panel.MPRG = 1;
        if (byLength.On)
            panel.MPRG = 2;
        panel.MountingRates[6] = Rate(Path(global, QStringLiteral("MontConfig/MontByCountMValue"))->AsFloat());
        panel.MountingRates[7] = Rate(Path(global, QStringLiteral("MontConfig/MontByCountDValue"))->AsFloat());
        if (Path(global, QStringLiteral("MontConfig/MontByCount"))->AsBoolean())
            panel.MPRG = 3;
    }
    // SetUpDiscountLines reads this flag to decide on the whole mounting panel, so it must be set
    // before that step.
    panel.MPRGVisible = Panel.IsMontControl();
    // Called once the rates and MPRG are in place, so that the handler works from the new values.
    Panel.MPRGClick();
}

// Sets all nine discounts to "0" and shows a line only where its group has a name. RR has ten
// entries; entry 0 belongs to no line and stays as the reset left it.
void SetUpDiscountLines(CalcPanel &Panel, CalcState &State)
{
    CalcPanelState &panel = Panel.State();
    const CalcSettings &settings = State.Environment().Settings();
    for (int n = 1; n <= 9; ++n) {
        panel.RR[n] = QStringLiteral("0");
        const QString name = settings.Text(DiscountGroupSetting + n);
        panel.DiscountLineVisible[n] = !name.isEmpty();
        panel.DiscountLabels[n] = n != 2 ? name : QString();
    }
    // SetUpMounting has made the panel visible; it is hidden again when there is no mounting mode
    // to choose.
    if (!panel.MPRGVisible)
        panel.PanelMontVisible = false;
}

// Rebuilds the option pages from the cached tables. The group list comes first because each option
// is then matched to a page by its position in that list.
void SetUpOfferOptions(CalcPanel &Panel, CalcState &State)
{
    CalcEnvironment &environment = State.Environment();
    CalcPanelState &panel = Panel.State();
    TXMLItem *options = environment.TableCacheDoc().Root()->NamedItem(QStringLiteral("OfferOptions"));
    TXMLItem *groups = environment.TableCacheDoc().Root()->NamedItem(QStringLiteral("OfferOptionsGroups"));
    panel.OfferOptionGroups.clear();
    for (int g = 0; g < groups->Count(); ++g)
        panel.OfferOptionGroups << groups->SubItems(g)->NamedItem(QStringLiteral("MAT"))->Text();
    panel.PageControlOptVisible = false;
    for (int i = 0; i < options->Count(); ++i) {
        TXMLItem *option = options->SubItems(i);
        const int id = option->NamedItem(QStringLiteral("ID"))->AsInteger();
        const QString groups = option->NamedItem(QStringLiteral("GROUP_IDS"))->Text();
        // Without a connection the user's groups cannot be checked, so only options open to
        // everyone, those with an empty group list, count as available.
        const bool member = BRSRV ? BRSRV->CheckInGroup(groups) : groups.isEmpty();
        const bool visible = member &&
                             option->NamedItem(QStringLiteral("NSID"))->AsInteger() == 0 &&
                             option->NamedItem(QStringLiteral("HIA"))->AsInteger() == 0;
        // Hidden options get their entries too, unchecked, so a lookup by ID finds every option of
        // the table.
        panel.OfferOptions[id] = false;
        panel.OfferOptionVisible[id] = visible;
        panel.OfferOptionCaptions[id] = option->NamedItem(QStringLiteral("NAME"))->Text() + QLatin1Char(' ');
        // The groups were made with the letter case ignored.
        const QString group = option->NamedItem(QStringLiteral("MAT"))->Text();
        // An option whose MAT equals no group name is given no page here. If two groups differ
        // only in letter case, the later one is taken.
        for (int g = 0; g < panel.OfferOptionGroups.size(); ++g) {
            if (panel.OfferOptionGroups.at(g).compare(group, Qt::CaseInsensitive) == 0)
                panel.OfferOptionGroup[id] = g;
        }
        // One visible option is enough to show the pages; hidden ones never turn them off again.
        panel.PageControlOptVisible = panel.PageControlOptVisible || visible;
    }
}

// Replaces the "0" that SetUpDiscountLines wrote, so it has to come after it. Discount 2 is not
// taken from the user's configuration and keeps its "0".
void TakeUserDiscounts(CalcPanel &Panel, CalcState &State)
{
    CalcEnvironment &environment = State.Environment();
    CalcPanelState &panel = Panel.State();
    TECXMLParser &user = environment.UserConfigDoc();
    for (int n = 1; n <= 9; ++n) {
        if (n != 2)
            panel.RR[n] = Path(user, QStringLiteral("GS/gs") + QString::number(n))->Text();
    }
    const Field *client = environment.offers().FindField(QStringLiteral("CLIENTID"));
    // Locate makes the offer's client the current row before SetClientRedicts is called; an offer
    // without a known client leaves the user's discounts as they are.
    if (client && environment.Clients().Locate(QStringLiteral("ID"), client->AsInteger()))
        Panel.SetClientRedicts();
}

// The first glass-unit template line (TIP -2) of a model's additions.
void AppendTemplateItem(DataSet &Items, TXMLItem *Root)
{
    // Looked up by index so that a model without additions can be told apart; the null then stops
    // the loop before its first pass.
    const int at = Root->IndexOfName(QStringLiteral("KOMPL"));
    TXMLItem *records = at < 0 ? nullptr : Root->SubItems(at);
    for (int i = 0; records && i < records->Count(); ++i) {
        TXMLItem *record = records->SubItems(i);
        const int tip = record->IndexOfName(QStringLiteral("TIP"));
        if (tip >= 0 && record->SubItems(tip)->AsInteger() == -2) {
            AppendRecord(Items, [&] { AssignToDataSet(*record, Items); });
            return;
        }
    }
}

} // namespace

// One document for the whole program. It carries the ID of its order in CRC/OID, which
// LoadLastConstrParams compares to see whether it still fits.
TECXMLParser &LastConstructionDoc()
{
    static TECXMLParser document;
    return document;
}

// The mounting step decides what the discount step shows, and the user's discounts overwrite the
// zeros of the discount step, so these calls cannot change places. The reference construction
// comes last, over finished defaults.
void InitNewCalc(CalcPanel &Panel, ModelDesigner &Designer, bool Act)
{
    CalcState &state = Calc();
    if (state.Hooks.RefreshCalcBase)
        state.Hooks.RefreshCalcBase();
    Recalc().AddedToOrder = false;
    // A new construction belongs to no stored order or position yet; a load
    // reads its own IDs after this.
    ModelLoad().LoadedModelOrderID = 0;
    ModelLoad().LoadedModelConstructionID = 0;
    Designer.ClearActivated();
    LoadDisablePanesFill();
    Designer.SetModelTip(7);
    ResetClassicModel(state);
    SeedDesigner(Designer);
    ResetPanelDefaults(Panel, state);
    SetUpMounting(Panel, state);
    SetUpDiscountLines(Panel, state);
    SetUpOfferOptions(Panel, state);
    TakeUserDiscounts(Panel, state);
    if (Act) {
        Panel.FilterPExecute();
        LoadLastConstrParams(Panel);
        // A model begun in the editor is a new construction even in the
        // designer of a stored one: the activation waits for it to be built
        // instead of calculating the start square.
        ModelLoad().ModelLoadedFlag = false;
        // The activation state is cleared once more right before FormActivate, after the filter
        // and the reference sections have been applied.
        Designer.ClearActivated();
        Designer.FormActivate();
    }
}

// The flag only turns the sort direction: with First the rows are ordered by rising id, otherwise
// by falling id, and one row is fetched either way. So first and last go by ID, not by date.
QByteArray ReferenceModelBlob(FbStatement &Query, int OrderID, bool First)
{
    Query.Prepare(QStringLiteral("select * from constructions where pid = ? order by id") +
                  (First ? QStringLiteral(" rows 1") : QStringLiteral(" desc rows 1")));
    Query.SetParam(0, OrderID);
    Query.Execute();
    QByteArray blob;
    if (Query.Fetch()) {
        // No row, no MODEL column and a null all leave the result empty.
        const int column = Query.ColumnIndex(QStringLiteral("MODEL"));
        if (column >= 0 && !Query.IsNull(column))
            blob = Query.Value(column).toByteArray();
    }
    // The statement belongs to the caller, so it is closed before returning; the bytes have
    // already been taken out.
    Query.Close();
    return blob;
}

// Fetches the reference model only when the cached one belongs to another order, then applies its
// sections and puts back discounts that are out of bounds. It needs an open offer, and raises
// EDatabaseError when it must fetch without a connection.
void LoadLastConstrParams(CalcPanel &Panel)
{
    CalcEnvironment &environment = Calc().Environment();
    const int order = environment.offers().FieldByName(QStringLiteral("ID"))->AsInteger();
    const int mode = environment.UserConfigDoc().Root()->NamedItem(QStringLiteral("LCP"))->NamedItem(QStringLiteral("Mode"))->AsInteger();
    TECXMLParser &reference = LastConstructionDoc();
    auto referenceOrder = [&] { return Path(reference, QStringLiteral("CRC/OID"))->AsInteger(); };
    if (referenceOrder() != order) {
        reference.Clear();
        if (!BRSRV)
            throw EDatabaseError(QStringLiteral("{Нет соединения с базой данных}"));
        // Mode 0 asks for the last construction of the order, any other value for the first.
        const QByteArray blob = ReferenceModelBlob(BRSRV->iwqo(), order, mode != 0);
        if (!blob.isEmpty())
            ReadModelDocument(blob, reference);
    }
    // The order is compared again after the fetch: an order without constructions leaves the
    // document cleared, and its sections must not be applied.
    if (mode == 2 || referenceOrder() != order)
        return;
    TXMLItem *root = reference.Root();
    LoadConfigSections(Panel, root, false);
    LoadMainProfilesSection(Panel, root, true, false);
    // A copy, taken before the price section can overwrite the register.
    const std::array<QString, 10> discounts = Panel.State().RR;
    LoadPriceParamsSection(Panel, root, false);
    // A discount the pricing refuses is not taken over: the register keeps
    // what the new construction started with.
    const auto refused = [](const QString &Text) {
        try {
            return !DiscountInBounds(XMLTextToFloat(Text));
        } catch (const Exception &) {
            // A text that cannot be read as a number is not judged by the bounds, so it stays as
            // the model gave it.
            return false;
        }
    };
    // Each discount is judged alone: if entry 3 held "5" and the model brings a refused value, "5"
    // returns while the accepted entries keep the model's values.
    for (std::size_t i = 0; i < discounts.size(); ++i) {
        if (refused(Panel.State().RR[i]))
            Panel.State().RR[i] = discounts[i];
    }
    DataSet &items = environment.curkompl();
    // Additions already present are left alone; the template line only fills an empty list, and
    // only when the user has the template switched on.
    if (items.IsEmpty() && Panel.State().PanesTemplateChecked)
        AppendTemplateItem(items, root);
}

// Two passes over the panes give the order, and the name check removes repeats across both. Panes
// A of type 2, B of type 1 and A of type 3 give "B / A".
QString GetPaneDSC()
{
    CalcState &state = Calc();
    const TLineModel &model = state.LineModel;
    QStringList names;
    for (const bool unitsFirst : {true, false}) {
        for (int i = 1; i <= model.CConturS() && i < state.CalcPanes.Length(); ++i) {
            // The activity test applies only up to CContur. With CContur 3 and CConturS 5, an
            // inactive pane 2 is skipped, while 4 and 5 are considered either way.
            if (!model.PaneActive(i) && i <= model.CContur())
                continue;
            const TPaneSize &pane = std::as_const(state.CalcPanes)[i];
            const bool wanted = unitsFirst ? pane.PaneType == 1 : pane.PaneType >= 2 && pane.PaneType <= 4;
            if (wanted && !names.contains(pane.name))
                names << pane.name;
        }
    }
    return names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral(" / "));
}

// The row must already be in edit or insert state, as values are set without opening or posting
// it. Most fields are overwritten; MAT and ZDESC can keep what the row holds.
void AddKomplToConstr(DataSet &Row, DataSet &Catalogue)
{
    // A field missing on either side is passed over, so tables with different columns can be used.
    // Updates, below, is required in the row.
    auto copy = [&](const QString &To, const QString &From) {
        Field *target = Row.FindField(To);
        const Field *source = Catalogue.FindField(From);
        if (target && source)
            target->SetValue(source->Value());
    };
    copy(QStringLiteral("KID"), QStringLiteral("ID"));
    copy(QStringLiteral("OR_ID"), QStringLiteral("OR_ID"));
    Row.FieldByName(QStringLiteral("Updates"))->SetAsInteger(1);
    copy(QStringLiteral("TIP"), QStringLiteral("TIP"));
    const Field *catalogueTip = Catalogue.FindField(QStringLiteral("TIP"));
    const Field *catalogueSize = Catalogue.FindField(QStringLiteral("SKSSIZE"));
    const Field *rowMat = Row.FindField(QStringLiteral("MAT"));
    // The row's own MAT survives only when it is filled and the catalogue row has TIP 2 and
    // SKSSIZE "-1"; in other cases the catalogue's value replaces it.
    const bool keepMat = rowMat && !rowMat->AsString().isEmpty() && catalogueTip && catalogueTip->AsInteger() == 2 &&
                         catalogueSize && catalogueSize->AsString() == QStringLiteral("-1");
    if (!keepMat)
        copy(QStringLiteral("MAT"), QStringLiteral("MAT"));
    const Field *rowDesc = Row.FindField(QStringLiteral("ZDESC"));
    // A description already in the row is kept.
    if (rowDesc && rowDesc->AsString().isEmpty())
        copy(QStringLiteral("ZDESC"), QStringLiteral("ZDESC"));
    QStringList fields = {QStringLiteral("MONT"), QStringLiteral("DEMONT"), QStringLiteral("SKSSIZE"),
                          QStringLiteral("SKP"), QStringLiteral("TN")};
    for (int i = 1; i <= 20; ++i)
        fields << QStringLiteral("GP") + QString::number(i);
    for (int i = 1; i <= 9; ++i)
        fields << QStringLiteral("UP") + QString::number(i);
    fields << QStringLiteral("MQTY") << QStringLiteral("MPERCENT") << QStringLiteral("MLENGTH")
           << QStringLiteral("MinMont") << QStringLiteral("TNS") << QStringLiteral("TNPSD") << QStringLiteral("TNLD")
           << QStringLiteral("TNMLN") << QStringLiteral("TNMLV") << QStringLiteral("RoundValue")
           << QStringLiteral("CSH") << QStringLiteral("CSW") << QStringLiteral("NPOS") << QStringLiteral("NPOSF")
           << QStringLiteral("PQ") << QStringLiteral("PL") << QStringLiteral("SConfig") << QStringLiteral("UN90")
           << QStringLiteral("MarkNL") << QStringLiteral("HIQ");
    // These fields bear the same name in both tables, unlike KID, which is taken from the
    // catalogue's ID.
    for (const QString &field : fields)
        copy(field, field);
}

// The first list sets how many positions count. With lists (a, b) and (1,5; x; 4), index 1 gives
// 1.5: x is no number and 4 lies beyond the first list's two positions.
double CalcZSUM(const std::vector<QStringList> &Lists, int Index)
{
    if (Lists.empty() || Index < 0 || std::size_t(Index) >= Lists.size())
        throw ERangeError(QStringLiteral("{Неверный номер списка}: %d"), {QString::number(Index)});
    double sum = 0;
    const QStringList &list = Lists[std::size_t(Index)];
    for (int i = 0; i < Lists.front().size() && i < list.size(); ++i) {
        bool ok = false;
        const double value = QString(list[i]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (ok)
            sum += value;
    }
    return sum;
}

// Counts up before returning, so the first ID after a reset is 1. Nodes and lines are numbered
// independently.
int NextNodeNumber(const QString &Name)
{
    const QString name = Name.toUpper();
    if (name == QLatin1String("USELS"))
        return ++Counters().Nodes;
    if (name == QLatin1String("POINTS"))
        return ++Counters().Lines;
    return 0;
}

void ResetNodeNumbers()
{
    Counters() = NodeCounters();
}

// Last is the index of the last filled row, while Rows may be longer; readers go by Last.
MaterialList &ProductionMatList()
{
    static MaterialList buffer;
    return buffer;
}

// Nothing is appended for a negative Last, and a Last beyond the list raises ERangeError before
// the buffer is touched.
void AddSpisok(int Last, const MaterialList &List)
{
    if (Last < 0)
        return;
    if (Last >= int(List.Rows.size()))
        throw ERangeError(QStringLiteral("{Неверный индекс списка}: %d"), {QString::number(Last)});
    CalcEnvironment &environment = Calc().Environment();
    const int order = environment.offers().FieldByName(QStringLiteral("ID"))->AsInteger();
    const int construction = environment.constructions().FieldByName(QStringLiteral("ID"))->AsInteger();
    MaterialList &buffer = ProductionMatList();
    // With buffer.Last 4 and Last 2, eight rows are needed: the new ones go to 5, 6 and 7, and
    // buffer.Last becomes 7.
    const std::size_t needed = std::size_t(buffer.Last + Last + 2);
    if (buffer.Rows.size() < needed)
        buffer.Rows.resize(needed);
    for (int i = 0; i <= Last; ++i) {
        matlist &row = buffer.Rows[std::size_t(buffer.Last + 1 + i)];
        row = List.Rows[std::size_t(i)];
        // The IDs are written to the copy in the buffer, so the caller's list stays unchanged.
        row.o_id = order;
        row.c_id = construction;
    }
    buffer.Last += Last + 1;
}

// The caller sizes the records beforehand. The size is checked before anything is written, and
// records beyond the element count keep their contents.
void SaveBarsToBuf(std::vector<BarRecord> &Bars)
{
    const ElementRegistry &elements = Calc().CalcElements;
    if (elements.Count() > int(Bars.size()))
        throw ERangeError(QStringLiteral("{Неверный индекс элемента}: %d"), {QString::number(Bars.size())});
    for (int i = 0; i < elements.Count(); ++i) {
        const std::size_t at = std::size_t(i);
        // A column shorter than the registry gives 0 for the elements it does not reach.
        const auto value = [at](const std::vector<int> &Column) { return at < Column.size() ? Column[at] : 0; };
        Bars[at] = {elements.Names[i], value(elements.NOR), value(elements.NOS), value(elements.Q)};
    }
}
