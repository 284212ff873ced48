// Placing a line with a double click: its size prompts, the glass-unit
// insets of glazing bars, the balcony sill, the splitting of the crossed
// lines and the records the line model keeps of it.

#include "designer/classic/classic_builder.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "calc/stored/new_calc_setup.h"
#include "designer/designer_face.h"
#include "designer/designer_window.h"
#include "foundation/lang/translation.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QPolygon>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

constexpr int BalconyTip = 3;
const QString CustomModelName = QStringLiteral("CUSTOM");

// Uses the current rounding mode, which by default takes halves to the even neighbour: 2.5 gives 2
// and 3.5 gives 4.
int Round(double Value)
{
    return int(std::nearbyint(Value));
}

// A copy of one row of the lines table. It keeps its values when the table moves to another record
// or the row is edited; SplitLine relies on that for the old end point and the old RASM.
struct DesignLine {
    int ID = 0;
    LinePoint P1;
    LinePoint P2;
    double R = 0;
    double LL = 0;
    int RASM = 0;
};

double Value(const DataSet &Table, const char *Name)
{
    return Table.FieldByName(QLatin1String(Name))->AsFloat();
}

// The line of that ID, made the table's current record.
DesignLine LocateLine(DataSet &Lines, int ID)
{
    if (!Lines.Locate(QStringLiteral("ID"), ID))
        throw Exception(QStringLiteral("{Линия %d не найдена}!"), {QString::number(ID)});
    return {ID,
            {Value(Lines, "X1"), Value(Lines, "Y1")},
            {Value(Lines, "X2"), Value(Lines, "Y2")},
            Value(Lines, "R"),
            Value(Lines, "LL"),
            Lines.FieldByName(QStringLiteral("RASM"))->AsInteger()};
}

// Ratio 0 gives P1 and 1 gives P2; from (0, 0) to (100, 0), 0.25 gives (25, 0). The ratio is not
// clamped, so a value outside 0..1 lands beyond the segment.
LinePoint Along(LinePoint P1, LinePoint P2, double Ratio)
{
    return {P1.X + (P2.X - P1.X) * Ratio, P1.Y + (P2.Y - P1.Y) * Ratio};
}

LinePoint Middle(LinePoint A, LinePoint B)
{
    return {(A.X + B.X) / 2, (A.Y + B.Y) / 2};
}

double Distance(LinePoint A, LinePoint B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}

// The point a 64th of the old candidate on from Start: the candidate is
// found again through it.
LinePoint NudgedFrom(LinePoint Start, LinePoint OldStart, LinePoint OldEnd)
{
    // With an old candidate from (20, 0) to (20, 64) and a new start at (30, 0) the result is (30,
    // 1): just off the new start, in the direction of the old candidate.
    return {Start.X + (OldEnd.X - OldStart.X) / 64, Start.Y + (OldEnd.Y - OldStart.Y) / 64};
}

// The codes that let InsideSash accept a line. Within 1..14 this leaves out 3 and 7.
bool SashCode(int Code)
{
    return Code == 1 || Code == 2 || Code == 4 || Code == 5 || Code == 6 || (Code >= 8 && Code <= 14);
}

// Three pixels to a drawing unit plus a margin of five, so (10, 20) gives (35, 65). The points
// handed to Movef use the same scale without the margin.
QPoint DrawingPixel(LinePoint P)
{
    return {Round(P.X * 3) + 5, Round(P.Y * 3) + 5};
}

// The angle between two lines, 0..180 degrees; an arc gives 1.
double CrossingAngle(LinePoint P1, LinePoint P2, const DesignLine &Crossed)
{
    if (Crossed.R != 0)
        return 1.0;
    return std::abs(LineAngle(P1, P2, Crossed.P1, Crossed.P2));
}

} // namespace

void ClassicBuilder::CheckRoomForPlacement(const DesignerWindow &Window) const
{
    const TLineModel &model = FCalc.LineModel;
    const int records = Window.GlazingBarMode ? model.LinedCount() : model.LineCount();
    // Three separate limits, each met before its storage is used: the action number indexes
    // LinesPerAction, the line count is the snapshot index in both modes, and a new record goes to
    // count + 1. Hence a count equal to its limit is already refused.
    if (Window.LineActionCount >= MaxPlacements || model.LineCount() >= BuilderHistory::Capacity ||
        records >= TLineModel::MaxLines)
        throw Exception(QStringLiteral("{В построении уже %d линий: больше добавить нельзя}!"),
                        {QString::number(MaxPlacements)});
}

