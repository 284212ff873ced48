// The bars of a contour: one result record per edge, the inner contour left
// inside the bars, and the bar outlines handed to the view for painting; and
// the drawing-free half of the drawing refresh.

#include "model/zk_image.h"

#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/model_tree.h"
#include "model/zk_image_view.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

// A sine below this cannot carry a joint allowance.
constexpr double MinAllowanceSine = 1e-6;

// Joint codes a bar end settles on.
constexpr int Mitre = 1;
// The codes are single bits, so that a profile's TT can allow several at once and Layout can test
// them with a bitwise and.
constexpr int Butt = 2;
constexpr int Through = 4;
// Layout reports this bit through TenonStart and TenonEnd, not as part of the settled code.
constexpr int Tenon = 8;
// Not something a profile can ask for: Layout masks this bit out of the requests and sets it where
// two edges run on in one line.
constexpr int Straight = 16;

struct Pt {
    double X = 0;
    double Y = 0;
};

struct Seg : SegmentEnds {
    Pt Start() const { return {X1, Y1}; }
    Pt End() const { return {X2, Y2}; }
    bool Vertical() const { return SameCoord(X1, X2); }
    bool Horizontal() const { return SameCoord(Y1, Y2); }
    // The segment moved W to its right (inwards on a clockwise contour).
    Seg Moved(double W) const
    {
        // The radius is recalculated along with the ends, since an arc moved sideways keeps its
        // centre but not its radius.
        Seg moved;
        OffsetSegment(X1, Y1, X2, Y2, R, W, moved.X1, moved.Y1, moved.X2, moved.Y2, moved.R);
        return moved;
    }
};

double Dist(const Pt &a, const Pt &b)
{
    return SegmentLength(a.X, a.Y, b.X, b.Y, 0);
}

// Where the two (unbounded) segments cross, the candidate nearer to Near.
bool Cross(const Seg &a, const Seg &b, const Pt &Near, Pt &Out)
{
    // If the segments do not meet, the result is false and Out is untouched, so callers must
    // supply their own fallback point. An arc can be met twice, which is why Near has to choose.
    Pt p;
    Pt q;
    if (!SegmentsIntersection(a.X1, a.Y1, a.X2, a.Y2, a.R, b.X1, b.Y1, b.X2, b.Y2, b.R, false, false,
                              p.X, p.Y, q.X, q.Y))
        return false;
    Out = Dist(q, Near) < Dist(p, Near) ? q : p;
    return true;
}

// The passes differ in two ways: Inner lays out plain mitres whatever the joints ask for, and
// Result does not look for bars whose cuts cross.
enum class Pass { Result, Inner, Drawing };

const ModelName AXIS_DIST1("AXIS_DIST1");
const ModelName AXIS_DIST2("AXIS_DIST2");
const ModelName LAxis("LAxis");
const ModelName TN1("TN1");
const ModelName TN2("TN2");
const ModelName CIField("CI");
const ModelName SLineIndex("SLineIndex");

// One contour's bars: its vertices read once, with their profile records.
class ConturBars {
public:
    // SN names the record field used as the bar's width and SNT the one used where a neighbour
    // butts against it. Items and records are kept as plain pointers, so the contour and the
    // configuration must outlive this object.
    ConturBars(TZkImage &Image, const TXMLItem *Contur, const QString &SN, const QString &SNT)
        : FImage(Image)
    {
        const ModelName widthKey(SN);
        const ModelName sideWidthKey(SNT);
        const int n = Contur->Count();
        for (int i = 0; i < n; ++i) {
            const TXMLItem *vertex = Contur->SubItems(i);
            // Vertex i holds the radius of the edge that starts there; the last edge closes the
            // contour at vertex 0.
            const TXMLItem *next = Contur->SubItems((i + 1) % n);
            Vertex v;
            v.Item = vertex;
            v.Record = Image.GetConfigRecord(vertex);
            v.Edge = {{Num(vertex, mn::X), Num(vertex, mn::Y), Num(next, mn::X), Num(next, mn::Y),
                       Num(vertex, mn::R)}};
            v.Width = Num(v.Record, widthKey);
            v.SideWidth = Num(v.Record, sideWidthKey);
            v.T1 = Int(v.Record, mn::T1);
            v.T2 = Int(v.Record, mn::T2);
            v.TT = Int(v.Record, mn::TT);
            FVertices.push_back(v);
        }
    }

