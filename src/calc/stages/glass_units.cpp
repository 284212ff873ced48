/*
 * Works out the glass panes of a product one by one and appends the materials they need, with
 * prices, to the shared GlassList. CalcGlassUnits makes a GlassPane for each contour, numbered
 * from 1, and its Calculate runs the steps in a fixed order, since later steps read what earlier
 * ones left in CalcPanes, in the variable list and in the list's row range. GlassStageSources
 * holds the frame edges and sashes read once for all the panes. AssignPaneBeads stands apart and
 * picks the bead of an opening whose unit is fixed. Much state lives in Calc() and in the current
 * records of datasets.
 */
#include "calc/stages/glass_units.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/product/contour_cache.h"
#include "calc/product/calc_variables.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "calc/stages/glazing_bar_split.h"
#include "calc/matlist/group_margins.h"
#include "calc/product/product_constrs.h"
#include "calc/stages/sash_assemblies.h"
#include "foundation/lang/translation.h"
#include "foundation/process_flags.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_number_text.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QHash>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace {

// A line without a configuration record is a bar without a name.
QString ConfigName(TXMLItem *Config)
{
    return Config ? Config->NamedItem(QStringLiteral("Name"))->Text() : QString();
}

// The bar type by its name in the catalogue of glazing bars.
void FindBarType(TPaneSize &Pane, TXMLItem *Config)
{
    Pane.SprossName = ConfigName(Config);
    Pane.S_ORID = Config ? Config->NamedItem(QStringLiteral("OR_ID"))->AsInteger() : 0;
    // The OR_ID of the configuration record is the fallback. On a match it gives way to that of
    // the catalogue, read from the record on which the search has left t_inners.
    if (FindGlazingBarType(Pane, Pane.SprossName))
        Pane.S_ORID = Calc().Environment().t_inners().FieldByName(QStringLiteral("OR_ID"))->AsInteger();
}

} // namespace

void CalcPaneSprossDivision(int n, const TXMLItem *Pane)
{
    CalcState &state = Calc();
    TPaneSize &pane = state.CalcPanes[n];
    const ConturPoints contour = ReadContur(Pane);
    double xl = 0, yl = 0, xr = 0, yr = 0;
    GetConturBounds(contour, xl, yl, xr, yr, false);
    // The figures start afresh on each call, so a pane without bars ends with a length of 0, no
    // ends counted and CS at 1.
    pane.SLength = 0;
    pane.TC = 0;
    pane.XC = 0;
    pane.ShprossR = false;
    pane.SprossName.clear();
    pane.CS = 1;
    pane.SN = 0;
    pane.SID = 0;
    pane.S_ORID = 0;

    // Ends that meet another bar, merged by their coordinates.
    std::set<std::pair<double, double>> junctions;
    const TXMLItem *lines = state.Product().LevelItem(6)->NamedItem(QStringLiteral("Lines"));
    for (int i = 0; i < lines->SubItemCount(); ++i) {
        const TXMLItem *line = lines->SubItems(i);
        const SegmentEnds ends = ReadSegmentEnds(line);
        pane.ShprossR = pane.ShprossR || ends.R > 0;
        double mx = 0, my = 0;
        // The middle of a bar decides which pane it belongs to. The ends would not do, as they can
        // lie right on the contour.
        GetArcMidPoint(ends.X1, ends.Y1, ends.X2, ends.Y2, ends.R, mx, my);
        if (!PointInContur(contour, mx, my))
            continue;
        const double pw = Num(line, QStringLiteral("PW"));
        const double ph = Num(line, QStringLiteral("PH"));
        // The size noted on the bar is compared with the pane's present box; a 0 in either figure
        // skips the check. With PW 800 a pane 804 wide passes and one 806 wide brings the message.
        // The calculation goes on in both cases.
        if (pw != 0 && ph != 0 && (std::abs(pw - (xr - xl)) > 5 || std::abs(ph - (yr - yl)) > 5))
            state.AddCalcMessage(TranslateText(QStringLiteral(
                "{Внимание}! {Изменился размер стеклопакета после разбивки шпроссами}! {Разбивку необходимо проверить}!")));
        TXMLItem *config = state.Product().GetConfigRecord(line);
        // The bar type is looked up for the first bar in the pane, and again for the next ones as
        // long as no name has been found.
        if (pane.SprossName.isEmpty())
            FindBarType(pane, config);
        // One pane has room for a single bar type, since its name, ID and object are kept once.
        // After a named bar, a bar without a name counts as different too.
        if (pane.SprossName != ConfigName(config))
            RaiseCalcError(TranslateText(QStringLiteral("{Стеклопакет разбит различными шпроссами}! {Расчет невозможен}!")));
        // Each length is rounded before it is added, so 500.4 and 300.4 make 800, not 801.
        pane.SLength += int(std::lrint(SegmentLength(ends.X1, ends.Y1, ends.X2, ends.Y2, ends.R)));
        ++pane.CS;
        // A nonzero T1 or T2 marks an end that meets another bar; the other ends count in TC one
        // by one. Ends at the same point fall together in the set and count once in XC. One bar
        // across the pane and two that stop on it at the same point give TC 4, XC 1 and CS 4.
        if (Num(line, mn::T1) != 0)
            junctions.insert({ends.X1, ends.Y1});
        else
            ++pane.TC;
        if (Num(line, mn::T2) != 0)
            junctions.insert({ends.X2, ends.Y2});
        else
            ++pane.TC;
    }
    pane.XC = int(junctions.size());
}