// Decides by the start line alone: an arc or an oblique line there is moved to the end side,
// whatever the other line is. The IDs and the points are swapped together, so StartLine keeps
// belonging to CandidateStart.
void ClassicBuilder::OrientCandidate(DesignerWindow &Window)
{
    const DesignLine start = LocateLine(Lines(), StartLine);
    // Both coordinates must differ by more than the tolerance: (0, 0) to (100, 50) is oblique, (0,
    // 0) to (100, 0) is not.
    const bool oblique = std::abs(start.P1.X - start.P2.X) > LineTolerance &&
                         std::abs(start.P1.Y - start.P2.Y) > LineTolerance;
    if (start.R != 0 || oblique) {
        std::swap(StartLine, EndLine);
        std::swap(Window.CandidateStart, Window.CandidateEnd);
    }
}

// Works in two passes: the first candidate gives the line on which the start position is asked,
// then Movef searches again through the corrected point. The new line is written by
// CommitPlacement after the prompts have been answered, so a cancelled prompt adds no line or
// node.
void ClassicBuilder::PlaceLine(DesignerWindow &Window)
{
    if (StartLine < 0 || EndLine < 0)
        return;
    CheckRoomForPlacement(Window);
    OrientCandidate(Window);
    DataSet &lines = Lines();
    const DesignLine start = LocateLine(lines, StartLine);
    const int whole = Round(start.LL);
    int c1 = 0;
    int c2 = 0;
    const bool straightTool = ToolMode == HorizontalTool || ToolMode == VerticalTool;
    if (Window.GlazingBarMode && Window.Face().SizesByGlassUnit() && straightTool)
        PaneInsets(Window, c1, c2);

    double position = 0;
    LinePoint m = Middle(Window.CandidateStart, Window.CandidateEnd);
    if (!Window.Face().NoSizePrompt()) {
        LocateLine(lines, StartLine);
        // The prompt works on the length left between the insets. For whole 1000 and insets of 12
        // at both ends it gets 1000 - 12 - 12 - 1 = 975; an entry of 400 becomes position 412 from
        // P1, which is ratio 0.412 on the start line.
        if (!Window.AskSegmentLength(0, whole - c1 - c2 - 1, 0, 0, true)) {
            Window.Image1redraw();
            return;
        }
        position = Window.EnteredLength + c1;
        const LinePoint oldStart = Window.CandidateStart;
        Window.CandidateStart = Along(start.P1, start.P2, whole != 0 ? position / whole : 0);
        m = NudgedFrom(Window.CandidateStart, oldStart, Window.CandidateEnd);
    } else {
        // Without a prompt the candidate stays where it is, and its distance from P1 is turned
        // from drawing units into the unit of LL.
        position = Round(Distance(start.P1, Window.CandidateStart) * UnitK());
    }
    // Runs after both branches because it may replace the position, the start point and the point
    // m that the next search goes through.
    BalconySill(Window, position, m);

    double radius = 0;
    if (straightTool) {
        Movef(Window, 3 * m.X, 3 * m.Y);
    } else {
        if (!AskEndPosition(Window))
            return;
        // The radius is read before anything changes: a text that is no
        // number leaves the drawing as it was.
        if (MillimetreModel())
            radius = StrToFloat(InputBox(TranslateText(QStringLiteral("{Ввод радиуса импоста}")),
                                         TranslateText(QStringLiteral("{Введите радиус импоста}")),
                                         QStringLiteral("0")));
    }
    // The nudged point may miss the lines the first candidate crossed.
    if (StartLine < 0 || EndLine < 0) {
        Window.Image1redraw();
        return;
    }
    // Movef has looked the candidate up again, so the ends have to be put in order a second time
    // before they are checked and committed.
    OrientCandidate(Window);
    bool nastvor = false;
    if (!InsideSash(Window, nastvor))
        return;
    // When both ends lie on one line, the end nearer to P1 must be split first. With ends at 70
    // and 20 from P1 they are swapped: the split at 20 leaves the part beyond it, and the point at
    // 70 then falls on that part.
    if (StartLine == EndLine) {
        const DesignLine line = LocateLine(lines, StartLine);
        if (Distance(line.P1, Window.CandidateStart) > Distance(line.P1, Window.CandidateEnd))
            std::swap(Window.CandidateStart, Window.CandidateEnd);
    }
    CommitPlacement(Window, radius, nastvor);
    Window.Image1redraw();
}

