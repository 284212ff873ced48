#include "editor/core/line_align.h"

#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <algorithm>
#include <climits>
#include <numbers>

namespace {

const ModelName AlIndex("AlIndex");
const ModelName AlCIndex("AlCIndex");
const ModelName AlConfigID("AlConfigID");
const ModelName STVContursInfo("STVContursInfo");
const ModelName LS("LS");
const ModelName RI("RI");
const ModelName RS("RS");
const ModelName WA("WA");
const ModelName W2("W2");
const ModelName W5("W5");
const ModelName W6("W6");
const ModelName X_1("X_1");
const ModelName Y_1("Y_1");

constexpr double Pi = std::numbers::pi;
// Crossings computed on the probe line are exact only up to rounding.
constexpr double Epsilon = 1e-9;

int Sign(double Value)
{
    return Value > Epsilon ? 1 : Value < -Epsilon ? -1 : 0;
}

bool IsSide(int T)
{
    return (T >= 1 && T <= 4) || (T >= 21 && T <= 24);
}

// The side modes 21 .. 24 act as 1 .. 4.
int SideOf(int Mode)
{
    return Mode >= 21 && Mode <= 24 ? Mode - 20 : Mode;
}

bool IsAxisParallel(int Direction)
{
    return Direction >= 1 && Direction <= 4;
}

// Fields of an element that may be missing: then they read as 0.
double NumOf(const TXMLItem *Item, const ModelName &Name)
{
    return Item ? Num(Item, Name) : 0.0;
}

int IntOf(const TXMLItem *Item, const ModelName &Name)
{
    return Item ? Int(Item, Name) : 0;
}

SegmentEnds EdgeOf(const TXMLItem *Contur, int I, bool OwnRadius)
{
    const TXMLItem *a = Contur->SubItems(I);
    const TXMLItem *b = CyclicSubItem(Contur, I + 1);
    return {Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y), OwnRadius ? Num(a, mn::R) : 0.0};
}

int DirectionOf(const SegmentEnds &S)
{
    return SegmentDirection(S.X1, S.Y1, S.X2, S.Y2, S.R);
}

// The probe of a binding search: the line through M and P, P a millimetre
// from M towards the side searched. A candidate replaces the one found so
// far only when it lies strictly nearer to M, so among equals the first wins.
class Probe {
public:
    Probe(double MX, double MY, int Side)
        : FMX(MX)
        , FMY(MY)
        , FPX(MX + (Side == 1 || Side == 11 ? -1 : Side == 3 ? 1 : 0))
        , FPY(MY + (Side == 2 ? 1 : Side == 4 ? -1 : 0))
    {
    }

    // Where the segment (restricted to itself with OnSegment, else its
    // whole line) crosses the probe line.
    bool Crossing(const SegmentEnds &S, bool OnSegment, double &X, double &Y) const
    {
        double x2 = 0, y2 = 0;
        return SegmentsIntersection(S.X1, S.Y1, S.X2, S.Y2, S.R, FMX, FMY, FPX, FPY, 0, OnSegment, false, X,
                                    Y, x2, y2);
    }
    // Whether the point lies beyond M on the probe's side (never M itself).
    bool OnSide(double X, double Y) const
    {
        return Sign((X - FMX) + (Y - FMY)) == Sign((FPX - FMX) + (FPY - FMY));
    }
    // Whether the point is strictly nearer than anything taken so far; it
    // is then taken.
    bool Take(double X, double Y)
    {
        const double distance = SegmentLength(FMX, FMY, X, Y, 0);
        if (FFound && distance >= FDistance)
            return false;
        FFound = true;
        FDistance = distance;
        return true;
    }

private:
    double FMX;
    double FMY;
    double FPX;
    double FPY;
    bool FFound = false;
    double FDistance = 0;
};

// Half the bar's width seen from its axis: WA / 2, or W5 when WA is 0.
double HalfWidth(const TXMLItem *Record)
{
    const double wa = NumOf(Record, WA) / 2;
    return wa != 0 ? wa : NumOf(Record, W5);
}

} // namespace

TXMLItem *LineAlign::SelectedLine() const
{
    if (FImage.SelectType() != 5)
        return nullptr;
    TXMLItem *lines = FindItem(FImage.LevelItem(FImage.Level()), mn::Lines);
    const int index = FImage.SelectIndex();
    return lines && index >= 0 && index < lines->Count() ? lines->SubItems(index) : nullptr;
}