namespace {

void RaiseRowPrices(int FirstRow, double Factor)
{
    MaterialList &list = Calc().GlassList;
    // FirstRow is the last row before the pane's own and is left out: with FirstRow 7 and Last 10,
    // rows 8 to 10 are raised and earlier panes keep their prices.
    for (int i = FirstRow + 1; i <= list.Last; ++i) {
        list.Rows[size_t(i)].prize *= Factor;
        list.Rows[size_t(i)].inprize *= Factor;
    }
}

} // namespace

// Raises the prices of the rows after FirstRow and returns the size factor K. For a pane that is
// not a rectangle the rows are raised by the shape factor as well, which the returned K leaves
// out.
double ApplyPaneSizeRules(int n, int FirstRow, int Vertices)
{
    CalcState &state = Calc();
    const CalcSettings &settings = state.Environment().Settings();
    const TPaneSize &pane = state.CalcPanes[n];
    // Scaled so that 1500 by 1000 gives 1.5; settings 29 and 34 are compared on that scale.
    const double area = pane.w * pane.h / 1000000;
    const double smallArea = settings.Float(29);
    const double bigArea = settings.Float(34);
    double K = 1;
    if (state.PaneIsRectangle[n]) {
        const double smin = std::min(pane.w, pane.h);
        const double smax = std::max(pane.w, pane.h);
        // Each setting holds two side limits in either order, and min and max make both the pair
        // and the pane independent of orientation. For the pair 400, 300 a pane of 350 x 280 is
        // small, since 280 is below 300 and 350 below 400; one of 350 x 310 is not.
        const auto [i1, i2] = settings.Integers(42);
        const auto [j1, j2] = settings.Integers(43);
        // Factors below 1 never lower a price; several that hold multiply.
        const auto apply = [&](double Factor) {
            Factor = std::max(Factor, 1.0);
            K *= Factor;
            RaiseRowPrices(FirstRow, Factor);
        };
        if (area < smallArea)
            apply(settings.Float(59));
        // A pane that is small by area and by its sides is raised twice: a setting of 1.2 gives K
        // = 1.44. The same holds for large panes below.
        if (std::min(i1, i2) > smin && std::max(i1, i2) > smax)
            apply(settings.Float(59));
        if (area > bigArea)
            apply(settings.Float(60));
        if (smin > std::min(j1, j2) && smax > std::max(j1, j2))
            apply(settings.Float(60));
        return K;
    }
    TXMLItem *config = state.Environment().GlobalConfigDoc().Root();
    const auto configFloat = [&](const char *Name) { return config->NamedItem(QString::fromLatin1(Name))->AsFloat(); };
    // Three and four vertices have factors of their own. Other shapes start from 0, so that the
    // next test gives them setting 49, as it also does when a configured factor is below 1.
    double k = Vertices == 3 ? configFloat("K3Ugols") : Vertices == 4 ? configFloat("K4Ugols") : 0;
    if (k < 1)
        k = settings.Float(49);
    // An arched pane takes the greater of the two factors, not their product.
    if (pane.Arka)
        k = std::max(k, configFloat("KArcPane"));
    if (settings.Flag(10012)) {
        if (area < smallArea)
            K = settings.Float(59);
        if (area > bigArea)
            K = settings.Float(60);
    }
    // One combined factor is applied, and prices are never lowered: k = 1.3 with K = 0.5 gives
    // 0.65 and leaves the rows alone. K can be below 1 on return, which is why Calculate raises it
    // to 1 for K_SIZE.
    if (k * K > 1)
        RaiseRowPrices(FirstRow, k * K);
    return K;
}

namespace {

int ItemInt(const DataSet &Items, const char *Name)
{
    return Items.FieldByName(QString::fromLatin1(Name))->AsInteger();
}

QString ItemText(const DataSet &Items, const char *Name)
{
    return Items.FieldByName(QString::fromLatin1(Name))->AsString();
}

// A + Separator + B, the separator only between two non-empty texts.
QString Joined(const QString &A, const QString &B, const QString &Separator)
{
    return A.isEmpty() || B.isEmpty() ? QString(A + B) : QString(A + Separator + B);
}

// Visits the additional items of kind Tip that belong to pane n, each the
// current record of curkompl while it is visited.
template <class Visitor>
void ForPaneItems(int Tip, int n, Visitor Visit)
{
    DataSet &items = Calc().Environment().curkompl();
    // Next goes on from wherever the set stands after a visit, so a visitor must leave curkompl on
    // the record it was given.
    for (items.First(); !items.Eof(); items.Next())
        if (ItemInt(items, "TIP") == Tip && ItemInt(items, "PAR1") == n)
            Visit(items);
}

// The first row of Set whose Key equals Value without regard to case: the
// values of Fields, empty when there is none. The set's current record (for
// panetypes the panel's glass unit) stays where it was.
QVariantList FindRow(DataSet &Set, const QString &Key, const QVariant &Value, const QStringList &Fields)
{
    const Bookmark at = Set.GetBookmark();
    QVariantList values;
    // The values are collected while the set is on the row found, before the bookmark takes it
    // back. A hit gives one value per field, so callers can take an empty list to mean that no row
    // matched.
    if (Set.Locate(Key, Value, LocateOption::CaseInsensitive))
        for (const QString &field : Fields)
            values << Set.FieldByName(field)->Value();
    if (at != 0 && Set.BookmarkValid(at))
        Set.GotoBookmark(at);
    return values;
}

// The calculation object and type ID of the glass unit named Name: its
// panetypes row, else the row of the second view.
struct UnitRow {
    int Object = 0;
    int ID = 0;
};

UnitRow FindUnit(const QString &Name)
{
    const CalcEnvironment &environment = Calc().Environment();
    // The first set with the name wins. When neither has it, object and ID both stay 0.
    for (DataSet *set : {&environment.panetypes(), &environment.panetypes_copy()}) {
        const QVariantList row = FindRow(*set, QStringLiteral("NAME"), Name, {QStringLiteral("OR_ID"), QStringLiteral("ID")});
        if (!row.isEmpty())
            return {row.at(0).toInt(), row.at(1).toInt()};
    }
    return {};
}

QString ObjectName(int ID, const QString &Fallback)
{
    QString name;
    Form4().GetORName(ID, Fallback, name, QString());
    return name;
}

bool RefusalsCount()
{
    // A missing material stops the calculation just when refusals are reported and the
    // construction is not a virtual one. The unit, film and bar steps ask this before they refuse.
    const CalcState &state = Calc();
    return state.ReportRefusals && !state.VirtualConstruction;
}

// The texts of a refusal are translated; the name is appended as it stands.
[[noreturn]] void RefuseUnit(const char *Text, const QString &Name)
{
    RaiseCalcError(TranslateText(QString::fromUtf8(Text)) + Name + QStringLiteral(" !"));
}

// The product's frame edges and sashes as each pane of the glass stage
// looks them up, read once for the stage on first use.
class GlassStageSources {
public:
    struct Sash {
        // Borrowed from the model, as are the frame edges below, so the model's contours must not
        // be rebuilt while the stage runs.
        const TXMLItem *Contour;
        int Code;
        int NOS;
    };

