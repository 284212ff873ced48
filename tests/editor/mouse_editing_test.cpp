/*
 * Sends presses, moves and releases to the mouse editing of a model and checks what gets selected,
 * moved, added, asked and copied for undo. Test points are given in model millimetres and turned
 * into screen points with the transform the last painting left in the image, so a model has to be
 * built and painted before it is clicked. Most tests use views that paint nothing and leave a
 * fixed transform, with dialogs answered by scripted prompts that are registered while they exist.
 * Others paint fixture windows with the editor's own view, and two send real events through the
 * widget.
 */
#include "common/null_image_view.h"
#include "common/test_support.h"
#include "drawing_test_support.h"
#include "editor/core/bar_properties.h"
#include "editor/core/editor_prompts.h"
#include "editor/core/mouse_editing.h"
#include "editor/core/zk_editor_view.h"
#include "editor/zk_image_widget.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPointF>
#include <QTest>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace {

// Paints nothing, but leaves the transform that a rendering pass would:
// half a pixel a millimetre, the model's origin at (50, 750).
class TransformView : public NullImageView {
public:
    void Paint(TZkImage &Image) override
    {
        // With these values the model point (600, 700) lies at the pixel (50 + 300, 750 - 350) =
        // (350, 400), and 2 mm make one pixel.
        Image.CurrMST = 0.5;
        Image.DeltaX = 50;
        Image.DeltaY = 750;
    }
    void EditLineProperties(TZkImage &, bool ShowF) override
    {
        // Dialogs are only noted, in the order they were asked for, so a test can tell which one a
        // double click opened and how often.
        Opened << (ShowF ? QStringLiteral("line") : QStringLiteral("new line"));
    }
    void EditBarProperties(TZkImage &) override { Opened << QStringLiteral("bar"); }

    QStringList Opened;
};

// Leaves the same transform and draws, as the size chains would, the
// horizontal pieces between the frame's sides (0, 1200) and the level's
// lines, their labels 50 mm above the frame.
class ChainView : public TransformView {
public:
    void Paint(TZkImage &Image) override
    {
        TransformView::Paint(Image);
        TXMLItem *level = Image.LevelItem(Image.Level());
        const TXMLItem *lines = Item(level, mn::Lines);
        std::vector<double> xs{0, 1200};
        // Only the first X of a line is used, so the chain is right for vertical lines.
        for (int i = 0; i < lines->Count(); ++i)
            xs.push_back(Num(lines->SubItems(i), mn::X1));
        std::sort(xs.begin(), xs.end());
        TXMLItem *sizes = Item(level, ModelName("Sizes"));
        // Neighbouring positions make one piece each: without lines there is one piece of 1200,
        // with a line at 300 there are pieces of 300 and 900.
        for (std::size_t k = 0; k + 1 < xs.size(); ++k) {
            TXMLItem *rec = sizes->New(QStringLiteral("Item"));
            // The label's place is stored in screen pixels, while the ends and the length of the
            // piece stay in millimetres.
            SetNum(rec, mn::X, Image.DeltaX + (xs[k] + xs[k + 1]) / 2 * Image.CurrMST);
            SetNum(rec, mn::Y, Image.DeltaY - 1450 * Image.CurrMST);
            SetInt(rec, mn::T, 1);
            SetNum(rec, mn::XN, xs[k]);
            SetNum(rec, mn::XK, xs[k + 1]);
            SetNum(rec, mn::L, xs[k + 1] - xs[k]);
            SetTxt(rec, ModelName("TEXT"), QString::number(xs[k + 1] - xs[k]));
        }
    }
};

// Leaves the same transform and, as the level's recalculation may, turns
// every line that runs downwards round.
class TurningView : public TransformView {
public:
    void Paint(TZkImage &Image) override
    {
        TransformView::Paint(Image);
        const TXMLItem *lines = Item(Image.LevelItem(Image.Level()), mn::Lines);
        for (int i = 0; i < lines->Count(); ++i) {
            TXMLItem *line = lines->SubItems(i);
            const double y1 = Num(line, mn::Y1);
            if (y1 <= Num(line, mn::Y2))
                continue;
            // Swapping only the Y values is enough for vertical lines, whose ends share one X; a
            // line with equal Y values is left alone.
            SetNum(line, mn::Y1, Num(line, mn::Y2));
            SetNum(line, mn::Y2, y1);
        }
    }
};

// Scripted answers of the size dialog: each question takes the next answer,
// no answer left is Cancel.
class ScriptedSizes : public QuerySizePrompt {
public:
    // The prompt is global, so the object installs itself for its lifetime and has to exist before
    // the press that opens the dialog.
    ScriptedSizes() { SetQuerySizePrompt(this); }
    ~ScriptedSizes() override { SetQuerySizePrompt(nullptr); }
    bool Ask(SizeQuery &Query) override
    {
        // The proposed size is noted before the answer is looked up, so cancelled questions are
        // recorded too.
        Offered.push_back(Query.Current);
        if (During)
            During();
        if (Answers.empty())
            return false;
        const std::pair<bool, int> answer = Answers.front();
        Answers.pop_front();
        Query.Result = answer.second;
        return answer.first;
    }

    std::deque<std::pair<bool, int>> Answers;
    std::vector<int> Offered;
    // Runs while the dialog is open, as its own event loop would.
    std::function<void()> During;
};

class ScriptedConstrType : public ConstrTypePrompt {
public:
    ScriptedConstrType() { SetConstrTypePrompt(this); }
    ~ScriptedConstrType() override { SetConstrTypePrompt(nullptr); }
    bool Ask(ConstrTypeChoice &Choice) override
    {
        // Copied before Index is overwritten, so Shown keeps the entry the dialog was opened on.
        Shown = Choice;
        Choice.Index = Index;
        return Accept;
    }

    bool Accept = true;
    int Index = 0;
    ConstrTypeChoice Shown;
};

ZkShiftState Left(bool Shift = false, bool Double = false)
{
    ZkShiftState state;
    state.Left = true;
    state.Shift = Shift;
    state.Double = Double;
    return state;
}