// Works out how much of the start line lies outside the glass: c1 at its P1 end, c2 at its P2 end.
// The pane is found by the middle of the candidate. Both values stay as the caller set them when
// no pane fits.
void ClassicBuilder::PaneInsets(const DesignerWindow &Window, int &c1, int &c2)
{
    const TLineModel &model = FCalc.LineModel;
    const LinePoint middle = Middle(Window.CandidateStart, Window.CandidateEnd);
    int pane = 0;
    // The first matching region ends the search. Only rectangular ones qualify, since the insets
    // below compare bounding boxes.
    for (int region = 1; region <= model.CConturS() && pane == 0; ++region) {
        if (model.PaneActive(region) && model.IsRegionRectangular(region) && model.IsPointInContour(region, middle))
            pane = region;
    }
    if (pane == 0)
        return;
    const RegionVertices &vertices = model.Regions(pane);
    if (vertices.empty())
        return;
    // The box is seeded with the first vertex, which is why an empty region has to leave before
    // this point.
    LineBox f{vertices.front().X, vertices.front().Y, vertices.front().X, vertices.front().Y};
    for (const RegionVertex &v : vertices) {
        f.MinX = std::min(f.MinX, v.X);
        f.MinY = std::min(f.MinY, v.Y);
        f.MaxX = std::max(f.MaxX, v.X);
        f.MaxY = std::max(f.MaxY, v.Y);
    }
    // The glass unit of the last calculation; without one the glass fills the light.
    LineBox g = f;
    if (pane < FCalc.CalcPanes.Length()) {
        const TPaneSize &glass = std::as_const(FCalc.CalcPanes)[pane];
        g = {glass.xl, glass.yl, glass.xr, glass.yr};
    }
    const double t = Window.GlazingBarTorc;
    // The gap between light and glass in whole units plus the bar's own allowance. With edges at
    // 10 and 12, UnitK 10 and t 3 it gives 20 + 3 = 23; when g equals f, just t remains.
    const auto inset = [this, t](double A, double B) { return Round(std::abs(A - B) * UnitK() + t); };
    struct Edge {
        LinePoint C;
        LinePoint D;
        int vC;
        int vD;
        int Across; // the inset across the edge, for a line end alone on it
    };
    // The two horizontal edges come first, then the two vertical ones. C is the end with the
    // smaller coordinate and D the one with the larger, so vC and vD are the insets along the edge
    // at those ends.
    const Edge edges[] = {
        {{f.MinX, f.MinY}, {f.MaxX, f.MinY}, inset(g.MinX, f.MinX), inset(f.MaxX, g.MaxX), inset(g.MinY, f.MinY)},
        {{f.MinX, f.MaxY}, {f.MaxX, f.MaxY}, inset(g.MinX, f.MinX), inset(f.MaxX, g.MaxX), inset(g.MaxY, f.MaxY)},
        {{f.MinX, f.MinY}, {f.MinX, f.MaxY}, inset(g.MinY, f.MinY), inset(f.MaxY, g.MaxY), inset(g.MinX, f.MinX)},
        {{f.MaxX, f.MinY}, {f.MaxX, f.MaxY}, inset(g.MinY, f.MinY), inset(f.MaxY, g.MaxY), inset(g.MaxX, f.MaxX)},
    };
    const DesignLine start = LocateLine(Lines(), StartLine);
    for (const Edge &edge : edges) {
        if (!SegmentOnSegment(start.P1, start.P2, edge.C, edge.D))
            continue;
        // An end takes an inset only where it coincides with a corner of the pane; an end partway
        // along the edge keeps its value. P1 is tested against both C and D because the start line
        // may run either way.
        if (SamePoint(start.P1, edge.C))
            c1 = edge.vC;
        if (SamePoint(start.P1, edge.D))
            c1 = edge.vD;
        if (SamePoint(start.P2, edge.C))
            c2 = edge.vC;
        if (SamePoint(start.P2, edge.D))
            c2 = edge.vD;
        return;
    }
    // Reached when the start line matches no edge, for example when it runs across the pane. Its
    // two ends are then looked up separately.
    for (auto [end, correction] : {std::pair{start.P1, &c1}, std::pair{start.P2, &c2}}) {
        for (const Edge &edge : edges) {
            // A segment of zero length serves as a point test. The first edge that holds the point
            // wins, so at a corner the horizontal edge decides.
            if (SegmentOnSegment(end, end, edge.C, edge.D)) {
                *correction = edge.Across;
                break;
            }
        }
    }
}

