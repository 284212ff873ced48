/*
 * Publishes the product's data as global variables and runs the calculation over the root objects
 * built from its constructions, profiles, options and panes. SetProductVariables comes first,
 * since StoreParamsInCalcXML copies the list it fills and the pane walk reads a value back from
 * it. A walk resets the slots with StartRoots, fills them through NewSlot and CopyLastSlot, and
 * hands them to WalkCalcRoots with the list that receives the rows. Names, variables, quantities
 * and requisites of the roots are parallel arrays in CalcState, tied together by slot number.
 * WalkConstructionObjects weighs rows found in the material lists, so the walks that fill those
 * must precede it.
 */
#include "calc/product/product_variables.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/state/global_variables.h"
#include "calc/product/calc_variables.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "calc/matlist/group_margins.h"
#include "calc/product/product_constrs.h"
#include "data/brsrv.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "model/geometry/contur_geometry.h"
#include "model/line_model/line_model_edits.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QHash>
#include <QSet>
#include <QList>

#include <algorithm>

namespace {

// The product calculation runs only for models of the graphic editor.
constexpr int GraphicModelTip = 7;

QString Flag(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

// Names are decoded as UTF-8 because many of them are Cyrillic; a Latin-1 conversion would turn
// them into different names.
void Append(const char *Name, const QString &Value)
{
    AppendGlobalVariable(QString::fromUtf8(Name), Value);
}

// Integer arguments arrive here too, converted to double, and so get the same number format as
// real values.
void Append(const char *Name, double Value)
{
    Append(Name, VariableNumber(Value));
}

// One value under several names.
void AppendAll(std::initializer_list<const char *> Names, const QString &Value)
{
    for (const char *name : Names)
        Append(name, Value);
}

// The value comes from the set's current row, so whoever positions the set decides what the
// calculation sees.
const Field &CurrentField(const DataSet &Set, const char *Name)
{
    return *Set.FieldByName(QLatin1String(Name));
}

TXMLItem *TableCacheItem(const QString &Name)
{
    return Calc().Environment().TableCacheDoc().Root()->NamedItem(Name);
}

QString ObjectName(int ID, const QString &Fallback)
{
    QString name;
    Form4().GetORName(ID, Fallback, name, QString());
    return name;
}

// The object of a profile-system reference (OR1_ID ...) or, without one,
// the profile system's prefix and Base.
QString SystemObjectName(const char *Reference, const char *Base)
{
    const CalcState &state = Calc();
    return ObjectName(CurrentField(state.Environment().profsys(), Reference).AsInteger(),
                      state.Panel().State().ProfileSystemPrefix + QString::fromUtf8(Base));
}

// With CurrentSlot at -1 the first NewSlot takes slot 0. The names must be cleared because they
// are appended, whereas the other arrays are overwritten slot by slot as NewSlot reaches them.
void StartRoots()
{
    CalcState &state = Calc();
    state.CurrentSlot = -1;
    state.CalcRootNames.clear();
}

// The next slot, its variable list emptied, named Name with the given
// quantity and requisites.
int NewSlot(const QString &Name, int Qty, const ttipr &Req)
{
    CalcState &state = Calc();
    // The name is appended while the other three arrays are written by index, so a slot matches
    // its name only if slots are taken one after another from StartRoots on.
    const int slot = state.CurrentSlot + 1;
    state.CalcRootVars[slot].clear();
    state.CalcRootQty[slot] = Qty;
    state.CalcRootReq[slot] = Req;
    state.CurrentSlot = slot;
    state.CalcRootNames << Name;
    return slot;
}

// A copy of the last slot under a second name.
void CopyLastSlot(const QString &Name)
{
    CalcState &state = Calc();
    // The copy is made before CurrentSlot advances; after the increment the source would be the
    // new slot itself. Variables added to the first slot later do not reach the copy, so callers
    // finish the slot first.
    CopyCalcObjectVars(state.CurrentSlot, state.CurrentSlot + 1);
    ++state.CurrentSlot;
    state.CalcRootNames << Name;
}

// The requisites of a construction object: vh one blank, nor its number.
ttipr ConstructionReq(const ConstrRecord &Constr)
{
    ttipr req;
    req.vh = QStringLiteral(" ");
    req.nor = Constr.ConstrNo;
    return req;
}

void AddSizeLines(QStringList &Vars, const ConstrRecord &Constr)
{
    Vars << VariableLine(QStringLiteral("ШИРИНА"), VariableNumber(Constr.W))
         << VariableLine(QStringLiteral("ВЫСОТА"), VariableNumber(Constr.H));
}

// The next slot: the system's construction object of construction n, with
// the size lines, Extra and the construction's variables.
void ConstructionSlot(int n, const QStringList &Extra)
{
    CalcState &state = Calc();
    const ConstrRecord &constr = state.ConstrTable[n];
    const int slot = NewSlot(SystemObjectName("OR1_ID", "Конструкция"), state.ProductQty, ConstructionReq(constr));
    AddSizeLines(state.CalcRootVars[slot], constr);
    state.CalcRootVars[slot] << Extra;
    AddConstrVariables(n, slot);
}

// The level-6 contours: whether one is not a rectangle, whether one has an arc.
struct GlassShape {
    bool NonRect = false;
    bool Arched = false;
};

// Each flag stays set once a contour has raised it, and a product without level-6 contours leaves
// both false.
GlassShape ProductGlassShape()
{
    GlassShape shape;
    const TXMLItem *conturs = ProductLevelItem(6, QStringLiteral("Conturs"));
    for (int i = 0; i < conturs->SubItemCount(); ++i) {
        const ConturPoints points = ReadContur(conturs->SubItems(i));
        shape.NonRect = shape.NonRect || !IsConturRectangle(points);
        shape.Arched = shape.Arched || CountArcEdges(points) > 0;
    }
    return shape;
}

// Installation together: MV the joint box and DMV 0; apart: the two boxes.
void AppendInstallation()
{
    const CalcEnvironment &environment = Calc().Environment();
    const CalcPanelState &panel = Calc().Panel().State();
    TXMLItem *mounting = environment.UserConfigDoc().Root()->NamedItem(QStringLiteral("UserMont"));
    // An enabled UserMont decides through its own DistinctWork, otherwise settings flag 3 does.
    // For example, working apart with MountingOnlyBox off and DemountingBox on gives MV 0 and DMV
    // 1; working together with MountingBox on gives MV 1 and DMV 0, whatever DemountingBox says.
    const bool apart = mounting->NamedItem(QStringLiteral("Enable"))->AsBoolean()
                           ? mounting->NamedItem(QStringLiteral("DistinctWork"))->AsBoolean()
                           : environment.Settings().Flag(3);
    const QString mv = Flag(apart ? panel.MountingOnlyBox : panel.MountingBox);
    const QString dmv = Flag(apart && panel.DemountingBox);
    Append("MV", mv);
    Append("DMV", dmv);
    Append("МОНТАЖ", mv);
    Append("ДЕМОНТАЖ", dmv);
}

void AppendSizes()
{
    const CalcState &state = Calc();
    // At least three sets of sizes are published, so the names numbered 1 to 3 exist for any
    // product. With two constructions GH3 and GW3 are "0"; with five, the numbers run to 5.
    for (int n = 1; n <= std::max(state.ConstrCount, 3); ++n) {
        const bool exists = n <= state.ConstrCount;
        const QString h = exists ? RoundedNumber(state.ConstrTable[n].H) : QStringLiteral("0");
        const QString w = exists ? RoundedNumber(state.ConstrTable[n].W) : QStringLiteral("0");
        const QString number = QString::number(n);
        AppendGlobalVariable(QStringLiteral("GH") + number, h);
        AppendGlobalVariable(QStringLiteral("ВЫСОТА") + number, h);
        AppendGlobalVariable(QStringLiteral("GW") + number, w);
        AppendGlobalVariable(QStringLiteral("ШИРИНА") + number, w);
    }
}

} // namespace

void AppendGlobalVariable(const QString &Name, const QString &Value)
{
    AppendGlobal(Calc(), Name, Value);
}

// Runs the calculation over the slots filled since StartRoots and passes List's rows and last
// index to receive the result. It does not reset List itself: a caller that needs a fresh list
// calls ResetAt beforehand. The calculation module must already exist, otherwise EDatabaseError is
// raised before anything is walked.
void WalkCalcRoots(MaterialList &List)
{
    if (!DMr)
        throw EDatabaseError(QStringLiteral("{Модуль расчета не создан}"));
    CalcState &state = Calc();
    DMr->_GetMatList(List.Rows, List.Last, state.CalcRootNames, state.CalcRootVars, state.CalcRootQty,
                     state.CalcRootReq, true, false);
}

// Resets at the GlobalVariables point and then publishes the values one by one, from the current
// rows of the environment's data sets, the panel state and the totals already in CalcState. The
// data sets must therefore stand on the chosen rows, and the constructions and areas must be
// calculated beforehand. It also updates ShapeCoef and ProductNoPane, which are state fields and
// not variables.
void SetProductVariables()
{
    CalcState &state = Calc();
    const CalcEnvironment &environment = state.Environment();
    const CalcPanelState &panel = state.Panel().State();
    state.ResetAt(CalcResetPoint::GlobalVariables);

    const DataSet &profsys = environment.profsys();
    const DataSet &offers = environment.offers();
    Append("PSID", CurrentField(profsys, "ID").AsInteger());
    Append("СВАРКА", CurrentField(profsys, "SV").AsFloat());
    Append("FSID", CurrentField(environment.furn(), "ID").AsInteger());
    // This is the position of the current row in the set, not its ID.
    Append("НОМЕРИЗДЕЛИЯ", environment.constructions().RecNo());
    // Without a logged-in user there is no group.
    Append("GROUP_ID", BRSRV ? BRSRV->_UserGroup : 0);
    Append("CLIENTS_ID", CurrentField(offers, "ClientID").AsInteger());
    Append("CLIENTSTYPE_ID", state.ClientTypeID);
    Append("DIRECT_ID", CurrentField(offers, "DirectID").AsInteger());
    Append("REGION_ID", CurrentField(environment.Regions(), "ID").AsInteger());
    Append("R_ID", panel.FrameArticleID);
    Append("S_ID", panel.SashArticleID);
    Append("SSH_ID", panel.ShtulpArticleID);
    Append("SSH_W", panel.ShtulpWidth);

    // A laminated product has a colour of at least 1 even when ColorCode is 0, and any other
    // product has 0 even when ColorCode is set. The default decor below relies on this, as it
    // tests colour against 0. The sides are joined as "A/B", the form StoreParamsInCalcXML splits
    // again.
    const bool laminated = state.ColorChoice >= 2;
    const QString sides = QString::number(state.ColorSideA) + QLatin1Char('/') + QString::number(state.ColorSideB);
    const int colour = laminated ? std::max(state.ColorCode, 1) : 0;
    Append("C", state.ColorChoice);
    Append("CT", sides);
    Append("ЦВЕТ", QString::number(unsigned(colour)));
    Append("ЛАМИНАЦИЯ", sides);
    AppendAll({"CV", "ЦФВ"}, QString::number(state.CV));
    AppendAll({"CN", "ЦФН"}, QString::number(state.CN));
    AppendAll({"M", "МАССА"}, QString::number(state.ColorMass));
    Append("ЦНФ", QString::number(state.CV));
    Append("ЦЛВ", LaminatedSideFlags(state.ColorChoice, state.ColorSideA, state.ColorSideB, 1));
    Append("ЦЛН", LaminatedSideFlags(state.ColorChoice, state.ColorSideA, state.ColorSideB, 2));

    Append("F", TableCacheItem(QStringLiteral("ConstrTypes"))
                    ->NamedItem(panel.ConstrTypeName)
                    ->NamedItem(QStringLiteral("F"))
                    ->AsInteger());
    Append("FT", CurrentField(environment.constrtypes(), "FT").AsInteger());
    Append("GT", panel.PaneTypeIndex);
    AppendAll({"QTY", "КВОИЗДЕЛИЙ"}, QString::number(panel.Qty));
    AppendAll({"QTYC", "КВОКОНСТРУКЦИЙ"}, QString::number(state.ConstrCount));
    AppendAll({"ZS", "ПЛОЩАДЬ"}, VariableNumber(state.TotalArea));
    Append("ПЛОЩАДЬН", state.NonRectArea);
    const GlassShape shape = ProductGlassShape();
    Append("НЕСТАНДАРТ", Flag(shape.NonRect));
    AppendAll({"ZSS", "ПЛОЩАДЬСТВОРОК"}, VariableNumber(state.SashArea));
    Append("ПЛОЩАДЬСТВОРОКН", state.NonRectSashArea);
    AppendAll({"ZP", "ПЕРИМЕТР"}, VariableNumber(state.TotalPerimeter));
    Append("ДЕКОР", CurrentField(environment.FDecors(), "CODE").AsInteger());
    Append("ДЕКОРПОУМОЛЧАНИЮ", colour != 0 ? CurrentField(environment.LamTypes(), "FDECOR").AsInteger() : 0);
    const DataSet &seals = environment.Utypes();
    Append("UT", TableCacheItem(QStringLiteral("UTypes"))
                     ->NamedItem(CurrentField(seals, "ID").AsString())
                     ->NamedItem(QStringLiteral("UT"))
                     ->AsInteger());
    Append("УПЛОТНИТЕЛЬ", CurrentField(seals, "U").AsInteger());
    Append("MT", GraphicModelTip);
    AppendAll({"MP", "ПОРОГ"}, QString::number(panel.ThresholdIndicator));
    Append("ТСТВОРКА", Flag(panel.LamSidesSwapped));
    AppendSizes();
    AppendInstallation();

    const FictitiousFlags fictitious =
        RefreshF(panel.FBox1, panel.FBox2, panel.FBox3, HasOpeningSash(state.Product()));
    AppendAll({"FR", "ФР"}, Flag(fictitious.FR));
    AppendAll({"FST", "ФС"}, Flag(fictitious.FST));
    AppendAll({"FSH", "ФШ"}, Flag(fictitious.FSH));
    const DataSet &panes = environment.panetypes();
    Append("ШИРИНАПАКЕТАПОУМОЛЧАНИЮ", CurrentField(panes, "W").AsFloat());
    Append("ТОЛЩИНАПАКЕТАПОУМОЛЧАНИЮ", CurrentField(panes, "W").AsFloat());
    Append("КВОКАМЕРПОУМОЛЧАНИЮ", CurrentField(panes, "QS").AsFloat());
    AppendAll({"IR", "АРКА"}, Flag(shape.Arched));
    for (int k = 1; k <= 20; ++k)
        SetGlobalParamChecked(QStringLiteral("GP") + QString::number(k), true, 0.0);
    // The options are stored from index 0, so ОПЦИЯ1 reads OrderOptions[0]. RR below is indexed by
    // the variable's own number: R1 reads RR[1], and RR[0] is not published.
    for (int k = 1; k <= 5; ++k)
        AppendGlobalVariable(QStringLiteral("ОПЦИЯ") + QString::number(k), Flag(panel.OrderOptions[size_t(k - 1)]));
    for (int k = 1; k <= 9; ++k)
        AppendGlobalVariable(QLatin1Char('R') + QString::number(k), panel.RR[size_t(k)]);

    const CalcSettings &settings = environment.Settings();
    // The coefficient is only ever raised here, and both conditions can apply to one product.
    // Starting from 1, with a polygon coefficient of 1.2, setting 310 at 1.3 and an arch
    // coefficient of 1.25, a product having both shapes ends at 1.3, not at a product of the
    // factors.
    if (shape.NonRect)
        state.ShapeCoef = std::max({state.ShapeCoef, settings.ModelCoefficient(CalcSettings::PolygonModel), settings.Float(310)});
    if (shape.Arched)
        state.ShapeCoef = std::max(state.ShapeCoef, settings.ModelCoefficient(CalcSettings::ArchModel));
    state.ProductNoPane = CurrentField(panes, "NOPANE").AsInteger() != 0;
}

// Writes the global variables as they stand into Params, replacing the previous children. A value
// of the form "A/B" is split at the first slash: "3/7" stores Value 3 and ValueI 7, while "5"
// stores 5 in both. Variables changed afterwards are not reflected until the next call.
void StoreParamsInCalcXML()
{
    CalcState &state = Calc();
    TXMLItem *params = state.CalcXML.Root()->NamedItem(QStringLiteral("Params"));
    params->Clear();
    for (int i = 0; i < state.GlobalVarNames.size(); ++i) {
        const QString &text = state.GlobalVarValues.at(i);
        TXMLItem *child = params->New(state.GlobalVarNames.at(i));
        const double value = XMLTextToFloat(text.section(QLatin1Char('/'), 0, 0));
        const int slash = text.indexOf(QLatin1Char('/'));
        child->NamedItem(QStringLiteral("Value"))->SetAsFloat(value);
        child->NamedItem(QStringLiteral("ValueI"))->SetAsFloat(slash < 0 ? value : XMLTextToFloat(text.mid(slash + 1)));
    }
}

// Finds the margin coefficient of each construction by walking one margin object and adding up its
// rows. ProductList serves as the working list and is reset for each construction, so this belongs
// before the walks whose product rows are to be kept. The upper bound of at least 1 means record 1
// is handled even when there are no constructions. Afterwards state.MarginCoef holds the value of
// the last construction handled.
void WalkMarginObjects()
{
    CalcState &state = Calc();
    for (int n = 1; n <= std::max(state.ConstrCount, 1); ++n) {
        ConstrRecord &constr = state.ConstrTable[n];
        constr.MarginCoef = 1;
        // SetProductParams takes the construction number less one, so ConstrNo 3 passes 2; the
        // walks below apply the same shift to NOR. Both coefficients are put at 1 around this
        // call, so whatever reads them during the walk finds a neutral factor.
        SetProductParams(constr.ConstrNo - 1);
        state.MarginCoef = 1;
        state.ResetAt(CalcResetPoint::ProductRows);
        StartRoots();
        // The margin object keeps whatever requisites slot 0 holds.
        state.CurrentSlot = 0;
        state.CalcRootVars[0].clear();
        AddConstrVariables(n, 0);
        state.CalcRootQty[0] = 1;
        state.CalcRootNames << QStringLiteral("Наценки");
        WalkCalcRoots(state.ProductList);
        // Last is the index of the last row, not a count, hence the inclusive bound. Rows with qty
        // 1, znach 0.2 and qty 2, znach 0.05 give 1 + 0.2 + 0.1 = 1.3.
        for (int r = 0; r <= state.ProductList.Last; ++r)
            state.MarginCoef += state.ProductList.Rows[size_t(r)].qty * state.ProductList.Rows[size_t(r)].znach;
        constr.MarginCoef = state.MarginCoef;
    }
}

// Puts the constructions into one set of roots and walks them once, two slots apiece: two
// constructions fill slots 0 to 3, with the system's object in 0 and 2 and its copy in 1 and 3.
// Unless ChangePaneSizes is 1 it returns before touching either the slots or PaneSizeConstrList.
void WalkPaneSizeObjects()
{
    CalcState &state = Calc();
    if (CurrentField(state.Environment().constrtypes(), "ChangePaneSizes").AsInteger() != 1)
        return;
    StartRoots();
    for (int n = 1; n <= state.ConstrCount; ++n) {
        ConstructionSlot(n, {});
        CopyLastSlot(QStringLiteral("Конструкция"));
    }
    state.ResetAt(CalcResetPoint::PaneSizeConstructions);
    WalkCalcRoots(state.PaneSizeConstrList);
}

// Walks the profile rows frame by frame, because SetProductParams applies to one frame at a time.
// Rows with NOR 2, 1, 2 give two walks: frame 2 with its two rows in slots 0 and 1, then frame 1.
// The hash has no order of its own, so the separate frames list keeps the sequence of first
// appearance. The resulting rows go to ProductList without a reset between frames.
void WalkFrameProfileObjects()
{
    CalcState &state = Calc();
    TXMLItem *profiles = state.ProfileRowsDoc.Root()->NamedItem(QStringLiteral("Profiles"));
    const int systemID = CurrentField(state.Environment().profsys(), "ID").AsInteger();
    // The rows of each frame in their order, and the frames by the first row
    // of each NOR text.
    QHash<int, QList<TXMLItem *>> frameRows;
    QList<int> frames;
    QSet<QString> frameTexts;
    for (int i = 0; i < profiles->SubItemCount(); ++i) {
        TXMLItem *row = profiles->SubItems(i);
        const TXMLItem *nor = row->NamedItem(QStringLiteral("NOR"));
        frameRows[nor->AsInteger()].append(row);
        const QString text = nor->Text().toUpper();
        if (!frameTexts.contains(text)) {
            frameTexts.insert(text);
            frames.append(nor->AsInteger());
        }
    }
    for (const int nor : std::as_const(frames)) {
        SetProductParams(nor - 1);
        StartRoots();
        for (TXMLItem *row : std::as_const(frameRows[nor])) {
            const auto text = [row](const char *Name) { return row->NamedItem(QLatin1String(Name))->Text(); };
            const auto number = [row](const char *Name) { return row->NamedItem(QLatin1String(Name))->AsInteger(); };
            const QString type = text("Type");
            ttipr req;
            req.a1 = row->NamedItem(QStringLiteral("A1"))->AsFloat();
            req.a2 = row->NamedItem(QStringLiteral("A2"))->AsFloat();
            req.vh = type;
            req.pid = text("IDS");
            req.cid = text("CELLS");
            req.pt = text("PIR");
            req.nor = nor;
            req.nos = number("NOS");
            req.nop = number("NOP");
            req.redid = number("RedID");
            const int slot = NewSlot(text("Name"), number("Q") * state.ProductQty, req);
            // These values carry no names, so their position alone tells them apart and the order
            // must be kept. The three flags come from the first character of Type: "|" sets the
            // fourth value, "-" the fifth and "/" the tenth. The assignment replaces the slot's
            // list as a whole.
            state.CalcRootVars[slot] = {text("L"),
                                        text("A1"),
                                        text("A2"),
                                        Flag(type.startsWith(QLatin1Char('|'))),
                                        Flag(type.startsWith(QLatin1Char('-'))),
                                        QString::number(state.ColorChoice),
                                        QString::number(state.ColorSideA),
                                        QString::number(state.CV),
                                        QString::number(state.CN),
                                        Flag(type.startsWith(QLatin1Char('/'))),
                                        QString::number(systemID),
                                        text("PIR")};
            AddProfileVariables(row);
        }
        WalkCalcRoots(state.ProductList);
    }
}

// Collects the chosen order options and offer options into one set of roots and walks them
// together. Options not chosen take no slot, so order options 2 and 5 occupy slots 0 and 1 and the
// offer options follow directly. With nothing chosen the walk still runs, with an empty list of
// names.
void WalkOptionObjects()
{
    CalcState &state = Calc();
    const CalcPanelState &panel = state.Panel().State();
    const CalcSettings &settings = state.Environment().Settings();
    StartRoots();
    for (int n = 1; n <= 5; ++n) {
        if (!panel.OrderOptions[size_t(n - 1)])
            continue;
        const QString name = QStringLiteral("Опция ") + QString::number(n);
        ttipr req;
        req.vh = name;
        // Option n has its own setting at 10005 + n, so option 1 reads 10006 and option 5 reads
        // 10010.
        req.redid = TForm4::GetRedIDByDemont(settings.Integer(10005 + n), 0);
        NewSlot(name, state.ProductQty, req);
    }
    TXMLItem *options = TableCacheItem(QStringLiteral("OfferOptions"));
    for (int i = 0; i < options->SubItemCount(); ++i) {
        TXMLItem *option = options->SubItems(i);
        const int id = option->NamedItem(QStringLiteral("ID"))->AsInteger();
        // An option the panel shows no box for was never chosen.
        if (!panel.OfferOptions.value(id, false))
            continue;
        ttipr req;
        req.vh = QStringLiteral("OC_") + QString::number(id);
        req.redid = TForm4::GetRedIDByDemont(option->NamedItem(QStringLiteral("Demont"))->AsInteger(), 0);
        NewSlot(ObjectName(option->NamedItem(QStringLiteral("OR_ID"))->AsInteger(),
                           option->NamedItem(QStringLiteral("NAME"))->Text() + QStringLiteral("_Объект")),
                state.ProductQty, req);
    }
    WalkCalcRoots(state.ProductList);
}

// Walks the panes one at a time, since neighbouring panes may belong to different frames and
// SetProductParams must match pane.nor. CalcPanes must already hold an entry for each number up to
// CConturS.
void WalkGlassUnitObjects()
{
    CalcState &state = Calc();
    const CalcPanelState &panel = state.Panel().State();
    const QString systemID = CurrentField(state.Environment().profsys(), "ID").AsString();
    for (int n = 1; n <= state.LineModel.CConturS(); ++n) {
        const TPaneSize &pane = static_cast<const PaneTable &>(state.CalcPanes)[n];
        SetProductParams(pane.nor - 1);
        StartRoots();
        ttipr req;
        req.vh = QStringLiteral("*");
        req.nop = n;
        req.a1 = 90;
        req.a2 = 90;
        const int slot = NewSlot(SystemObjectName("OR2_ID", "Стеклопакет"), state.ProductQty, req);
        QStringList &vars = state.CalcRootVars[slot];
        // Again the values are told apart by position. SType 3 gives "1", "0" at the start, SType
        // 2 or 4 gives "0", "1", and other types give two zeros. F is read back from the global
        // variables, so SetProductVariables must have run. The ten x values then take places 10 to
        // 19, before the colours, the pane type and the system.
        vars = {Flag(pane.SType == 3),
                Flag(pane.SType == 2 || pane.SType == 4),
                GlobalParamValue(QStringLiteral("F")),
                QStringLiteral("1"),
                QString::number(state.ColorChoice),
                QString::number(state.ColorSideA),
                Flag(pane.u90),
                RoundedNumber(pane.w),
                RoundedNumber(pane.h)};
        for (int k = 0; k < 10; ++k)
            vars << VariableNumber(pane.x[size_t(k)]);
        vars << QString::number(state.CV) << QString::number(state.CN) << QString::number(panel.PaneTypeIndex)
             << systemID;
        AddOpeningVariables(n, vars);
        // The copy comes after AddOpeningVariables, so both objects carry the full list of
        // variables.
        CopyLastSlot(QStringLiteral("Стеклопакет"));
        WalkCalcRoots(state.ProductList);
    }
}

void WalkConstructionObjects(int n)
{
    CalcState &state = Calc();
    const ConstrRecord &constr = state.ConstrTable[n];
    SetProductParams(constr.ConstrNo - 1);
    // The slots are calculated for ProductQty products, so the sum is divided to get the weight of
    // one: 120 over the three lists with a quantity of 4 gives 30. ProductQty must not be 0. The
    // weight is taken before this function's own walk, so the rows that walk adds to ProductList
    // are not counted.
    const double weight = (SumFrameMaterialWeight(state.ProductList, constr.ConstrNo) +
                           SumFrameMaterialWeight(state.GlassList, constr.ConstrNo) +
                           SumFrameMaterialWeight(state.SashList, constr.ConstrNo)) /
                          state.ProductQty;
    StartRoots();
    ConstructionSlot(n, {VariableLine(QStringLiteral("ВЕС"), VariableNumber(weight))});
    CopyLastSlot(QStringLiteral("Конструкция"));
    WalkCalcRoots(state.ProductList);
    // The same slots are walked a second time under changed names, for instance
    // "Конструкция_Монтаж", with their variables and quantities kept. This must follow the first
    // walk, which needs the plain names and the original redid, and its rows go to
    // InstallationList.
    for (int k = 0; k < state.CalcRootNames.size(); ++k) {
        state.CalcRootNames[k] += QStringLiteral("_Монтаж");
        state.CalcRootReq[k].redid = 3;
    }
    WalkCalcRoots(state.InstallationList);
}

void WalkWindowUnitObjects()
{
    CalcState &state = Calc();
    // The reset stands outside the loop so that the rows of all constructions gather in
    // WindowUnitList. The slots, by contrast, are restarted for each construction, giving one
    // object per walk.
    state.ResetAt(CalcResetPoint::WindowUnits);
    for (int n = 1; n <= state.ConstrCount; ++n) {
        const ConstrRecord &constr = state.ConstrTable[n];
        StartRoots();
        SetProductParams(constr.ConstrNo - 1);
        const int slot = NewSlot(QStringLiteral("ОконныеЕдиницы"), state.ProductQty, ConstructionReq(constr));
        AddSizeLines(state.CalcRootVars[slot], constr);
        AddConstrVariables(n, slot);
        WalkCalcRoots(state.WindowUnitList);
    }
}