    // The straight frame edges of a profile configuration, in their order.
    const std::vector<const TXMLItem *> &FrameEdges(const QString &Config)
    {
        // An engaged optional means that the model has been read, even if it had no straight edge,
        // so an empty result is not searched for again with each pane.
        if (!FEdges) {
            FEdges.emplace();
            const TXMLItem *frames = ProductLevelItem(1, QStringLiteral("Conturs"));
            for (int f = 0; f < frames->SubItemCount(); ++f) {
                const TXMLItem *frame = frames->SubItems(f);
                for (int u = 0; u < frame->SubItemCount(); ++u) {
                    const TXMLItem *edge = frame->SubItems(u);
                    // Arched edges are left out because ReadFrameEdges asks for matches only for
                    // the straight edges of a pane.
                    if (Num(edge, mn::R) == 0)
                        (*FEdges)[Txt(edge, mn::ConfigID)].push_back(edge);
                }
            }
        }
        // The method returns a reference, so a configuration without edges needs a lasting empty
        // list to refer to. constFind does not add the missing key.
        static const std::vector<const TXMLItem *> none;
        const auto found = FEdges->constFind(Config);
        return found == FEdges->cend() ? none : *found;
    }

    // The sashes of levels 2 and 4 in order, numbered -n on level 4.
    const std::vector<Sash> &Sashes()
    {
        if (!FSashes) {
            FSashes.emplace();
            // Level 2 has to come first: FindSash keeps the last match, so a sash within a sash
            // takes precedence over the outer one. The third sash is numbered 3 on level 2 and -3
            // on level 4.
            for (const int level : {2, 4}) {
                const TXMLItem *sashes = ProductLevelItem(level, QStringLiteral("Conturs"));
                TXMLItem *codes = ProductLevelItem(level, QStringLiteral("SashCodes"));
                for (int j = 0; j < sashes->SubItemCount(); ++j)
                    FSashes->push_back({sashes->SubItems(j),
                                        codes->NamedItem(QLatin1Char('S') + QString::number(j))->AsInteger(),
                                        level == 2 ? j + 1 : -(j + 1)});
            }
        }
        return *FSashes;
    }

private:
    std::optional<QHash<QString, std::vector<const TXMLItem *>>> FEdges;
    std::optional<std::vector<Sash>> FSashes;
};

// The level-6 contour as one pane of the glass stage, its steps in order.
class GlassPane {
public:
    GlassPane(int n, const TXMLItem *Contour, GlassStageSources &Sources)
        : FState(Calc()),
          FSources(Sources),
          FN(n),
          FContour(Contour)
    {
    }

    void Calculate()
    {
        // The first four steps settle the size before MakeCurrent copies it into the pane.
        // ReadFrameEdges leads because ApplyGivenSize counts panes by the nor it sets.
        ReadFrameEdges();
        ReadSize();
        ApplyGivenSize();
        ApplyReductions();
        NameUnit();
        ReadUnitType();
        MakeCurrent();
        ReadBars();
        AddFilmsToOption();
        // Also notes where the pane's rows begin, so it has to run before the first walk.
        FindSash();
        SetDefaults();
        MarkOpeningWithoutGlass();
        CheckThreshold();
        FillUnitVariables();
        ApplyTemplate();
        WalkUnit();
        // At this point GlassList holds just the unit's own rows for this pane, so the size
        // factors raise those and not the sandwiches, films or bars added later. The factor, at
        // least 1, goes to the sandwich and film walks as a variable.
        Vars() << VariableLine(QStringLiteral("K_SIZE"),
                               VariableNumber(std::max(ApplyPaneSizeRules(FN, FStartRows, FContour->SubItemCount()), 1.0)));
        WalkSandwiches();
        // Runs after the sandwiches, so that their rows count as parts of the name and also
        // satisfy the check that the pane has any rows.
        AssembleName();
        CheckUnitRows();
        WalkFilms();
        WalkBars();
    }

private:
    TPaneSize &Pane() { return FState.CalcPanes[FN]; }
    // The stage's variable list is the engine's root-name list, reused.
    QStringList &Vars() { return FState.CalcRootNames; }