    // Pass::Inner writes the inner contour's vertices through Out and
    // Pass::Result the bar records; Pass::Drawing paints.
    void Run(Pass pass, int CI, ChildWriter *Out, TXMLItem *Lines, int PW);

private:
    struct Vertex {
        const TXMLItem *Item = nullptr;
        const TXMLItem *Record = nullptr;
        Seg Edge;
        // The record's widths named SN and SNT and its joint codes.
        double Width = 0;
        double SideWidth = 0;
        int T1 = 0;
        int T2 = 0;
        int TT = 0;
        // Set by Run when the bar's two end cuts cross; neighbours then look past this bar.
        bool Skip = false;
    };
    // What one bar settled on.
    struct Bar {
        // P and N are the nearest unskipped bars before and after this one. A and G are the bar
        // itself unless it is skipped, in which case A is the next and G the previous unskipped
        // bar.
        int P = 0;
        int N = 0;
        int A = 0;
        int G = 0;
        int T = Mitre;
        int U = Mitre;
        bool TenonStart = false;
        bool TenonEnd = false;
        // Wprev and Wnext start as the neighbours' widths and change to their side widths where
        // this bar butts against them without a tenon.
        double Wcur = 0;
        double Wprev = 0;
        double Wnext = 0;
        // The corners go round the bar: outer start, outer end, inner end, inner start. Each
        // radius belongs to the side leaving its corner.
        Pt Q0, Q1, Q2, Q3;
        double R0 = 0, R1 = 0, R2 = 0, R3 = 0;
        Seg PrevInner;
        Seg CurInner;
    };

    int Count() const { return int(FVertices.size()); }
    // Accepts indexes beyond either end: with 4 vertices, -1 gives vertex 3 and 4 gives vertex 0.
    // The contour must not be empty, as the remainder is taken by its size.
    const Vertex &V(int k) const { return FVertices[std::size_t(((k % Count()) + Count()) % Count())]; }
    int Wrap(int k) const { return ((k % Count()) + Count()) % Count(); }
    double Width(int k) const { return V(k).Width; }
    double SideWidth(int k) const { return V(k).SideWidth; }
    // Walks from From in direction Step; FirstOffset 0 lets From itself qualify, 1 starts at its
    // neighbour. With vertex 1 of 4 skipped, going forward from 0 with offset 1 gives 2. If all
    // are skipped, From is returned.
    int Unskipped(int From, int Step, int FirstOffset) const
    {
        for (int s = FirstOffset; s <= Count(); ++s) {
            const int k = Wrap(From + Step * s);
            if (!V(k).Skip)
                return k;
        }
        return Wrap(From);
    }
    Bar Layout(int i, bool honour) const;
    void WriteResult(int i, int CI, const Bar &bar, ChildWriter &CResult, TXMLItem *Lines);
    void WriteInnerVertex(int i, const Bar &bar, ChildWriter &FContur) const;
    void DrawBar(int i, const Bar &bar, int PW) const;
    static void AddBarCorners(ChildWriter &Points, const Bar &bar);
    void MarkLine(TXMLItem *Lines, const Pt &At, double &Length) const;

    TZkImage &FImage;
    std::vector<Vertex> FVertices;
};

