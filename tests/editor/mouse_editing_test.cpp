#include "common/null_image_view.h"
#include "common/test_support.h"
#include "editor/core/editor_prompts.h"
#include "editor/core/mouse_editing.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/geometry/segment_geometry.h"
#include "model/model_tree.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <deque>
#include <utility>

namespace {

// Paints nothing, but leaves the transform that a rendering pass would:
// half a pixel a millimetre, the model's origin at (50, 750).
class TransformView : public NullImageView {
public:
    void Paint(TZkImage &Image) override
    {
        Image.CurrMST = 0.5;
        Image.DeltaX = 50;
        Image.DeltaY = 750;
    }
    void EditLineProperties(TZkImage &, bool ShowF) override
    {
        Opened << (ShowF ? QStringLiteral("line") : QStringLiteral("new line"));
    }
    void EditBarProperties(TZkImage &) override { Opened << QStringLiteral("bar"); }

    QStringList Opened;
};

// Scripted answers of the size dialog: each question takes the next answer,
// no answer left is Cancel.
class ScriptedSizes : public QuerySizePrompt {
public:
    ScriptedSizes() { SetQuerySizePrompt(this); }
    ~ScriptedSizes() override { SetQuerySizePrompt(nullptr); }
    bool Ask(SizeQuery &Query) override
    {
        Offered.push_back(Query.Current);
        if (Answers.empty())
            return false;
        const std::pair<bool, int> answer = Answers.front();
        Answers.pop_front();
        Query.Result = answer.second;
        return answer.first;
    }

    std::deque<std::pair<bool, int>> Answers;
    std::vector<int> Offered;
};

class ScriptedConstrType : public ConstrTypePrompt {
public:
    ScriptedConstrType() { SetConstrTypePrompt(this); }
    ~ScriptedConstrType() override { SetConstrTypePrompt(nullptr); }
    bool Ask(ConstrTypeChoice &Choice) override
    {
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
    const std::pair<const ModelName *, double> fields[] = {
        {&mn::X1, X1}, {&mn::Y1, Y1}, {&mn::X2, X2}, {&mn::Y2, Y2}, {&mn::R, R},
        {&mn::XN, X1}, {&mn::YN, Y1}, {&mn::XK, X2}, {&mn::YK, Y2}};
    for (const auto &[name, value] : fields)
        SetNum(line, *name, value);
    return line;
}

// A model edited on one level through the mouse, with the screen points of
// model points as the last painting left them.
class EditedModel {
public:
    EditedModel() { Image.SetView(&View); }
    ~EditedModel() { Image.SetView(nullptr); }

    // The frame 0 .. 1200 x 0 .. 1400 (or the outline given), raised to
    // Level, whose contours are then the frame's outline too; with a line,
    // the level also has the vertical line from (600, 0) to (600, 1400).
    void Build(int Level, bool WithLine,
               std::initializer_list<QPointF> Outline = {{0, 1400}, {1200, 1400}, {1200, 0}, {0, 0}})
    {
        AddOutline(Item(Image.LevelItem(0), mn::Conturs), Outline);
        Image.SetLevel(Level);
        TXMLItem *conturs = Item(Image.LevelItem(Level), mn::Conturs);
        EmptyItem(conturs);
        AddOutline(conturs, Outline);
        if (WithLine)
            AddLine(Lines(), 600, 0, 600, 1400);
    }

    TXMLItem *Level() { return Image.LevelItem(Image.Level()); }
    TXMLItem *Lines() { return Item(Level(), mn::Lines); }
    TXMLItem *Vertex(int I) { return Item(Level(), mn::Conturs)->SubItems(0)->SubItems(I); }

    QPointF Screen(double X, double Y) const
    {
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
        const QPointF at = Screen(X + DX, Y + DY);
        Editing.MouseMove(Left(), at.x(), at.y());
        Release();
    }
    void Release() { Editing.MouseUp(ZkShiftState(), 0, 0); }

