/*
 * Turns the product model into figures in the shared Calc() state: a record per construction,
 * totals, sash areas, registered elements, profile pieces with cut positions and ordered sash
 * sides; it also counts the joints at imposts. CalcProductConstrs has to come first, as it numbers
 * the constructions and sets the ConstrNo and NOR by which LoadConstruction finds a frame and its
 * elements. LoadConstrContours and LoadAllConstrContours repeat that load, with pane counts on
 * request. Contours and lines are assigned to a frame by geometry through ProductContours, whereas
 * global parameters go by the stored NOR. GlobalPPSlots is working space that each load
 * overwrites.
 */
#include "calc/product/product_constrs.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/product/contour_cache.h"
#include "calc/matlist/mat_list_merge.h"
#include "foundation/lang/translation.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "foundation/utils/text_helpers.h"
#include "model/line_model/line_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QHash>

#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

TXMLItem *Conturs(int Level)
{
    return ProductLevelItem(Level, QStringLiteral("Conturs"));
}

TXMLItem *Lines(int Level)
{
    return ProductLevelItem(Level, QStringLiteral("Lines"));
}

int SashCodeOf(int Level, int Index)
{
    // Codes are stored under S plus the 0-based position of the contour in its list, so Index must
    // be that same position.
    return Calc().Product().LevelItem(Level)->NamedItem(QStringLiteral("SashCodes"))
        ->NamedItem(QLatin1Char('S') + QString::number(Index))
        ->AsInteger();
}

// A construction left out of the totals: fictitious frame and (fictitious
// sash or FConstrR not 0) and FConstrR below 2.
bool ExcludedFromTotals()
{
    CalcState &state = Calc();
    const CalcPanelState &panel = state.Panel().State();
    const int rule = state.Environment().GlobalConfigDoc().Root()->NamedItem(QStringLiteral("FConstrR"))->AsInteger();
    // With FBox1 set, FConstrR 1 excludes at once, 0 excludes only together with FBox2, and 2 or
    // more does not exclude; CheckBoxVirtual excludes whatever the rule says.
    return (panel.FBox1 && (panel.FBox2 || rule != 0) && rule < 2) || panel.CheckBoxVirtual;
}

int Rounded(double Value)
{
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
    // gives 4.
    return int(std::nearbyint(Value));
}

bool AllArcs(const TXMLItem *Contur)
{
    for (int i = 0; i < Contur->SubItemCount(); ++i)
        if (Contur->SubItems(i)->NamedItem(QStringLiteral("R"))->AsFloat() == 0)
            return false;
    // A contour without segments has no straight edge either, but must not pass for a circle.
    return Contur->SubItemCount() > 0;
}

// The configuration record's flags and global parameters of one element.
void ScanRecord(const TXMLItem *Record, bool Sash, ConstrRecord &c)
{
    // The record is already resolved, hence false. The flags below are only ever raised here, so
    // calling this for one element after another gathers the flags of them all.
    CollectElementGlobalPP(Calc().Product(), Record, false);
    TXMLItem *record = const_cast<TXMLItem *>(Record);
    c.UsesMP = c.UsesMP || record->NamedItem(QStringLiteral("MP"))->AsFloat() != 0;
    const bool tSash = record->NamedItem(QStringLiteral("TSASH"))->AsBoolean();
    c.HasTSash = c.HasTSash || tSash;
    // Outside the sash levels a record without TSASH says nothing about sashes, so it leaves
    // HasPlainSash alone.
    if (Sash && !tSash)
        c.HasPlainSash = true;
}

// The elements of levels 0 to 4 that give the constructions their global
// profile parameters, by construction: the segments of the contours (on the
// sash levels, of opening sashes only), then the lines; level 0 belongs to
// every construction. Read once for all the constructions.
class ConstructionElements {
public:
    // Stores pointers into the model, not copies: the contours and lines must not be removed or
    // rebuilt while this object is in use.
    ConstructionElements()
    {
        for (int level = 0; level < Levels; ++level) {
            const bool sashLevel = level == 2 || level == 4;
            TXMLItem *conturs = Conturs(level);
            for (int k = 0; k < conturs->SubItemCount(); ++k) {
                if (sashLevel && !IsOpeningSashCode(SashCodeOf(level, k)))
                    continue;
                TXMLItem *contur = conturs->SubItems(k);
                for (int v = 0; v < contur->SubItemCount(); ++v)
                    Add(FSegments, level, contur->SubItems(v));
            }
            // Lines are taken on every level without the filter on opening sashes that the
            // contours pass.
            TXMLItem *lines = Lines(level);
            for (int l = 0; l < lines->SubItemCount(); ++l)
                Add(FLines, level, lines->SubItems(l));
        }
    }

    static constexpr int Levels = 5;
    using Elements = std::vector<TXMLItem *>;

    const Elements &SegmentsOf(int Level, int NOR) const { return Of(FSegments, Level, NOR); }
    const Elements &LinesOf(int Level, int NOR) const { return Of(FLines, Level, NOR); }