// Works out one bar from the current Skip marks without changing them, so Run can call it again
// after marking a vertex. The order matters: joint codes first, then the neighbour widths that
// depend on them, then the corners that depend on both.
ConturBars::Bar ConturBars::Layout(int i, bool honour) const
{
    Bar bar;
    const Vertex &cv = V(i);
    bar.P = Unskipped(i, -1, 1);
    bar.N = Unskipped(i, 1, 1);
    bar.A = Unskipped(i, 1, 0);
    bar.G = Unskipped(i, -1, 0);
    const Seg &C = cv.Edge;
    const Seg &P = V(bar.P).Edge;
    const Seg &N = V(bar.N).Edge;
    bar.Wcur = Width(i);
    bar.Wprev = Width(bar.P);
    bar.Wnext = Width(bar.N);
    const double WA = Width(bar.A);
    const double WG = Width(bar.G);

    // Joint codes asked for at the two ends, within what both profiles allow.
    const auto settle = [&](int own, int other, int allowedOwn, int allowedOther, bool &tenon) {
        // A code must be allowed by both profiles, and the larger request wins: own 4 against
        // other 2 with both TT at 6 settles on 4. If nothing asked for is allowed, the end becomes
        // a mitre.
        const int allowed = allowedOwn & allowedOther;
        int code = std::max(own & allowed, other & allowed);
        if (code < 1)
            code = 1;
        tenon = (code & Tenon) != 0;
        // A request settled on 8 alone returns 0 with tenon set, so the end then counts as none of
        // mitre, butt or through.
        return code & (Mitre | Butt | Through);
    };
    const int ttC = cv.TT;
    // The start meets the previous bar's end, so its T1 is weighed against that bar's T2; the
    // other end pairs T2 with the next bar's T1.
    int t = settle(cv.T1, V(bar.P).T2, ttC, V(bar.P).TT,
                   bar.TenonStart);
    int u = settle(cv.T2, V(bar.N).T1, ttC, V(bar.N).TT,
                   bar.TenonEnd);
    // The settled code describes the corner, not this bar: Through lets the horizontal bar run
    // through and the vertical one butt, and Butt the reverse. Here it is translated into what
    // this bar does, judged by the previous edge first and by its own if that one is slanted.
    if (t == Through)
        t = P.Vertical() ? Through : P.Horizontal() ? Butt : C.Vertical() ? Butt : C.Horizontal() ? Through : Butt;
    else if (t == Butt)
        t = P.Vertical() ? Butt : P.Horizontal() ? Through : C.Vertical() ? Through : C.Horizontal() ? Butt : Through;
    // The last fallback is the opposite of the one for the start, so that where two slanted bars
    // meet one runs through and the other butts. Changing one chain without the other would let
    // both bars claim the corner or neither.
    if (u == Through)
        u = N.Vertical() ? Through : N.Horizontal() ? Butt : C.Vertical() ? Butt : Through;
    else if (u == Butt)
        u = N.Vertical() ? Butt : N.Horizontal() ? Through : C.Vertical() ? Through : Butt;
    // Next to an arc, or when joints are not honoured, the end is a plain mitre. The straight test
    // comes afterwards and can still replace it.
    if (P.R != 0 || C.R != 0 || !honour) {
        t = Mitre;
        bar.TenonStart = false;
    }
    if (C.R != 0 || N.R != 0 || !honour) {
        u = Mitre;
        bar.TenonEnd = false;
    }
    const auto collinear = [](const Seg &before, const Seg &after) {
        if (before.R != 0 || after.R != 0)
            return false;
        // The edges must really touch: when a skipped vertex lies between them, they are not
        // treated as one line.
        if (!SameCoord(before.X2, after.X1) || !SameCoord(before.Y2, after.Y1))
            return false;
        const double cross = (after.X1 - before.X1) * (after.Y1 - after.Y2)
                             - (after.Y1 - before.Y1) * (after.X1 - after.X2);
        return std::abs(cross) <= 0.01;
    };
    if (collinear(P, C)) {
        t = Straight;
        bar.TenonStart = false;
    }
    if (collinear(C, N)) {
        u = Straight;
        bar.TenonEnd = false;
    }
    bar.T = t;
    bar.U = u;

    const Pt vi = C.Start();
    const Pt vn = C.End();
    bar.Q0 = vi;
    // A butting bar starts at the inner face of the previous bar: if that bar's side width is 60
    // and the corner is square, Q0 moves 60 along the edge. Should the lines not cross, the vertex
    // itself is kept.
    if (t == Butt && !bar.TenonStart) {
        bar.Wprev = SideWidth(bar.P);
        Pt q;
        if (Cross(P.Moved(bar.Wprev), C, vi, q))
            bar.Q0 = q;
    }
    bar.Q1 = vn;
    if (u == Butt && !bar.TenonEnd) {
        bar.Wnext = SideWidth(bar.N);
        Pt q;
        if (Cross(N.Moved(bar.Wnext), C, vn, q))
            bar.Q1 = q;
    }
    bar.R0 = C.R;
    bar.R1 = V(i + 1).Edge.R;

    // For a bar that is not skipped this is its own inner edge. For a skipped one it is that of
    // the previous bar, which closes the gap.
    const Seg gInner = V(bar.G).Edge.Moved(WG);
    // Running through, or with a tenon, the bar reaches the outer line of the next one, hence
    // offset 0; otherwise it stops at the inner face.
    const Seg nLine = N.Moved(u == Through || bar.TenonEnd ? 0 : bar.Wnext);
    if (!Cross(gInner, nLine, vn, bar.Q2))
        bar.Q2 = gInner.End();
    // The outline walks the inner edge backwards from Q2 to Q3, so the arc's sign is reversed.
    bar.R2 = -gInner.R;

    const Seg pLine = P.Moved(t == Through || bar.TenonStart ? 0 : bar.Wprev);
    const Seg aInner = V(bar.A).Edge.Moved(WA);
    // If the lines do not meet, as with parallel neighbours, the corner falls back to the start of
    // the inner edge.
    if (!Cross(pLine, aInner, vi, bar.Q3))
        bar.Q3 = aInner.Start();
    bar.R3 = pLine.R;

    // Built after the joints are settled, because a butt at the start has replaced Wprev by the
    // side width.
    bar.PrevInner = P.Moved(bar.Wprev);
    bar.CurInner = C.Moved(bar.Wcur);
    return bar;
}

