#include "editor/draw/size_chains.h"

#include "editor/draw/size_drawing.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <QPointF>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

const ModelName Draw("Draw");
const ModelName FSizes("FSizes");
const ModelName TmpConturs("TmpConturs");
const ModelName TmpLines("tmpLines");
const ModelName ShowSashSizes3("ShowSashSizes3");
const ModelName ShowGlobalSizes6("ShowGlobalSizes6");
const ModelName Draw3SizesOn9("Draw3SizesOn9");
const ModelName HideSizes("HideSizes");
const ModelName P("P");
const ModelName ML("ML");

// The rows of chains: left and right hold Y values, top and bottom X values.
enum class Row { R1, R2, R3, R4 };
const std::array<ModelName, 4> RowNames{ModelName("R1"), ModelName("R2"), ModelName("R3"),
                                        ModelName("R4")};

const ModelName &RowName(Row R)
{
    return RowNames[std::size_t(R)];
}

bool HoldsX(Row R)
{
    return R == Row::R2 || R == Row::R4;
}

// Edge directions of a segment.
constexpr int Up = 1;
constexpr int Right = 2;
constexpr int Down = 3;
constexpr int Left = 4;

// The level numbers of the lines that chains dimension.
constexpr std::array<int, 3> LineLevels{1, 3, 6};

TXMLItem *NewChain(TXMLItem *Row)
{
    return Row->New(QStringLiteral("Item"));
}

void AddValue(TXMLItem *Chain, double Value)
{
    SetNum(Chain->New(QStringLiteral("Item")), mn::Value, Value);
}

double ValueAt(const TXMLItem *Chain, int Index)
{
    return Num(Chain->SubItems(Index), mn::Value);
}

void DeleteChild(TXMLItem *Parent, const TXMLItem *Child)
{
    Parent->Delete(Parent->IndexOf(Child));
}

ZkExtents BoundsOf(const TXMLItem *Contur)
{
    ZkExtents b;
    GetConturBounds(Contur, b.XMin, b.YMin, b.XMax, b.YMax, false);
    return b;
}

// A joint type that keeps a line end out of X chains, and one that keeps it
// out of Y chains.
bool KeepsOutX(int Type)
{
    return Type == 1 || Type == 3;
}

bool KeepsOutY(int Type)
{
    return Type == 2 || Type == 4;
}

// A line of levels 1, 3 or 6 with the marks of its two ends: a marked end is
// dimensioned already.
struct MarkedLine {
    const TXMLItem *Line;
    int Level;
    double X1, Y1, X2, Y2;
    bool V1P = false;
    bool V2P = false;
};

// Which of the two kinds of chain a mark or a line end is meant for.
struct Kinds {
    bool X;
    bool Y;
};

class ChainBuilder {
public:
    ChainBuilder(TZkImage &Image, const ZkExtents &Extents)
        : FImage(Image)
        , FExtents(Extents)
        , FLevel(Image.Level())
        , FConfig(Image.DConfig())
        , FDraw(Item(Image.LevelItem(FLevel), Draw))
        , FRows(Item(FDraw, FSizes))
    {
        EmptyItem(FRows);
    }

    void Build()
    {
        // Levels that dimension their own contours; the others show the
        // openings' chains.
        const bool own = FLevel == 0 || FLevel == 5 || (FLevel == 6 && !Bool(FConfig, ShowGlobalSizes6)) ||
                         (FLevel == 3 && Bool(FConfig, ShowSashSizes3));
        if (own)
            BuildOwn();
        else if (FLevel <= 6 || FLevel == 9)
            BuildGlobal();
        for (int i = 0; i < FRows->Count(); ++i)
            FImage.MergeSizes(FRows->SubItems(i));
        MergeOpposite(Row::R3, Row::R1);
        MergeOpposite(Row::R4, Row::R2);
        FDraw->DeleteItemsByName(TmpLines.Name);
        FDraw->DeleteItemsByName(TmpConturs.Name);
    }

private:
    TXMLItem *RowItem(Row R) { return Item(FRows, RowName(R)); }
    TXMLItem *NewChain(Row R) { return ::NewChain(RowItem(R)); }

    void Normalise(TXMLItem *Chain) const { FImage.GetVertexCoors(nullptr, nullptr, Chain, nullptr, 0); }