    void Walk(const QString &Object, int Qty, const QString &Vh, int Nok, int RedID)
    {
        // The walk needs the calculation module to have been created beforehand; without it the
        // stage stops with a database error.
        if (!DMr)
            throw EDatabaseError(QStringLiteral("{Модуль расчета не создан}"));
        // The rows are added to GlassList and Last moves on with them. That is how callers learn
        // whether anything was found: they compare Last before and after.
        DMr->GetMatList(FState.GlassList.Rows, FState.GlassList.Last, Object, Vars(), Qty, 0, 0, QString::number(FN), Vh,
                        true, QString(), QString(), 0, 0, FN, Nok, false, QString(), RedID);
    }

    void ReadFrameEdges()
    {
        TPaneSize &pane = Pane();
        pane.SType = FContour->AsInteger();
        pane.R1 = pane.R2 = pane.R3 = pane.R4 = false;
        pane.Porog = false;
        pane.Arka = false;
        // Counted from 1, taken from the first vertex and valid for the whole pane. ReadBars takes
        // the 1 off again for the product's parameters.
        pane.nor = Int(FContour->SubItems(0), mn::NOR) + 1;
        FW6 = 0;
        for (int k = 0; k < FContour->SubItemCount(); ++k) {
            const TXMLItem *vertex = FContour->SubItems(k);
            // The cyclic access closes the contour: the last edge runs back to vertex 0.
            const TXMLItem *next = CyclicSubItem(FContour, k + 1);
            const bool straight = Num(vertex, mn::R) == 0;
            pane.Arka = pane.Arka || !straight;
            if (!straight)
                continue;
            // A pane edge lies on a frame profile when its VConfigID equals the ConfigID of a
            // straight frame edge. The direction passed on is that of the pane's edge, while the
            // profile data come from the frame's.
            for (const TXMLItem *edge : FSources.FrameEdges(Txt(vertex, mn::VConfigID)))
                MarkFrameEdge(SegmentDirection(Num(vertex, mn::X), Num(vertex, mn::Y), Num(next, mn::X),
                                               Num(next, mn::Y), 0),
                              edge);
        }
    }

    // The pane edge of direction code Direction lies on the profile of Edge.
    void MarkFrameEdge(int Direction, const TXMLItem *Edge)
    {
        TPaneSize &pane = Pane();
        // Directions 1 to 4 set R1 to R4 in that order; another code, as a sloping edge may have,
        // marks no side.
        bool *sides[] = {&pane.R1, &pane.R2, &pane.R3, &pane.R4};
        if (Direction < 1 || Direction > 4)
            return;
        *sides[Direction - 1] = true;
        // The profile's seat and threshold mark matter for direction 4 alone. Each match
        // overwrites the one before, so with several the last edge decides.
        if (Direction != 4)
            return;
        TXMLItem *record = FState.Product().GetConfigRecord(Edge);
        FW6 = record ? record->NamedItem(QStringLiteral("W6"))->AsFloat() : 0;
        pane.Porog = record && record->NamedItem(QStringLiteral("PP"))->AsBoolean();
    }

    void ReadSize()
    {
        GetConturBounds(FContour, FXL, FYL, FXR, FYR, false);
        // Width and height start as those of the bounding box and may be changed by the next two
        // steps. The box itself stays as read and is stored unchanged in xl to yr.
        FWidth = FXR - FXL;
        FHeight = FYR - FYL;
    }

    // With managed sizes every opening takes the size a calculation object
    // gave for its ordinal within its construction.
    void ApplyGivenSize()
    {
        if (FState.Environment().constrtypes().FieldByName(QStringLiteral("ChangePaneSizes"))->AsInteger() != 1)
            return;
        const int nor = Pane().nor;
        int ordinal = 0;
        // Counts the panes up to and including this one that share its nor, so the ordinal starts
        // at 1. For nor values 1, 1, 2, 1 the fourth pane has ordinal 3.
        for (int i = 1; i <= FN; ++i)
            ordinal += FState.CalcPanes[i].nor == nor ? 1 : 0;
        bool given = false;
        // Requests count from 1, and if two name the same opening the later one holds.
        for (int k = 1; k <= FState.OpeningResizeCount; ++k) {
            const TPaneSize &request = FState.OpeningResizeRequests[k];
            if (request.nor == nor && request.znoi == ordinal) {
                FWidth = request.w;
                FHeight = request.h;
                given = true;
            }
        }
        // In this mode the contour's own size is never a fallback: one opening without a request
        // stops the calculation.
        if (!given)
            RaiseCalcError(TranslateText(QStringLiteral(
                "{Управляемый режим расчета размеров пакета подразумевает указания размеров для всех проемов}!")));
    }

    // Blinds lower the glass; fittings items of a sash holding the pane narrow it.
    void ApplyReductions()
    {
        // Reductions add up, so two such items with UP6 of 20 lower the glass by 40. They also
        // come off a size given by ApplyGivenSize, since that step has run already.
        ForPaneItems(9, FN, [this](const DataSet &Item) { FHeight -= Item.FieldByName(QStringLiteral("UP6"))->AsFloat(); });
        const TXMLItem *sashes = ProductLevelItem(2, QStringLiteral("Conturs"));
        DataSet &items = FState.Environment().curkompl();
        // ForPaneItems does not fit here, because PAR1 of these items is the number of a sash,
        // from 1, and not of a pane.
        for (items.First(); !items.Eof(); items.Next()) {
            const int sash = ItemInt(items, "PAR1") - 1;
            const double narrowing = items.FieldByName(QStringLiteral("UP7"))->AsFloat();
            // An item naming a sash the model lacks narrows nothing.
            if (ItemInt(items, "TIP") == 3 && sash >= 0 && narrowing != 0 && sash < sashes->SubItemCount() &&
                ProductContours().InConturByPoint(FContour, sashes->SubItems(sash)))
                FWidth -= narrowing;
        }
    }