// Adds the corner where the inner edges of the previous bar and this one meet. It relies on Run
// having laid the bar out without joints, so that the end is either a mitre or straight.
void ConturBars::WriteInnerVertex(int i, const Bar &bar, ChildWriter &FContur) const
{
    const Vertex &cv = V(i);
    // Where two bars continue in one line, their widths may differ. With 60 before and 70 after,
    // the inner contour needs a point at 60 and then one at 70, so an extra vertex records the end
    // of the previous inner edge.
    if (bar.T == Straight) {
        ChildWriter step(FContur.Next(cv.Item->Name()));
        WriteNum(step, mn::X, bar.PrevInner.X2);
        WriteNum(step, mn::Y, bar.PrevInner.Y2);
        WriteNum(step, mn::R, 0);
        step.Finish();
    }
    Pt at;
    // Parallel inner edges do not cross; the vertex is then placed at the start of this bar's own
    // inner edge.
    if (!Cross(bar.PrevInner, bar.CurInner, cv.Edge.Start(), at))
        at = bar.CurInner.Start();
    ChildWriter vertex(FContur.Next(cv.Item->Name()));
    WriteNum(vertex, mn::X, at.X);
    WriteNum(vertex, mn::Y, at.Y);
    WriteNum(vertex, mn::R, cv.Edge.R != 0 ? bar.CurInner.R : 0.0);
    WriteTxt(vertex, mn::LI, Txt(cv.Item, mn::LI));
    for (int level = 0; level <= 9; ++level) {
        const ModelName &key = mn::LevelLineKey(level);
        // Level marks are copied where the outer vertex has them, so a missing mark stays missing
        // and does not turn into an empty one.
        if (const TXMLItem *mark = FindItem(cv.Item, key))
            WriteTxt(vertex, key, mark->Text());
    }
    WriteTxt(vertex, mn::VConfigID, Txt(cv.Item, mn::ConfigID));
    WriteTxt(vertex, mn::NOR, Txt(cv.Item, mn::NOR));
    vertex.Finish();
}

// Finds the line that touches the contour at At and stores that point as the end CalcLines is to
// use. Starts of all lines are tried before ends, and the search stops at the first match, so one
// line at most is marked and Length is reduced once, by that line's W1.
void ConturBars::MarkLine(TXMLItem *Lines, const Pt &At, double &Length) const
{
    for (const bool atStart : {true, false}) {
        for (int k = 0; k < Lines->Count(); ++k) {
            TXMLItem *line = Lines->SubItems(k);
            const double x = Num(line, atStart ? mn::X1 : mn::X2);
            const double y = Num(line, atStart ? mn::Y1 : mn::Y2);
            if (!SameCoord(x, At.X) || !SameCoord(y, At.Y))
                continue;
            SetInt(line, atStart ? mn::MType1 : mn::MType2, 1);
            SetNum(line, atStart ? mn::MType1X : mn::MType2X, At.X);
            SetNum(line, atStart ? mn::MType1Y : mn::MType2Y, At.Y);
            Length -= Num(FImage.GetConfigRecord(line), mn::W1);
            return;
        }
    }
}


