/*
 * Turns mouse, key and tool commands on the classic drawing into a candidate line, resized lines
 * and undo steps on the shared line model. A mouse move goes from pixels to drawing coordinates
 * and through Movef or MoveFN, which store the candidate's ends on the window and the crossed
 * lines' IDs here, then set an overlay that PaintOverlay draws over the bitmap. A press is offered
 * to conversion, size labels, placement and rotation, in that order. The tables carry one cursor
 * shared by their users, so a row must be located again after a walk before its fields are read.
 */
#include "designer/classic/classic_builder.h"

#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "calc/stored/make_recalc.h"
#include "designer/classic_drawing_state.h"
#include "designer/designer_face.h"
#include "designer/designer_window.h"
#include "foundation/lang/translation.h"
#include "model/line_model/line_model_edits.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The picture's margin around the drawing: wider for polygon models.
constexpr int PolygonTip = 2;
constexpr int DrawingMargin = 30;
constexpr int PolygonMargin = 60;

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Round(double Value)
{
    return int(std::nearbyint(Value));
}

int Margin(const DesignerWindow &Window)
{
    return Window.ModelTip() == PolygonTip ? PolygonMargin : DrawingMargin;
}

// Help topics by the control form's page.
int HelpTopic(const QString &Page)
{
    static const std::map<QString, int> topics{
        {QStringLiteral("TabSheetModel"), 3000000}, {QStringLiteral("TabSheetL0"), 3030100},
        {QStringLiteral("TabSheetL1"), 3030200},    {QStringLiteral("TabSheetL2"), 3030300},
        {QStringLiteral("TabSheetL3"), 3030400},    {QStringLiteral("TabSheetL4"), 3030500},
        {QStringLiteral("TabSheetL5"), 3030600},    {QStringLiteral("TabSheetL6"), 3030700},
        {QStringLiteral("TabSheetL9"), 3030800}};
    const auto found = topics.find(Page);
    // 0 stands for a page without a topic; FormKeyDown then shows no help.
    return found == topics.end() ? 0 : found->second;
}

// Up to 15 significant digits without trailing zeros, so 1200.0 is offered in a prompt as "1200".
QString NumberText(double Value)
{
    return QString::number(Value, 'g', 15);
}

} // namespace

ClassicBuilder::ClassicBuilder(CalcState &Calc)
    : FCalc(Calc)
{
    FRotation.setInterval(RotationStepMs);
    // Each tick checks the state again, so a tick that comes after the release stops the timer
    // instead of turning the line.
    QObject::connect(&FRotation, &QTimer::timeout, [this] {
        if (!FRotated || !MouseHeld) {
            FRotation.stop();
            return;
        }
        RotationStep(*FRotated);
    });
}

// Callers get a reference and need no null check: a missing table ends the operation with an
// exception. Moving the cursor here moves it for other users of the table too.
DataSet &ClassicBuilder::Lines() const
{
    DataSet *lines = FCalc.LineModel.DesignLines();
    if (!lines)
        throw Exception(QStringLiteral("{Нет таблицы линий построения}!"));
    return *lines;
}

DataSet &ClassicBuilder::Nodes() const
{
    DataSet *nodes = FCalc.LineModel.Points();
    if (!nodes)
        throw Exception(QStringLiteral("{Нет таблицы узлов построения}!"));
    return *nodes;
}

// A scale of exactly 1.0 marks a millimetre model and selects the MoveFN path; other scales stay
// with Movef.
double ClassicBuilder::UnitK() const
{
    return FCalc.LineModel.DrawScale();
}

// --- tools -----------------------------------------------------------------------

void ClassicBuilder::C_line()
{
    // The mode is set before the question, so the free line is the active tool even when the
    // answer is no number.
    ToolMode = FreeLineTool;
    QString text = QStringLiteral("45");
    InputQuery(TranslateText(QStringLiteral("{Ввод угла наклона}")),
               TranslateText(QStringLiteral("{Введите угол наклона прямой в градусах}")), text);
    try {
        ToolAngle = StrToInt(text);
    } catch (const EConvertError &) {
        // Not a whole number: the angle stays.
    }
}

void ClassicBuilder::SegmentTool1()
{
    ToolMode = SegmentTool;
    // No candidate has been computed for this tool yet, so the line IDs of the previous tool must
    // not remain.
    StartLine = EndLine = -1;
}