ZkShiftState Right()
{
    ZkShiftState state;
    state.Right = true;
    return state;
}

TXMLItem *AddVertex(TXMLItem *Contur, double X, double Y)
{
    TXMLItem *vertex = Contur->New(QStringLiteral("Item"));
    SetNum(vertex, mn::X, X);
    SetNum(vertex, mn::Y, Y);
    SetNum(vertex, mn::R, 0);
    return vertex;
}

TXMLItem *AddLine(TXMLItem *Lines, double X1, double Y1, double X2, double Y2, double R = 0)
{
    TXMLItem *line = Lines->New(QStringLiteral("Item"));
    // Both pairs of end points are filled with the same values, so a new line is consistent
    // whichever pair is read.
    const std::pair<const ModelName *, double> fields[] = {
        {&mn::X1, X1}, {&mn::Y1, Y1}, {&mn::X2, X2}, {&mn::Y2, Y2}, {&mn::R, R},
        {&mn::XN, X1}, {&mn::YN, Y1}, {&mn::XK, X2}, {&mn::YK, Y2}};
    for (const auto &[name, value] : fields)
        SetNum(line, *name, value);
    return line;
}

// A model edited through the mouse, with the screen points of model points
// as the last painting left them.
class MouseSession {
public:
    explicit MouseSession(ZkImageView &View,
                          std::unique_ptr<TZkImage> Model = std::make_unique<TZkImage>())
        : FModel(std::move(Model))
    {
        Image.SetView(&View);
    }
    ~MouseSession() { Image.SetView(nullptr); }

    TXMLItem *Level() { return Image.LevelItem(Image.Level()); }
    TXMLItem *Lines() { return Item(Level(), mn::Lines); }
    TXMLItem *Vertex(int I) { return Item(Level(), mn::Conturs)->SubItems(0)->SubItems(I); }

    QPointF Screen(double X, double Y) const
    {
        // Y is subtracted because it grows upwards in the model. The result holds until the next
        // painting changes the transform.
        return {Image.DeltaX + X * Image.CurrMST, Image.DeltaY - Y * Image.CurrMST};
    }
    void Press(double X, double Y, ZkShiftState Shift = Left())
    {
        const QPointF at = Screen(X, Y);
        Editing.MouseDown(Shift, at.x(), at.y());
    }
    void Click(double X, double Y, ZkShiftState Shift = Left())
    {
        Press(X, Y, Shift);
        Release();
    }
    // Drags from the model point by (DX, DY) millimetres.
    void Drag(double X, double Y, double DX, double DY)
    {
        Press(X, Y);
        // Computed after the press, so a repaint caused by the press is taken into account; the
        // whole distance is then covered by a single move.
        const QPointF at = Screen(X + DX, Y + DY);
        Editing.MouseMove(Left(), at.x(), at.y());
        Release();
    }
    // The release is sent at (0, 0), far from where the drag ended. Tests that find the dragged
    // object in its place thus also show that the release point moves nothing.
    void Release() { Editing.MouseUp(ZkShiftState(), 0, 0); }

private:
    std::unique_ptr<TZkImage> FModel;

public:
    // Image refers to the object FModel owns, and Editing to Image. Members are initialised in the
    // order of declaration, so these three have to stay in this order.
    TZkImage &Image = *FModel;
    ZkMouseEditing Editing{Image};
};

// A hand-made model under a view that leaves a fixed transform.
class EditedModel : public MouseSession {
public:
    EditedModel()
        : MouseSession(View)
    {
    }
    // The model's own View is not used by the image in this case; dialogs are then noted in the
    // view passed in.
    explicit EditedModel(TransformView &OwnView)
        : MouseSession(OwnView)
    {
    }

    // The frame 0 .. 1200 x 0 .. 1400 (or the outline given), raised to
    // Level, whose contours are then the frame's outline too; with a line,
    // the level also has the vertical line from (600, 0) to (600, 1400).
    void Build(int Level, bool WithLine,
               std::initializer_list<QPointF> Outline = {
                   {0, 1400}, {1200, 1400}, {1200, 0}, {0, 0}})
    {
        AddOutline(Item(Image.LevelItem(0), mn::Conturs), Outline);
        Image.SetLevel(Level);
        TXMLItem *conturs = Item(Image.LevelItem(Level), mn::Conturs);
        // Emptied so that the outline becomes contour 0 with its vertices in the order given: by
        // default 0 top left, 1 top right, 2 bottom right, 3 bottom left. On level 0 this is the
        // same item the frame was just added to, and without emptying it the frame would be there
        // twice.
        EmptyItem(conturs);
        AddOutline(conturs, Outline);
        if (WithLine)
            AddLine(Lines(), 600, 0, 600, 1400);
    }

    // A size label at the model point (X, Y).
    TXMLItem *AddSize(double X, double Y, int T, double XN, double XK, double L)
    {
        TXMLItem *rec = Item(Level(), ModelName("Sizes"))->New(QStringLiteral("Item"));
        // Labels are found by their place on the screen, so the model has to be painted before a
        // label is added.
        const QPointF at = Screen(X, Y);
        SetNum(rec, mn::X, at.x());
        SetNum(rec, mn::Y, at.y());
        SetInt(rec, mn::T, T);
        SetNum(rec, mn::XN, XN);
        SetNum(rec, mn::XK, XK);
        SetNum(rec, mn::L, L);
        SetNum(rec, ModelName("ML"), 1200);
        return rec;
    }

    TransformView View;

private:
    static void AddOutline(TXMLItem *Conturs, std::initializer_list<QPointF> Outline)
    {
        TXMLItem *contur = Conturs->New(QStringLiteral("Item"));
        for (const QPointF &p : Outline)
            AddVertex(contur, p.x(), p.y());
    }
};