    void NameUnit()
    {
        // The list is shared by all the panes, so what the last one left in it must go before this
        // one adds its own.
        Vars().clear();
        const QString &caption = FState.PaneCaptions[FN];
        // The name comes from three sources, each overriding the one before: the chosen type with
        // the pane's caption, then the MAT of an item that fixes the unit, then the caption alone
        // if it contains a "p", the sign of a unit assembled from parts.
        FUnitName = FState.ProductPaneType + caption;
        ForPaneItems(-1, FN, [this](const DataSet &Item) { FUnitName = ItemText(Item, "MAT"); });
        if (caption.contains(QLatin1Char('p')))
            FUnitName = caption;
    }

    void ReadUnitType()
    {
        TPaneSize &pane = Pane();
        // Defaults go in first, so a unit that panetypes lacks keeps ID 0, the default width and
        // chamber count and the product's own NoPane.
        pane.panetypes_id = 0;
        pane.pw = int(XMLTextToFloat(GlobalParamValue(QStringLiteral("ШИРИНАПАКЕТАПОУМОЛЧАНИЮ"))));
        pane.qc = int(XMLTextToFloat(GlobalParamValue(QStringLiteral("КВОКАМЕРПОУМОЛЧАНИЮ"))));
        pane.NoPane = FState.ProductNoPane;
        const QVariantList row = FindRow(FState.Environment().panetypes(), QStringLiteral("NAME"), FUnitName,
                                         {QStringLiteral("ID"), QStringLiteral("W"), QStringLiteral("QS"),
                                          QStringLiteral("NoPane")});
        if (row.isEmpty())
            return;
        pane.panetypes_id = row.at(0).toInt();
        pane.pw = row.at(1).toInt();
        pane.qc = row.at(2).toInt();
        pane.NoPane = row.at(3).toInt() != 0;
    }

    void MakeCurrent()
    {
        // From here on the shared state names this pane as the current one. PaneCount grows with
        // it and ends as the number of the last pane calculated.
        FState.PaneCount = FN;
        FState.LineModel.SetCConturS(FN);
        FState.paketc = FN;
        // Active for now; MarkOpeningWithoutGlass may switch the pane off again further on.
        FState.LineModel.SetPaneActive(FN, true);
        FState.PaneIsRectangle[FN] = IsConturRectangle(FContour);
        // Empties what an earlier calculation may have left under this pane's number.
        FState.PaneContours.Root()->NamedItem(QStringLiteral("Pane_") + QString::number(FN))->Clear();
        TPaneSize &pane = Pane();
        pane.InS = pane.SType == 2 || pane.SType == 3;
        pane.u90 = FState.PaneIsRectangle[FN] != 0;
        pane.Convex = IsConturConvex(FContour);
        pane.w = FWidth;
        pane.h = FHeight;
        pane.xl = FXL;
        pane.yl = FYL;
        pane.xr = FXR;
        pane.yr = FYR;
        pane.name = FUnitName;
        pane.znoi = FN;
        pane.ca = CountArcEdges(FContour);
        pane.cu = CountNonRightAngles(FContour);
        pane.qtyp = FState.ProductQty;
    }

    void ReadBars()
    {
        SetProductParams(Pane().nor - 1);
        CalcPaneSprossDivision(FN, FContour);
        TPaneSize &pane = Pane();
        pane.shpros.clear();
        if (pane.SLength < 1)
            return;
        // Bars with a length but no name cannot be looked up in the catalogue, so the calculation
        // stops here instead of leaving them unpriced.
        if (pane.SprossName.isEmpty())
            throw Exception(QStringLiteral("{Внимание}! {В конструкции присутствуют фиктивные шпроссы}!"));
        pane.shpros = pane.SprossName;
    }

    void AddFilmsToOption()
    {
        QString &option = Pane().shpros;
        // Extends the bar name that ReadBars left. Bar "White" with film "Matt", CUP1Name "A", an
        // empty CUP2Name and CUP3Name, and UPRMS "C" gives "White-Matt / A // C".
        ForPaneItems(6, FN, [&option](const DataSet &Item) {
            option += QLatin1Char('-') + ItemText(Item, "NAME");
            for (const char *name : {"CUP1Name", "CUP2Name", "CUP3Name"})
                option = Joined(option, ItemText(Item, name), QStringLiteral(" / "));
            option = Joined(option, ItemText(Item, "UPRMS"), QStringLiteral(" // "));
        });
    }

    // The last sash contour holding the pane: level 2, then sashes in sashes.
    void FindSash()
    {
        // Set before the return below, because panes outside a sash need the mark as well.
        FStartRows = FState.GlassList.Last;
        TPaneSize &pane = Pane();
        pane.InSash = pane.SType == 2 || pane.SType == 4;
        pane.SashCode = 0;
        pane.nos = 0;
        if (!pane.InSash)
            return;
        for (const GlassStageSources::Sash &sash : FSources.Sashes()) {
            if (sash.Code >= 1 && ProductContours().InConturByPoint(FContour, sash.Contour)) {
                pane.SashCode = sash.Code;
                pane.nos = sash.NOS;
            }
        }
    }

    void SetDefaults()
    {
        TPaneSize &pane = Pane();
        pane.Podelen = false;
        pane.IFStvOnBottomLine = true;
        pane.IFStvOnVertLine = true;
        // A PaneType of 0 later excuses the pane in CheckUnitRows from having any rows.
        pane.PaneType = GetPaneKind(FN);
        pane.GlassW = GetPaneGlassThickness(FN);
    }