    // What level 0 gives every construction alike: the global parameter
    // slots and flags after its elements, from empty slots. Scanned once,
    // as the product's outline has segments of every construction.
    struct Shared {
        std::array<int, 20> Slots{};
        bool UsesMP = false;
        bool HasTSash = false;
    };
    const Shared &LevelZero() const
    {
        // The first call scans and overwrites GlobalPPSlots on the way; later calls return the
        // kept result and leave the slots alone. A caller therefore has to fetch this before it
        // puts its own values into the slots.
        if (!FLevelZero) {
            CalcState &state = Calc();
            state.GlobalPPSlots.fill(0);
            ConstrRecord scanned;
            ScanLevel(0, 0, scanned);
            // HasPlainSash is not kept, because level 0 is no sash level and its scan cannot set
            // it.
            FLevelZero = Shared{state.GlobalPPSlots, scanned.UsesMP, scanned.HasTSash};
        }
        return *FLevelZero;
    }

    // Merges the global parameters of the level's elements of construction
    // NOR into the slots and flags.
    void ScanLevel(int Level, int NOR, ConstrRecord &c) const
    {
        // Nothing is cleared here: the level's values are merged into what the slots and c already
        // hold, so the caller sets the starting state and can scan several levels in a row.
        const TZkImage &image = Calc().Product();
        const bool sashLevel = Level == 2 || Level == 4;
        for (TXMLItem *segment : SegmentsOf(Level, NOR)) {
            // A segment without a configuration record adds nothing itself, but its further
            // profiles are still scanned.
            if (const TXMLItem *record = image.GetConfigRecord(segment))
                ScanRecord(record, sashLevel, c);
            // S1..S8 name the configurations of further profiles on the segment.
            for (int e = 1; e <= 8; ++e) {
                const QString extra = segment->NamedItem(QLatin1Char('S') + QString::number(e))->Text();
                if (!extra.isEmpty())
                    ScanRecord(image.PParams()->NamedItem(QLatin1Char('C') + extra), sashLevel, c);
            }
        }
        // Lines give global parameters only; the flags in c come from the segments.
        for (TXMLItem *line : LinesOf(Level, NOR))
            CollectElementGlobalPP(image, line, true);
    }

private:
    using ByConstruction = std::array<QHash<int, Elements>, Levels>;

    // Level 0 keeps its elements under 0.
    static void Add(ByConstruction &Table, int Level, TXMLItem *Element)
    {
        // The model stores NOR from 0 and constructions are numbered from 1, so an element with
        // NOR 0 is filed under 1. That leaves key 0 free, and level 0 uses it for all its
        // elements.
        const int nor = Level == 0 ? 0 : Element->NamedItem(QStringLiteral("NOR"))->AsInteger() + 1;
        Table[size_t(Level)][nor].push_back(Element);
    }
    static const Elements &Of(const ByConstruction &Table, int Level, int NOR)
    {
        // Returned by reference for a construction without elements on the level, so it has to
        // outlive the call. Looking up with constFind adds no empty entry to the table.
        static const Elements none;
        const auto found = Table[size_t(Level)].constFind(Level == 0 ? 0 : NOR);
        return found == Table[size_t(Level)].constEnd() ? none : *found;
    }

    ByConstruction FSegments;
    ByConstruction FLines;
    mutable std::optional<Shared> FLevelZero;
};

void LoadConstruction(int n, bool WithPanes, const ConstructionElements &Elements);

} // namespace

TXMLItem *ProductLevelItem(int Level, const QString &Name)
{
    return Calc().Product().LevelItem(Level)->NamedItem(Name);
}

bool FloatsNear(double a, double b)
{
    return FloatsEqual(a, b);
}

void MergeGlobalPP(int k, int p)
{
    // The index is checked before the value, so a wrong k throws even when p would be ignored.
    if (k < 1 || k > 20)
        throw ERangeError(QStringLiteral("{Индекс вне диапазона}: GlobalPPSlots %s"), {QString::number(k)});
    if (p <= 0)
        return;
    int &slot = Calc().GlobalPPSlots[size_t(k - 1)];
    // 0 means not set, a positive number the value agreed on so far, a negative one a conflict.
    // Merging 5 and 5 leaves 5, and a 7 after that makes -7. A negative slot equals no positive p,
    // so a further 7 or 5 gives -7 or -5 and the conflict cannot be undone. LoadConstruction turns
    // it into an error at the end.
    slot = slot != 0 && slot != p ? -p : p;
}

void CollectElementGlobalPP(const TZkImage &Image, const TXMLItem *Element, bool ResolveConfig)
{
    // With ResolveConfig the element is a model segment or line whose record is looked up; without
    // it the element is the record itself. No record means nothing to merge.
    TXMLItem *record = ResolveConfig ? Image.GetConfigRecord(Element) : const_cast<TXMLItem *>(Element);
    if (!record)
        return;
    for (int k = 1; k <= 5; ++k) {
        const int p = record->NamedItem(QStringLiteral("PP") + QString::number(k))->AsInteger();
        if (p > 0)
            MergeGlobalPP(k, p);
    }
}