// A window of the calculation fixture (1200 x 1400, frame bars of 60 mm)
// on Level, painted by the editor's own view on a picture of 800 x 900 pixels.
class PaintedModel : public MouseSession {
public:
    PaintedModel(const QString &Name, int Level)
        : MouseSession(View, RaiseFixtureModel(Name))
    {
        // A static local, so the font is loaded once per run however many models are made.
        static const bool fontLoaded = [] {
            const int font = QFontDatabase::addApplicationFont(
                FixturePath(QStringLiteral("editor/DejaVuSansMono.ttf")));
            QGuiApplication::setFont(QFont(QFontDatabase::applicationFontFamilies(font).value(0)));
            return font >= 0;
        }();
        EXPECT_TRUE(fontLoaded);
        // The rendering pass reads every region's construction type, which
        // must be there (empty: the default).
        TXMLItem *types = Item(Image.LevelItem(1), mn::ConstrTypes);
        for (int i = 0; i < Item(Image.LevelItem(1), mn::Conturs)->Count(); ++i)
            Item(types, ModelName(QStringLiteral("S") + QString::number(i)));
        Picture.fill(Qt::white);
        // The canvas has to be set before the level is raised, since that painting leaves the
        // transform which Screen needs.
        View.SetCanvas(&Picture);
        Image.SetInteractive(true);
        Image.SetLevel(Level);
    }
    // Runs before the members are destroyed, so the view no longer points to Picture when that
    // goes.
    ~PaintedModel() { View.SetCanvas(nullptr); }

    QImage Picture{800, 900, QImage::Format_ARGB32_Premultiplied};
    ZkEditorView View;
};

} // namespace

TEST(MouseEditing, PressSelectsByPrecedenceAndLevel)
{
    struct Case {
        int Level;
        double X, Y;
        int Type;
        int Index;
        const char *What;
    };
    // The points lie a few pixels off their targets. (600, 1390) is 10 mm or 5 pixels from both
    // the line's end and the top edge, and the end wins; (1200, 1400) lies on a vertex and on two
    // edges, and the vertex wins. On levels 3, 5 and 6 edges are not hit, while vertices or lines
    // still are.
    const Case cases[] = {
        {0, 1200, 1400, 1, 1, "a vertex beside its two edges"},
        {0, 300, 1404, 2, 0, "a frame edge"},
        {1, 600, 1390, 4, 0, "near a line's end, also near the edge it meets"},
        {1, 600, 12, 3, 0, "near a line's start"},
        {1, 600, 700, 5, 0, "a line's middle"},
        {2, 300, 1404, 2, 0, "a sash field's edge"},
        {4, 300, 1404, 2, 0, "an edge of a sash in a sash"},
        {3, 300, 1404, 0, 0, "no edges on level 3"},
        {5, 300, 1404, 0, 0, "no edges on level 5"},
        {6, 300, 1404, 0, 0, "no edges on level 6"},
        {3, 0, 4, 1, 3, "a vertex on level 3"},
        {5, 600, 700, 5, 0, "a line on level 5"},
        {6, 1196, 0, 1, 2, "a vertex on level 6"},
    };
    for (const Case &c : cases) {
        EditedModel model;
        model.Build(c.Level, true);
        model.Click(c.X, c.Y);
        EXPECT_EQ(model.Image.SelectType(), c.Type) << c.What;
        // The index is compared only when something was hit.
        if (c.Type != 0) {
            EXPECT_EQ(model.Image.SelectIndex(), c.Index) << c.What;
        }
    }
}

TEST(MouseEditing, PressBeforeTheFirstScalingIsIgnored)
{
    EditedModel model;
    model.Build(1, true);
    // A scale of 0 means that nothing has been painted, so a screen point has no model point yet.
    // The pixel (350, 400) is where the middle of the line would be with the usual transform, so a
    // press that was handled would select it.
    model.Image.CurrMST = 0;
    model.Editing.MouseDown(Right(), 350, 400);
    model.Editing.MouseDown(Left(), 350, 400);
    EXPECT_FALSE(model.Image.SashPopUP);
    EXPECT_EQ(model.Image.SelectType(), 0);
    EXPECT_FALSE(model.Editing.MoveImage());
}

TEST(MouseEditing, RightClickClearsEveryModeAndAsksForTheMenu)
{
    EditedModel model;
    model.Build(1, true);
    model.Click(600, 700);
    // All modes are switched on together, on top of a selected line, so one right press has to end
    // every one of them.
    model.Image.SetSetupLine(true);
    model.Image.SetSetupLines(true);
    model.Image.SetContinueSetup(true);
    model.Image.SetLineAlignTo(true);
    model.Click(300, 200, Right());
    EXPECT_EQ(model.Image.SelectType(), 0);
    EXPECT_FALSE(model.Image.SetupLine());
    EXPECT_FALSE(model.Image.SetupLines());
    EXPECT_FALSE(model.Image.ContinueSetup());
    EXPECT_FALSE(model.Image.LineAlignTo());
    EXPECT_TRUE(model.Image.SashPopUP);
    // The place of the right click is kept in model millimetres, not in pixels.
    EXPECT_DOUBLE_EQ(model.Image.LastClickX, 300);
    EXPECT_DOUBLE_EQ(model.Image.LastClickY, 200);
    // Any other press clears them again.
    model.Click(300, 200);
    EXPECT_FALSE(model.Image.SashPopUP);
    EXPECT_DOUBLE_EQ(model.Image.LastClickX, 0);
}

TEST(MouseEditing, DoubleClickOpensTheDialogOfWhatItSelects)
{
    const std::pair<QPointF, QStringList> cases[] = {
        {{1200, 1400}, {}},
        {{300, 1404}, {QStringLiteral("bar")}},
        {{600, 700}, {QStringLiteral("line")}},
    };
    for (const auto &[at, opened] : cases) {
        EditedModel model;
        model.Build(1, true);
        // The first click makes the selection, the second comes as the double click. On a vertex
        // nothing opens, on a frame edge the bar's dialog, on a line the line's dialog.
        model.Click(at.x(), at.y());
        model.Click(at.x(), at.y(), Left(false, true));
        EXPECT_EQ(model.View.Opened, opened) << at.x() << ' ' << at.y();
    }
}

