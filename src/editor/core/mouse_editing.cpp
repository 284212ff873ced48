/*
 * Turns mouse events in window pixels into selecting, dragging and panning on the current level.
 * Press converts the point to model coordinates, offers it to the active mode, and otherwise
 * passes it through HitTest and StartDrag, which set the selection and the starting coordinates
 * that Drag reads on later moves. The selection type steers all of this: 1 is a contour vertex, 2
 * a contour edge, 3 and 4 the first and second end of a line, 5 the whole line. FLastMousePos and
 * the image's MoveVertex flag carry a drag from one event to the next.
 */
#include "editor/core/mouse_editing.h"

#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"

#include <algorithm>
#include <cmath>

namespace {

// A dragged frame vertex snaps to coordinates nearer than this, in millimetres.
constexpr int SnapMillimetres = 50;

// The coordinates at the start of a drag, stored on the dragged item itself. Drag adds the whole
// mouse travel to them, so rounding and snapping do not pile up from one move to the next.
const ModelName FX("FX");
const ModelName FY("FY");
const ModelName FX1("FX1");
const ModelName FY1("FY1");
const ModelName FX2("FX2");
const ModelName FY2("FY2");
const ModelName RLines("RLines");
const ModelName Draw("Draw");
const ModelName PanX("DX");
const ModelName PanY("DY");

// Marks a handler as running for its duration; a handler that finds one
// running already (a dialog's own events) does nothing.
class HandlerScope {
public:
    // FEntered is taken before the body raises the flag. A nested scope therefore gets false, and
    // its destructor leaves the flag to the outer scope that owns it.
    explicit HandlerScope(bool &Running)
        : FRunning(Running)
        , FEntered(!Running)
    {
        FRunning = true;
    }
    ~HandlerScope()
    {
        if (FEntered)
            FRunning = false;
    }
    HandlerScope(const HandlerScope &) = delete;
    HandlerScope &operator=(const HandlerScope &) = delete;
    bool Entered() const { return FEntered; }

private:
    bool &FRunning;
    bool FEntered;
};

bool LineLevel(int Level)
{
    return Level == 0 || Level == 1 || Level == 3 || Level == 6;
}

// Whether a point lies near enough to a segment to pick it: within the
// straight segment's extent, or on the arc's own part of its circle.
bool NearSegment(const SegmentEnds &S, double x, double y, double CurrMST)
{
    // The reach is in pixels, so model distances are multiplied by the scale before the
    // comparison; zooming does not change how close a press must be.
    constexpr double reach = ZkMouseEditing::HitPixels;
    if (S.R == 0) {
        return ProjectionInSegment(x, y, S.X1, S.Y1, S.X2, S.Y2)
            && std::abs(PointLineDistance(x, y, S.X1, S.Y1, S.X2, S.Y2)) * CurrMST <= reach;
    }
    if (std::abs(PointArcDistance(x, y, S.X1, S.Y1, S.X2, S.Y2, S.R)) * CurrMST > reach)
        return false;
    // A press near the far side of the circle is not near the arc.
    double cx = 0;
    double cy = 0;
    GetArcCenter(S.X1, S.Y1, S.X2, S.Y2, S.R, cx, cy);
    const double d = std::hypot(x - cx, y - cy);
    // The centre has no direction to any point of the arc, and the projection below would divide
    // by zero.
    if (d == 0)
        return false;
    const double radius = ArcRadius(S.X1, S.Y1, S.X2, S.Y2, S.R);
    // The press is first moved along its radius onto the circle, since PointOnArc is asked about a
    // point of the curve. With centre (0, 0) and radius 100, a press at (0, 103) is tested as (0,
    // 100).
    return PointOnArc(cx + (x - cx) * radius / d, cy + (y - cy) * radius / d, S.X1, S.Y1, S.X2,
                      S.Y2, S.R);
}

// Ranks the segments that are within reach: where several lie under the press, the one whose
// middle is nearest wins, not the one whose line is nearest.
double MidDistance(const SegmentEnds &S, double x, double y)
{
    double mx = 0;
    double my = 0;
    GetArcMidPoint(S.X1, S.Y1, S.X2, S.Y2, S.R, mx, my);
    return std::hypot(x - mx, y - my);
}

SegmentEnds Edge(const TXMLItem *Contur, int I)
{
    const TXMLItem *a = Contur->SubItems(I);
    const TXMLItem *b = Contur->SubItems((I + 1) % Contur->Count());
    return {Num(a, mn::X), Num(a, mn::Y), Num(b, mn::X), Num(b, mn::Y), Num(a, mn::R)};
}

} // namespace