    // Normalises the chain and drops it when it dimensions nothing between
    // the extents it starts from.
    void Finish(TXMLItem *Chain) const
    {
        Normalise(Chain);
        if (Chain->Count() <= 2)
            DeleteChild(Chain->Parent(), Chain);
    }

    void MergeOpposite(Row From, Row Into)
    {
        const TXMLItem *from = FindItem(FRows, RowName(From));
        TXMLItem *into = FindItem(FRows, RowName(Into));
        if (from && into)
            FImage.MergeTwoSizes(from, into);
    }

    const TXMLItem *LevelList(int Level, const ModelName &Name) const
    {
        return FindItem(FImage.LevelItem(Level), Name);
    }

    // The contours of a level (1 or 3) that are drawn.
    std::vector<const TXMLItem *> DrawnConturs(int Level) const
    {
        std::vector<const TXMLItem *> result;
        if (const TXMLItem *conturs = LevelList(Level, mn::Conturs)) {
            for (int i = 0; i < conturs->Count(); ++i) {
                if (FImage.ConturInDrawContur(conturs->SubItems(i)))
                    result.push_back(conturs->SubItems(i));
            }
        }
        return result;
    }

    bool LineInDrawContur(const TXMLItem *Line) const
    {
        const TXMLItem *drawContur = FImage.GetDrawContur();
        return !drawContur || LineMidInContur(Line, drawContur);
    }

    // Lines of level p are dimensioned from level p on; glazing bars only
    // where the glass level shows the openings' sizes.
    bool LineLevelShown(int Level) const
    {
        if (Level == 6)
            return FLevel == 6 && Bool(FConfig, ShowGlobalSizes6);
        return FLevel >= Level;
    }

    // Adds a line end's coordinates to the chains given, as the end's joint
    // type lets it.
    static void AddEnd(const TXMLItem *Line, int End, TXMLItem *XChain, TXMLItem *YChain)
    {
        const int type = Int(Line, End == 1 ? mn::V1Type : mn::V2Type);
        if (XChain && !KeepsOutX(type))
            AddValue(XChain, Num(Line, End == 1 ? mn::X1 : mn::X2));
        if (YChain && !KeepsOutY(type))
            AddValue(YChain, Num(Line, End == 1 ? mn::Y1 : mn::Y2));
    }

    // --- marks ---------------------------------------------------------------

    bool XMarked(double X) const { return std::find(FMarkedX.begin(), FMarkedX.end(), X) != FMarkedX.end(); }
    bool YMarked(double Y) const { return std::find(FMarkedY.begin(), FMarkedY.end(), Y) != FMarkedY.end(); }

    void ReadMarkedLines()
    {
        FLines.clear();
        for (const int level : LineLevels) {
            const TXMLItem *lines = LevelList(level, mn::Lines);
            for (int i = 0; lines && i < lines->Count(); ++i) {
                const TXMLItem *line = lines->SubItems(i);
                FLines.push_back({line, level, Num(line, mn::X1), Num(line, mn::Y1), Num(line, mn::X2),
                                  Num(line, mn::Y2)});
            }
        }
    }

    // Marks every line end at the point, and for X chains every end of a
    // vertical line at its X, for Y chains every end of a horizontal one at
    // its Y.
    void MarkPoint(double X, double Y, Kinds K)
    {
        for (MarkedLine &m : FLines) {
            const bool vertical = m.X1 == m.X2;
            const bool horizontal = m.Y1 == m.Y2;
            const auto hits = [&](double ex, double ey) {
                return (ex == X && ey == Y) || (K.X && ex == X && vertical) || (K.Y && ey == Y && horizontal);
            };
            m.V1P = m.V1P || hits(m.X1, m.Y1);
            m.V2P = m.V2P || hits(m.X2, m.Y2);
        }
    }

    // Adds the ends of the line that are not yet dimensioned and marks them.
    // Both ends are judged first: marking one end of a straight line marks
    // the other end's shared coordinate too.
    void AddUnmarkedEnds(const MarkedLine &M, TXMLItem *XChain, TXMLItem *YChain)
    {
        const bool v1 = M.V1P;
        const bool v2 = M.V2P;
        const Kinds kinds{XChain != nullptr, YChain != nullptr};
        if (!v1) {
            AddEnd(M.Line, 1, XChain, YChain);
            MarkPoint(M.X1, M.Y1, kinds);
        }
        if (!v2) {
            AddEnd(M.Line, 2, XChain, YChain);
            MarkPoint(M.X2, M.Y2, kinds);
        }
    }