TEST(MouseEditing, DraggingALineMovesItByWholeMillimetresAlsoFromEmptySpace)
{
    EditedModel model;
    model.Build(1, true);
    // 600 + 12.6 = 612.6 is rounded to the whole millimetre 613, and both pairs of end points
    // follow.
    model.Drag(600, 700, 12.6, 0);
    const TXMLItem *line = model.Lines()->SubItems(0);
    EXPECT_DOUBLE_EQ(Num(line, mn::X1), 613);
    EXPECT_DOUBLE_EQ(Num(line, mn::X2), 613);
    EXPECT_DOUBLE_EQ(Num(line, mn::XN), 613);
    EXPECT_FALSE(model.Image.MoveVertex());
    // One undo copy a drag; a click that moves nothing takes none.
    EXPECT_EQ(model.Image.HistoryCount(), 1);
    // The undo copy belongs to an actual movement: a press and release in one place leaves the
    // count at 1.
    model.Click(613, 700);
    EXPECT_EQ(model.Image.HistoryCount(), 1);

    // A press on empty space keeps the selection, and its drag moves it.
    model.Drag(300, 300, -20.4, 0);
    EXPECT_EQ(model.Image.SelectType(), 5);
    // 613 - 20.4 = 592.6, rounded to 593, although the press was far from the line.
    EXPECT_DOUBLE_EQ(Num(line, mn::X1), 593);
    model.Image.RestoreFromHistory();
    // The restore takes back the second drag only. The line is looked up again, because the
    // pointer above was fetched before the restore.
    EXPECT_DOUBLE_EQ(Num(model.Lines()->SubItems(0), mn::X1), 613);
}

TEST(MouseEditing, DraggedFrameVertexSnapsToCoordinatesNearerThanFiftyMillimetres)
{
    // The top vertex of a gable at (600, 1600), dragged towards the right side at X 1200.
    const std::pair<double, double> cases[] = {{551, 1200}, {550, 1150}, {-551, 0}, {-550, 50}};
    // 600 + 551 = 1151 is 49 mm from the side at 1200 and snaps to it; 1150 is exactly 50 mm away
    // and stays. To the left, 49 snaps to 0 and 50 stays.
    for (const auto &[dx, x] : cases) {
        EditedModel model;
        model.Build(0, false, {{0, 1400}, {600, 1600}, {1200, 1400}, {1200, 0}, {0, 0}});
        model.Drag(600, 1600, dx, 0);
        EXPECT_DOUBLE_EQ(Num(model.Vertex(1), mn::X), x) << dx;
        EXPECT_DOUBLE_EQ(Num(model.Vertex(1), mn::Y), 1600) << dx;
    }
}

TEST(MouseEditing, DraggedFrameEdgeKeepsItsEndsApart)
{
    // A short sloping edge from (x, 1400) to (x + 40, 1600): its ends lie 40 mm
    // apart in X, so they would snap to each other. The coordinates collected
    // are whole millimetres; an end off a whole millimetre keeps its place too.
    for (const double x : {0.0, 0.4}) {
        SCOPED_TRACE(x);
        EditedModel model;
        model.Build(0, false, {{x, 1400}, {x + 40, 1600}, {1200, 1400}, {1200, 0}, {0, 0}});
        // (20, 1500) is about the middle of the sloping edge. The click before the drag makes sure
        // that the edge, and not one of its end vertices, is what gets dragged.
        model.Click(20, 1500);
        ASSERT_EQ(model.Image.SelectType(), 2);
        model.Drag(20, 1500, 300, 0);
        // Both ends move by the same 300 mm, so they stay 40 mm apart, and a start at 0.4 keeps
        // its fraction.
        EXPECT_DOUBLE_EQ(Num(model.Vertex(0), mn::X), x + 300);
        EXPECT_DOUBLE_EQ(Num(model.Vertex(1), mn::X), x + 340);
        EXPECT_DOUBLE_EQ(Num(model.Vertex(0), mn::Y), 1400);
        EXPECT_DOUBLE_EQ(Num(model.Vertex(1), mn::Y), 1600);
    }
}

TEST(MouseEditing, ContourVerticesMoveOnlyOnTheFrameLevel)
{
    EditedModel model;
    model.Build(1, false);
    model.Drag(1200, 1400, 100, 0);
    // The vertex can still be selected on level 1, but the drag leaves its coordinate at 1200.
    EXPECT_EQ(model.Image.SelectType(), 1);
    EXPECT_DOUBLE_EQ(Num(model.Vertex(1), mn::X), 1200);
}

TEST(MouseEditing, MoveLineShiftsTheSelectionByWholeMillimetres)
{
    EditedModel model;
    model.Build(1, true);
    model.Click(600, 12); // the line's start
    // The shift is given in millimetres with Y upwards and works on the selection alone: the start
    // goes from (600, 0) to (597, 5) and the other end stays.
    model.Editing.MoveLine(-3, 5);
    const TXMLItem *line = model.Lines()->SubItems(0);
    EXPECT_DOUBLE_EQ(Num(line, mn::XN), 597);
    EXPECT_DOUBLE_EQ(Num(line, mn::YN), 5);
    EXPECT_DOUBLE_EQ(Num(line, mn::XK), 600);
    EXPECT_DOUBLE_EQ(Num(line, mn::YK), 1400);
}

TEST(MouseEditing, PanningMovesTheViewWhileNothingIsSelected)
{
    EditedModel model;
    model.Build(1, true);
    // This pixel is the model point (700, 300), 100 mm from the line, so nothing gets selected and
    // the drag pans.
    model.Editing.MouseDown(Left(), 400, 600);
    model.Editing.MouseMove(Left(), 412.6, 590);
    model.Editing.MouseMove(Left(), 420, 590);
    model.Release();
    model.Editing.MouseMove(Left(), 500, 500);
    // The sum of both moves in pixels, 420 - 400 and 590 - 600, without turning Y round. The move
    // after the release changes neither the offset nor the remembered mouse position.
    EXPECT_EQ(Int(model.Image.DConfig(), ModelName("DX")), 20);
    EXPECT_EQ(Int(model.Image.DConfig(), ModelName("DY")), -10);
    EXPECT_EQ(model.Editing.LastMousePos(), QPointF(420, 590));
}