void CalcProductConstrs()
{
    CalcState &state = Calc();
    state.TotalArea = 0;
    state.TotalPerimeter = 0;
    state.ConstrCount = 0;
    // Constructions count from 1. Clearing the first record here leaves no old figures in it when
    // the product has no frames.
    state.ConstrTable[1] = ConstrRecord();
    TXMLItem *constrs = state.CalcXML.Root()->NamedItem(QStringLiteral("CONSTRS"));
    constrs->Clear();
    const CalcSettings &settings = state.Environment().Settings();
    const bool boxArea = settings.Flag(63);
    const double slanted = settings.Float(310);
    TXMLItem *frames = Conturs(1);
    TXMLItem *sashes = Conturs(2);
    TXMLItem *glass = Conturs(6);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Read once before the loop and passed to each load, which spares reading levels 0 to 4 again
    // for every frame.
    const ConstructionElements elements;
    for (int i = 0; i < frames->SubItemCount(); ++i) {
        const int n = state.ConstrCount + 1;
        ConstrRecord &c = state.ConstrTable[n];
        // The count already includes this construction while its record is being filled.
        state.ConstrCount = n;
        c = ConstrRecord();
        const TXMLItem *frame = frames->SubItems(i);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        GetConturBounds(frame, x1, y1, x2, y2, false);
        // The last argument is false for the first frame and true after it, so these bounds start
        // with frame 0 and then widen to enclose all frames, while x1 to y2 above hold this frame
        // alone.
        GetConturBounds(frame, minX, minY, maxX, maxY, i > 0);
        c.ArcCount = CountArcEdges(frame);
        c.H = Rounded(y2 - y1);
        c.W = Rounded(x2 - x1);
        c.IsRect = IsConturRectangle(frame);
        c.ModelTip = 7;
        // LoadConstruction at the end of the loop takes the frame from ConstrNo and the elements
        // from NOR, so both must be set before it.
        c.ConstrNo = c.NOR = n;
        c.ShapeMargin = 1;
        c.F = state.ProductF;
        for (int s = 0; s < sashes->SubItemCount(); ++s) {
            if (!ProductContours().InConturByPoint(sashes->SubItems(s), frame))
                continue;
            const int code = SashCodeOf(2, s);
            // Each sash takes two decimal digits in list order: codes 9 and 2 give 902. Code 0 is
            // written as 16, since a leading zero would vanish from the number: codes 0 and 1 give
            // 1601.
            c.Scheme = c.Scheme * 100 + (code == 0 ? 16 : code);
        }
        const int typeID = Calc().Product().LevelItem(1)->NamedItem(QStringLiteral("ConstrTypes"))
                               ->NamedItem(QLatin1Char('S') + QString::number(i))
                               ->AsInteger();
        // The type's F replaces the product's F set above. Without a type, or with an ID the table
        // does not hold, the product's value stays; if an ID occurs twice, the last entry counts.
        if (typeID > 0) {
            TXMLItem *types = state.Environment().TableCacheDoc().Root()->NamedItem(QStringLiteral("ConstrTypes"));
            for (int t = 0; t < types->SubItemCount(); ++t)
                if (types->SubItems(t)->NamedItem(QStringLiteral("ID"))->AsInteger() == typeID)
                    c.F = types->SubItems(t)->NamedItem(QStringLiteral("F"))->AsInteger();
        }
        c.Area = ConturArea(frame, boxArea);
        c.PerimeterM = ConturPerimeter(frame) / 1000;
        // An excluded construction still keeps its own area and perimeter in its record; only the
        // product totals leave it out.
        if (!ExcludedFromTotals()) {
            state.TotalArea += c.Area;
            state.TotalPerimeter += c.PerimeterM;
        }
        // The margins are not multiplied: starting from 1, the largest that applies wins. With 1.2
        // for a polygon, 1.3 for slanted and 1.5 for an arch, a frame that is both polygon and
        // arched gets 1.5.
        if (!c.IsRect)
            c.ShapeMargin = std::max({c.ShapeMargin, settings.ModelCoefficient(CalcSettings::PolygonModel), slanted});
        // One pane that is not rectangular is enough to apply the slanted margin, even in a
        // rectangular frame.
        for (int g = 0; g < glass->SubItemCount(); ++g)
            if (ProductContours().InConturByPoint(glass->SubItems(g), frame) && !IsConturRectangle(glass->SubItems(g)))
                c.ShapeMargin = std::max(c.ShapeMargin, slanted);
        if (c.ArcCount > 0)
            c.ShapeMargin = std::max(c.ShapeMargin, settings.ModelCoefficient(CalcSettings::ArchModel));
        if (AllArcs(frame))
            c.ShapeMargin = std::max(c.ShapeMargin, settings.ModelCoefficient(CalcSettings::CircleModel));
        TXMLItem *record = constrs->New(QStringLiteral("CONSTR"));
        record->NamedItem(QStringLiteral("H"))->SetAsInteger(int(c.H));
        record->NamedItem(QStringLiteral("W"))->SetAsInteger(int(c.W));
        record->NamedItem(QStringLiteral("NOR"))->SetAsInteger(n);
        record->NamedItem(QStringLiteral("CU"))->SetAsInteger(c.ArcCount);
        // The corners are stored unrounded, unlike H and W above, so the difference of the corners
        // can differ from them by a fraction.
        record->NamedItem(QStringLiteral("X1"))->SetAsFloat(x1);
        record->NamedItem(QStringLiteral("Y1"))->SetAsFloat(y1);
        record->NamedItem(QStringLiteral("X2"))->SetAsFloat(x2);
        record->NamedItem(QStringLiteral("Y2"))->SetAsFloat(y2);
        // Panes are left out at this point, so the pane counts of the record are 0 until a later
        // load asks for them.
        LoadConstruction(n, false, elements);
    }
    // Overall size of the product, from the outer bounds of all frames together; without frames
    // both are 0 and the caption reads 0x0.
    state.XG = maxX - minX;
    state.YG = maxY - minY;
    state.SizeCaption = QString::number(Rounded(state.XG)) + QLatin1Char('x') + QString::number(Rounded(state.YG));
}