void ZkMouseEditing::MouseDown(ZkShiftState Shift, double X, double Y)
{
    const HandlerScope scope(FHandling);
    if (scope.Entered())
        Press(Shift, X, Y);
}

void ZkMouseEditing::MouseMove(ZkShiftState /*Shift*/, double X, double Y)
{
    const HandlerScope scope(FHandling);
    if (!scope.Entered())
        return;
    // Asked first because Press sets FMoveImage even when it has started a drag.
    if (FImage.MoveVertex()) {
        Drag(X, Y);
    } else if (FMoveImage) {
        TXMLItem *config = FImage.DConfig();
        SetInt(config, PanX, Int(config, PanX) + int(std::nearbyint(X - FLastMousePos.x())));
        SetInt(config, PanY, Int(config, PanY) + int(std::nearbyint(Y - FLastMousePos.y())));
        // Panning adds up small steps, so the reference point follows the mouse. In a drag it
        // stays at the press.
        FLastMousePos = QPointF(X, Y);
        Redraw();
    }
}

void ZkMouseEditing::MouseUp(ZkShiftState /*Shift*/, double /*X*/, double /*Y*/)
{
    const HandlerScope scope(FHandling);
    if (!scope.Entered())
        return;
    if (FImage.MoveVertex()) {
        FImage.SetMoveVertex(false);
        Redraw();
    }
    FMoveImage = false;
}

void ZkMouseEditing::Redraw()
{
    FImage.UpdateDrawing(true);
}

void ZkMouseEditing::Press(ZkShiftState Shift, double X, double Y)
{
    TZkImage &image = FImage;
    // The scale is the divisor of the conversion below; at zero there is no model point to work
    // with.
    if (image.CurrMST == 0)
        return;
    // The first press without Shift after a Shift-continued placement ends it.
    const bool endsContinued = image.ContinueSetup() && !Shift.Shift;
    FLastMousePos = QPointF(X, Y);
    image.LastClickX = 0;
    image.LastClickY = 0;
    image.SashPopUP = false;
    const double x = (X - image.DeltaX) / image.CurrMST;
    // Window Y grows downwards and model Y upwards, hence the sign. With scale 0.5 and DeltaY 800,
    // a press at Y 300 gives 1000.
    const double y = -(Y - image.DeltaY) / image.CurrMST;
    // This press is used up by ending the mode: it selects nothing, and moving on with the button
    // held pans the image.
    if (endsContinued) {
        image.SetContinueSetup(false);
        CancelModes(x, y);
        FMoveImage = true;
        return;
    }

    const int level = image.Level();
    const bool left = Shift.Left;
    if (left && Shift.Double && level == 6)
        ToggleSelectedConturs(x, y);
    if (left && image.SetupLines() && LineLevel(level)) {
        PlaceLineSet(Shift, x, y);
        return;
    }
    // Does not end the press, unlike the mode branches around it; the hit test below still runs.
    if (left && image.SetupConstrType() && level == 1)
        AskConstrTypes(x, y);
    if (left && image.SetupDeleteContur() && level == 5) {
        ToggleExclusions(x, y);
        return;
    }
    if (left && image.SetupLine() && LineLevel(level)) {
        PlaceLine(Shift, x, y);
        return;
    }
    if (left && (level == 2 || level == 4) && image.SashCode() > 0) {
        // The undo copy must be taken before the sash code changes the model.
        image.SaveToHistory();
        image.SetupSashCode(x, y);
        Redraw();
        return;
    }
    if (left && !image.SetupLine()) {
        // A true result means the press has been dealt with, so no drag may start from it.
        if (OfferSizes(X, Y) || HitTest(Shift, x, y))
            return;
        StartDrag();
    }
    if (left && Shift.Double)
        OpenProperties();
    if (Shift.Right)
        CancelModes(x, y);
    FMoveImage = true;
}