void ClassicBuilder::ToolCommand(DesignerWindow &Window, const QString &Command)
{
    if (Command == QLatin1String("X_line"))
        X_line();
    else if (Command == QLatin1String("y_line"))
        y_line();
    else if (Command == QLatin1String("C_line"))
        C_line();
    else if (Command == QLatin1String("C_arc"))
        C_arc();
    else if (Command == QLatin1String("Canceld"))
        Canceld(Window);
    else if (Command == QLatin1String("SpeedButton4"))
        SegmentTool1();
}

// --- the candidate line ----------------------------------------------------------

void ClassicBuilder::StoreCandidate(DesignerWindow &Window, const CandidateLine &Line)
{
    // The ends live on the window and the line IDs on the builder; they describe one candidate and
    // have to change together.
    Window.CandidateStart = Line.Start;
    Window.CandidateEnd = Line.End;
    StartLine = Line.StartLine;
    EndLine = Line.EndLine;
}

void ClassicBuilder::Movef(DesignerWindow &Window, double X, double Y)
{
    // Callers pass three times the position: 300 means 100 drawing units.
    const LinePoint point{X / 3, Y / 3};
    // Without a tool there is no result, and the candidate stored last stays as it is.
    const std::optional<CandidateLine> line = CandidateThrough(Lines(), ToolMode, ToolAngle, point);
    if (!line)
        return;
    StoreCandidate(Window, *line);
    // MoveFN computes the candidate afresh at the rounded point and replaces the one just stored,
    // so in a millimetre model its crossings are the ones that count.
    if (MillimetreModel())
        MoveFN(Window, Round(point.X), Round(point.Y));
    else
        ShowCandidate(Window);
}

void ClassicBuilder::MoveFN(DesignerWindow &Window, int X, int Y)
{
    // CandidateThroughN throws for a mode it doesn't know, so moves without a tool have to end
    // here.
    if (ToolMode <= NoTool)
        return;
    StoreCandidate(Window, CandidateThroughN(Lines(), ToolMode, ToolAngle, {double(X), double(Y)}));
    ShowCandidate(Window);
}

void ClassicBuilder::ShowCandidate(DesignerWindow &Window)
{
    const ClassicDrawingState &drawing = ClassicDrawing();
    const int margin = Margin(Window);
    // Pixels count from the bitmap's corner, not the widget's; PaintOverlay adds the origin. With
    // a zoom of 0.5 and a margin of 30, X = 100 lands on pixel 80.
    const auto pixel = [&](LinePoint P) {
        return QPoint(margin + Round(P.X * drawing.DrawZoom), margin + Round(P.Y * drawing.DrawZoom));
    };
    FCandidateOverlay = QLine(pixel(Window.CandidateStart), pixel(Window.CandidateEnd));
    Window.Face().PictureChanged();
}

void ClassicBuilder::PaintOverlay(QPainter &Painter, QPoint Origin, bool WithCandidate) const
{
    Painter.save();
    Painter.translate(Origin);
    if (WithCandidate && FCandidateOverlay) {
        Painter.setPen(QPen(Qt::black, 1));
        Painter.drawLine(*FCandidateOverlay);
    }
    // The end-line mark doesn't depend on WithCandidate, so it can be painted while the candidate
    // is hidden.
    if (FEndLineMark) {
        Painter.setPen(QPen(Qt::red, 3));
        Painter.drawLine(*FEndLineMark);
    }
    Painter.restore();
}

void ClassicBuilder::FormMouseMove(DesignerWindow &Window, const ClassicMouseEvent &Event)
{
    const QSize area = Window.Face().PictureArea();
    const QSize bitmap = Window.Picture().size();
    // The offsets centre the bitmap in the picture area and turn negative when the bitmap is the
    // larger one.
    OffsetX = (area.width() - bitmap.width()) / 2;
    OffsetY = (area.height() - bitmap.height()) / 2;
    // The event comes in the bitmap's pixels; the grid is the picture's own.
    const int x = Event.Position.x() + OffsetX;
    const int y = Event.Position.y() + OffsetY;
    if (!MillimetreModel()) {
        const int margin = Margin(Window);
        // The position snaps to a three-pixel grid of the picture area before offset and margin
        // come off. With an offset of 100 and a margin of 30, event x 102 becomes 202, snaps to
        // 201 and is passed as 71.
        Movef(Window, 3 * (x / 3) - OffsetX - margin, 3 * (y / 3) - OffsetY - margin);
        return;
    }
    const TLineModel &model = FCalc.LineModel;
    // Millimetres per pixel, the larger ratio of the two directions so that the model fits both. A
    // model 2000 wide and 1000 high in a bitmap of 560 by 560 gives 2000 / 500 = 4 and 1000 / 500
    // = 2, so k is 4.
    const double k = std::max(model.XG() / (bitmap.width() - 60), model.YG() / (bitmap.height() - 60)) / UnitK();
    const double mx = (x - OffsetX) * k;
    const double my = (y - OffsetY) * k;
    Window.Face().SetWindowCaption(NumberText(mx) + QLatin1Char(' ') + NumberText(my));
    // The margin is taken off in millimetres: at k = 4, pixel 130 is 520, less 120 leaves 400.
    MoveFN(Window, Round(mx - 30 * k), Round(my - 30 * k));
}