void SumSashAreas()
{
    CalcState &state = Calc();
    // Cleared before the early return, so an excluded product ends with zeros and not with the
    // sums of an earlier run.
    state.SashArea = state.NonRectArea = state.NonRectSashArea = state.SashTotalCount = 0;
    if (ExcludedFromTotals())
        return;
    const bool boxArea = state.Environment().Settings().Flag(63);
    TXMLItem *sashes = Conturs(2);
    for (int s = 0; s < sashes->SubItemCount(); ++s) {
        const TXMLItem *sash = sashes->SubItems(s);
        const double area = ConturArea(sash, boxArea);
        const bool rect = IsConturRectangle(sash);
        // Only opening sashes enter the sash sums, but NonRectArea takes every contour of the
        // level that is not rectangular. A rectangular opening sash of 1.0 and a slanted fixed
        // field of 0.5 give SashArea 1.0, NonRectSashArea 0 and NonRectArea 0.5.
        if (IsOpeningSashCode(SashCodeOf(2, s))) {
            state.SashTotalCount += 1;
            state.SashArea += area;
            if (!rect)
                state.NonRectSashArea += area;
        }
        if (!rect)
            state.NonRectArea += area;
    }
}

void LoadConstrContours(int n, bool WithPanes)
{
    // Reads the elements of all constructions for the sake of one; to load them all,
    // LoadAllConstrContours shares a single read.
    LoadConstruction(n, WithPanes, ConstructionElements());
}

void LoadAllConstrContours(bool WithPanes)
{
    const ConstructionElements elements;
    for (int n = 1; n <= Calc().ConstrCount; ++n)
        LoadConstruction(n, WithPanes, elements);
}