    // --- the openings' chains -------------------------------------------------

    void BuildGlobal()
    {
        if (FLevel == 9 && Bool(FConfig, Draw3SizesOn9))
            AddSashImpostChains();
        if (!FImage.GetDrawContur())
            AddFrameChains();
        FOpenings = DrawnConturs(1);
        AddVertexChains();
        ReadMarkedLines();
        AddEdgeChains(Down, Left);
        AddEdgeChains(Up, Right);
        if (FLevel == 9)
            AddOpeningChains();
        else
            AddLineChains();
    }

    // Every impost-in-sash contour's own X and Y values, with the ends of
    // the level's lines, beneath and right of the picture.
    void AddSashImpostChains()
    {
        TXMLItem *tmp = Item(FDraw, TmpConturs);
        const TXMLItem *lines = LevelList(3, mn::Lines);
        for (const TXMLItem *contur : DrawnConturs(3)) {
            TXMLItem *xs = NewChain(Row::R4);
            TXMLItem *ys = NewChain(Row::R3);
            EmptyItem(tmp);
            AppendCopy(tmp, contur);
            FImage.GetVertexCoors(tmp, nullptr, xs, ys, 0);
            for (int i = 0; lines && i < lines->Count(); ++i) {
                AddEnd(lines->SubItems(i), 1, xs, ys);
                AddEnd(lines->SubItems(i), 2, xs, ys);
            }
            Finish(xs);
            Finish(ys);
        }
    }

    // The overall width above and height left of the picture.
    void AddFrameChains()
    {
        const TXMLItem *frames = LevelList(0, mn::Conturs);
        ZkExtents b;
        for (int i = 0; frames && i < frames->Count(); ++i)
            GetConturBounds(frames->SubItems(i), b.XMin, b.YMin, b.XMax, b.YMax, i > 0);
        TXMLItem *xs = NewChain(Row::R2);
        AddValue(xs, b.XMin);
        AddValue(xs, b.XMax);
        TXMLItem *ys = NewChain(Row::R1);
        AddValue(ys, b.YMin);
        AddValue(ys, b.YMax);
    }

    // The openings' vertices on each side of the extents, then all the
    // others, each coordinate once.
    void AddVertexChains()
    {
        FMarkedX.clear();
        FMarkedY.clear();
        const auto sweep = [&](Row R, bool Drop, auto Takes) {
            TXMLItem *chain = NewChain(R);
            const bool x = HoldsX(R);
            AddValue(chain, x ? FExtents.XMin : FExtents.YMin);
            AddValue(chain, x ? FExtents.XMax : FExtents.YMax);
            for (const TXMLItem *contur : FOpenings) {
                for (int v = 0; v < contur->Count(); ++v) {
                    const TXMLItem *vertex = contur->SubItems(v);
                    const double vx = Num(vertex, mn::X), vy = Num(vertex, mn::Y);
                    if (!Takes(vx, vy))
                        continue;
                    if (x && !XMarked(vx)) {
                        AddValue(chain, vx);
                        FMarkedX.push_back(vx);
                    } else if (!x && !YMarked(vy)) {
                        AddValue(chain, vy);
                        FMarkedY.push_back(vy);
                    }
                }
            }
            if (Drop)
                Finish(chain);
            else
                Normalise(chain);
        };
        sweep(Row::R1, false, [&](double X, double) { return X == FExtents.XMin; });
        sweep(Row::R2, false, [&](double, double Y) { return Y == FExtents.YMax; });
        sweep(Row::R3, true, [&](double X, double) { return X == FExtents.XMax; });
        sweep(Row::R4, true, [&](double, double Y) { return Y == FExtents.YMin; });
        const auto every = [](double, double) { return true; };
        sweep(Row::R3, true, every);
        sweep(Row::R4, true, every);
    }

    // The ConfigID of the impost-in-sash vertex that stands on the bar of
    // that ConfigID (the last one), the ConfigID itself when none does.
    int SashJointID(int ConfigID) const
    {
        int translated = ConfigID;
        if (const TXMLItem *conturs = LevelList(3, mn::Conturs)) {
            for (int c = 0; c < conturs->Count(); ++c) {
                const TXMLItem *contur = conturs->SubItems(c);
                for (int v = 0; v < contur->Count(); ++v) {
                    if (Int(contur->SubItems(v), mn::VConfigID) == ConfigID)
                        translated = Int(contur->SubItems(v), mn::ConfigID);
                }
            }
        }
        return translated;
    }