TEST(MouseEditing, ShiftClickedSetOfLinesIsPlacedOnceAndAPlainClickEndsTheMode)
{
    EditedModel model;
    model.Build(1, false);
    model.Image.SetDefLineName(QStringLiteral("I80"));
    model.Image.AddNewLines(0, 2);
    // The click only chooses the field. The two lines are spread over its width at 400 and 800,
    // not placed at X 300, and Shift keeps the mode on for more.
    model.Click(300, 700, Left(true));
    ASSERT_EQ(model.Lines()->Count(), 2);
    // Seeds of 1 mm at a third and two thirds of the field, on its first tenth.
    for (int i = 0; i < 2; ++i) {
        const TXMLItem *line = model.Lines()->SubItems(i);
        EXPECT_DOUBLE_EQ(Num(line, mn::XN), 400 * (i + 1));
        EXPECT_DOUBLE_EQ(Num(line, mn::XK), 400 * (i + 1));
        EXPECT_DOUBLE_EQ(Num(line, mn::YN), 140);
        EXPECT_DOUBLE_EQ(Num(line, mn::YK), 141);
    }
    EXPECT_TRUE(model.Image.ContinueSetup());

    // After a Shift click the next plain click adds nothing: it ends the mode and asks for the
    // menu.
    model.Click(300, 700);
    EXPECT_EQ(model.Lines()->Count(), 2);
    EXPECT_FALSE(model.Image.SetupLines());
    EXPECT_FALSE(model.Image.ContinueSetup());
    EXPECT_TRUE(model.Image.SashPopUP);
}

TEST(MouseEditing, LinesPlacedOutsideEveryRegion)
{
    EditedModel model;
    model.Build(1, false);
    model.Image.SetDefLineName(QStringLiteral("I80"));
    model.Image.AddNewLines(2, 0);
    // X 1500 lies beyond the frame's side at 1200, so there is no field to divide. Nothing is
    // added or copied for undo, and the mode waits for another click.
    model.Click(1500, 700);
    EXPECT_EQ(model.Lines()->Count(), 0);
    EXPECT_EQ(model.Image.HistoryCount(), 0);
    EXPECT_TRUE(model.Image.SetupLines());

    // A single line is added all the same; the level pipeline decides what remains.
    EditedModel single;
    single.Build(1, false);
    single.Image.SetDefLineName(QStringLiteral("I80"));
    single.Image.AddNewLine(0, 1);
    single.Click(1500, 700);
    ASSERT_EQ(single.Lines()->Count(), 1);
    // A single line starts as a piece of 1 mm at the click itself, here from Y 700 to 701 at X
    // 1500.
    EXPECT_DOUBLE_EQ(Num(single.Lines()->SubItems(0), mn::XN), 1500);
    EXPECT_DOUBLE_EQ(Num(single.Lines()->SubItems(0), mn::YK), 701);
    EXPECT_FALSE(single.Image.SetupLine());
}

TEST(MouseEditing, SizeStartingOnTheSelectedLineMovesThatLine)
{
    // The width from the line at X 600 to the frame's right side, made 500:
    // the line moves unless it is bound, when the frame's side does.
    struct Case {
        int AlType;
        double FrameX;
    };
    // Unbound, the line gives way: 1200 - 500 = 700, and the frame stays. Bound, the line stays at
    // 600 and the frame's side comes to 600 + 500 = 1100.
    for (const Case &c : {Case{0, 1200}, Case{1, 1100}}) {
        ScriptedSizes sizes;
        sizes.Answers = {{true, 500}};
        EditedModel model;
        model.Build(1, true);
        SetInt(model.Lines()->SubItems(0), mn::AlType, c.AlType);
        // The line has to be selected before the label is pressed, since the test is about a size
        // that starts on the selected line.
        model.Click(600, 700);
        model.AddSize(900, 1500, 1, 600, 1200, 600);
        model.Press(900, 1500);
        EXPECT_EQ(sizes.Offered, std::vector<int>{600});
        if (c.AlType == 0) {
            EXPECT_DOUBLE_EQ(Num(model.Lines()->SubItems(0), mn::X1), 700);
        }
        const TXMLItem *frame = Item(model.Image.LevelItem(0), mn::Conturs)->SubItems(0);
        EXPECT_DOUBLE_EQ(Num(frame->SubItems(1), mn::X), c.FrameX) << c.AlType;
        EXPECT_EQ(model.Image.SelectType(), 5);
        EXPECT_EQ(model.Image.HistoryCount(), 1) << "the size's copy; the press moved nothing";
    }
}

TEST(MouseEditing, CancelledLabelOffersTheNextOneUnderThePress)
{
    ScriptedSizes sizes;
    EditedModel model;
    model.Build(1, true);
    // Both labels lie on the line: a press that went on to hit testing would select it.
    model.AddSize(600, 700, 1, 0, 600, 600);
    model.AddSize(602, 702, 2, 0, 1400, 1400);
    // Presses that reach the picture while a dialog is open are dropped.
    sizes.During = [&] { model.Click(600, 700, Right()); };
    model.Click(600, 700);
    // No answers are scripted, so each question counts as cancelled; the second label, one pixel
    // away, is offered after the first, and the press ends there without a selection.
    EXPECT_EQ(sizes.Offered, (std::vector<int>{600, 1400}));
    EXPECT_EQ(model.Image.SelectType(), 0);
    EXPECT_EQ(model.Image.HistoryCount(), 0);
    EXPECT_FALSE(model.Image.SashPopUP);
}