    void MarkOpeningWithoutGlass()
    {
        const TXMLItem *openings = ProductLevelItem(5, QStringLiteral("Conturs"));
        TXMLItem *noGlass = ProductLevelItem(5, QStringLiteral("NOP"));
        for (int j = 0; j < openings->SubItemCount(); ++j)
            if (noGlass->NamedItem(QLatin1Char('N') + QString::number(j))->AsBoolean() &&
                ProductContours().InConturByPoint(FContour, openings->SubItems(j))) {
                // The pane keeps its place and number, but its unit is walked with quantity 0, and
                // being inactive it also passes CheckThreshold.
                Pane().qtyp = 0;
                FState.LineModel.SetPaneActive(FN, false);
                return;
            }
    }

    // A unit held by the frame cannot stand on a profile without a bead seat.
    void CheckThreshold()
    {
        const TPaneSize &pane = Pane();
        // FW6 is the seat read for the direction-4 edge, and it is 0 as well when that edge's
        // profile has no configuration record.
        if (!FState.LineModel.PaneActive(FN) || pane.SType != 1 || !pane.R4 || FW6 != 0 || !FState.ReportRefusals)
            return;
        const QString text = TranslateText(QStringLiteral("{Пакет не может устанавливаться на порог}!"));
        // In automation mode the text is noted as a message and the pane is still calculated;
        // otherwise the calculation ends here.
        if (!Flags().AutomationMode)
            RaiseCalcError(text);
        FState.AddCalcMessage(text);
    }

    void FillUnitVariables()
    {
        const TPaneSize &pane = Pane();
        // Width and height go in first, without names, so their place in the list matters. The
        // named variables after them have the form *NAME=value.
        Vars() << RoundedNumber(std::abs(pane.w)) << RoundedNumber(std::abs(pane.h)) << QStringLiteral("*K_INOUT=1")
               << QStringLiteral("*КОДПОКРЫТИЯ=0");
        AddOpeningVariables(FN, Vars());
        // Sandwich panels and films, in the items' order.
        DataSet &items = FState.Environment().curkompl();
        for (items.First(); !items.Eof(); items.Next()) {
            const int tip = ItemInt(items, "TIP");
            if ((tip == 4 || tip == 6) && ItemInt(items, "PAR1") == FN)
                AddCoatingLine(items);
        }
    }

    void AddCoatingLine(const DataSet &Item)
    {
        Vars() << VariableLine(QStringLiteral("КОДПОКРЫТИЯ"), QString::number(ItemInt(Item, "PAR2")));
    }

    void ApplyTemplate()
    {
        TPaneSize &pane = Pane();
        TXMLItem *templates = FState.Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("PTemplates"));
        const int at = templates->IndexOfName(QString::number(pane.panetypes_id));
        // Only unit types that PTemplates lists with a true value have a template; for the others
        // the name and the variables stay as they are.
        if (at < 0 || !templates->SubItems(at)->AsBoolean())
            return;
        const QString formula = FState.Panel().UpdatelabelPaneTypes(pane.panetypes_id, FN, false);
        // A listed template that yields no formula is taken as a failure, not as a unit without a
        // template.
        if (formula.isEmpty())
            throw Exception(QStringLiteral("{Ошибка получения параметров шаблона стеклопакетов}!"));
        AddLocalParamVariables(Vars());
        // This changes the pane's name alone. FUnitName stays, so WalkUnit still looks the unit up
        // under its own name.
        Pane().name = formula;
    }

    // The unit's rows; a row whose second group names "z_" and a unit puts
    // that unit in its place, walked once more instead.
    void WalkUnit()
    {
        FState.CurrentObjectID = FindUnit(FUnitName).Object;
        // Remembered so that a replacement can discard the rows of the first walk.
        const int mark = FState.GlassList.Last;
        WalkUnitObject();
        bool replaced = false;
        for (int r = mark + 1; r <= FState.GlassList.Last; ++r) {
            const matlist &row = FState.GlassList.Rows[size_t(r)];
            // Rows that come to no amount cannot call for a replacement.
            if (row.qty * row.znach <= 0 || !row.matgroup1.startsWith(QLatin1String("z_"), Qt::CaseInsensitive))
                continue;
            // Cuts off the two characters of the prefix: "z_Triple" becomes "Triple". If several
            // rows name a unit, the last one is used.
            FUnitName = row.matgroup1.mid(2);
            const UnitRow unit = FindUnit(FUnitName);
            Pane().name = FUnitName;
            Pane().panetypes_id = unit.ID;
            FState.CurrentObjectID = unit.Object;
            replaced = true;
        }
        if (!replaced)
            return;
        // Moving Last back drops the first walk's rows, so the replaced unit is not charged as
        // well. The second walk's rows are not searched for "z_" again, so a replacement goes one
        // step deep.
        FState.GlassList.Last = mark;
        WalkUnitObject();
    }

    void WalkUnitObject()
    {
        Walk(ObjectName(FState.CurrentObjectID, QStringLiteral("стеклопакет ") + FUnitName), Pane().qtyp,
             QStringLiteral(" "), 0, 0);
    }

    // The coating code and local parameters of the current item, then its
    // object's rows for the product's quantity of the item.
    void WalkItem(const DataSet &Item, int Nok, int RedID)
    {
        AddCoatingLine(Item);
        AddLocalParamVariables(Vars());
        // Quantities multiply: an item with COL 2 in a product ordered 5 times is walked for 10.
        Walk(ObjectName(ItemInt(Item, "OR_ID"), ItemText(Item, "NAME") + QStringLiteral("_Объект")),
             ItemInt(Item, "COL") * FState.ProductQty, Joined(ItemText(Item, "MAT"), ItemText(Item, "UPRMS"), QStringLiteral(" // ")),
             Nok, RedID);
    }