namespace {

void LoadConstruction(int n, bool WithPanes, const ConstructionElements &Elements)
{
    CalcState &state = Calc();
    ConstrRecord &c = state.ConstrTable[n];
    // ConstrNo counts from 1 and the list from 0. The record must have been filled by
    // CalcProductConstrs, or there is no valid frame to take.
    const TXMLItem *frame = Conturs(1)->SubItems(c.ConstrNo - 1);
    // Cleared even without panes, so a load without them wipes the pane counts of an earlier one.
    c.GlazingOpenings = c.GlassUnits = c.Sandwiches = c.NonRectOpenings = 0;
    if (WithPanes) {
        TXMLItem *glass = Conturs(6);
        TXMLItem *openings = Calc().Product().LevelItem(5)->NamedItem(QStringLiteral("NOP"));
        // i runs from 1 because both the N keys of NOP and the entries of CalcPanes count from 1;
        // only the contour list needs i - 1.
        for (int i = 1; i <= glass->SubItemCount(); ++i) {
            const TXMLItem *contur = glass->SubItems(i - 1);
            // A glass contour flagged in NOP is passed over entirely and does not count even as an
            // opening.
            if (!ProductContours().InConturByPoint(contur, frame) ||
                openings->NamedItem(QLatin1Char('N') + QString::number(i))->AsBoolean())
                continue;
            const TPaneSize &pane = static_cast<const PaneTable &>(state.CalcPanes)[i];
            ++c.GlazingOpenings;
            // Type 1 counts as a glass unit and types 2 to 4 as a sandwich; others count only
            // among the openings. Type 0 is also kept out of NonRectOpenings.
            if (pane.PaneType == 1)
                ++c.GlassUnits;
            else if (pane.PaneType >= 2 && pane.PaneType <= 4)
                ++c.Sandwiches;
            if (!IsConturRectangle(contur) && pane.PaneType != 0)
                ++c.NonRectOpenings;
        }
    }
    c.FixedFields = c.Sashes = c.TurnSashes = c.TiltTurnSashes = c.TiltSashes = c.Code4Sashes = 0;
    c.SashBlanks = c.SashMaxW = c.SashMaxH = c.SashesInSash = 0;
    c.FrameBlanks = frame->SubItemCount();
    TXMLItem *sashes = Conturs(2);
    for (int s = 0; s < sashes->SubItemCount(); ++s) {
        const TXMLItem *sash = sashes->SubItems(s);
        if (!ProductContours().InConturByPoint(sash, frame))
            continue;
        const int code = SashCodeOf(2, s);
        // A contour that does not open is a fixed field and goes no further, so its size and sides
        // do not reach the sash maxima and blanks.
        if (!IsOpeningSashCode(code)) {
            ++c.FixedFields;
            continue;
        }
        ++c.Sashes;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        GetConturBounds(sash, x1, y1, x2, y2, false);
        // Width and height are maximised apart and may come from different sashes: 600 by 1400 and
        // 900 by 500 give 900 and 1400.
        c.SashMaxW = std::max(c.SashMaxW, Rounded(x2 - x1));
        c.SashMaxH = std::max(c.SashMaxH, Rounded(y2 - y1));
        c.SashBlanks += sash->SubItemCount();
        c.TurnSashes += code == 1 || code == 2;
        c.TiltTurnSashes += code == 9 || code == 10;
        c.TiltSashes += code == 8;
        c.Code4Sashes += code == 4;
    }
    TXMLItem *inner = Conturs(4);
    for (int s = 0; s < inner->SubItemCount(); ++s)
        c.SashesInSash += ProductContours().InConturByPoint(inner->SubItems(s), frame) && IsOpeningSashCode(SashCodeOf(4, s));
    c.Imposts = c.Shtulps = c.HorizontalImposts = c.ImpostsInSash = 0;
    for (const int level : {1, 3}) {
        TXMLItem *lines = Lines(level);
        for (int l = 0; l < lines->SubItemCount(); ++l) {
            TXMLItem *line = lines->SubItems(l);
            // A bar belongs to the frame that holds its middle, as its ends lie on other elements'
            // edges.
            if (!ProductContours().LineMidIn(line, frame))
                continue;
            const int type = line->NamedItem(QStringLiteral("LType"))->AsInteger();
            // Inside sashes only type 0 is counted; types 1 and 2 add to Shtulps on level 1 alone.
            if (level == 3) {
                c.ImpostsInSash += type == 0;
            } else if (type == 0) {
                ++c.Imposts;
                c.HorizontalImposts += FloatsNear(line->NamedItem(QStringLiteral("Y1"))->AsFloat(),
                                                  line->NamedItem(QStringLiteral("Y2"))->AsFloat());
            } else if (type == 1 || type == 2) {
                ++c.Shtulps;
            }
        }
    }

    // This must come before the slots are assigned, because its first call uses GlobalPPSlots for
    // its own scan. The assignment then discards whatever the previous construction left there.
    const ConstructionElements::Shared &shared = Elements.LevelZero();
    state.GlobalPPSlots = shared.Slots;
    c.UsesMP = shared.UsesMP;
    c.HasTSash = shared.HasTSash;
    c.HasPlainSash = false;
    // Level 0 is already in the slots through the shared result, so the scan goes on from level 1.
    for (int level = 1; level < ConstructionElements::Levels; ++level)
        Elements.ScanLevel(level, c.NOR, c);
    // Rows of curkompl with TIP 12 add their parameters to every construction alike. The loop
    // moves the cursor of the shared data set and leaves it at the end.
    DataSet &items = state.Environment().curkompl();
    for (items.First(); !items.Eof(); items.Next()) {
        if (items.FieldByName(QStringLiteral("TIP"))->AsInteger() != 12)
            continue;
        for (int k = 1; k <= 5; ++k)
            MergeGlobalPP(k, items.FieldByName(QStringLiteral("PP") + QString::number(k))->AsInteger());
    }
    for (int k = 1; k <= 20; ++k) {
        // The value is copied before the test, so a conflicting parameter remains in the record as
        // a negative number when the error is thrown.
        c.GlobalPP[size_t(k - 1)] = state.GlobalPPSlots[size_t(k - 1)];
        if (state.GlobalPPSlots[size_t(k - 1)] < 0)
            throw EMathError(FillPlaceholders(
                TranslateText(QStringLiteral("{Неверное использование основных профилей с глобальными параметрами}! {Параметр} PP%s")),
                {QString::number(k)}));
    }
}

// What every registration of an element sets, new or not.
void SetElementFigures(int at, double X1, double Y1, double X2, double Y2, int Q, int GPT, double L)
{
    ElementRegistry &registry = Calc().CalcElements;
    const size_t i = size_t(at);
    // Both boxes start out equal, and registering the element again resets them both along with
    // its split count.
    registry.Box[i] = registry.Box2[i] = ElementBox{X1, Y1, X2, Y2};
    registry.Q[i] = Q;
    registry.GPT[i] = GPT;
    registry.L[i] = L;
    registry.SplitByImpost[i] = 0;
}

// Appends a new element with its direction and texts; returns its index.
int AppendCalcElement(const QString &Name, int Direction, const QString &Makes, const QString &Further, int NOS,
                      int NOR)
{
    ElementRegistry &registry = Calc().CalcElements;
    // The lists run in parallel: each must get exactly one entry per element, or the index
    // returned here would point at different elements in different lists.
    registry.Names << Name;
    registry.Directions << QString::number(Direction);
    registry.Rev << QStringLiteral("0");
    registry.ArmSideP << QStringLiteral("0");
    registry.Makes << Makes;
    registry.Further << Further;
    // Has to come after the lists have grown and before the first write to the arrays at the new
    // index.
    ResizeSpecArrays();
    const int at = registry.Count() - 1;
    registry.NOS[size_t(at)] = NOS;
    registry.NOR[size_t(at)] = NOR;
    return at;
}

} // namespace

void RegisterCalcElement(const QString &Name, int ConfigID, double X1, double Y1, double X2, double Y2, double R,
                         int Q, int GPT, double L, const QString &Makes, const QString &Further, int NOR, int NOS,
                         bool SashInvert)
{
    CalcState &state = Calc();
    ElementRegistry &registry = state.CalcElements;
    int at = registry.Names.indexOf(Name);
    // The name identifies the element. When it is already registered, its configuration, NOR, NOS,
    // direction and texts stay as first given, and only the figures and SashInvert below are
    // replaced.
    if (at < 0) {
        TXMLItem *props = state.ElementProps.Root()->NamedItem(Name);
        props->NamedItem(QStringLiteral("ConfigID"))->SetAsInteger(ConfigID);
        props->NamedItem(QStringLiteral("NOR"))->SetAsInteger(NOR);
        props->NamedItem(QStringLiteral("NOS"))->SetAsInteger(NOS);
        // arcs come already 10 more
        at = AppendCalcElement(Name, SegmentDirection(X1, Y1, X2, Y2, R), Makes, Further, NOS, NOR);
    }
    SetElementFigures(at, X1, Y1, X2, Y2, Q, GPT, L);
    registry.SashInvert[size_t(at)] = SashInvert;
}