// Runs four passes, each starting with a fresh best distance, so a hit in a later pass replaces
// the selection of an earlier one whatever the distances. Returns true only when the press was
// used to align a line. When nothing is near, the selection stays as it was.
bool ZkMouseEditing::HitTest(ZkShiftState Shift, double x, double y)
{
    TZkImage &image = FImage;
    const int n = image.Level();
    TXMLItem *level = image.LevelItem(n);
    const TXMLItem *conturs = Item(level, mn::Conturs);
    const TXMLItem *lines = Item(level, mn::Lines);
    const double scale = image.CurrMST;
    double best = 0;
    bool lineHit = false;
    const auto win = [&](double d, int Type, int Index, int Contur) {
        best = d;
        image.SetSelectType(Type);
        image.SetSelectIndex(Index);
        // Only vertices and edges belong to a contour; for lines and their ends the contour
        // argument is ignored.
        if (Type <= 2)
            image.SetSelectContur(Contur);
        Redraw();
    };

    // Later groups override earlier ones: a line end before a vertex before
    // a line before a contour edge.
    best = 2147483647;
    if (n == 0 || n == 1 || n == 2 || n == 4) {
        for (int c = 0; c < conturs->Count(); ++c) {
            const TXMLItem *contur = conturs->SubItems(c);
            for (int i = 0; i < contur->Count(); ++i) {
                const SegmentEnds edge = Edge(contur, i);
                const double d = MidDistance(edge, x, y);
                // With equal distances the later edge wins.
                if (NearSegment(edge, x, y, scale) && d <= best)
                    win(d, 2, i, c);
            }
        }
    }

    // Read before the line pass, because win overwrites the selection there and align-to needs the
    // earlier line as its target.
    const int rememberedType = image.SelectType();
    const int rememberedIndex = image.SelectIndex();
    best = 2147483647;
    for (int j = 0; j < lines->Count(); ++j) {
        const SegmentEnds line = ReadSegmentEnds(lines->SubItems(j));
        const double d = MidDistance(line, x, y);
        if (NearSegment(line, x, y, scale) && d <= best) {
            win(d, 5, j, 0);
            lineHit = true;
        }
    }

    if (image.LineAlignTo() && rememberedType >= 3 && rememberedType <= 5 && lineHit
        && image.SelectIndex() != rememberedIndex) {
        AlignLine(image.SelectIndex(), rememberedIndex);
        // The target is selected again, so that with Shift held the next click aligns another line
        // to the same one.
        image.SetSelectType(rememberedType);
        image.SetSelectIndex(rememberedIndex);
        if (Shift.Shift)
            image.SetContinueSetup(true);
        else
            image.SetLineAlignTo(false);
        Redraw();
        return true;
    }

    best = 2147483647;
    for (int c = 0; c < conturs->Count(); ++c) {
        const TXMLItem *contur = conturs->SubItems(c);
        for (int i = 0; i < contur->Count(); ++i) {
            const TXMLItem *v = contur->SubItems(i);
            const double d = std::hypot(Num(v, mn::X) - x, Num(v, mn::Y) - y);
            if (d * scale <= HitPixels && d <= best)
                win(d, 1, i, c);
        }
    }

    best = 2147483647;
    for (int j = 0; j < lines->Count(); ++j) {
        const SegmentEnds line = ReadSegmentEnds(lines->SubItems(j));
        const double d1 = std::hypot(line.X1 - x, line.Y1 - y);
        if (d1 * scale <= HitPixels) {
            if (d1 > best)
                continue;
            win(d1, 3, j, 0);
        }
        const double d2 = std::hypot(line.X2 - x, line.Y2 - y);
        if (d2 * scale <= HitPixels && d2 <= best)
            win(d2, 4, j, 0);
    }
    return false;
}