    void WalkSandwiches()
    {
        // Unlike a film or a bar, a sandwich item that brings no rows raises no refusal of its
        // own.
        ForPaneItems(4, FN, [this](const DataSet &Item) { WalkItem(Item, 0, 0); });
    }

    // A unit assembled from parts is named after its parts' groups.
    void AssembleName()
    {
        if (!FState.PaneCaptions[FN].contains(QLatin1Char('p')))
            return;
        QStringList parts;
        for (int r = FStartRows + 1; r <= FState.GlassList.Last; ++r) {
            const matlist &row = FState.GlassList.Rows[size_t(r)];
            if (row.qty * row.znach <= 0 || !row.matgroup1.startsWith(QLatin1Char('p'), Qt::CaseInsensitive))
                continue;
            // A row's qty covers the whole order, so it is divided by the number of products. With
            // 3 products, a "p1" row of qty 6 and a "p2" row of qty 3 give "p1--p1--p2".
            for (int k = 0; k < row.qty / FState.ProductQty; ++k)
                parts << row.matgroup1;
        }
        if (!parts.isEmpty())
            Pane().name = parts.join(QStringLiteral("--"));
    }

    void CheckUnitRows()
    {
        // Last still at FStartRows means that neither the unit nor a sandwich has added a row.
        if (Pane().PaneType == 0 || !RefusalsCount() || FState.GlassList.Last != FStartRows)
            return;
        // A unit without a name was never chosen: say so and where units come from.
        if (FUnitName.trimmed().isEmpty())
            RaiseCalcError(TranslateText(QStringLiteral(
                "{Внимание}! {Невозможно рассчитать стеклопакет}: {стеклопакет не выбран}. "
                "{Выберите его на панели расчета}; {стеклопакеты задаются в конфигураторе каталога} "
                "({Служебные} - {Конфигуратор} - {Стеклопакеты}) !")));
        RefuseUnit("{Внимание}! {Невозможно рассчитать стеклопакет}: ", FUnitName);
    }

    void WalkFilms()
    {
        ForPaneItems(6, FN, [this](DataSet &Item) {
            // Last is noted for each film separately, so one film without materials is refused
            // even when others have brought rows.
            const int before = FState.GlassList.Last;
            WalkItem(Item, Item.RecNo(),
                     TForm4::GetRedIDByDemont(int(std::nearbyint(Item.FieldByName(QStringLiteral("DEMONT"))->AsFloat())), 0));
            if (RefusalsCount() && FState.GlassList.Last == before)
                RefuseUnit("{Внимание}! {Невозможно рассчитать пленку}: ", ItemText(Item, "NAME"));
        });
    }

    // The bar rows, their sale and purchase amounts kept with the pane.
    void WalkBars()
    {
        // A pane without bars prices none, whatever it held before.
        TPaneSize &pane = Pane();
        pane.SPrice = 0;
        pane.SInPrice = 0;
        // Prices are zeroed before this return, so a pane that has lost its bars does not keep the
        // old amounts.
        if (pane.SLength < 1)
            return;
        const int before = FState.GlassList.Last;
        // The bars are walked with a list of their own, in a fixed order: width, height, SLength,
        // TC, XC, CS and SN. The unit's variables, K_SIZE among them, must be gone first.
        Vars().clear();
        Vars() << RoundedNumber(std::abs(pane.w)) << RoundedNumber(std::abs(pane.h));
        for (const int figure : {pane.SLength, pane.TC, pane.XC, pane.CS, pane.SN})
            Vars() << QString::number(figure);
        AddOpeningVariables(FN, Vars());
        // These values hold when the catalogue has no row for SID; a row found below replaces
        // both.
        FState.CurrentObjectID = pane.S_ORID;
        FState.CurrentRedID = -1;
        const QVariantList bar = FindRow(FState.Environment().t_inners(), QStringLiteral("ID"), pane.SID,
                                         {QStringLiteral("OR_ID"), QStringLiteral("DUPLEX")});
        if (!bar.isEmpty()) {
            FState.CurrentObjectID = bar.at(0).toInt();
            FState.CurrentRedID = TForm4::GetRedIDByDemont(bar.at(1).toInt(), 3);
        }
        const QString barName = pane.SprossName;
        Walk(ObjectName(FState.CurrentObjectID, barName + QStringLiteral("_Объект")), FState.ProductQty,
             QStringLiteral(" "), 0, FState.CurrentRedID);
        if (RefusalsCount() && FState.GlassList.Last == before)
            RefuseUnit("{Внимание}! {Невозможно рассчитать шпросс}: ", barName);
        TPaneSize &walked = Pane();
        // Sums the rows that this walk has added, so the unit, sandwiches and films stay out of
        // the bars' price.
        for (int r = before + 1; r <= FState.GlassList.Last; ++r) {
            const matlist &row = FState.GlassList.Rows[size_t(r)];
            // recyclers is a percentage on top: 10, with znach 500, qty 2 and mat_type 1000, gives
            // 1.1 * 500 * 2 / 1000 = 1.1, and at a prize of 50 the row adds 55 to SPrice.
            const double amount = (1 + row.recyclers / 100) * row.znach * row.qty / row.mat_type;
            walked.SPrice += amount * row.prize;
            walked.SInPrice += amount * row.inprize;
        }
    }

    CalcState &FState;
    GlassStageSources &FSources;
    const int FN;
    const TXMLItem *FContour;
    // The name used to look the unit up and to report it. The pane's own name can differ from it
    // after a template or an assembly from parts.
    QString FUnitName;
    double FW6 = 0; // bead seat of the profile under the direction-4 edge
    double FXL = 0, FYL = 0, FXR = 0, FYR = 0;
    double FWidth = 0, FHeight = 0;
    int FStartRows = -1; // last row of GlassList before the pane's rows
};

} // namespace