    // One chain for every edge on the picture's sides running in one of the
    // two directions, with the ends of the lines joined to it.
    void AddEdgeChains(int Vertical, int Horizontal)
    {
        for (const TXMLItem *contur : FOpenings) {
            const int n = contur->Count();
            for (int v = 0; v < n; ++v) {
                const TXMLItem *a = contur->SubItems(v);
                const TXMLItem *b = contur->SubItems((v + 1) % n);
                const double x1 = Num(a, mn::X), y1 = Num(a, mn::Y);
                const double x2 = Num(b, mn::X), y2 = Num(b, mn::Y);
                const int direction = SegmentDirection(x1, y1, x2, y2, Num(a, mn::R));
                const double sideX = Vertical == Down ? FExtents.XMax : FExtents.XMin;
                const double sideY = Horizontal == Left ? FExtents.YMin : FExtents.YMax;
                if (direction == Vertical && x1 == sideX)
                    AddEdgeChain(a, EdgeRow(direction), y1, y2);
                else if (direction == Horizontal && y1 == sideY)
                    AddEdgeChain(a, EdgeRow(direction), x1, x2);
            }
        }
    }

    static Row EdgeRow(int Direction)
    {
        switch (Direction) {
        case Up:
            return Row::R1;
        case Right:
            return Row::R2;
        case Down:
            return Row::R3;
        default:
            return Row::R4;
        }
    }

    void AddEdgeChain(const TXMLItem *Start, Row R, double C1, double C2)
    {
        TXMLItem *chain = NewChain(R);
        AddValue(chain, C1);
        AddValue(chain, C2);
        const bool x = HoldsX(R);
        const Kinds kinds{x, !x};
        // The id by which a line of each level names a joint on this edge.
        const int id = Int(Start, mn::ConfigID);
        const int sashID = SashJointID(id);
        const int nor = Int(Start, mn::NOR);
        for (MarkedLine &m : FLines) {
            if (!LineLevelShown(m.Level))
                continue;
            int lineID = m.Level == 3 ? sashID : id;
            if (m.Level == 6 && nor == Int(m.Line, mn::NOR))
                lineID = 0;
            for (const int end : {1, 2}) {
                const bool marked = end == 1 ? m.V1P : m.V2P;
                if (marked || Int(m.Line, end == 1 ? mn::V1Config : mn::V2Config) != lineID)
                    continue;
                const double ex = end == 1 ? m.X1 : m.X2;
                const double ey = end == 1 ? m.Y1 : m.Y2;
                AddValue(chain, x ? ex : ey);
                MarkPoint(ex, ey, kinds);
            }
        }
        Finish(chain);
    }

    // On the result level: per opening, its lines' ends that no chain holds
    // yet, with the opening's extents.
    void AddOpeningChains()
    {
        for (const TXMLItem *opening : FOpenings) {
            const ZkExtents b = BoundsOf(opening);
            TXMLItem *ys = NewChain(b.XMin != FExtents.XMin ? Row::R3 : Row::R1);
            TXMLItem *xs = NewChain(b.YMax != FExtents.YMax ? Row::R4 : Row::R2);
            for (const MarkedLine &m : FLines) {
                if (!LineLevelShown(m.Level) || (m.V1P && m.V2P) || !LineMidInContur(m.Line, opening))
                    continue;
                AddValue(ys, b.YMin);
                AddValue(ys, b.YMax);
                AddValue(xs, b.XMin);
                AddValue(xs, b.XMax);
                AddUnmarkedEnds(m, xs, ys);
            }
            Finish(ys);
            Finish(xs);
        }
    }