TEST(MouseEditing, SizeAnswersOfNothingAreRefusedForLengthsOnly)
{
    ScriptedSizes sizes;
    EditedModel model;
    model.Build(1, true);
    model.AddSize(900, 1500, 1, 600, 1200, 600);
    // The whole model is compared as bytes, so a refused answer may not leave even a partial
    // change behind.
    const QByteArray before = model.Image.Data()->SaveToBytes();
    sizes.Answers = {{true, 0}};
    EXPECT_THROW(model.Press(900, 1500), ERangeError);
    EXPECT_EQ(model.Image.Data()->SaveToBytes(), before);
    EXPECT_EQ(model.Image.HistoryCount(), 0);

    // A width of 0 is a width.
    TXMLItem *line = model.Lines()->SubItems(0);
    TXMLItem *width = model.AddSize(300, 300, 20, 0, 0, 40);
    SetInt(width, ModelName("NO"), 0);
    sizes.Answers = {{true, 0}};
    model.Click(300, 300);
    // Checks that the field itself was written, besides its value being 0.
    EXPECT_TRUE(FindItem(line, ModelName("W1")));
    EXPECT_EQ(Num(line, ModelName("W1")), 0);
    EXPECT_EQ(model.Image.HistoryCount(), 1);

    // A radius is offered as the line has it and must reach both ends (a chord of 1400).
    for (const auto &[radius, taken] : {std::pair{699, false}, {700, true}}) {
        // Half the chord of 1400 is 700, the smallest radius that reaches both ends: 699 is
        // refused and leaves the line as it was, 700 is taken.
        SetInt(model.AddSize(300, 300, 10, 0, 0, 0), ModelName("NO"), 0);
        sizes.Answers = {{true, radius}};
        if (taken)
            model.Click(300, 300);
        else
            EXPECT_THROW(model.Press(300, 300), Exception);
        EXPECT_EQ(Num(line, mn::R), taken ? radius : 0);
    }
    // The radius is offered as 0 both times, because the refused 699 was not stored.
    EXPECT_EQ(sizes.Offered, (std::vector<int>{600, 40, 0, 0}));
}

TEST(MouseEditing, ClickAppliesTheSashCodeOnSashLevels)
{
    for (const int level : {2, 4}) {
        EditedModel model;
        model.Build(level, false);
        model.Image.SetSashCode(9);
        model.Click(300, 700);
        const TXMLItem *codes = FindItem(model.Level(), mn::SashCodes);
        ASSERT_TRUE(codes) << level;
        // The frame is the only region on the level, so the code goes to entry S0. The click takes
        // one undo copy and selects nothing.
        EXPECT_EQ(Int(codes, ModelName("S0")), 9) << level;
        EXPECT_EQ(model.Image.HistoryCount(), 1) << level;
        EXPECT_EQ(model.Image.SelectType(), 0) << level;
    }
}

TEST(MouseEditing, ConstructionTypeDialogSetsTheRegionsType)
{
    struct Case {
        bool Accept;
        int Index;
        QString Name;
        bool Emptied;
    };
    const Case cases[] = {
        {true, 2, QStringLiteral("Окно"), false},
        {true, 0, QString(), true},
        {false, 2, QStringLiteral("Балкон"), false},
    };
    for (const Case &c : cases) {
        ScriptedConstrType prompt;
        prompt.Accept = c.Accept;
        prompt.Index = c.Index;
        EditedModel model;
        model.Build(1, false);
        TXMLItem *types = Item(Item(model.Image.Root(), mn::Config), mn::ConstrTypes);
        const std::pair<QString, int> records[] = {{QStringLiteral("Балкон"), 5},
                                                   {QStringLiteral("Окно"), 7}};
        for (const auto &[name, id] : records) {
            TXMLItem *record = types->New(QStringLiteral("Item"));
            SetTxt(record, ModelName("Name"), name);
            SetInt(record, mn::ID, id);
        }
        TXMLItem *slot = Item(Item(model.Level(), mn::ConstrTypes), ModelName("S0"));
        // The region starts with the first record, whose position in the dialog is 1: three names
        // are shown for two records, and choosing entry 0 empties the region's type.
        CopyChildren(slot, types->SubItems(0));
        model.Image.SetSetupConstrType(true);
        model.Click(300, 700);

        EXPECT_EQ(prompt.Shown.Names.size(), 3);
        EXPECT_EQ(prompt.Shown.Index, 1) << "positioned on the region's type";
        EXPECT_EQ(Txt(slot, ModelName("Name")), c.Name);
        EXPECT_EQ(slot->Count() == 0, c.Emptied);
        // The mode ends with this one press, also when the dialog was cancelled.
        EXPECT_FALSE(model.Image.SetupConstrType());
        // The press goes on as a plain click.
        EXPECT_EQ(model.Image.SelectType(), 0);
    }
}

TEST(MouseEditing, ExclusionAndContourSelectionToggleUnderThePress)
{
    EditedModel model;
    model.Build(5, false);
    for (const int expected : {1, 0}) {
        // Set again in each round, because the press ends the mode; the second press on the same
        // region takes the exclusion back.
        model.Image.SetSetupDeleteContur(true);
        model.Click(300, 700);
        EXPECT_EQ(Int(Item(model.Level(), ModelName("NOP")), ModelName("N0")), expected);
        EXPECT_FALSE(model.Image.SetupDeleteContur());
    }

    EditedModel glazing;
    glazing.Build(6, false);
    for (const bool expected : {true, false}) {
        // On level 6 the double click alone toggles the contour, with no mode to switch on first.
        glazing.Click(300, 700, Left(false, true));
        EXPECT_EQ(Bool(Item(glazing.Level(), mn::ContursSelect), ModelName("C0")), expected);
    }
}