void LineAlign::Align(int T)
{
    if (T != 0 && T != 11 && !IsSide(T))
        return;
    TXMLItem *line = SelectedLine();
    if (!line)
        return;
    if (T == 0) {
        FImage.SaveToHistory();
        SetInt(line, mn::AlType, 0);
        return;
    }

    // The bound line goes last, so that every other line may be its target.
    TXMLItem *lines = line->Parent();
    const int last = lines->Count() - 1;
    lines->Move(line, last);
    FImage.SetSelectIndex(last);
    FImage.SaveToHistory();

    const SegmentEnds own = ReadSegmentEnds(line);
    double mx = 0, my = 0;
    GetArcMidPoint(own.X1, own.Y1, own.X2, own.Y2, own.R, mx, my);
    Probe probe(mx, my, SideOf(T));
    SetInt(line, mn::AlType, 0);

    const auto bind = [&](int AlType, int Index, int ConfigID) {
        SetInt(line, mn::AlMode, T);
        SetInt(line, mn::AlType, AlType);
        SetInt(line, AlIndex, Index);
        SetInt(line, AlConfigID, ConfigID);
    };

    // Contour edges, first where the probe meets the edge itself, then its
    // whole line; a vertical-seam binding measures to the edge's upper end.
    if (const TXMLItem *conturs = FindItem(FImage.LevelItem(FImage.Level()), mn::Conturs)) {
        for (const bool onEdge : {true, false}) {
            for (int c = 0; c < conturs->Count(); ++c) {
                const TXMLItem *contur = conturs->SubItems(c);
                for (int i = 0; i < contur->Count(); ++i) {
                    const SegmentEnds edge = EdgeOf(contur, i, false);
                    const int direction = DirectionOf(edge);
                    if (T == 11 ? direction != 1 && direction != 3 : !IsAxisParallel(direction))
                        continue;
                    double x = 0, y = 0;
                    if (!probe.Crossing(edge, onEdge, x, y))
                        continue;
                    if (T == 11) {
                        x = direction == 1 ? edge.X2 : edge.X1;
                        y = direction == 1 ? edge.Y2 : edge.Y1;
                    } else if (!probe.OnSide(x, y)) {
                        continue;
                    }
                    if (!probe.Take(x, y))
                        continue;
                    bind(1, i, Int(contur->SubItems(i), mn::ConfigID));
                    SetInt(line, AlCIndex, c);
                }
            }
        }
    }

    if (T != 11) {
        for (int j = 0; j < last; ++j) {
            const TXMLItem *other = lines->SubItems(j);
            const SegmentEnds target = ReadSegmentEnds(other);
            if (!IsAxisParallel(DirectionOf(target)))
                continue;
            double x = 0, y = 0;
            if (!probe.Crossing(target, true, x, y) || !probe.OnSide(x, y) || !probe.Take(x, y))
                continue;
            bind(2, j, Int(other, mn::ConfigID));
        }
    }
    FImage.UpdateDrawing(true);
}

void LineAlign::MakeAlign()
{
    TXMLItem *lines = FindItem(FImage.LevelItem(FImage.Level()), mn::Lines);
    for (int i = 0; lines && i < lines->Count(); ++i) {
        TXMLItem *line = lines->SubItems(i);
        const int alType = Int(line, mn::AlType);
        if (alType != 1 && alType != 2 && alType != 10)
            continue;
        if (!IsAxisParallel(DirectionOf(ReadSegmentEnds(line))))
            continue;
        TXMLItem *target = nullptr;
        int index1 = 0, index2 = 0;
        FImage.FindRecByID(Int(line, AlConfigID), alType == 10 ? 1 : FImage.Level(), target, index1, index2);
        // A vertex target has a vertex index, a line target none; a target
        // of the other kind is no longer the one bound to.
        if (!target || (alType == 2) != (index2 < 0))
            continue;
        const bool placed = alType == 10 ? AlignToLevelOneEdge(line, target, index1)
                                         : AlignToBar(line, alType, target, index1, index2);
        if (placed)
            FImage.UpdateLineXYbyCoors(i, -1);
    }
}

bool LineAlign::AlignToLevelOneEdge(TXMLItem *Line, const TXMLItem *Target, int Contur)
{
    const TXMLItem *params = FImage.PParams();
    const auto record = [params](int ConfigID) { return FindItem(params, ConfigRecordKey(ConfigID)); };
    const TXMLItem *targetRecord = record(Int(Target, mn::ConfigID));
    const TXMLItem *lineRecord = record(Int(Line, mn::ConfigID));
    double mx = 0, my = 0;
    GetLineMidPoint(Line, mx, my);

    // The sash beside the field's bottom edge on the line's side.
    const TXMLItem *info = FindItem(FImage.LevelItem(1), STVContursInfo);
    const TXMLItem *entry = info && Contur >= 0 && Contur < info->Count() ? info->SubItems(Contur) : nullptr;
    const bool left = Num(Target, mn::X) >= mx;
    const TXMLItem *neighbour = record(IntOf(entry, left ? mn::LI : RI));
    const int code = IntOf(entry, left ? LS : RS);

    const double offset = IsOpeningSashCode(code)
                              ? NumOf(neighbour, W6) - NumOf(lineRecord, W6) + NumOf(targetRecord, W2)
                              : NumOf(targetRecord, W6) - NumOf(lineRecord, W6);
    const double y = Num(Target, mn::Y) + offset;
    SetNum(Line, mn::Y1, y);
    SetNum(Line, mn::Y2, y);
    SetBool(Line, mn::AlPos, true);
    return true;
}