    // On the other levels: per line not dimensioned yet, its ends within its
    // opening's extents, along the line's own direction.
    void AddLineChains()
    {
        const TXMLItem *openings = LevelList(1, mn::Conturs);
        for (const MarkedLine &m : FLines) {
            if (!LineLevelShown(m.Level) || (m.V1P && m.V2P) || !LineInDrawContur(m.Line))
                continue;
            const int nor = Int(m.Line, mn::NOR);
            if (!openings || nor < 0 || nor >= openings->Count())
                continue;
            const ZkExtents b = BoundsOf(openings->SubItems(nor));
            const int direction = LineDirection(m.Line);
            const bool vertical = direction == Up || direction == Down;
            const bool horizontal = direction == Right || direction == Left;
            TXMLItem *xs = nullptr;
            TXMLItem *ys = nullptr;
            if (!horizontal) {
                xs = NewChain(b.YMax != FExtents.YMax ? Row::R4 : Row::R2);
                AddValue(xs, b.XMin);
                AddValue(xs, b.XMax);
            }
            if (!vertical) {
                ys = NewChain(b.XMin != FExtents.XMin ? Row::R3 : Row::R1);
                AddValue(ys, b.YMin);
                AddValue(ys, b.YMax);
            }
            AddUnmarkedEnds(m, xs, ys);
            if (xs)
                Finish(xs);
            if (ys)
                Finish(ys);
        }
    }

    // --- the level's own chains ----------------------------------------------

    // The contours of the level that are dimensioned: the one drawn alone,
    // else on the glass level the selected ones, else all. Only lines inside
    // a chosen contour count, unless all are taken.
    struct OwnSource {
        std::vector<const TXMLItem *> Conturs;
        bool Chosen = false;
    };

    OwnSource OwnConturs() const
    {
        if (const TXMLItem *drawContur = FImage.GetDrawContur())
            return {{drawContur}, true};
        const TXMLItem *conturs = LevelList(FLevel, mn::Conturs);
        OwnSource all;
        OwnSource selected{{}, true};
        const TXMLItem *select = LevelList(FLevel, mn::ContursSelect);
        for (int i = 0; conturs && i < conturs->Count(); ++i) {
            all.Conturs.push_back(conturs->SubItems(i));
            const TXMLItem *flag = select ? FindItem(select, QLatin1Char('C') + QString::number(i)) : nullptr;
            if (flag && flag->AsBoolean())
                selected.Conturs.push_back(conturs->SubItems(i));
        }
        return FLevel == 6 && !selected.Conturs.empty() ? selected : all;
    }

    void BuildOwn()
    {
        TXMLItem *top = NewChain(Row::R2);
        TXMLItem *bottom = NewChain(Row::R4);
        TXMLItem *left = NewChain(Row::R1);
        TXMLItem *right = NewChain(Row::R3);

        const OwnSource source = OwnConturs();
        TXMLItem *tmp = Item(FDraw, TmpConturs);
        EmptyItem(tmp);
        for (const TXMLItem *contur : source.Conturs)
            AppendCopy(tmp, contur);
        FImage.GetVertexCoors(tmp, nullptr, bottom, right, 0);
        CopyChildren(top, bottom);
        CopyChildren(left, right);
        KeepEnds(bottom);
        KeepEnds(right);

        if (const TXMLItem *lines = LevelList(FLevel, mn::Lines)) {
            for (int i = 0; i < lines->Count(); ++i) {
                const TXMLItem *line = lines->SubItems(i);
                const auto holds = [line](const TXMLItem *c) { return LineMidInContur(line, c); };
                if (source.Chosen && std::none_of(source.Conturs.begin(), source.Conturs.end(), holds))
                    continue;
                AddEnd(line, 1, bottom, right);
                AddEnd(line, 2, bottom, right);
            }
        }
        Normalise(bottom);
        Normalise(right);

        AddOverall(Row::R1, Row::R3);
        AddOverall(Row::R2, Row::R4);
    }

    // The collector's chain, sorted already, down to its first and last value.
    static void KeepEnds(TXMLItem *Chain)
    {
        for (int i = Chain->Count() - 2; i >= 1; --i)
            Chain->Delete(i);
    }

    // Puts the overall size before a chain of several values on one side;
    // the opposite side goes when it would only repeat the overall size.
    void AddOverall(Row Side, Row Opposite)
    {
        TXMLItem *side = FindItem(FRows, RowName(Side));
        if (!side || side->Count() == 0 || side->SubItems(0)->Count() == 0)
            return;
        const TXMLItem *first = side->SubItems(0);
        if (first->Count() > 2) {
            TXMLItem *overall = ::NewChain(side);
            AddValue(overall, ValueAt(first, 0));
            AddValue(overall, ValueAt(first, first->Count() - 1));
            side->Move(overall, 0);
        }
        TXMLItem *opposite = FindItem(FRows, RowName(Opposite));
        if (opposite && opposite->Count() > 0 && opposite->SubItems(0)->Count() == 2)
            DeleteChild(FRows, opposite);
    }