    // A size label at the model point (X, Y).
    TXMLItem *AddSize(double X, double Y, int T, double XN, double XK, double L)
    {
        TXMLItem *rec = Item(Level(), ModelName("Sizes"))->New(QStringLiteral("Item"));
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
    TZkImage Image;
    ZkMouseEditing Editing{Image};

private:
    static void AddOutline(TXMLItem *Conturs, std::initializer_list<QPointF> Outline)
    {
        TXMLItem *contur = Conturs->New(QStringLiteral("Item"));
        for (const QPointF &p : Outline)
            AddVertex(contur, p.x(), p.y());
    }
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
        if (c.Type != 0) {
            EXPECT_EQ(model.Image.SelectIndex(), c.Index) << c.What;
        }
    }
}

TEST(MouseEditing, PressBeforeTheFirstScalingIsIgnored)
{
    EditedModel model;
    model.Build(1, true);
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
        model.Click(at.x(), at.y());
        model.Click(at.x(), at.y(), Left(false, true));
        EXPECT_EQ(model.View.Opened, opened) << at.x() << ' ' << at.y();
    }
}

TEST(MouseEditing, DraggingALineMovesItByWholeMillimetresAlsoFromEmptySpace)
{
    EditedModel model;
    model.Build(1, true);
    model.Drag(600, 700, 12.6, 0);
    const TXMLItem *line = model.Lines()->SubItems(0);
    EXPECT_DOUBLE_EQ(Num(line, mn::X1), 613);
    EXPECT_DOUBLE_EQ(Num(line, mn::X2), 613);
    EXPECT_DOUBLE_EQ(Num(line, mn::XN), 613);
    EXPECT_FALSE(model.Image.MoveVertex());

    // A press on empty space keeps the selection, and its drag moves it.
    model.Drag(300, 300, -20.4, 0);
    EXPECT_EQ(model.Image.SelectType(), 5);
    EXPECT_DOUBLE_EQ(Num(line, mn::X1), 593);
}

TEST(MouseEditing, DraggedFrameVertexSnapsToCoordinatesNearerThanFiftyMillimetres)
{
    // The top vertex of a gable at (600, 1600), dragged towards the right side at X 1200.
    const std::pair<double, double> cases[] = {{551, 1200}, {550, 1150}, {-551, 0}, {-550, 50}};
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
    EditedModel model;
    // A short sloping edge from (0, 1400) to (40, 1600): its ends lie 40 mm
    // apart in X, so they would snap to each other.
    model.Build(0, false, {{0, 1400}, {40, 1600}, {1200, 1400}, {1200, 0}, {0, 0}});
    model.Click(20, 1500);
    ASSERT_EQ(model.Image.SelectType(), 2);
    model.Drag(20, 1500, 300, 0);
    EXPECT_DOUBLE_EQ(Num(model.Vertex(0), mn::X), 300);
    EXPECT_DOUBLE_EQ(Num(model.Vertex(1), mn::X), 340);
    EXPECT_DOUBLE_EQ(Num(model.Vertex(0), mn::Y), 1400);
    EXPECT_DOUBLE_EQ(Num(model.Vertex(1), mn::Y), 1600);
}

TEST(MouseEditing, ContourVerticesMoveOnlyOnTheFrameLevel)
{
    EditedModel model;
    model.Build(1, false);
    model.Drag(1200, 1400, 100, 0);
    EXPECT_EQ(model.Image.SelectType(), 1);
    EXPECT_DOUBLE_EQ(Num(model.Vertex(1), mn::X), 1200);
}

TEST(MouseEditing, MoveLineShiftsTheSelectionByWholeMillimetres)
{
    EditedModel model;
    model.Build(1, true);
    model.Click(600, 12); // the line's start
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
    model.Editing.MouseDown(Left(), 400, 600);
    model.Editing.MouseMove(Left(), 412.6, 590);
    model.Editing.MouseMove(Left(), 420, 590);
    model.Release();
    model.Editing.MouseMove(Left(), 500, 500);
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
    for (const Case &c : {Case{0, 1200}, Case{1, 1100}}) {
        ScriptedSizes sizes;
        sizes.Answers = {{true, 500}};
        EditedModel model;
        model.Build(1, true);
        SetInt(model.Lines()->SubItems(0), mn::AlType, c.AlType);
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
        EXPECT_EQ(model.Image.HistoryCount(), 2) << "the drag's copy and the size's";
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
    model.Click(600, 700);
    EXPECT_EQ(sizes.Offered, (std::vector<int>{600, 1400}));
    EXPECT_EQ(model.Image.SelectType(), 0);
    EXPECT_EQ(model.Image.HistoryCount(), 0);
}

TEST(MouseEditing, SizeAnswersOfNothingAreRefusedForLengthsOnly)
{
    ScriptedSizes sizes;
    EditedModel model;
    model.Build(1, true);
    model.AddSize(900, 1500, 1, 600, 1200, 600);
    const QByteArray before = model.Image.Data()->SaveToBytes();
    sizes.Answers = {{true, 0}};
    EXPECT_THROW(model.Press(900, 1500), ERangeError);
    EXPECT_EQ(model.Image.Data()->SaveToBytes(), before);
    EXPECT_EQ(model.Image.HistoryCount(), 0);

    // A width of 0 is a width.
    TXMLItem *width = model.AddSize(300, 300, 20, 0, 0, 40);
    SetInt(width, ModelName("NO"), 0);
    sizes.Answers = {{true, 0}};
    model.Click(300, 300);
    EXPECT_TRUE(FindItem(model.Lines()->SubItems(0), ModelName("W1")));
    EXPECT_EQ(Num(model.Lines()->SubItems(0), ModelName("W1")), 0);
    EXPECT_EQ(model.Image.HistoryCount(), 1);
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
        for (const auto &[name, id] : {std::pair{QStringLiteral("Балкон"), 5}, {QStringLiteral("Окно"), 7}}) {
            TXMLItem *record = types->New(QStringLiteral("Item"));
            SetTxt(record, ModelName("Name"), name);
            SetInt(record, mn::ID, id);
        }
        TXMLItem *slot = Item(Item(model.Level(), mn::ConstrTypes), ModelName("S0"));
        CopyChildren(slot, types->SubItems(0));
        model.Image.SetSetupConstrType(true);
        model.Click(300, 700);

        EXPECT_EQ(prompt.Shown.Names.size(), 3);
        EXPECT_EQ(prompt.Shown.Index, 1) << "positioned on the region's type";
        EXPECT_EQ(Txt(slot, ModelName("Name")), c.Name);
        EXPECT_EQ(slot->Count() == 0, c.Emptied);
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
        model.Image.SetSetupDeleteContur(true);
        model.Click(300, 700);
        EXPECT_EQ(Int(Item(model.Level(), ModelName("NOP")), ModelName("N0")), expected);
        EXPECT_FALSE(model.Image.SetupDeleteContur());
    }

    EditedModel glazing;
    glazing.Build(6, false);
    for (const bool expected : {true, false}) {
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
        GetArcMidPoint(900, 0, 1000, 1400, c.R, mx, my);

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