// The bar's four corners with the radii of the edges they start, in order.
void ConturBars::AddBarCorners(ChildWriter &Points, const Bar &bar)
{
    const Pt corners[4] = {bar.Q0, bar.Q1, bar.Q2, bar.Q3};
    const double radii[4] = {bar.R0, bar.R1, bar.R2, bar.R3};
    for (int k = 0; k < 4; ++k) {
        ChildWriter point(Points.Next(QStringLiteral("Item")));
        WriteNum(point, mn::X, corners[k].X);
        WriteNum(point, mn::Y, corners[k].Y);
        WriteNum(point, mn::R, radii[k]);
        point.Finish();
    }
}

void ConturBars::WriteResult(int i, int CI, const Bar &bar, ChildWriter &CResult, TXMLItem *Lines)
{
    const Vertex &cv = V(i);
    const Seg &C = cv.Edge;
    ChildWriter result(CResult.Next(QStringLiteral("Item")));
    // The whole record goes in first, and the values calculated for this bar follow it.
    WriteValues(result, cv.Record);
    WriteNum(result, AXIS_DIST1, Num(V(bar.P).Record, mn::AXIS_DIST));
    WriteNum(result, AXIS_DIST2, Num(V(bar.N).Record, mn::AXIS_DIST));
    const double lAxis = SegmentLength(bar.Q0.X, bar.Q0.Y, bar.Q1.X, bar.Q1.Y, C.R);

    // A bar without width has no cut to measure, so both ends count as square.
    double a1 = M_PI / 2;
    double a2 = M_PI / 2;
    if (bar.Wcur != 0) {
        // The outer edge at each end, an arc by its tangent there.
        Pt before{bar.Q0.X, bar.Q0.Y};
        Pt ahead{bar.Q1.X, bar.Q1.Y};
        if (C.R != 0) {
            double cx = 0;
            double cy = 0;
            // The centre comes from the full edge, not from Q0 and Q1, which a butt may have moved
            // along it.
            GetArcCenter(C.X1, C.Y1, C.X2, C.Y2, C.R, cx, cy);
            PolarPoint(cx, cy, bar.Q1.X, bar.Q1.Y, 10, M_PI / 2, 0, 0, false, before.X, before.Y);
            PolarPoint(cx, cy, bar.Q0.X, bar.Q0.Y, 10, -M_PI / 2, 0, 0, false, ahead.X, ahead.Y);
        }
        // Compares the outer edge with the cut from Q1 to Q2; the start does the same with the cut
        // from Q0 to Q3.
        a2 = M_PI - TurnAngle(before.X, before.Y, bar.Q1.X, bar.Q1.Y, bar.Q1.X, bar.Q1.Y, bar.Q2.X,
                              bar.Q2.Y);
        a1 = TurnAngle(ahead.X, ahead.Y, bar.Q0.X, bar.Q0.Y, bar.Q0.X, bar.Q0.Y, bar.Q3.X, bar.Q3.Y)
             + M_PI;
    }
    double length = lAxis;
    const double allowance = Num(cv.Record, mn::PTW);
    for (const double angle : {a1, a2}) {
        // A slanted cut needs more length for the same allowance: PTW 10 adds 10 at 90 degrees and
        // about 14.1 at 45.
        const double sine = std::sin(angle);
        if (std::abs(sine) >= MinAllowanceSine)
            length += allowance / sine;
        else if (allowance != 0)
            FImage.AddWarning(QStringLiteral("{Припуск на соединение не добавлен: угол реза близок к 0}")
                              + QStringLiteral(" (%1)").arg(i + 1));
    }
    if (Lines && bar.T == Straight)
        MarkLine(Lines, C.Start(), length);
    if (Lines && bar.U == Straight)
        MarkLine(Lines, C.End(), length);
    // An end angle above 90 degrees lengthens the bar by WR times the tangent of the excess: with
    // WR 50, an angle of 135 degrees adds 50.
    const double wr = Num(cv.Record, mn::WR);
    if (a1 > M_PI / 2)
        length += wr * std::abs(std::tan(a1 - M_PI / 2));
    if (a2 > M_PI / 2)
        length += wr * std::abs(std::tan(a2 - M_PI / 2));

    // LAxis stays the plain outer length between Q0 and Q1, while L includes allowances, line
    // deductions and slant.
    WriteNum(result, LAxis, lAxis);
    WriteNum(result, mn::L, length);
    WriteNum(result, mn::A1, a1 * 180 / M_PI);
    WriteNum(result, mn::A2, a2 * 180 / M_PI);
    WriteInt(result, mn::T1, bar.T);
    WriteInt(result, mn::T2, bar.U);
    WriteBool(result, TN1, bar.TenonStart);
    WriteBool(result, TN2, bar.TenonEnd);
    WriteInt(result, CIField, CI);
    // LI of the result is the edge's own number, counted from 1, so the LI that the vertex carried
    // is kept under SLineIndex.
    WriteInt(result, mn::LI, i + 1);
    WriteTxt(result, SLineIndex, Txt(cv.Item, mn::LI));
    WriteTxt(result, mn::ConfigID, Txt(cv.Item, mn::ConfigID));
    // These are the settled outer ends, which differ from the contour's vertices at a butt joint.
    WriteNum(result, mn::X1, bar.Q0.X);
    WriteNum(result, mn::Y1, bar.Q0.Y);
    WriteNum(result, mn::X2, bar.Q1.X);
    WriteNum(result, mn::Y2, bar.Q1.Y);
    WriteNum(result, mn::R, C.R);
    WriteTxt(result, mn::NOR, Txt(cv.Item, mn::NOR));
    TXMLItem *points = result.Node(mn::Points);
    points->SetText(QString());
    points->ClearParams();
    ChildWriter corners(points);
    AddBarCorners(corners, bar);
    // The corner list is finished before the result that contains it.
    corners.Finish();
    result.Finish();
}