void AddElementToCalcLists(const QString &Name, int Q, int GPT, double X1, double Y1, double X2, double Y2, double L,
                           int NOS)
{
    CalcState &state = Calc();
    ElementRegistry &registry = state.CalcElements;
    int at = registry.Names.indexOf(Name);
    if (at < 0) {
        // Here the properties receive NOS alone. The construction is not passed in but found by
        // the region of the line model at the two end points, and it goes into the registry only.
        state.ElementProps.Root()->NamedItem(Name)->NamedItem(QStringLiteral("NOS"))->SetAsInteger(NOS);
        at = AppendCalcElement(Name, PointsDirection(X1, Y1, X2, Y2), QString(), QString(), NOS,
                               state.LineModel.FindRegionAtPoint({X1, Y1}, {X2, Y2}));
    }
    SetElementFigures(at, X1, Y1, X2, Y2, Q, GPT, L);
}

void RegisterProfilePiece(int a, const ProfilePieceInput &Piece, TXMLItem *AdjacentLines)
{
    CalcState &state = Calc();
    // Pieces count from 1, and a may be at most one past the last: with 3 pieces, 4 adds a new one
    // and 5 throws. A number already in use skips this block and adds to the existing piece.
    if (a > state.ProfilePieceCount) {
        ++state.ProfilePieceCount;
        state.ProfilePieces.resize(size_t(state.ProfilePieceCount + 2));
        if (a > state.ProfilePieceCount)
            throw ERangeError(QStringLiteral("{Индекс вне диапазона}: ProfilePieces %s"), {QString::number(a)});
        ProfilePiece &piece = state.ProfilePieces[size_t(a)];
        // Starts the piece blank, so that its cut positions read 0, which AddCutPosition takes for
        // a free slot.
        piece = ProfilePiece();
        piece.Prof = Piece.Prof;
        piece.CelNo = Piece.CelNo;
        piece.C = state.ColorChoice;
        piece.M = state.ColorMass;
        piece.CT = Piece.CT;
        const CalcEnvironment &environment = state.Environment();
        piece.OrderID = environment.offers().FieldByName(QStringLiteral("ID"))->AsInteger();
        piece.ConstructionID = environment.constructions().FieldByName(QStringLiteral("ID"))->AsInteger();
        piece.Q = Piece.Q;
    }
    if (a < 1)
        throw ERangeError(QStringLiteral("{Индекс вне диапазона}: ProfilePieces %s"), {QString::number(a)});
    ProfilePiece &piece = state.ProfilePieces[size_t(a)];
    // One piece gathers several elements: each call adds its name, a horizontal one fills
    // HorizontalCutLength and W, any other fills OtherCutLength and H. The fields of the other
    // direction stay as they were.
    piece.IDS << Piece.Element;
    if (Piece.Horizontal) {
        piece.HorizontalCutLength = Piece.CutLength;
        piece.W = Piece.SecondLength;
    } else {
        piece.OtherCutLength = Piece.CutLength;
        piece.H = Piece.SecondLength;
    }
    const int direction = PointsDirection(Piece.X1, Piece.Y1, Piece.X2, Piece.Y2);
    // The lengths are recorded for every piece, but cut positions only for directions 1 to 4,
    // which have the four slot lists below, and not for sash pieces or without a list of lines.
    if (direction < 1 || direction > 4 || Piece.SashPiece || !AdjacentLines)
        return;
    const LinePoint first{Piece.X1, Piece.Y1}, second{Piece.X2, Piece.Y2};
    // Read once a calculation; each frame piece looks only at the lines that reach it.
    ContourCache &cache = ProductContours();
    const std::shared_ptr<const CrossLines> adjacent = cache.LinesOf(AdjacentLines);
    // V1 and V2 are positions in this same list. An end without a valid line gives -1, which fails
    // the comparison with 0 below.
    const auto t = [&adjacent](int Index) {
        return Index >= 0 && Index < int(adjacent->size()) ? (*adjacent)[size_t(Index)].T : -1;
    };
    TXMLItem *modelLines = Lines(1);
    // The box search only narrows the choice and may return lines that pass nearby, so the exact
    // intersection test below is still needed.
    for (const int at : cache.LinesNear(AdjacentLines, PlaneBox::OfSegment(first.X, first.Y, second.X, second.Y))) {
        const CrossLine &line = (*adjacent)[size_t(at)];
        const int index = line.Index;
        // What remains is a T 1 line with both ends on T 0 lines, whose Index leads to a level 1
        // line of LType 0. The index range is tested before SubItems uses it.
        if (line.T != 1 || t(line.V1) != 0 || t(line.V2) != 0 || index < 0 || index >= modelLines->SubItemCount() ||
            modelLines->SubItems(index)->NamedItem(QStringLiteral("LType"))->AsInteger() != 0)
            continue;
        const auto hit = SegmentsIntersectionPoint(first, second, LinePoint{line.X1, line.Y1},
                                                   LinePoint{line.X2, line.Y2});
        if (!hit)
            continue;
        // Y negated: a vertical piece measures from its end of greater Y, a
        // horizontal one from its end of smaller X.
        switch (PointsDirection(Piece.X1, -Piece.Y1, Piece.X2, -Piece.Y2)) {
        case 1: AddCutPosition(piece.YL.data(), second.X, second.Y, hit->X, hit->Y); break;
        case 3: AddCutPosition(piece.YR.data(), first.X, first.Y, hit->X, hit->Y); break;
        case 2: AddCutPosition(piece.XT.data(), first.X, first.Y, hit->X, hit->Y); break;
        case 4: AddCutPosition(piece.XB.data(), second.X, second.Y, hit->X, hit->Y); break;
        default: break;
        }
    }
}