// --- the mouse ---------------------------------------------------------------------

void ClassicBuilder::Image1MouseDown(DesignerWindow &Window, const ClassicMouseEvent &Event)
{
    // The order of the checks matters: a press that converts the model or is taken by a size label
    // returns before it can place a line or count as held.
    const bool leftDouble = Event.DoubleClick && Event.Button == Qt::LeftButton;
    if (ConvertOnDoubleClick(Window, Event))
        return;
    if (!Window.GlazingBarMode && MillimetreModel() && HitHotspot(Window, Event.Position))
        return;
    // Cleared before PlaceLine so that a sill placement made earlier doesn't mark this one.
    BalRecFlag = false;
    if (ToolMode > NoTool && leftDouble)
        PlaceLine(Window);
    // Has to be set before the rotation's first tick, which stops the timer when the button isn't
    // held.
    MouseHeld = true;
    // Only the glazing-bar mode hands the release on, and only a release ends
    // the rotation.
    if (Event.Button == Qt::RightButton && ToolMode == FreeLineTool && Window.GlazingBarMode)
        StartRotation(Window, Event);
}

void ClassicBuilder::Image1MouseUp(DesignerWindow &, const ClassicMouseEvent &)
{
    MouseHeld = false;
    FRotation.stop();
    // With the window forgotten, a tick has nothing left to turn.
    FRotated = nullptr;
}

// Applies to millimetre models of tip 0 or the polygon tip outside the glazing-bar mode. False
// lets the press go on to the labels and the tools.
bool ClassicBuilder::ConvertOnDoubleClick(DesignerWindow &Window, const ClassicMouseEvent &Event)
{
    const int tip = Window.ModelTip();
    if (Window.GlazingBarMode || !MillimetreModel() || !Event.DoubleClick || Event.Button != Qt::LeftButton ||
        (tip != 0 && tip != PolygonTip))
        return false;
    ConvertToNewDesigner(Window);
    return true;
}

void ClassicBuilder::ConvertToNewDesigner(DesignerWindow &Window)
{
    // The tip is read before the conversion and set again after it, so whatever the conversion
    // does to it, the window ends with the tip it had.
    const int tip = Window.ModelTip();
    if (ClassicSeams().ConvertToNewDesigner)
        ClassicSeams().ConvertToNewDesigner(Window, false);
    Window.SetModelTip(tip);
}

void ClassicBuilder::StartRotation(DesignerWindow &Window, const ClassicMouseEvent &Event)
{
    FRotated = &Window;
    // A copy of the press: the steps replay this position, so the line turns about the pressed
    // point even when the mouse wanders.
    FPressed = Event;
    FRotation.start();
}

void ClassicBuilder::RotationStep(DesignerWindow &Window)
{
    ToolAngle += 1;
    // Half a turn covers every direction of an undirected line. Fractions are kept: 179.5 goes to
    // 0.5.
    if (ToolAngle >= 180)
        ToolAngle -= 180;
    FormMouseMove(Window, FPressed);
}

// --- size labels -------------------------------------------------------------------

bool ClassicBuilder::HitHotspot(DesignerWindow &Window, QPoint Pixel)
{
    // A handled label redraws the picture, which lists the labels anew.
    const std::vector<SizeHotspot> hotspots = ClassicDrawing().SizeHotspots;
    // The box edges count as hits. Where labels overlap, one that declines the press passes it to
    // the next in the list.
    for (const SizeHotspot &hotspot : hotspots) {
        if (Pixel.x() < hotspot.Xmin || Pixel.x() > hotspot.Xmax || Pixel.y() < hotspot.Ymin ||
            Pixel.y() > hotspot.Ymax)
            continue;
        if (HandleHotspot(Window, hotspot))
            return true;
    }
    return false;
}