void ConturBars::DrawBar(int i, const Bar &bar, int PW) const
{
    ZkImageView *view = FImage.View();
    if (!view)
        return;
    // The item lives just for this call, so the view must copy whatever it wants to keep.
    TXMLItem item;
    item.SetName(QStringLiteral("Bar"));
    MergeValues(Item(&item, ModelName("Record")), V(i).Record);
    SetTxt(&item, mn::ConfigID, Txt(V(i).Item, mn::ConfigID));
    SetInt(&item, mn::T1, bar.T);
    SetInt(&item, mn::T2, bar.U);
    ChildWriter points(Item(&item, mn::Points));
    AddBarCorners(points, bar);
    points.Finish();
    const Seg &C = V(i).Edge;
    const auto addPoint = [&](const char *name, const Seg &a, const Seg &b, const Pt &near) {
        Pt at;
        // A point whose lines do not cross is left out of the item, so its absence has to be
        // expected by whoever paints it.
        if (!Cross(a, b, near, at))
            return;
        TXMLItem *point = Item(&item, ModelName(name));
        SetNum(point, mn::X, at.X);
        SetNum(point, mn::Y, at.Y);
    };
    // With a tenon the outline reaches the neighbour's outer line, so P4 and P5 add where the
    // neighbour's inner face crosses this bar's outer and inner edges. P6 and P7 do the same at
    // the end.
    if (bar.TenonStart) {
        addPoint("P4", bar.PrevInner, C, C.Start());
        addPoint("P5", bar.PrevInner, bar.CurInner, C.Start());
    }
    if (bar.TenonEnd) {
        const Seg nextInner = V(bar.N).Edge.Moved(bar.Wnext);
        addPoint("P6", C, nextInner, C.End());
        addPoint("P7", bar.CurInner, nextInner, C.End());
    }
    view->DrawBar(FImage, item, PW);
}