void AddCutPosition(double *Slots, double X1, double Y1, double X2, double Y2)
{
    for (int i = 0; i < ProfilePiece::DrillSlots; ++i) {
        // 0 marks a free slot, so the distance goes into the first one: from (0, 0) to (300, 400)
        // it stores 500. A distance of 0 leaves its slot free for the next call, and when all
        // slots are taken the position is dropped.
        if (Slots[i] == 0) {
            Slots[i] = std::hypot(X2 - X1, Y2 - Y1);
            return;
        }
    }
}

void OrderContourSegments(int Sash, int Orientation, const TXMLItem *Contur, const QString &LinkField,
                          const TXMLItem *Lines)
{
    SashRecord &s = Calc().SashTable[Sash];
    const ConturPoints points = ReadContur(Contur);
    const int count = int(points.size());
    // Tested before the record is touched, since the side arrays have room for MaxSides entries
    // only.
    if (count > SashRecord::MaxSides)
        throw ERangeError(QStringLiteral("{Сторон створки больше 11}: %s"), {QString::number(count)});
    s.VertexCount = count;
    // The sides start at the leftmost vertex; among vertices with nearly the same X, the one with
    // the greatest Orientation * Y wins. For (0, 0), (0, 1000), (800, 1000), (800, 0) that is (0,
    // 1000) with Orientation 1 and (0, 0) with -1.
    int start = 0;
    for (int i = 1; i < count; ++i) {
        const ConturVertex &v = points[size_t(i)], &best = points[size_t(start)];
        if ((!FloatsNear(v.X, best.X) && v.X < best.X) ||
            (FloatsNear(v.X, best.X) && Orientation * v.Y > Orientation * best.Y))
            start = i;
    }
    // Wraps in both directions, as the joint at vertex 0 asks for vertex -1: with 4 vertices, -1
    // becomes 3 and 4 becomes 0.
    const auto vertex = [&points, count](int i) { return points[size_t(((i % count) + count) % count)]; };
    const auto point = [](const ConturVertex &v) { return LinePoint{v.X, v.Y}; };
    // The joint at vertex i: the side ending there against the side leaving it.
    const auto joint = [&](int i) {
        const ConturVertex before = vertex(i - 1), at = vertex(i), after = vertex(i + 1);
        // A vertex carries the radius of the side that leaves it, so before.R belongs to the side
        // ending here and at.R to the one starting here.
        return Orientation * JointAngle(point(before), point(at), before.R, point(at), point(after), at.R) + 180;
    };
    for (int k = 0; k < count; ++k) {
        // k numbers the sides in the record, i the vertices of the contour; i may run past count
        // and is wrapped wherever it is used.
        const int i = start + k;
        const ConturVertex a = vertex(i), b = vertex(i + 1);
        const size_t side = size_t(k);
        s.SideLength[side] = SegmentLength(a.X, a.Y, b.X, b.Y, a.R);
        s.SideR[side] = a.R;
        s.SideDirection[side] = PointsDirection(a.X, Orientation * a.Y, b.X, Orientation * b.Y);
        s.SideStartAngle[side] = joint(i);
        // The same joint becomes the start angle of the next side, so neighbouring sides agree on
        // the angle between them.
        s.SideEndAngle[side] = joint(i + 1);
        s.SideLineType[side] = 0;
        // The link counts from 1, and anything outside the list leaves the type 0. The added 10
        // tells a linked line of LType 0, stored as 10, from no link at all; LType 2 becomes 12.
        const int link = Contur->SubItems(((i % count) + count) % count)->NamedItem(LinkField)->AsInteger();
        if (Lines && link >= 1 && link <= Lines->SubItemCount())
            s.SideLineType[side] =
                10 + const_cast<TXMLItem *>(Lines)->SubItems(link - 1)->NamedItem(QStringLiteral("LType"))->AsInteger();
    }
}

ImpostJoints CountImpostJoints(int LimitStart, int LimitEnd, TXMLItem *Segments, TXMLItem *SashCodes,
                               TXMLItem *SashConturs, TXMLItem *Lines, int LineIndex)
{
    // Builds the whole index for a single question; when many lines are asked about, one
    // ImpostJointIndex kept for all of them saves reading the segments each time.
    return ImpostJointIndex(Segments, SashCodes, SashConturs).Count(LimitStart, LimitEnd, Lines, LineIndex);
}