// True means the press is used up. False, which only ResizeLine can give here, lets the search go
// on and in the end the press reach the line tools.
bool ClassicBuilder::HandleHotspot(DesignerWindow &Window, const SizeHotspot &Hotspot)
{
    const int tip = Window.ModelTip();
    if (tip == 0 || tip == PolygonTip) {
        ConvertToNewDesigner(Window);
        return true;
    }
    // -1 marks a label that belongs to no single line; it is resized by its corner coordinates
    // instead.
    if (Hotspot.LineID == -1) {
        ResizeCorner(Window, Hotspot);
        return true;
    }
    return ResizeLine(Window, Hotspot);
}

void ClassicBuilder::ResizeCorner(DesignerWindow &Window, const SizeHotspot &Hotspot)
{
    // Equal x values make a vertical dimension, equal y values a horizontal one. A slanted one is
    // left alone, though HandleHotspot still counts the press as taken.
    const bool vertical = FloatsEqual(Hotspot.x2, Hotspot.x1);
    if (!vertical && !FloatsEqual(Hotspot.y2, Hotspot.y1))
        return;
    const double from = vertical ? Hotspot.y1 : Hotspot.x1;
    // The old size is rounded to whole units before it is offered and passed on: from y 0 to
    // 1400.4 gives 1400.
    const double size = Round(vertical ? Hotspot.y2 - Hotspot.y1 : Hotspot.x2 - Hotspot.x1);
    const QString answer = InputBox(TranslateText(QStringLiteral("{Ввод нового размера}")),
                                    TranslateText(QStringLiteral("{Введите новый размер}")), NumberText(size));
    // The number is checked before anything moves.
    const double newSize = StrToFloat(answer);
    const ConstrAreaInputs inputs = AreaInputs(FCalc.Panel());
    if (vertical)
        ResizeUgolY(FCalc.LineModel, Hotspot.PartNumber, Round(from), size, newSize, inputs);
    else
        ResizeUgolX(FCalc.LineModel, Hotspot.PartNumber, Round(from), size, newSize, inputs);
    Window.Image1redraw();
}

bool ClassicBuilder::ResizeLine(DesignerWindow &Window, const SizeHotspot &Hotspot)
{
    DataSet &lines = Lines();
    const auto value = [&lines](const char *Name) { return lines.FieldByName(QLatin1String(Name))->AsFloat(); };
    if (!lines.Locate(QStringLiteral("ID"), Hotspot.LineID))
        return false;
    // IC tells which end moves: 1 the second, another positive value the first. Zero or less means
    // the line can't be resized from its label.
    const int ic = lines.FieldByName(QStringLiteral("IC"))->AsInteger();
    if (ic <= 0)
        return false;
    const LinePoint first{value("X1"), value("Y1")};
    const LinePoint second{value("X2"), value("Y2")};
    // a is the end that moves, b the one that stays.
    const LinePoint a = ic == 1 ? second : first;
    const LinePoint b = ic == 1 ? first : second;
    // The line that carries on beyond the moved end, if any.
    int beyond = 0;
    const int id = Hotspot.LineID;
    for (lines.First(); !lines.Eof(); lines.Next()) {
        if (lines.FieldByName(QStringLiteral("ID"))->AsInteger() == id)
            continue;
        const LinePoint p1{value("X1"), value("Y1")};
        const LinePoint p2{value("X2"), value("Y2")};
        // A neighbour counts when it shares the moving end and that end lies between b and the
        // neighbour's far end, so it runs straight on rather than turning back or off at an angle.
        if ((SamePoint(p1, a) && SegmentOnSegment(a, a, b, p2)) || (SamePoint(p2, a) && SegmentOnSegment(a, a, b, p1))) {
            beyond = Round(value("LL"));
            break;
        }
    }
    // The search above moved the cursor; without this, LL would be read from another row.
    lines.Locate(QStringLiteral("ID"), id);
    const int region = FCalc.LineModel.FindRegionAtPoint(first, second);
    const double length = value("LL");
    // The neighbour's length widens the figure given to the prompt: 500 with 700 beyond gives
    // 1198, and without a neighbour 498.
    if (!Window.AskSegmentLength(0, beyond + Round(length) - 2, 1, Round(length), true)) {
        Window.Image1redraw();
        return true;
    }
    const double ratio = Window.EnteredLength / length;
    // The moving end slides along the line's own direction. With b at (0, 0), a at (500, 0) and
    // 600 entered, the ratio is 1.2 and the end goes to (600, 0).
    const LinePoint moved{b.X + (a.X - b.X) * ratio, b.Y + (a.Y - b.Y) * ratio};
    CXInBaseN(FCalc.LineModel, a.X, moved.X, region);
    CYInBaseN(FCalc.LineModel, a.Y, moved.Y, region);
    // Results computed from the old geometry no longer hold, so they are dropped before the
    // redraw.
    FCalc.InvalidateResults();
    Window.Image1redraw();
    return true;
}