// Corrects the start of a horizontal line drawn at the balcony's window height. In every other
// case Position, M and BalRecFlag are left alone.
void ClassicBuilder::BalconySill(DesignerWindow &Window, double &Position, LinePoint &M)
{
    if (Window.ModelName() == CustomModelName || Window.ModelTip() != BalconyTip || ToolMode != HorizontalTool)
        return;
    const bool left = Window.Checked(QStringLiteral("RadioButton1")) || Window.Checked(QStringLiteral("RadioButton3"));
    const bool right = Window.Checked(QStringLiteral("RadioButton2")) || Window.Checked(QStringLiteral("RadioButton3"));
    const int windows = int(left) + int(right);
    if (windows == 0)
        return;
    // The mean of the chosen sides, cut to a whole number: 801 and 900 give 850, a single side of
    // 801 gives 801. The zero check above protects the division.
    const int height = (int(left) * Window.SpinValue(QStringLiteral("BSpinEdit1")) +
                        int(right) * Window.SpinValue(QStringLiteral("BSpinEdit3"))) /
                       windows;
    if (Round(Window.CandidateStart.Y * UnitK()) != height)
        return;
    const DesignLine start = LocateLine(Lines(), StartLine);
    // Tells CommitPlacement to complete the balcony record with the IDs that exist only after the
    // split.
    BalRecFlag = true;
    // Position counts from P1. When P1 has the larger Y, one more unit moves the start towards
    // smaller Y, so 400 becomes 401.
    if (start.P1.Y >= Window.CandidateStart.Y)
        Position += 1;
    TBAlign &balcony = FCalc.LineModel.BAlign();
    balcony.REC[2] = Round(Position);
    balcony.REC[3] = Window.SpinValue(QStringLiteral("BSpinEdit5"));
    balcony.REC[4] = 0;
    const LinePoint oldStart = Window.CandidateStart;
    Window.CandidateStart = Along(start.P1, start.P2, start.LL != 0 ? Position / start.LL : 0);
    M = NudgedFrom(Window.CandidateStart, oldStart, Window.CandidateEnd);
}

// Lets the user set the end on the end line, then searches again through the middle of the new
// candidate. An arc gets no prompt and keeps the end found before. False means the prompt was
// cancelled.
bool ClassicBuilder::AskEndPosition(DesignerWindow &Window)
{
    const DesignLine end = LocateLine(Lines(), EndLine);
    if (end.R == 0) {
        FEndLineMark = QLine(DrawingPixel(end.P1), DrawingPixel(Window.CandidateEnd));
        // The mark is wanted only while the prompt is open. The guard clears it on cancel, on an
        // exception and at the end of this block, before Movef runs.
        const auto clearMark = qScopeGuard([this] { FEndLineMark.reset(); });
        Window.Face().PictureChanged();
        if (!Window.AskSegmentLength(0, Round(end.LL - 1), 0, 0, false)) {
            Window.Image1redraw();
            return false;
        }
        Window.CandidateEnd = Along(end.P1, end.P2, end.LL != 0 ? Window.EnteredLength / end.LL : 0);
    }
    const LinePoint m = Middle(Window.CandidateStart, Window.CandidateEnd);
    // The tool takes the slope of the line through both chosen ends, so the search through their
    // middle follows that line and not the earlier angle.
    ToolAngle = 180 - LineAngle({0, 0}, {1, 0}, Window.CandidateStart, Window.CandidateEnd);
    Movef(Window, 3 * m.X, 3 * m.Y);
    return true;
}