void CalcGlassUnits(const TXMLItem *GlassContours)
{
    CalcState &state = Calc();
    // Taken from the panel once, before the loop, since NameUnit builds the name of each pane from
    // it.
    state.ProductPaneType = state.Panel().State().PaneTypeName;
    GlassStageSources sources;
    // The panes must go in contour order: the ordinal in ApplyGivenSize counts the nor values that
    // the panes before have already set.
    for (int c = 0; c < GlassContours->SubItemCount(); ++c)
        GlassPane(c + 1, GlassContours->SubItems(c), sources).Calculate();
}

namespace {

// While the glass stage looks for the bead of a fixed unit, the panel shows
// that unit without refiltering and the articles are those admitted for the
// bead kind; everything is put back however the search ends.
class FixedUnitSelection {
public:
    FixedUnitSelection()
        : FState(Calc()),
          FPanel(FState.Panel()),
          FQuiet(FPanel),
          FIndex(FPanel.State().PaneTypeIndex),
          FKinds(FState.ArticleKindFilter)
    {
    }
    ~FixedUnitSelection()
    {
        // FQuiet is a member and is destroyed only after this body has run, so going back to the
        // former unit does not refilter either.
        FPanel.SelectItem(PanelSelector::PaneType, FIndex);
        FState.ArticleKindFilter = FKinds;
        DataSet &articles = FState.Environment().articuls();
        articles.SetFilter(QString());
        articles.SetFiltered(true);
    }
    FixedUnitSelection(const FixedUnitSelection &) = delete;
    FixedUnitSelection &operator=(const FixedUnitSelection &) = delete;

    void Select(int Index, const QSet<int> &Kinds)
    {
        FPanel.SelectItem(PanelSelector::PaneType, Index);
        FState.ArticleKindFilter = Kinds;
        DataSet &articles = FState.Environment().articuls();
        articles.SetFilter(QString());
        // Switched off and on again so that the rows are tested anew against the ArticleKindFilter
        // just set.
        articles.SetFiltered(false);
        articles.SetFiltered(true);
    }

private:
    CalcState &FState;
    CalcPanel &FPanel;
    // Declared ahead of FIndex and FKinds and so set up before them: the panel is already quiet
    // when the present selection is noted.
    const PaneTypeChangeDetached FQuiet;
    const int FIndex;
    const QSet<int> FKinds;
};

} // namespace

// BeadArticle and BeadObject are written in the last lines only, so an early return or an
// exception leaves the caller's values as they were.
void AssignPaneBeads(int Opening, QString &BeadArticle, QString &BeadObject)
{
    CalcState &state = Calc();
    CalcPanel &panel = state.Panel();
    if (panel.State().FBox3)
        return;
    // The item with TIP -1 for this opening fixes the unit: MAT is the unit's name and ZDESC the
    // article of its bead. Without such an item there is nothing to assign.
    const QVariantList fixed =
        FindRow(state.Environment().curkompl(), QStringLiteral("TIP;PAR1"), QVariantList{-1, double(Opening)},
                {QStringLiteral("MAT"), QStringLiteral("ZDESC")});
    if (fixed.isEmpty())
        return;
    const QString unit = fixed.at(0).toString();
    const QString beadArticle = fixed.at(1).toString();
    // Lives to the end of the function, so the returns and the exception below put the panel and
    // the filter back too.
    FixedUnitSelection selection;
    const QStringList offered = panel.Items(PanelSelector::PaneType);
    // The name has to match in full, though not in case. A fixed unit that the panel does not
    // offer stops the work, because no bead could be chosen for it.
    const auto at = std::find_if(offered.begin(), offered.end(),
                                 [&unit](const QString &Item) { return Item.compare(unit, Qt::CaseInsensitive) == 0; });
    const int index = at == offered.end() ? -1 : int(at - offered.begin());
    if (index < 0)
        throw Exception(QStringLiteral("{Внимание}! {Зафиксированный стеклопакет отсуствует в данной системе}: %s !"),
                        {unit});
    // Openings in a sash take sash beads.
    const TXMLItem *openings = ProductLevelItem(5, QStringLiteral("Conturs"));
    // Openings count from 1. A number outside the list gives kind 0, which takes the same articles
    // as an opening outside a sash.
    const int kind = Opening >= 1 && Opening <= openings->SubItemCount() ? openings->SubItems(Opening - 1)->AsInteger() : 0;
    // Article kind 12 is admitted for both sorts of opening; the other kind is 3 in a sash and 4
    // elsewhere.
    selection.Select(index, kind == 2 || kind == 3 ? QSet<int>{3, 12} : QSet<int>{4, 12});

    DataSet &articles = state.Environment().articuls();
    const bool found = articles.Locate(QStringLiteral("ARTICUL"), beadArticle, LocateOption::CaseInsensitive);
    // A bead that is not among the admitted articles brings a message, not a stop. The article is
    // then read from the record on which the filtered set stands.
    if (!found)
        state.AddCalcMessage(FillPlaceholders(
            TranslateText(QStringLiteral(
                "{Внимание}! {Для стеклопакета \"%d\" нет указанного штапика}! {Используется штапик по умолчанию}!")),
            {QString::number(Opening)}));
    // Without any admitted article the caller's default bead stays.
    if (articles.IsEmpty())
        return;
    // Read while the selection still holds; once it ends, the filter changes and another record
    // may be current.
    const QString article = articles.FieldByName(QStringLiteral("ARTICUL"))->AsString();
    BeadObject = ObjectName(articles.FieldByName(QStringLiteral("OR1_ID"))->AsInteger(), article);
    BeadArticle = article;
}