    TZkImage &FImage;
    const ZkExtents FExtents;
    const int FLevel;
    const TXMLItem *FConfig;
    TXMLItem *FDraw;
    TXMLItem *FRows;
    std::vector<const TXMLItem *> FOpenings;
    std::vector<double> FMarkedX;
    std::vector<double> FMarkedY;
    std::vector<MarkedLine> FLines;
};

// What the mouse editing needs to change the size of segment H of a chain
// in row R: the segment's ends (XN, XK or YN, YK), its side and whether it
// ends the chain (T), overall sizes (P), and the span of the segment with
// its neighbour (ML).
void Describe(TXMLItem *Rec, Row R, const TXMLItem *Chain, int H)
{
    const int m = Chain->Count();
    const double c0 = ValueAt(Chain, H);
    const double c1 = ValueAt(Chain, H + 1);
    const bool last = H + 2 == m;
    const bool x = HoldsX(R);
    SetNum(Rec, x ? mn::XN : mn::YN, c0);
    SetNum(Rec, x ? mn::XK : mn::YK, c1);
    const int side = x ? 1 : 2;
    const bool overall = R == Row::R2 || R == Row::R1;
    SetInt(Rec, mn::T, last && (!overall || m > 2) ? -side : side);
    if (overall)
        SetInt(Rec, P, 1);
    else if (last)
        SetNum(Rec, ML, c1 - ValueAt(Chain, std::max(H - 1, 0)));
    else
        SetNum(Rec, ML, ValueAt(Chain, H + 2) - c0);
}

} // namespace

void BuildSizeChains(TZkImage &Image, const ZkExtents &Extents)
{
    ChainBuilder(Image, Extents).Build();
}

void DrawSizeChains(ZkSurface &Surface, TZkImage &Image, const ZkExtents &Extents, int RowHeight)
{
    if (Bool(Image.DConfig(), HideSizes))
        return;
    const TXMLItem *draw = FindItem(Image.LevelItem(Image.Level()), Draw);
    const TXMLItem *sizes = draw ? FindItem(draw, FSizes) : nullptr;
    if (!sizes)
        return;
    const double s = Image.CurrMST;
    // The chain's coordinate on whole pixels, the side's as it falls.
    const auto screenX = [&](double X) { return Image.DeltaX + std::nearbyint(X * s); };
    const auto screenY = [&](double Y) { return Image.DeltaY - std::nearbyint(Y * s); };
    const double left = Image.DeltaX + Extents.XMin * s;
    const double right = Image.DeltaX + Extents.XMax * s;
    const double top = Image.DeltaY - Extents.YMax * s;
    const double bottom = Image.DeltaY - Extents.YMin * s;

    for (const Row r : {Row::R4, Row::R2, Row::R3, Row::R1}) {
        const TXMLItem *row = FindItem(sizes, RowName(r));
        const int n = row ? row->Count() : 0;
        for (int u = 0; u < n; ++u) {
            const TXMLItem *chain = row->SubItems(u);
            const int m = chain->Count();
            for (int h = 0; h + 1 < m; ++h) {
                const double c0 = ValueAt(chain, h);
                const double c1 = ValueAt(chain, h + 1);
                // Every segment runs clockwise round the picture, so that its
                // size stands outside.
                QPointF a, b;
                switch (r) {
                case Row::R4:
                    a = {screenX(c1), bottom};
                    b = {screenX(c0), bottom};
                    break;
                case Row::R2:
                    a = {screenX(c0), top};
                    b = {screenX(c1), top};
                    break;
                case Row::R3:
                    a = {right, screenY(c1)};
                    b = {right, screenY(c0)};
                    break;
                case Row::R1:
                    a = {left, screenY(c0)};
                    b = {left, screenY(c1)};
                    break;
                }
                TXMLItem *rec = DrawSize(Surface, Image, a.x(), a.y(), b.x(), b.y(), std::nearbyint(c1 - c0),
                                         double(n - u) * RowHeight, QString(), true, 0);
                if (!rec)
                    return;
                Describe(rec, r, chain, h);
            }
        }
    }
}