// The result says whether placing may go on, while Nastvor says whether the line lies in a sash.
// Outside the openings stage the result is true with Nastvor false; in that stage the two agree.
bool ClassicBuilder::InsideSash(DesignerWindow &Window, bool &Nastvor)
{
    Nastvor = false;
    if (Window.DesignerStage != DesignerWindow::StageOpeningsSet)
        return true;
    const TLineModel &model = FCalc.LineModel;
    const LinePoint middle = Middle(Window.CandidateStart, Window.CandidateEnd);
    for (int opening = 1; opening <= model.CContur(); ++opening) {
        if (SashCode(model.SashCodeByNOS(opening)) && model.IsPointInContour(opening, middle))
            Nastvor = true;
    }
    if (!Nastvor) {
        MessageDlg(TranslateText(QStringLiteral("{На эту створку нельзя поставить внутренний импост}!")),
                   TMsgDlgType::mtError, mbOK);
        Window.Image1redraw();
    }
    return Nastvor;
}

// Adds the line and its two nodes, then either records a glazing bar or writes a line record and
// splits the two crossed lines. A bar splits nothing, so its action counts one row.
void ClassicBuilder::CommitPlacement(DesignerWindow &Window, double Radius, bool Nastvor)
{
    TLineModel &model = FCalc.LineModel;
    const int lineCount = model.LineCount();
    const int linedCount = model.LinedCount();
    const int actions = Window.LineActionCount;
    const TBAlign balcony = model.BAlign();
    // Must come before the first Append, and under the old line count, because that count is the
    // number by which the snapshot is found again.
    History.Save(lineCount, Nodes(), Lines());
    // A step that fails takes the tables and the records back to the snapshot.
    auto restore = qScopeGuard([&] {
        History.Restore(lineCount, Nodes(), Lines());
        model.SetLineCount(lineCount);
        model.SetLinedCount(linedCount);
        model.BAlign() = balcony;
        Window.LineActionCount = actions;
    });
    const bool bars = Window.GlazingBarMode != 0;
    const LinePoint a = Window.CandidateStart;
    const LinePoint b = Window.CandidateEnd;
    // Raised before use, so the first action is stored at index 1 of LinesPerAction.
    ++Window.LineActionCount;
    AppendLine({a, b, Radius, bars ? -1 : 0, std::nullopt, std::nullopt});
    Window.LinesPerAction[std::size_t(Window.LineActionCount)] = 1;
    const int node1 = AppendNode(a);
    const int node2 = AppendNode(b);
    if (bars) {
        RecordGlazingBar(Window);
        restore.dismiss();
        return;
    }
    // Both lines are read before the splits move their end points, so the angles are measured
    // against the whole lines.
    const DesignLine startLine = LocateLine(Lines(), StartLine);
    const DesignLine endLine = LocateLine(Lines(), EndLine);
    model.SetLineCount(lineCount + 1);
    LineRecord &record = model.Lines(lineCount + 1);
    // Clears whatever the slot held, so that fields not set below start from their defaults.
    record = LineRecord{};
    record.X1 = a.X;
    record.Y1 = a.Y;
    record.X2 = b.X;
    record.Y2 = b.Y;
    record.R = Radius;
    record.a1 = CrossingAngle(a, b, startLine);
    record.a2 = CrossingAngle(a, b, endLine);
    record.nastvor = Nastvor;

    // Counts the rows this action appended. It starts at 1 for the new line and reaches 3 once
    // both splits have added their parts.
    int &records = Window.LinesPerAction[std::size_t(Window.LineActionCount)];
    const int startPart = SplitLine(StartLine, a, false);
    ++records;
    // Both ends on one line: the end lies on the part the first split left.
    const int endPart = SplitLine(EndLine == StartLine ? startPart : EndLine, b, true);
    ++records;
    // BalconySill has already filled REC[2] to REC[4]; the line, part and node IDs are added here
    // because they are known only now.
    if (BalRecFlag) {
        TBAlign &align = model.BAlign();
        align.REC[0] = StartLine;
        align.REC[1] = startPart;
        align.REC[5] = EndLine;
        align.REC[6] = endPart;
        if (MillimetreModel())
            align.REC[7] = model.LineCount();
        align.REC[10] = node1;
        align.REC[11] = node2;
        align.POINT = {a.X, a.Y, b.X, b.Y, a.X, a.Y, b.X, b.Y};
    }
    restore.dismiss();
}