// Line is the one that moves and Target the one it follows. The new ends are the points where the
// target's straight line crosses the two boundaries on which the moved line already ends, so V1
// and V2 are read but not changed here.
void ZkMouseEditing::AlignLine(int Line, int Target)
{
    TXMLItem *level = FImage.LevelItem(FImage.Level());
    TXMLItem *lines = Item(level, mn::Lines);
    TXMLItem *line = lines->SubItems(Line);
    const SegmentEnds target = ReadSegmentEnds(lines->SubItems(Target));
    const SegmentEnds old = ReadSegmentEnds(line);
    double mx = 0;
    double my = 0;
    GetArcMidPoint(old.X1, old.Y1, old.X2, old.Y2, old.R, mx, my);

    // The straight line to align to: the target itself, or the tangent of an
    // arc at its end nearer to the aligned line.
    double ax = target.X1, ay = target.Y1, bx = target.X2, by = target.Y2;
    if (target.R != 0) {
        const bool atStart = std::hypot(target.X1 - mx, target.Y1 - my)
                             <= std::hypot(target.X2 - mx, target.Y2 - my);
        double cx = 0;
        double cy = 0;
        GetArcCenter(target.X1, target.Y1, target.X2, target.Y2, target.R, cx, cy);
        ax = atStart ? target.X1 : target.X2;
        ay = atStart ? target.Y1 : target.Y2;
        // The second point is the end plus its radius vector turned by a quarter, which gives the
        // tangent. With centre (0, 0) and end (100, 0) it is (100, 100), an upright line through x
        // 100.
        bx = ax - (ay - cy);
        by = ay + (ax - cx);
    }

    const TXMLItem *boundaries = FindItem(Item(level, Draw), RLines);
    // V is a position in the drawn boundary list. A level without that list, or a number outside
    // it, counts as no crossing.
    const auto crossing = [&](int V, double &X, double &Y) {
        if (!boundaries || V < 0 || V >= boundaries->Count())
            return false;
        const SegmentEnds b = ReadSegmentEnds(boundaries->SubItems(V));
        double x2 = 0;
        double y2 = 0;
        return SegmentsIntersection(ax, ay, bx, by, 0, b.X1, b.Y1, b.X2, b.Y2, b.R, false, true, X,
                                    Y, x2, y2);
    };
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Both crossings are needed before anything is written; otherwise the line stays untouched and
    // no undo step is left.
    if (!crossing(Int(line, mn::V1), x1, y1) || !crossing(Int(line, mn::V2), x2, y2))
        return;
    FImage.SaveToHistory();
    SetNum(line, mn::X1, x1);
    SetNum(line, mn::Y1, y1);
    SetNum(line, mn::X2, x2);
    SetNum(line, mn::Y2, y2);
    if (old.R != 0) {
        // An arc keeps passing through its former middle point: the radius
        // of the circle through the new ends and that point, at most the
        // half circle over the new chord.
        const double a = std::hypot(x2 - x1, y2 - y1);
        const double b = std::hypot(mx - x1, my - y1);
        const double c = std::hypot(x2 - mx, y2 - my);
        const double side = PointSideOfLine(x1, y1, x2, y2, mx, my);
        const double area2 = std::abs(side);
        // The circumradius from the three sides, area2 being twice the triangle's area. Ends (0,
        // 0) and (200, 0) with the middle at (100, 100) give 200 * 20000 / 40000 = 100. A middle
        // point on the chord has no such circle and gives 0, a straight line.
        double r = area2 > 0 ? a * b * c / (2 * area2) : 0;
        if (r != 0)
            r = std::max(r, a / 2);
        // The sign follows the side of the new chord on which the old middle lies.
        SetNum(line, mn::R, side > 0 ? r : -r);
    }
    FImage.UpdateLineXYbyCoors(Line, -1);
}

void ZkMouseEditing::StartDrag()
{
    const int type = FImage.SelectType();
    if (type == 1 || type == 2) {
        // Checking the first vertex is enough: the second is found by wrapping round the same
        // contour.
        TXMLItem *vertex = SelectedVertex(0);
        if (!vertex)
            return;
        FImage.SetMoveVertex(true);
        FDragSaved = false;
        // The type doubles as the number of vertices to move: one for a vertex, two for the ends
        // of an edge.
        for (int offset = 0; offset < type; ++offset) {
            TXMLItem *v = SelectedVertex(offset);
            SetNum(v, FX, Num(v, mn::X));
            SetNum(v, FY, Num(v, mn::Y));
        }
    } else if (type >= 3 && type <= 5) {
        TXMLItem *line = SelectedLine();
        if (!line)
            return;
        FImage.SetMoveVertex(true);
        FDragSaved = false;
        SetNum(line, FX1, Num(line, mn::X1));
        SetNum(line, FY1, Num(line, mn::Y1));
        SetNum(line, FX2, Num(line, mn::X2));
        SetNum(line, FY2, Num(line, mn::Y2));
    }
}