// Lays out all bars again from the start whenever one is dropped, because its neighbours then meet
// each other and their corners change. Out may be null for the Drawing pass alone.
void ConturBars::Run(Pass pass, int CI, ChildWriter *Out, TXMLItem *Lines, int PW)
{
    // The passes share the vertices, so marks from an earlier pass must not reach this one.
    for (Vertex &v : FVertices)
        v.Skip = false;
    const bool honour = pass != Pass::Inner;
    const bool detectSkips = pass != Pass::Result;
    // Remembers where this pass began, so that rewinding keeps what earlier contours wrote.
    const int noted = Out ? Out->Written() : 0;
    bool restart = true;
    // Each restart follows one more skipped vertex, so the loop ends after at most as many
    // restarts as there are vertices.
    while (restart) {
        restart = false;
        // What a pass that restarts wrote goes, also when no bar is left.
        if (Out)
            Out->Rewind(noted);
        bool allSkipped = true;
        for (const Vertex &v : FVertices)
            allSkipped = allSkipped && v.Skip;
        // A contour needs two vertices for a bar.
        if (allSkipped || FVertices.size() < 2)
            return;
        for (int i = 0; i < Count(); ++i) {
            const Bar bar = Layout(i, honour);
            // A skipped bar leaves no vertex in the inner contour, whose neighbours then join
            // directly.
            if (pass == Pass::Inner && !V(i).Skip)
                WriteInnerVertex(i, bar, *Out);
            if (pass == Pass::Result)
                WriteResult(i, CI, bar, *Out, Lines);
            if (detectSkips && !V(i).Skip) {
                double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
                // If the cuts from Q0 to Q3 and from Q1 to Q2 cross, the bar is too short to have
                // an inner side. Cuts of 0.01 or less are not tested, since ends without width
                // would touch for no such reason.
                const bool cutsLong = Dist(bar.Q0, bar.Q3) > 0.01 && Dist(bar.Q1, bar.Q2) > 0.01;
                if (cutsLong && SegmentsIntersection(bar.Q0.X, bar.Q0.Y, bar.Q3.X, bar.Q3.Y, 0, bar.Q1.X,
                                                     bar.Q1.Y, bar.Q2.X, bar.Q2.Y, 0, true, true, x1, y1,
                                                     x2, y2)) {
                    FVertices[std::size_t(i)].Skip = true;
                    restart = true;
                    break;
                }
            }
        }
    }
    // Painting waits until the marks are final. Skipped bars are painted too: between two mitred
    // straight neighbours, Q2 and Q3 both land where the neighbours' inner edges cross, which
    // leaves a triangle.
    if (pass == Pass::Drawing) {
        for (int i = 0; i < Count(); ++i)
            DrawBar(i, Layout(i, honour), PW);
    }
}

// Items of the drawing refresh.
namespace dn {
const ModelName Sizes("Sizes");
const ModelName Draw("Draw");
const ModelName TTConturs("TTConturs");
const ModelName RLines("RLines");
const ModelName tmpLines("tmpLines");
const ModelName FSizes("FSizes");
const QString Contur = QStringLiteral("Contur");
} // namespace dn

// Removes the first child of that name and does nothing if there is none.
void DeleteNamed(TXMLItem *Parent, const ModelName &Name)
{
    const int index = Parent->IndexOfUpperName(Name.Upper);
    if (index >= 0)
        Parent->Delete(index);
}

} // namespace

void TZkImage::DrawContur(bool Draw, int CI, const TXMLItem *Contur, TXMLItem *FContur,
                          const QString &SN, QString SNT, TXMLItem *CResult, TXMLItem *Lines, int PW)
{
    // What the lists hold already stays; the contour's part follows it.
    std::optional<ChildWriter> inner;
    // The writers are created just for the lists that were passed in; a missing list switches its
    // pass off in WriteContur.
    std::optional<ChildWriter> results;
    if (FContur)
        inner.emplace(FContur, FContur->Count());
    if (CResult)
        results.emplace(CResult, CResult->Count());
    WriteContur(Draw, CI, Contur, inner ? &*inner : nullptr, SN, SNT, results ? &*results : nullptr,
                Lines, PW);
    // WriteContur finishes the inner contour but not the results, so the owner of the results
    // writer has to do it.
    if (results)
        results->Finish();
}

void TZkImage::WriteContur(bool Draw, int CI, const TXMLItem *Contur, ChildWriter *FContur,
                           const QString &SN, QString SNT, ChildWriter *CResult, TXMLItem *Lines,
                           int PW)
{
    Q_UNUSED(CI);
    // Without a separate side width, butt joints use the same field as the bars.
    if (SNT.isEmpty())
        SNT = SN;
    // One set of vertices serves all passes, so contour and records are read once.
    ConturBars bars(*this, Contur, SN, SNT);
    // The record's CI is the contour's place among its siblings.
    const int position = Contur->Parent() ? Contur->Parent()->IndexOf(Contur) : 0;
    // Each pass is optional and resets the skip marks itself. Lines goes to this pass alone, so
    // the marks and deductions for touching lines are made once.
    if (CResult)
        bars.Run(Pass::Result, position, CResult, Lines, PW);
    if (FContur) {
        bars.Run(Pass::Inner, position, FContur, nullptr, PW);
        FContur->Finish();
    }
    if (Draw)
        bars.Run(Pass::Drawing, position, nullptr, nullptr, PW);
}