bool LineAlign::AlignToBar(TXMLItem *Line, int AlType, const TXMLItem *Target, int Index1, int Index2)
{
    const TXMLItem *params = FImage.PParams();
    const double hT = HalfWidth(FindItem(params, ConfigRecordKey(Int(Target, mn::ConfigID))));
    const double hL = HalfWidth(FindItem(params, ConfigRecordKey(Int(Line, mn::ConfigID))));
    const double x0 = Num(Target, AlType == 1 ? mn::X : mn::X1);
    const double y0 = Num(Target, AlType == 1 ? mn::Y : mn::Y1);

    // The corners at both ends of the target edge: a line bound into a
    // concave corner takes its place from the other side (AlPos).
    bool concave = false;
    const TXMLItem *contur = nullptr;
    if (AlType == 1) {
        contur = FindItem(FImage.LevelItem(FImage.Level()), mn::Conturs)->SubItems(Index1);
        const auto point = [contur, Index2](int Offset) {
            const TXMLItem *v = CyclicSubItem(contur, Index2 + Offset);
            return std::pair(Num(v, mn::X), Num(v, mn::Y));
        };
        const auto [xp, yp] = point(-1);
        const auto [xk, yk] = point(0);
        const auto [x1, y1] = point(1);
        const auto [x2, y2] = point(2);
        const double a = TurnAngle(x1, y1, xk, yk, xk, yk, xp, yp) + Pi;
        const double b = Pi - TurnAngle(xk, yk, x1, y1, x1, y1, x2, y2);
        concave = a > Pi + Epsilon || b > Pi + Epsilon;
    }

    const auto place = [Line](const ModelName &First, const ModelName &Second, double Value) {
        SetNum(Line, First, Value);
        SetNum(Line, Second, Value);
    };
    switch (SideOf(Int(Line, mn::AlMode))) {
    case 1:
        place(mn::X1, mn::X2, x0 + hT + hL);
        break;
    case 2:
        place(mn::Y1, mn::Y2, y0 - hT - hL);
        break;
    case 3:
        place(mn::X1, mn::X2, x0 - hT - hL);
        break;
    case 4:
        place(mn::Y1, mn::Y2, y0 + hT + hL);
        break;
    case 11:
        if (!contur)
            return false;
        place(mn::Y1, mn::Y2,
              std::max(Num(CyclicSubItem(contur, Index2), Y_1), Num(CyclicSubItem(contur, Index2 + 1), Y_1))
                  - hL);
        SetBool(Line, mn::AlPos, true);
        return true;
    default:
        return false;
    }
    SetBool(Line, mn::AlPos, concave);
    return true;
}

void LineAlign::AlignStvImpostUP()
{
    TXMLItem *line = SelectedLine();
    if (!line)
        return;
    SetInt(line, mn::AlType, 0);
    const int direction = DirectionOf(ReadSegmentEnds(line));
    if (direction != 2 && direction != 4)
        return;

    const TXMLItem *fields = FindItem(FImage.LevelItem(1), mn::Conturs);
    const auto bottomEdges = [fields](const auto &Visit) {
        for (int c = 0; fields && c < fields->Count(); ++c) {
            const TXMLItem *field = fields->SubItems(c);
            for (int i = 0; i < field->Count(); ++i) {
                if (DirectionOf(EdgeOf(field, i, true)) == 4 && Visit(c, i, field->SubItems(i)))
                    return;
            }
        }
    };

    // The nearest edge at or above the line, else the nearest below it.
    const double lineY = Num(line, mn::Y1);
    double above = INT_MAX;
    double below = -INT_MAX;
    bottomEdges([&](int, int, const TXMLItem *Start) {
        const double y = Num(Start, mn::Y);
        if (lineY > y)
            below = std::max(below, y);
        else
            above = std::min(above, y);
        return false;
    });
    const double wanted = above == INT_MAX ? below : above;
    bottomEdges([&](int C, int I, const TXMLItem *Start) {
        if (Num(Start, mn::Y) != wanted)
            return false;
        SetInt(line, AlCIndex, C);
        SetInt(line, AlIndex, I);
        SetInt(line, mn::AlType, 10);
        SetInt(line, AlConfigID, Int(Start, mn::ConfigID));
        FImage.UpdateDrawing(true);
        return true;
    });
}

void LineAlign::LineAlignTo()
{
    if (SelectedLine())
        FImage.SetLineAlignTo(true);
}