void ZkMouseEditing::OpenProperties()
{
    ZkImageView *view = FImage.View();
    if (!view)
        return;
    // A vertex has no properties of its own.
    if (FImage.SelectType() == 2)
        view->EditBarProperties(FImage);
    else if (FImage.SelectType() == 5)
        view->EditLineProperties(FImage, true);
}

void ZkMouseEditing::CancelModes(double x, double y)
{
    FImage.SetSelectType(0);
    FImage.SetSetupLine(false);
    FImage.SetSetupLines(false);
    FImage.SetContinueSetup(false);
    FImage.SetLineAlignTo(false);
    Redraw();
    // Kept in model coordinates, not in window pixels.
    FImage.LastClickX = x;
    FImage.LastClickY = y;
    FImage.SashPopUP = true;
}

void ZkMouseEditing::Drag(double X, double Y)
{
    TZkImage &image = FImage;
    // The travel since the press, not since the last move, in whole millimetres: 37 pixels at
    // scale 0.1 are 370.
    const double dx = std::nearbyint((X - FLastMousePos.x()) / image.CurrMST);
    const double dy = std::nearbyint(-(Y - FLastMousePos.y()) / image.CurrMST);
    // The drag's one undo copy, taken when it first moves something: a
    // press that moves nothing leaves no undo step, and costs no copy.
    if (!FDragSaved && (dx != 0 || dy != 0)) {
        image.SaveToHistory();
        FDragSaved = true;
    }
    const int type = image.SelectType();
    // Contour vertices move on level 0 only; on other levels a selected vertex or edge stays where
    // it is.
    if ((type == 1 || type == 2) && image.Level() == 0) {
        for (int offset = 0; offset < type; ++offset) {
            TXMLItem *v = SelectedVertex(offset);
            if (!v)
                continue;
            SetNum(v, mn::X, Num(v, FX) + dx);
            SetNum(v, mn::Y, Num(v, FY) + dy);
            MoveSelectedToNearest(v, SnapMillimetres);
        }
    }
    TXMLItem *line = type >= 3 && type <= 5 ? SelectedLine() : nullptr;
    if (line) {
        if (type == 3 || type == 5) {
            SetNum(line, mn::X1, Num(line, FX1) + dx);
            SetNum(line, mn::Y1, Num(line, FY1) + dy);
            // Runs after each end is written, so a whole-line drag settles the first end before
            // the second is moved.
            UpdateLinesFromSelected();
        }
        if (type == 4 || type == 5) {
            SetNum(line, mn::X2, Num(line, FX2) + dx);
            SetNum(line, mn::Y2, Num(line, FY2) + dy);
            UpdateLinesFromSelected();
        }
    }
    if (line && type != 5) {
        // Extending the lines may turn the dragged one round: then its other
        // end is the one under the mouse, and the drag starts again from it.
        const double sx = Num(line, mn::X1);
        const double sy = Num(line, mn::Y1);
        Redraw();
        // Fetched again because the redraw may have changed the level's lines, and the old pointer
        // need not be the selected line any more.
        line = SelectedLine();
        if (line
            && std::hypot(Num(line, mn::X2) - sx, Num(line, mn::Y2) - sy)
                   < std::hypot(Num(line, mn::X1) - sx, Num(line, mn::Y1) - sy)) {
            image.SetSelectType(type == 3 ? 4 : 3);
            ZkShiftState press;
            press.Left = true;
            // Calls Press directly because FHandling is set during a move and MouseDown would do
            // nothing. Press resets the reference point and, if it starts a drag, stores new
            // starting coordinates.
            Press(press, X, Y);
        }
    }
    Redraw();
}