void TZkImage::UpdateDrawing(bool Draw)
{
    TXMLItem *config = DConfig();
    // A colour of 0 counts as not set and gets the default.
    if (Num(config, mn::PFColor) == 0)
        Item(config, mn::PFColor)->SetAsInt64(0xFFA6CAF0LL);
    TXMLItem *level = LevelItem(FLevel);
    DeleteNamed(level, dn::Sizes);
    DeleteNamed(level, mn::Params);
    // Comes after the old sizes and params are removed and before the bounds are taken.
    SetConfig();

    if (FLevel == 0) {
        // The overall extent of the frames, arcs' bulges included.
        const TXMLItem *frames = Item(level, mn::Conturs);
        // The first frame starts the bounds and later ones extend them; without frames they stay
        // 0.
        XMin = YMin = XMax = YMax = 0;
        for (int i = 0; i < frames->Count(); ++i)
            GetConturBounds(frames->SubItems(i), XMin, YMin, XMax, YMax, i > 0);
        // The bounds are stored because the other levels read them from here; level 0 has to be
        // refreshed before they can be right there.
        TXMLItem *params = Item(level, mn::Params);
        SetNum(params, mn::XMIN, XMin);
        SetNum(params, mn::YMIN, YMin);
        SetNum(params, mn::XMAX, XMax);
        SetNum(params, mn::YMAX, YMax);
    } else {
        const TXMLItem *params = FindItem(LevelItem(0), mn::Params);
        XMin = Num(params, mn::XMIN);
        YMin = Num(params, mn::YMIN);
        XMax = Num(params, mn::XMAX);
        YMax = Num(params, mn::YMAX);
        // A contour chosen for drawing replaces the overall bounds, not extends them.
        if (const TXMLItem *drawContur = GetDrawContur())
            GetConturBounds(drawContur, XMin, YMin, XMax, YMax, false);
    }

    if (Draw && FView)
        FView->Paint(*this);
}

// Switching the setting on also clears the selection type; either value repaints at once.
void TZkImage::SetFSetupFLine(bool Value)
{
    FSetupLine = Value;
    if (Value)
        FSelectType = 0;
    UpdateDrawing(true);
}

// Rebuilds the level's inner contours and then its lines, in that order, because both GetLines
// calls read the inner contours.
void TZkImage::UpdateDrawLines()
{
    TXMLItem *level = LevelItem(FLevel);
    TXMLItem *draw = Item(level, dn::Draw);
    TXMLItem *lines = Item(level, mn::Lines);
    const QString sn = QStringLiteral("W") + QString::number(FLevel);

    EmptyItem(Item(draw, dn::tmpLines));
    TXMLItem *inner = Item(draw, dn::TTConturs);
    EmptyItem(inner);
    const TXMLItem *conturs = Item(level, mn::Conturs);
    // Zero draws all contours; any other value picks one, counted from 1.
    const int only = Int(DConfig(), mn::DrawConturIndex);
    for (int m = 0; m < conturs->Count(); ++m) {
        if (only == 0 || only == m + 1)
            DrawContur(false, m, conturs->SubItems(m), inner->New(dn::Contur), sn, QString(),
                       nullptr, nullptr, 1);
    }

    // The rounded pass settles the lines' own ends; its offset lines are not kept.
    FRoundLineW = FLevel == 0;
    // The rounding flag is a member that later GetLines calls would also see, so it is cleared on
    // failure too before the exception goes on.
    try {
        GetLines(inner, lines, Item(draw, dn::tmpLines), sn, true);
    } catch (...) {
        FRoundLineW = false;
        throw;
    }
    FRoundLineW = false;
    DeleteNamed(draw, dn::tmpLines);

    // The second run must follow the rounded one, since it starts from the ends settled there; its
    // result is what stays in RLines.
    TXMLItem *result = Item(draw, dn::RLines);
    EmptyItem(result);
    GetLines(inner, lines, result, sn, false);
    EmptyItem(Item(draw, dn::tmpLines));
    EmptyItem(Item(draw, dn::FSizes));
}