TEST(MouseEditing, AlignToPutsTheClickedLineOnTheSelectedOne)
{
    struct Case {
        double R;
        const char *What;
    };
    for (const Case &c : {Case{0, "a straight line"}, Case{-2000, "an arc"}}) {
        EditedModel model;
        model.Build(1, true);
        // The level's boundary lines as the rendering pass leaves them: top,
        // right, bottom, left.
        TXMLItem *boundaries = Item(Item(model.Level(), ModelName("Draw")), ModelName("RLines"));
        AddLine(boundaries, 0, 1400, 1200, 1400);
        AddLine(boundaries, 1200, 1400, 1200, 0);
        AddLine(boundaries, 1200, 0, 0, 0);
        AddLine(boundaries, 0, 0, 0, 1400);
        TXMLItem *line = AddLine(model.Lines(), 900, 0, 1000, 1400, c.R);
        SetInt(line, mn::V1, 2);
        SetInt(line, mn::V2, 0);
        double mx = 0;
        double my = 0;
        // An arc does not run through the middle of its chord, so the click has to aim at the
        // middle of the arc itself; with radius 0 that is the chord's middle, (950, 700).
        GetArcMidPoint(900, 0, 1000, 1400, c.R, mx, my);

        // The order matters: first the line to align to is selected, then the mode is switched on,
        // then the line to be moved is clicked.
        model.Click(600, 700);
        model.Image.SetLineAlignTo(true);
        model.Click(mx, my);
        EXPECT_DOUBLE_EQ(Num(line, mn::XN), 600) << c.What;
        EXPECT_DOUBLE_EQ(Num(line, mn::YN), 0) << c.What;
        EXPECT_DOUBLE_EQ(Num(line, mn::XK), 600) << c.What;
        EXPECT_DOUBLE_EQ(Num(line, mn::YK), 1400) << c.What;
        if (c.R != 0) {
            // An arc still runs through its former middle point.
            EXPECT_NEAR(PointArcDistance(mx, my, 600, 0, 600, 1400, Num(line, mn::R)), 0, 0.01);
        }
        EXPECT_EQ(model.Image.SelectType(), 5);
        EXPECT_EQ(model.Image.SelectIndex(), 0);
        EXPECT_FALSE(model.Image.LineAlignTo());
    }
}

TEST(MouseEditing, PlacedLineOpensTheSizeItChangedAndMovesToTheTypedPlace)
{
    ScriptedSizes sizes;
    sizes.Answers = {{true, 400}};
    ChainView chains;
    EditedModel model(chains);
    model.Build(1, false);
    model.Image.SetDefLineName(QStringLiteral("I80"));
    model.Image.AddNewLine(0, 1);
    model.Click(300, 700);
    // The chain was 1200; now 300 and 900, and the first changed piece is asked.
    EXPECT_EQ(sizes.Offered, std::vector<int>{300});
    ASSERT_EQ(model.Lines()->Count(), 1);
    EXPECT_DOUBLE_EQ(Num(model.Lines()->SubItems(0), mn::X1), 400);
    EXPECT_FALSE(model.Image.SetupLine());

    // With Shift the mode stays and nothing is asked.
    model.Image.SetDefLineName(QStringLiteral("I80"));
    model.Image.AddNewLine(0, 1);
    model.Click(900, 700, Left(true));
    EXPECT_EQ(model.Lines()->Count(), 2);
    EXPECT_EQ(sizes.Offered.size(), 1u);
    EXPECT_TRUE(model.Image.SetupLine());
}

TEST(MouseEditing, WidgetForwardsRealMouseEventsLikeTheDirectCalls)
{
    EditedModel direct;
    direct.Build(1, true);
    // The same drag and double click are first made by direct calls; their results are what the
    // widget has to match.
    direct.Drag(600, 1390, 0, -20);
    direct.Click(300, 1404);
    direct.Click(300, 1404, Left(false, true));

    EditedModel shown;
    shown.Build(1, true);
    ZkImageWidget widget;
    widget.resize(800, 900);
    widget.SetImage(&shown.Image);
    // Real mouse events take whole pixels. The points used fall on whole pixels at this scale, for
    // example (600, 1390) on (350, 55), so rounding cannot make the two ways differ.
    const auto at = [&](double X, double Y) { return shown.Screen(X, Y).toPoint(); };
    QTest::mousePress(&widget, Qt::LeftButton, {}, at(600, 1390));
    QTest::mouseMove(&widget, at(600, 1370));
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, at(600, 1370));
    EXPECT_EQ(shown.Image.SelectType(), 4);
    EXPECT_DOUBLE_EQ(Num(shown.Lines()->SubItems(0), mn::Y2),
                     Num(direct.Lines()->SubItems(0), mn::Y2));
    // A double click as the platform sends it: press, release, double click, release.
    QTest::mouseClick(&widget, Qt::LeftButton, {}, at(300, 1404));
    QTest::mouseDClick(&widget, Qt::LeftButton, {}, at(300, 1404));
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, at(300, 1404));

    EXPECT_EQ(shown.Image.SelectType(), direct.Image.SelectType());
    EXPECT_EQ(shown.Image.SelectIndex(), direct.Image.SelectIndex());
    EXPECT_EQ(shown.View.Opened, direct.View.Opened);
    // The four events of a double click may open the dialog only once.
    EXPECT_EQ(shown.View.Opened, QStringList{QStringLiteral("bar")});
    EXPECT_FALSE(shown.Image.MoveVertex());
    EXPECT_FALSE(widget.Editing()->MoveImage());
}

TEST(MouseEditing, FixtureWindowAsTheRenderingPassDrawsIt)
{
    // The impost at X 600 runs between the frame bars, from Y 60 to 1340.
    const std::pair<QPointF, int> hits[] = {
        {{600, 700}, 5}, {{600, 70}, 3}, {{600, 1330}, 4}, {{1200, 1400}, 1}, {{900, 1404}, 2}};
    for (const auto &[at, type] : hits) {
        // A new model for each point, so that no selection is carried over. The points at Y 70 and
        // 1330 lie 10 mm inside the ends of the impost.
        PaintedModel model(QStringLiteral("impost_window"), 1);
        model.Click(at.x(), at.y());
        EXPECT_EQ(model.Image.SelectType(), type) << at.x() << ' ' << at.y();
    }

    PaintedModel model(QStringLiteral("impost_window"), 1);
    model.Drag(600, 700, 12.6, 0);
    const TXMLItem *impost = model.Lines()->SubItems(0);
    EXPECT_DOUBLE_EQ(Num(impost, mn::X1), 613);
    EXPECT_DOUBLE_EQ(Num(impost, mn::XK), 613);
    // A sideways drag leaves the impost between the frame bars, with its ends at 60 and 1340.
    EXPECT_DOUBLE_EQ(Num(impost, mn::Y1), 60);
    EXPECT_DOUBLE_EQ(Num(impost, mn::Y2), 1340);
}