// --- undo --------------------------------------------------------------------------

void ClassicBuilder::Canceld(DesignerWindow &Window)
{
    // Glazing bars have their own count and leave LineActionCount and the history alone.
    if (Window.GlazingBarMode) {
        UndoGlazingBar(Window);
        return;
    }
    if (Window.LineActionCount <= 0)
        return;
    TLineModel &model = FCalc.LineModel;
    TBAlign &balcony = model.BAlign();
    // Compared before the count drops: the sill record is cleared only when it belongs to the line
    // being undone.
    if (MillimetreModel() && balcony.REC[7] == model.LineCount()) {
        BalRecFlag = false;
        balcony.REC.fill(0);
        balcony.POINT.fill(-1.0);
    }
    model.SetLineCount(model.LineCount() - 1);
    // The snapshot is looked up by the lowered count: undoing with 5 lines restores number 4.
    History.Restore(model.LineCount(), Nodes(), Lines());
    --Window.LineActionCount;
    Window.Image1redraw();
}

void ClassicBuilder::UndoGlazingBar(DesignerWindow &Window)
{
    TLineModel &model = FCalc.LineModel;
    if (model.LinedCount() > 0) {
        // Bars are numbered from 1, so the count is also the index of the last one.
        const GlazingBarLine &bar = model.LINED(model.LinedCount());
        DataSet &lines = Lines();
        const auto point = [&lines](const char *X, const char *Y) {
            return LinePoint{lines.FieldByName(QLatin1String(X))->AsFloat(),
                             lines.FieldByName(QLatin1String(Y))->AsFloat()};
        };
        bool found = false;
        for (lines.First(); !lines.Eof() && !found; lines.Next()) {
            // Only rows with a negative AI can be glazing bars; a design line with the same ends
            // must not be deleted.
            if (lines.FieldByName(QStringLiteral("AI"))->AsInteger() >= 0)
                continue;
            const LinePoint p1 = point("X1", "Y1");
            const LinePoint p2 = point("X2", "Y2");
            // The row may hold the ends in either order.
            found = (SamePoint(p1, bar.End1()) && SamePoint(p2, bar.End2())) ||
                    (SamePoint(p1, bar.End2()) && SamePoint(p2, bar.End1()));
            if (found) {
                lines.Delete();
                // The row and the record go together. If no row matches, both stay and the user
                // gets the message.
                model.SetLinedCount(model.LinedCount() - 1);
            }
        }
        if (!found)
            MessageDlg(TranslateText(QStringLiteral("{Невозможно удалить шпросс}! {Необходимо перестроить модель или "
                                                    "пользоваться НГР}!")),
                       TMsgDlgType::mtError, mbOK);
    }
    Window.Image1redraw();
}

// --- keys --------------------------------------------------------------------------

bool ClassicBuilder::FormKeyDown(DesignerWindow &Window, int Key, Qt::KeyboardModifiers Modifiers)
{
    DesignerFace &face = Window.Face();
    bool taken = false;
    if (Key == Qt::Key_F1) {
        const int topic = HelpTopic(face.EditorPageName());
        if (topic != 0 && Window.Links.ShowHelp)
            Window.Links.ShowHelp(topic);
        // F1 counts as taken even when the page has no topic.
        taken = true;
    }
    // The editor is called first in the expression, so it gets the key even when F1 was already
    // taken.
    if (face.GraphicFaceShown())
        taken = face.EditorKeyDown(Key, Modifiers) || taken;
    return taken;
}

ClassicCandidateLine &ClassicBuilder::ProgramCandidate(DesignerWindow &Window)
{
    // One object serves all windows: a reference obtained earlier drives the window of the latest
    // call. Its window is null until this has run.
    FProgramCandidate.Window = &Window;
    return FProgramCandidate;
}

ClassicBuilder &ProgramClassicBuilder()
{
    // Built on the first call and kept until the program ends, so tool, candidate and history are
    // shared by all callers.
    static ClassicBuilder builder(Calc());
    return builder;
}