namespace {

double JointNumber(TXMLItem *Item, const char *Name)
{
    return Item->NamedItem(QLatin1String(Name))->AsFloat();
}

} // namespace

ImpostJointIndex::ImpostJointIndex(TXMLItem *Segments, TXMLItem *SashCodes, TXMLItem *SashConturs)
    : FSashCodes(SashCodes)
    , FSashConturs(SashConturs)
{
    for (int i = 0; i < Segments->SubItemCount(); ++i) {
        TXMLItem *item = Segments->SubItems(i);
        // only impost segments (T 1) are joints; frame segments number INDEX by edge
        if (int(JointNumber(item, "T")) != 1)
            continue;
        Segment segment;
        segment.Index = int(JointNumber(item, "INDEX"));
        segment.NOR = int(JointNumber(item, "NOR"));
        segment.V1 = int(JointNumber(item, "V1"));
        segment.V2 = int(JointNumber(item, "V2"));
        segment.Start = LinePoint{JointNumber(item, "X1"), JointNumber(item, "Y1")};
        segment.End = LinePoint{JointNumber(item, "X2"), JointNumber(item, "Y2")};
        // The tables hold positions in FSegments, so the size has to be taken before the segment
        // is appended. One line may own several segments.
        FByLine[segment.Index].push_back(FSegments.size());
        FByFrame[segment.NOR].push_back(FSegments.size());
        FSegments.push_back(segment);
    }
}

const std::vector<ImpostJointIndex::Side> &ImpostJointIndex::SashSides(int NOR)
{
    // The sash sides are read at the first question and then kept, so the sash items given to the
    // constructor must still exist by then, and later changes to them are not seen.
    if (!FSashSides) {
        FSashSides.emplace();
        for (int k = 0; k < FSashConturs->SubItemCount(); ++k) {
            if (!IsOpeningSashCode(FSashCodes->NamedItem(QLatin1Char('S') + QString::number(k))->AsInteger()))
                continue;
            TXMLItem *contur = FSashConturs->SubItems(k);
            const ConturPoints points = ProductContours().Points(contur);
            for (int v = 0; v < int(points.size()); ++v) {
                const ConturVertex &a = points[size_t(v)], &b = points[size_t((v + 1) % int(points.size()))];
                (*FSashSides)[int(JointNumber(contur->SubItems(v), "NOR"))].push_back(
                    Side{LinePoint{a.X, a.Y}, LinePoint{b.X, b.Y}});
            }
        }
    }
    static const std::vector<Side> none;
    const auto found = FSashSides->find(NOR);
    return found == FSashSides->end() ? none : found->second;
}

ImpostJoints ImpostJointIndex::Count(int LimitStart, int LimitEnd, TXMLItem *Lines, int LineIndex)
{
    // A single point is tested as a segment of zero length.
    const auto onSegment = [](LinePoint P, const Side &S) { return SegmentOnSegment(P, P, S.first, S.second); };
    const auto near = [](LinePoint A, LinePoint B, double Reach) { return std::hypot(A.X - B.X, A.Y - B.Y) <= Reach; };
    // WR of the line's own configuration sets how far an end may lie from another segment's end
    // and still meet it.
    const double reach = JointNumber(Calc().Product().GetConfigRecord(Lines->SubItems(LineIndex)), "WR");
    ImpostJoints result;
    for (const size_t at : FByLine[LineIndex]) {
        const Segment &segment = FSegments[at];
        const LinePoint start = segment.Start, end = segment.End;
        for (const size_t o : FByFrame[segment.NOR]) {
            const Segment &other = FSegments[o];
            // Segments of the same line are not joints with each other.
            if (other.Index == LineIndex)
                continue;
            const Side span{other.Start, other.End};
            const auto joins = [&](LinePoint P, int V) {
                // Besides lying on the other segment, an end can join by being within reach of its
                // end, but then both must also name the same V there; closeness alone does not
                // count.
                return onSegment(P, span) || (near(P, span.first, reach) && V == other.V1) ||
                       (near(P, span.second, reach) && V == other.V2);
            };
            result.StartJoints += joins(start, segment.V1);
            result.EndJoints += joins(end, segment.V2);
        }
        for (const Side &side : SashSides(segment.NOR)) {
            const auto corner = [&side](LinePoint P) { return SamePoint(P, side.first) || SamePoint(P, side.second); };
            // A segment lying along the sash side does not cross it; only its ends that fall on
            // the side's corners are counted.
            if (SegmentOnSegment(start, end, side.first, side.second)) {
                result.SashCornersAtStart += corner(start);
                result.SashCornersAtEnd += corner(end);
                continue;
            }
            // An end crosses when it lies on the side away from the corners and the other end does
            // not. For a side from (0, 0) to (1000, 0), a segment from (500, 0) to (500, 1000)
            // sets CrossAtStart.
            const bool startOn = onSegment(start, side) && !corner(start);
            const bool endOn = onSegment(end, side) && !corner(end);
            result.CrossAtStart = result.CrossAtStart || (startOn && !endOn);
            result.CrossAtEnd = result.CrossAtEnd || (endOn && !startOn);
        }
    }
    // A limit above 2 replaces the count at that end by -1, whatever was found; the corner counts
    // and crossing flags stay.
    if (LimitStart > 2)
        result.StartJoints = -1;
    if (LimitEnd > 2)
        result.EndJoints = -1;
    return result;
}