TEST(MouseEditing, FrameDivisionLinesReachIntoTheFrameByTheirWidth)
{
    // The profile dialog asked for the new lines takes the special profile
    // SP30 (W0 15) of the frame's line list.
    class ProfileChoice : public BarPropertiesPrompt {
    public:
        ProfileChoice() { SetBarPropertiesPrompt(this); }
        ~ProfileChoice() override { SetBarPropertiesPrompt(nullptr); }
        bool Ask(BarProperties &Properties) override
        {
            // The profile is looked up by name, so its place in the list does not matter; the
            // ASSERT on the profile name below stops the test if the choice did not arrive.
            Properties.SetBarIndex(int(Properties.Names.indexOf(QStringLiteral("SP30"))));
            return true;
        }
    } choice;
    PaintedModel model(QStringLiteral("base_window"), 0);
    model.Image.AddNewLines(0, 2);
    ASSERT_EQ(model.Image.DefLineName(), QStringLiteral("SP30"));
    model.Click(300, 700);
    ASSERT_EQ(model.Lines()->Count(), 2);
    // The frame's span -15 .. 1215 in thirds.
    EXPECT_DOUBLE_EQ(Num(model.Lines()->SubItems(0), mn::XN), 395);
    // Each third is 1230 / 3 = 410 wide, so the lines stand at -15 + 410 = 395 and -15 + 820 =
    // 805.
    EXPECT_DOUBLE_EQ(Num(model.Lines()->SubItems(1), mn::XN), 805);
}

TEST(MouseEditing, SetOfLinesInTheFixtureFrameSplitsItIntoThirds)
{
    PaintedModel model(QStringLiteral("base_window"), 1);
    model.Image.SetDefLineName(QStringLiteral("I80"));
    model.Image.AddNewLines(0, 2);
    model.Click(300, 700);
    ASSERT_EQ(model.Lines()->Count(), 2);
    // The seeds at a third and two thirds, extended by the pass between the frame bars.
    for (int i = 0; i < 2; ++i) {
        const TXMLItem *line = model.Lines()->SubItems(i);
        EXPECT_DOUBLE_EQ(Num(line, mn::XN), 400 * (i + 1));
        EXPECT_DOUBLE_EQ(Num(line, mn::XK), 400 * (i + 1));
        EXPECT_DOUBLE_EQ(Num(line, mn::YN), 60);
        EXPECT_DOUBLE_EQ(Num(line, mn::YK), 1340);
    }
    EXPECT_FALSE(model.Image.SetupLines());
    // The whole set is one step for undo: one copy for two lines.
    EXPECT_EQ(model.Image.HistoryCount(), 1);
}

TEST(MouseEditing, DragGoesOnFromTheOtherEndWhenTheLineTurnsRound)
{
    TurningView turning;
    EditedModel model(turning);
    model.Build(1, true);
    // The press is 12 mm above the start, and moves count from the press, so the mouse at 1612
    // puts the start at 1600.
    model.Press(600, 12);
    ASSERT_EQ(model.Image.SelectType(), 3);
    // The start dragged above the end: the line turns round, and the end
    // under the mouse is what the drag holds now.
    const QPointF above = model.Screen(600, 1612);
    model.Editing.MouseMove(Left(), above.x(), above.y());
    const TXMLItem *line = model.Lines()->SubItems(0);
    // The view has swapped the ends, so the dragged point is now the line's second end and the
    // selection changes from start (3) to end (4).
    EXPECT_EQ(model.Image.SelectType(), 4);
    EXPECT_DOUBLE_EQ(Num(line, mn::Y1), 1400);
    EXPECT_DOUBLE_EQ(Num(line, mn::Y2), 1600);
    const QPointF further = model.Screen(600, 1712);
    model.Editing.MouseMove(Left(), further.x(), further.y());
    model.Release();
    EXPECT_DOUBLE_EQ(Num(line, mn::Y1), 1400);
    // Another 100 mm upwards moves the same point from 1600 to 1700. Had the drag kept to the
    // start, the end at 1400 would have moved instead.
    EXPECT_DOUBLE_EQ(Num(line, mn::Y2), 1700);
}

TEST(MouseEditing, WidgetKeepsPaintingTheConstructionOnItsPictureAcrossResizes)
{
    PaintedModel model(QStringLiteral("impost_window"), 1);
    ZkImageWidget widget;
    widget.SetImage(&model.Image);
    // The editor's view draws straight onto the widget's picture, so the image the widget holds
    // shows the construction.
    model.View.SetCanvas(&widget.Picture());
    widget.show();
    for (const QSize size : {QSize(800, 900), QSize(400, 450)}) {
        widget.resize(size);
        // The screen point is worked out after the resize, because the new size brings a new fit.
        QTest::mouseClick(&widget, Qt::LeftButton, {}, model.Screen(600, 700).toPoint());
        EXPECT_EQ(model.Image.SelectType(), 5) << size.width();
        // The picture holds the construction: a white frame bar on the grey
        // ground, which shows in the corner beyond the size chains.
        EXPECT_EQ(widget.Picture().size(), size);
        model.View.SetCanvas(nullptr);
        EXPECT_EQ(widget.Picture().pixelColor(model.Screen(30, 700).toPoint()), QColor(Qt::white));
        EXPECT_EQ(widget.Picture().pixelColor(2, 2), QColor(0xC0, 0xC0, 0xC0));
        model.View.SetCanvas(&widget.Picture());
        // Clears the selection, so that the check for the next size cannot pass on the old one.
        model.Click(0, 0, Right());
    }
    // The widget is destroyed before the model, and its picture with it, so the view has to drop
    // the canvas first.
    model.View.SetCanvas(nullptr);
}