void ZkMouseEditing::MoveSelectedToNearest(TXMLItem *Vertex, int Delta)
{
    TXMLItem *level = FImage.LevelItem(FImage.Level());
    TXMLItem xs;
    TXMLItem ys;
    FImage.GetVertexCoors(Item(level, mn::Conturs), Item(level, mn::Lines), &xs, &ys, 0);
    const int type = FImage.SelectType();
    // The coordinates of the moving vertices themselves are no snapping marks. Without this list a
    // vertex would be held by its own position, and an edge by that of its other end.
    std::vector<const TXMLItem *> ends{Vertex};
    for (int offset = 0; offset < 2 && (type == 1 || type == 2); ++offset) {
        if (offset < type)
            ends.push_back(SelectedVertex(offset));
    }
    // X and Y snap independently, so a vertex can line up with one vertex across and another one
    // upwards.
    for (const ModelName *coord : {&mn::X, &mn::Y}) {
        const TXMLItem &marks = coord == &mn::X ? xs : ys;
        std::vector<double> own;
        for (const TXMLItem *end : ends) {
            if (!end)
                continue;
            // The collector gives the contours' values in whole millimetres.
            own.push_back(Num(end, *coord));
            own.push_back(std::nearbyint(Num(end, *coord)));
        }
        double value = Num(Vertex, *coord);
        for (int i = 0; i < marks.Count(); ++i) {
            const double mark = Num(marks.SubItems(i), mn::Value);
            if (std::any_of(own.begin(), own.end(), [&](double o) { return SameCoord(o, mark); }))
                continue;
            if (std::abs(mark - value) < Delta)
                value = mark;
        }
        SetNum(Vertex, *coord, value);
    }
}

// Shifts the selection by the given model distances, Y counting upwards. It neither snaps nor
// takes an undo copy. As in a drag, contour vertices move on level 0 only.
void ZkMouseEditing::MoveLine(int X, int Y)
{
    const int type = FImage.SelectType();
    const auto shift = [&](TXMLItem *Item, const ModelName &XName, const ModelName &YName) {
        SetNum(Item, XName, Num(Item, XName) + X);
        SetNum(Item, YName, Num(Item, YName) + Y);
    };
    if ((type == 1 || type == 2) && FImage.Level() == 0) {
        for (int offset = 0; offset < type; ++offset) {
            if (TXMLItem *v = SelectedVertex(offset))
                shift(v, mn::X, mn::Y);
        }
    }
    if (TXMLItem *line = type >= 3 && type <= 5 ? SelectedLine() : nullptr) {
        if (type == 3 || type == 5) {
            shift(line, mn::X1, mn::Y1);
            FImage.UpdateLineXYbyCoors(FImage.SelectIndex(), -1);
        }
        if (type == 4 || type == 5) {
            shift(line, mn::X2, mn::Y2);
            FImage.UpdateLineXYbyCoors(FImage.SelectIndex(), -1);
        }
    }
    Redraw();
}

// Gives null when the level has no contours or the selection points outside them. Offset 1 is the
// other end of a selected edge, wrapping from the last vertex to the first.
TXMLItem *ZkMouseEditing::SelectedVertex(int Offset) const
{
    const TXMLItem *conturs = FindItem(FImage.LevelItem(FImage.Level()), mn::Conturs);
    const int c = FImage.SelectContur();
    if (!conturs || c < 0 || c >= conturs->Count())
        return nullptr;
    const TXMLItem *contur = conturs->SubItems(c);
    const int i = FImage.SelectIndex();
    if (i < 0 || i >= contur->Count())
        return nullptr;
    return contur->SubItems((i + Offset) % contur->Count());
}

// The index is checked but not the type. For a vertex or an edge the same index counts vertices,
// so callers test for types 3 to 5 first.
TXMLItem *ZkMouseEditing::SelectedLine() const
{
    const TXMLItem *lines = FindItem(FImage.LevelItem(FImage.Level()), mn::Lines);
    const int i = FImage.SelectIndex();
    return lines && i >= 0 && i < lines->Count() ? lines->SubItems(i) : nullptr;
}

void ZkMouseEditing::UpdateLinesFromSelected()
{
    const TXMLItem *lines = Item(FImage.LevelItem(FImage.Level()), mn::Lines);
    // Starts at the selected line and goes on to the last; the lines before it are left alone.
    for (int i = FImage.SelectIndex(); i < lines->Count(); ++i)
        FImage.UpdateLineXYbyCoors(i, -1);
}