int ClassicBuilder::AppendLine(const NewDesignLine &Line)
{
    DataSet &lines = Lines();
    const int id = NextNodeNumber(QStringLiteral("POINTS"));
    lines.Append();
    const auto set = [&lines](const char *Name, double V) { lines.FieldByName(QLatin1String(Name))->SetAsFloat(V); };
    lines.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    set("X1", Line.P1.X);
    set("Y1", Line.P1.Y);
    set("X2", Line.P2.X);
    set("Y2", Line.P2.Y);
    set("R", Line.R);
    lines.FieldByName(QStringLiteral("AI"))->SetAsInteger(Line.AI);
    // An empty option writes nothing, so the field stays as Append left it.
    if (Line.IC)
        lines.FieldByName(QStringLiteral("IC"))->SetAsInteger(*Line.IC);
    if (Line.RASM)
        lines.FieldByName(QStringLiteral("RASM"))->SetAsInteger(*Line.RASM);
    lines.Post();
    return id;
}

int ClassicBuilder::AppendNode(LinePoint P)
{
    DataSet &nodes = Nodes();
    const int id = NextNodeNumber(QStringLiteral("USELS"));
    nodes.Append();
    nodes.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
    nodes.FieldByName(QStringLiteral("X"))->SetAsFloat(P.X);
    nodes.FieldByName(QStringLiteral("Y"))->SetAsFloat(P.Y);
    nodes.Post();
    return id;
}

// Shortens the line to P1..At under its old ID and appends the rest, At..P2, as a new row whose ID
// is returned. A line from 0 to 100 split at 20 and its rest at 70 becomes 0..20, 20..70 and
// 70..100. Both parts keep the radius.
int ClassicBuilder::SplitLine(int ID, LinePoint At, bool EndOfCandidate)
{
    DataSet &lines = Lines();
    const DesignLine line = LocateLine(lines, ID);
    // Edits the record LocateLine has just made current; no other lookup may come between the two.
    lines.Edit();
    lines.FieldByName(QStringLiteral("X2"))->SetAsFloat(At.X);
    lines.FieldByName(QStringLiteral("Y2"))->SetAsFloat(At.Y);
    lines.FieldByName(QStringLiteral("IC"))->SetAsInteger(1);
    // The part up to the new line is dimensioned: on the start side when it
    // is straight, on the end side for the free line.
    if (EndOfCandidate ? ToolMode == FreeLineTool : line.R == 0)
        lines.FieldByName(QStringLiteral("RASM"))->SetAsInteger(1);
    lines.Post();
    // The rest takes the RASM read before the edit, not the 1 that may have been set above. On the
    // end side an arc passes nothing on.
    const std::optional<int> rasm =
        !EndOfCandidate || line.R == 0 ? std::optional<int>(line.RASM) : std::nullopt;
    return AppendLine({At, line.P2, line.R, ID, 2, rasm});
}

void ClassicBuilder::RecordGlazingBar(const DesignerWindow &Window)
{
    TLineModel &model = FCalc.LineModel;
    const int n = model.LinedCount() + 1;
    model.SetLinedCount(n);
    GlazingBarLine &bar = model.LINED(n);
    bar = GlazingBarLine{};
    bar.x1 = Window.CandidateStart.X;
    bar.y1 = Window.CandidateStart.Y;
    bar.x2 = Window.CandidateEnd.X;
    bar.y2 = Window.CandidateEnd.Y;
    bar.W = Round(Window.GlazingBarWidth);
    bar.NAME = Window.GlazingBarName;
    const LinePoint middle = Middle(Window.CandidateStart, Window.CandidateEnd);
    // The test is made in whole pixels at three to a unit, and the outline below is rounded the
    // same way so that both match.
    const QPoint pixel(Round(3 * middle.X), Round(3 * middle.Y));
    for (int region = 1; region <= model.CConturS(); ++region) {
        if (!model.PaneActive(region))
            continue;
        QPolygon outline;
        for (const RegionVertex &v : model.Regions(region))
            outline << QPoint(Round(3 * v.X), Round(3 * v.Y));
        // The loop goes on after a hit. If several regions hold the middle, all of them are marked
        // and the last one with a calculated pane gives the bar its size.
        if (!outline.containsPoint(pixel, Qt::WindingFill))
            continue;
        model.SetRegionHasBars(region, true);
        ModelFile().Regions[region].DEV = true;
        // Without a calculated pane for the region, PW and PH keep the values they had.
        if (region < FCalc.CalcPanes.Length()) {
            const TPaneSize &pane = std::as_const(FCalc.CalcPanes)[region];
            bar.PW = Round(pane.w);
            bar.PH = Round(pane.h);
        }
    }
}
