// The classic builder's editing: the candidate line over the lines table,
// placements with scripted double clicks and prompt answers, the undo, the
// size labels, the glazing bars drawn by hand, the rotation and the keys.

#include "calc_fixture.h"
#include "common/event_wait.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_state.h"
#include "calc/stored/new_calc_setup.h"
#include "designer/classic/classic_builder.h"
#include "designer/classic_drawing_state.h"
#include "designer/designer_face.h"
#include "designer/designer_seams.h"
#include "designer/designer_window.h"
#include "foundation/lang/translation.h"
#include "model/zk_image.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QMap>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <memory>

namespace {

// The builder's controls over values of the test's own.
class BuilderFace : public DesignerFace {
public:
    std::unique_ptr<TZkImage> Model = std::make_unique<TZkImage>();
    bool Graphic = false;
    // When set, the size along the start line is not asked for. The free line's end and radius are
    // asked all the same.
    bool NoSizes = false;
    // When set, positions offered for a glazing bar count from the glass unit instead of from the
    // crossed line's ends.
    bool ByGlassUnit = false;
    QString Caption;
    QString Page;
    QStringList EditorKeys;
    QMap<QString, int> Spins;
    QMap<QString, bool> Checks;

    TZkImage &EditorModel() const override { return *Model; }
    void SetVerticalImposts(bool) override {}
    void ShowGraphicFace() override { Graphic = true; }
    void ShowClassicFace() override { Graphic = false; }
    bool GraphicFaceShown() const override { return Graphic; }
    void ShowEditorTab(int) override {}
    bool ModelTabActive() const override { return false; }
    void FocusNewModelButton() override {}
    void SetCalcCaption(const QString &) override {}
    void HideGlazingBarWarning() override {}
    void HideClassicTools() override {}
    void SetPictureMouse(bool, bool, bool) override {}
    QSize PictureArea() const override { return {DesignerWindow::PictureSide, DesignerWindow::PictureSide}; }
    void PictureChanged() override {}
    void SetSizeCaption(const QString &) override {}
    // A name that no test has set reads as 0 here and as unchecked in ShapeChecked, so a test
    // fills in only the controls it needs.
    int ShapeSpin(const QString &Name) const override { return Spins.value(Name); }
    void SetShapeSpin(const QString &Name, int Value) override { Spins[Name] = Value; }
    bool ShapeChecked(const QString &Name) const override { return Checks.value(Name); }
    void SetShapeChecked(const QString &Name, bool Value) override { Checks[Name] = Value; }
    void ShowModal() override {}
    void BringToFront() override {}
    bool NoSizePrompt() const override { return NoSizes; }
    bool SizesByGlassUnit() const override { return ByGlassUnit; }
    void SetWindowCaption(const QString &Text) override { Caption = Text; }
    QString EditorPageName() const override { return Page; }
    // Accepts each key it gets, so a true result from FormKeyDown for an ordinary key shows that
    // the key was passed on to the editor.
    bool EditorKeyDown(int Key, Qt::KeyboardModifiers) override
    {
        EditorKeys << QString::number(Key);
        return true;
    }
};

// The nodes and lines tables as the data module keeps them: the nodes by
// "Y;X", the lines with their length calculated in millimetres.
struct BuilderTables {
    DataSet Nodes;
    DataSet Lines;

    BuilderTables()
    {
        Nodes.FieldDefs().Add(QStringLiteral("ID"), FieldType::Integer);
        Nodes.FieldDefs().Add(QStringLiteral("X"), FieldType::Float);
        Nodes.FieldDefs().Add(QStringLiteral("Y"), FieldType::Float);
        Nodes.CreateDataSet();
        // Orders the nodes from top to bottom and then from left to right. AddLine looks nodes up
        // by the same pair of fields.
        Nodes.SetIndexFieldNames(QStringLiteral("Y;X"));
        for (const char *name : {"ID", "X1", "Y1", "X2", "Y2", "R", "AI", "RASM", "LL", "IC"}) {
            const QByteArray n(name);
            const bool whole = n == "ID" || n == "AI" || n == "RASM" || n == "IC";
            Lines.AddField(std::make_unique<Field>(QString::fromLatin1(name),
                                                   whole ? FieldType::Integer : FieldType::Float, 0,
                                                   n == "LL" ? FieldKind::Calculated : FieldKind::Data));
        }
        // LL is the straight distance between the ends times the drawing scale: (0, 0) to (100, 0)
        // at scale 2 gives 200. R plays no part, so the half circle of radius 500 has the length
        // of its chord, 1000 at scale 1. The scale comes from the program-wide state, not from the
        // table.
        Lines.Events().OnCalcFields = [](DataSet &Table) {
            const auto value = [&Table](const char *Name) { return Table.FieldByName(QLatin1String(Name))->AsFloat(); };
            Table.FieldByName(QStringLiteral("LL"))
                ->SetAsFloat(std::hypot(value("X2") - value("X1"), value("Y2") - value("Y1")) *
                             Calc().LineModel.DrawScale());
        };
        Lines.CreateDataSet();
    }

    // Adds a line with its end nodes and returns its ID. Nodes are shared: an end that already has
    // a node gets no second one, so the eight ends of a rectangle's four lines make four nodes.
    // AI, RASM and IC are left unset.
    int AddLine(LinePoint P1, LinePoint P2, double R = 0)
    {
        for (LinePoint p : {P1, P2}) {
            if (Nodes.Locate(QStringLiteral("Y;X"), QVariantList{p.Y, p.X}))
                continue;
            Nodes.Append();
            // Nodes and lines are numbered by separate program-wide counters. They run on when the
            // tables are emptied, and only ResetNodeNumbers starts them again.
            Nodes.FieldByName(QStringLiteral("ID"))->SetAsInteger(NextNodeNumber(QStringLiteral("USELS")));
            Nodes.FieldByName(QStringLiteral("X"))->SetAsFloat(p.X);
            Nodes.FieldByName(QStringLiteral("Y"))->SetAsFloat(p.Y);
            Nodes.Post();
        }
        const int id = NextNodeNumber(QStringLiteral("POINTS"));
        Lines.Append();
        Lines.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        const auto set = [this](const char *Name, double V) { Lines.FieldByName(QLatin1String(Name))->SetAsFloat(V); };
        set("X1", P1.X);
        set("Y1", P1.Y);
        set("X2", P2.X);
        set("Y2", P2.Y);
        set("R", R);
        Lines.Post();
        return id;
    }

    // The row of the line with that ID: X1, Y1, X2, Y2, R, AI, IC, RASM.
    std::vector<double> Row(int ID)
    {
        // A missing ID fails the test without stopping it. The call also moves the table's cursor
        // to the row.
        EXPECT_TRUE(Lines.Locate(QStringLiteral("ID"), ID)) << ID;
        std::vector<double> values;
        for (const char *name : {"X1", "Y1", "X2", "Y2", "R", "AI", "IC", "RASM"})
            values.push_back(Lines.FieldByName(QLatin1String(name))->AsFloat());
        return values;
    }

    // Both tables in their saved form, so a comparison covers whole tables and not just chosen
    // fields.
    std::pair<QByteArray, QByteArray> Bytes() { return {Nodes.SaveToBytes(), Lines.SaveToBytes()}; }
};

// Lines 1 top, 2 right, 3 bottom, 4 left of a W x H rectangle.
constexpr int Top = 1, Right = 2, Bottom = 3, Left = 4;

// Binds a window over the scripted face and the test's own tables to the program-wide calculation
// state. The user's part is played by queues: Sizes answers the segment size prompt and Answers
// the text prompt, and an empty queue acts as a cancelled prompt. Messages are recorded and
// answered with OK.
class ClassicBuilderTest : public ::testing::Test {
protected:
    ClassicBuilderTest()
    {
        // The numbering has to start afresh before any line is added: Top, Right, Bottom and Left
        // are the IDs 1 to 4 that the first rectangle then gets.
        ResetNodeNumbers();
        CalcState &calc = Calc();
        calc.BindEnvironment(&Fixture.Environment());
        calc.BindPanel(&Fixture.Panel());
        Window = std::make_unique<DesignerWindow>(Face, calc);
        calc.BindDesigner(Window.get());
        Window->SetModelTip(4);
        calc.LineModel.SetPoints(&Tables.Nodes);
        calc.LineModel.SetDesignLines(&Tables.Lines);
        ClassicSeams() = {};
        ClassicSeams().EnterSZ = [this](const SegmentSizeRequest &Request) {
            // Recorded before the answer is chosen, so a cancelled prompt can be checked too.
            Requests.push_back(Request);
            if (Sizes.empty())
                return SegmentSizeAnswer{false, Request.Total};
            const int size = Sizes.front();
            Sizes.pop_front();
            return SegmentSizeAnswer{true, size};
        };
        FPreviousDialog = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            Messages << Text;
            return int(mrOk);
        });
        FPreviousInput = SetInputQueryHandler([this](const QString &, const QString &, QString &Value) {
            if (Answers.empty())
                return false;
            Value = Answers.takeFirst();
            return true;
        });
    }
    ~ClassicBuilderTest() override
    {
        // The handlers and seams capture this fixture, so they are taken out before it goes.
        SetMessageDialogHandler(FPreviousDialog);
        SetInputQueryHandler(FPreviousInput);
        ClassicSeams() = {};
        ClassicDrawing() = {};
        ModelFile().Regions.clear();
        // The window goes before the state it was built on is renewed. Both steps run in the
        // destructor's body, while Tables still exists, as the model was given the addresses of
        // its two data sets.
        Window.reset();
        ReturnCalcStateToFresh();
        ResetNodeNumbers();
    }

    // W and H are in drawing units and UnitK is the millimetres in one unit: Rectangle(100, 100,
    // 2) is a window of 200 x 200 mm. The horizontal lines run left to right and the vertical ones
    // top to bottom, which decides what part of a split line keeps its ID. Region 0 is the closed
    // outline, with the first point repeated at its end.
    void Rectangle(double W, double H, double UnitK = 1)
    {
        TLineModel &model = Calc().LineModel;
        // Set before the lines are added, because their calculated length uses the scale.
        model.SetDrawScale(UnitK);
        model.SetXG(W * UnitK);
        model.SetYG(H * UnitK);
        model.Regions(0) = {{0, 0, 0, 0}, {W, 0, 90, 0}, {W, H, 90, 0}, {0, H, 90, 0}, {0, 0, 0, 0}};
        Tables.AddLine({0, 0}, {W, 0});
        Tables.AddLine({W, 0}, {W, H});
        Tables.AddLine({0, H}, {W, H});
        Tables.AddLine({0, 0}, {0, H});
    }
    // Opening 1 fills the rectangle, with its sash code and its pane.
    void Opening(double W, double H, int Code)
    {
        TLineModel &model = Calc().LineModel;
        model.SetCContur(1);
        model.SetCConturS(1);
        // The same closed outline as region 0, so a point inside the window is also inside the
        // opening.
        model.Regions(1) = {{0, 0, 0, 0}, {W, 0, 90, 0}, {W, H, 90, 0}, {0, H, 90, 0}, {0, 0, 0, 0}};
        model.SetSashCodeByNOS(1, Code);
        model.SetPaneActive(1, true);
    }

    // The candidate of the tool through a point, then a left double click.
    void DoubleClickAt(int Tool, LinePoint P)
    {
        Builder.ToolMode = Tool;
        // Movef expects three times the drawing units. It leaves the candidate in the window and
        // the builder, and the press then places that candidate; the press's own position stays at
        // (0, 0) and does not matter here.
        Builder.Movef(*Window, 3 * P.X, 3 * P.Y);
        Press(Qt::LeftButton, true);
    }
    void Press(Qt::MouseButton Button, bool Double = false, QPoint At = {})
    {
        ClassicMouseEvent event;
        event.Button = Button;
        event.DoubleClick = Double;
        event.Position = At;
        Builder.Image1MouseDown(*Window, event);
    }
    void Release() { Builder.Image1MouseUp(*Window, {}); }

    CalcFixture Fixture;
    BuilderFace Face;
    BuilderTables Tables;
    std::unique_ptr<DesignerWindow> Window;
    // The test's own builder, separate from the program-wide one, so its tool, angle and line
    // numbers start fresh in every test.
    ClassicBuilder Builder{Calc()};
    std::deque<int> Sizes;
    std::vector<SegmentSizeRequest> Requests;
    QStringList Messages;
    QStringList Answers;

private:
    MessageDialogHandler FPreviousDialog;
    InputQueryHandler FPreviousInput;
};

// One expected candidate. A line number of -1 means that the end meets no line, and equal Start
// and End mean that the candidate has shrunk to a point.
struct CandidateCase {
    const char *Name;
    int Tool;
    double Angle;
    LinePoint At;
    LinePoint Start;
    LinePoint End;
    int StartLine;
    int EndLine;
};

void ExpectCandidate(const CandidateLine &Line, const CandidateCase &Case)
{
    // Names the case in a failure, since the checks below run for many cases from the same lines.
    SCOPED_TRACE(Case.Name);
    EXPECT_NEAR(Line.Start.X, Case.Start.X, 1e-6);
    EXPECT_NEAR(Line.Start.Y, Case.Start.Y, 1e-6);
    EXPECT_NEAR(Line.End.X, Case.End.X, 1e-6);
    EXPECT_NEAR(Line.End.Y, Case.End.Y, 1e-6);
    EXPECT_EQ(Line.StartLine, Case.StartLine);
    EXPECT_EQ(Line.EndLine, Case.EndLine);
}

} // namespace

TEST_F(ClassicBuilderTest, CandidateSnapsToTheNearestCrossedLinesOnARectangle)
{
    Rectangle(1000, 1000);
    // Y grows downwards, so the free line at 45 degrees through (500, 400) is y = x - 100. It
    // meets the right line at (1000, 900) and the top line at (100, 0); the bottom would be met at
    // x = 1100, past its end. From (-50, 500) both crossings lie to the right, so there is no left
    // end and both ends fall back to the point.
    const CandidateCase cases[] = {
        {"horizontal", HorizontalTool, 0, {300, 500}, {0, 500}, {1000, 500}, Left, Right},
        {"vertical: the lower end starts", VerticalTool, 0, {300, 200}, {300, 1000}, {300, 0}, Bottom, Top},
        {"free line at 90 is vertical", FreeLineTool, 90, {300, 200}, {300, 1000}, {300, 0}, Bottom, Top},
        {"free line at 45", FreeLineTool, 45, {500, 400}, {1000, 900}, {100, 0}, Right, Top},
        {"a crossing at the point is both ends", HorizontalTool, 0, {0, 500}, {0, 500}, {0, 500}, Left, Left},
        {"nothing on one side collapses", HorizontalTool, 0, {-50, 500}, {-50, 500}, {-50, 500}, -1, -1},
        {"the segment tool defines no line", SegmentTool, 0, {300, 500}, {300, 500}, {300, 500}, -1, -1},
        {"nor does the arc tool", ArcTool, 0, {300, 500}, {300, 500}, {300, 500}, -1, -1},
    };
    for (const CandidateCase &c : cases) {
        // Both functions have to agree on every case. The first returns a result that may be empty
        // and is dereferenced here; the second returns the line itself.
        ExpectCandidate(*CandidateThrough(Tables.Lines, c.Tool, c.Angle, c.At), c);
        ExpectCandidate(CandidateThroughN(Tables.Lines, c.Tool, c.Angle, c.At), c);
    }
    // Having no tool is not an error: the result is just empty.
    EXPECT_FALSE(CandidateThrough(Tables.Lines, NoTool, 0, {300, 500}));
    // Only an unknown tool still raises.
    try {
        // 5 is none of the builder's tools.
        CandidateThroughN(Tables.Lines, 5, 0, {300, 500});
        FAIL() << "no error";
    } catch (const Exception &error) {
        // The raw message keeps the braces of the untranslated text, so the check does not depend
        // on the language.
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Неизвестный тип линии}!"));
    }
}

TEST_F(ClassicBuilderTest, CandidateCrossesAnArcOnlyWithinItsSweep)
{
    // An arched window: the half circle over (0, 500)-(1000, 500) bulges up.
    const int arc = Tables.AddLine({1000, 500}, {0, 500}, 500);
    const int left = Tables.AddLine({0, 500}, {0, 1000});
    Tables.AddLine({0, 1000}, {1000, 1000});
    const int right = Tables.AddLine({1000, 500}, {1000, 1000});
    // The circle has its centre at (500, 500) and radius 500. At y = 200 it is crossed 400 either
    // side of the centre, at x = 100 and 900. At y = 700 the full circle would be crossed near x =
    // 42 and 958, closer to the point than the side lines, so the expected 0 and 1000 show that
    // the lower half is ignored.
    const CandidateCase cases[] = {
        {"inside the sweep: both ends on the arc", HorizontalTool, 0, {300, 200}, {100, 200}, {900, 200}, arc, arc},
        {"the circle's other half does not count", HorizontalTool, 0, {300, 700}, {0, 700}, {1000, 700}, left, right},
    };
    for (const CandidateCase &c : cases) {
        ExpectCandidate(*CandidateThrough(Tables.Lines, c.Tool, c.Angle, c.At), c);
        ExpectCandidate(CandidateThroughN(Tables.Lines, c.Tool, c.Angle, c.At), c);
    }
}

TEST_F(ClassicBuilderTest, MovefOfAMillimetreModelEndsWithMoveFN)
{
    Rectangle(1000, 1000, 1);
    Builder.ToolMode = HorizontalTool;
    // At scale 1 the point is rounded to whole millimetres, 500.4 to 500. At scale 2, below, the
    // same call keeps the fraction.
    Builder.Movef(*Window, 3 * 300.4, 3 * 500.4);
    EXPECT_DOUBLE_EQ(Window->CandidateStart.Y, 500); // MoveFN's whole millimetres
    Tables.Lines.EmptyDataSet();
    Tables.Nodes.EmptyDataSet();
    Rectangle(1000, 1000, 2);
    Builder.Movef(*Window, 3 * 300.4, 3 * 500.4);
    EXPECT_NEAR(Window->CandidateStart.Y, 500.4, 1e-9);
    EXPECT_EQ(Builder.StartLine, 8);
}

TEST_F(ClassicBuilderTest, MouseMoveFollowsThePictureGridOrTheMillimetres)
{
    Rectangle(100, 100, 2);
    Builder.ToolMode = HorizontalTool;
    ClassicMouseEvent move;
    // The pixel y of 200 is no multiple of 3 and goes down to 198 on the grid.
    move.Position = {181, 200};
    Builder.FormMouseMove(*Window, move);
    // A 3-pixel grid less the margin of 30: y = (198 - 30) / 3.
    EXPECT_DOUBLE_EQ(Window->CandidateStart.Y, 56);
    ASSERT_TRUE(Builder.CandidateOverlay());
    // Back from drawing units to pixels: the margin of 30 plus the zoomed position, rounded.
    EXPECT_EQ(Builder.CandidateOverlay()->y1(), 30 + int(std::nearbyint(56 * ClassicDrawing().DrawZoom)));

    Tables.Lines.EmptyDataSet();
    Rectangle(1000, 1000, 1);
    // k = 1000 / 433 millimetres a pixel.
    const double k = 1000.0 / 433;
    Builder.FormMouseMove(*Window, move);
    // The caption shows the mouse in millimetres with neither the margin taken off nor any
    // rounding: y is 200 * k, about 461.9. The candidate takes off the margin and rounds: 170 * k
    // is about 392.6, so 393.
    EXPECT_EQ(Face.Caption, QString::number(181 * k, 'g', 15) + QLatin1Char(' ') + QString::number(200 * k, 'g', 15));
    EXPECT_DOUBLE_EQ(Window->CandidateStart.Y, std::nearbyint(200 * k - 30 * k));
}

TEST_F(ClassicBuilderTest, DoubleClickPlacesTheLineAndSplitsBothCrossedLines)
{
    Rectangle(1000, 1000);
    // The answered size decides, not the mouse: the click is at y = 500 and the line goes to y =
    // 400.
    Sizes = {400};
    DoubleClickAt(HorizontalTool, {300, 500});

    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].SpinMaximum, 1000); // the whole left line
    EXPECT_EQ(Window->LineActionCount, 1);
    EXPECT_EQ(Window->LinesPerAction[1], 3);
    EXPECT_EQ(Tables.Row(5), (std::vector<double>{0, 400, 1000, 400, 0, 0, 0, 0}));
    // The crossed lines keep their IDs up to the new line; the rest is new.
    EXPECT_EQ(Tables.Row(Left), (std::vector<double>{0, 0, 0, 400, 0, 0, 1, 1}));
    // AI holds the ID of the line that the part was cut from, and IC tells the first part, 1, from
    // the second, 2.
    EXPECT_EQ(Tables.Row(6), (std::vector<double>{0, 400, 0, 1000, 0, Left, 2, 0}));
    EXPECT_EQ(Tables.Row(Right), (std::vector<double>{1000, 0, 1000, 400, 0, 0, 1, 0}));
    EXPECT_EQ(Tables.Row(7), (std::vector<double>{1000, 400, 1000, 1000, 0, Right, 2, 0}));
    // The four corners and the two ends of the new line.
    EXPECT_EQ(Tables.Nodes.RecordCount(), 6);
    const TLineModel &model = Calc().LineModel;
    // The placement is recorded in the model as well as in the tables. The model counts its lines
    // from 1.
    ASSERT_EQ(model.LineCount(), 1);
    EXPECT_DOUBLE_EQ(model.Lines(1).Y1, 400);
    EXPECT_DOUBLE_EQ(model.Lines(1).a1, 90);
    // Not inside a sash; compare InnerImpostsGoOnlyIntoSashes, where the flag is set.
    EXPECT_FALSE(model.Lines(1).nastvor);
}

TEST_F(ClassicBuilderTest, UndoRestoresBothTablesExactlyTwiceThenDoesNothing)
{
    Rectangle(1000, 1000);
    const auto before1 = Tables.Bytes();
    Sizes = {400, 300};
    DoubleClickAt(HorizontalTool, {300, 500});
    const auto before2 = Tables.Bytes();
    // The first line stands at y = 400, so this vertical runs from it up to the top, and it is the
    // first line that gets split at 300.
    DoubleClickAt(VerticalTool, {600, 200});
    ASSERT_EQ(Window->LineActionCount, 2);
    ASSERT_EQ(Calc().LineModel.LineCount(), 2);

    // Placements are undone last first, so the tables have to pass through the state saved between
    // the two.
    Builder.Canceld(*Window);
    EXPECT_EQ(Tables.Bytes(), before2);
    EXPECT_EQ(Calc().LineModel.LineCount(), 1);
    Builder.Canceld(*Window);
    EXPECT_EQ(Tables.Bytes(), before1);
    EXPECT_EQ(Window->LineActionCount, 0);
    EXPECT_EQ(Calc().LineModel.LineCount(), 0);
    // With nothing left to undo, the call must not redraw either, hence the count taken before it.
    const int redraws = Fixture.Panel().ApplyCount;
    Builder.Canceld(*Window);
    EXPECT_EQ(Tables.Bytes(), before1);
    EXPECT_EQ(Fixture.Panel().ApplyCount, redraws);
}

TEST_F(ClassicBuilderTest, NoSizePromptPlacesThroughTheMiddle)
{
    Rectangle(1000, 1000);
    Face.NoSizes = true;
    DoubleClickAt(HorizontalTool, {300, 500});
    EXPECT_TRUE(Requests.empty());
    EXPECT_EQ(Tables.Row(5), (std::vector<double>{0, 500, 1000, 500, 0, 0, 0, 0}));
}

TEST_F(ClassicBuilderTest, StartAndEndOnOneLineSplitTheLineTwice)
{
    const int arc = Tables.AddLine({1000, 500}, {0, 500}, 500);
    Tables.AddLine({0, 500}, {0, 1000});
    Tables.AddLine({0, 1000}, {1000, 1000});
    Tables.AddLine({1000, 500}, {1000, 1000});
    Calc().LineModel.SetDrawScale(1);
    Face.NoSizes = true;
    DoubleClickAt(HorizontalTool, {300, 200});
    // From the end nearer the arc's first end (1000, 500).
    EXPECT_EQ(Tables.Row(5), (std::vector<double>{900, 200, 100, 200, 0, 0, 0, 0}));
    EXPECT_EQ(Tables.Row(arc), (std::vector<double>{1000, 500, 900, 200, 500, 0, 1, 0}));
    EXPECT_EQ(Tables.Row(6), (std::vector<double>{900, 200, 100, 200, 500, double(arc), 1, 0}));
    EXPECT_EQ(Tables.Row(7), (std::vector<double>{100, 200, 0, 500, 500, 6, 2, 0}));
    EXPECT_EQ(Window->LinesPerAction[1], 3);
}

TEST_F(ClassicBuilderTest, InnerImpostsGoOnlyIntoSashes)
{
    // Sash code 16 takes no inner impost, code 1 does.
    for (const auto &[code, placed] : {std::pair{16, false}, std::pair{1, true}}) {
        SCOPED_TRACE(code);
        Tables.Lines.EmptyDataSet();
        Tables.Nodes.EmptyDataSet();
        // The model's line records are separate from the tables, so they are cleared separately
        // between the rounds.
        Calc().LineModel.SetLineCount(0);
        Messages.clear();
        Rectangle(1000, 1000);
        Opening(1000, 1000, code);
        // With the openings set, a placed line counts as an inner impost and the sash code under
        // it is checked.
        Window->DesignerStage = DesignerWindow::StageOpeningsSet;
        Face.NoSizes = true;
        DoubleClickAt(HorizontalTool, {300, 500});
        EXPECT_EQ(Calc().LineModel.LineCount(), placed ? 1 : 0);
        // A placed line adds three rows, itself and the two cut-off parts: 4 + 3 = 7. A refused
        // one adds none.
        EXPECT_EQ(Tables.Lines.RecordCount(), placed ? 7 : 4);
        if (placed)
            EXPECT_TRUE(Calc().LineModel.Lines(1).nastvor);
        else
            EXPECT_EQ(Messages, QStringList{TranslateText(QStringLiteral("{На эту створку нельзя поставить внутренний импост}!"))});
    }
}

TEST_F(ClassicBuilderTest, FreeLineAsksItsEndAndRadiusBeforeAnythingChanges)
{
    Rectangle(1000, 1000);
    Face.NoSizes = true;
    const auto before = Tables.Bytes();
    Sizes = {300};
    // The radius is no number. The error has to come before the tables, the undo count or the
    // model is touched.
    Answers = {QStringLiteral("abc")};
    Builder.ToolAngle = 45;
    EXPECT_THROW(DoubleClickAt(FreeLineTool, {500, 400}), EConvertError);
    EXPECT_EQ(Tables.Bytes(), before);
    EXPECT_EQ(Window->LineActionCount, 0);
    EXPECT_EQ(Calc().LineModel.LineCount(), 0);

    // The failed attempt has used up its size, and a placement may turn the tool, so the second
    // attempt sets everything again.
    Builder.ToolAngle = 45;
    Sizes = {300};
    Answers = {QStringLiteral("150")};
    DoubleClickAt(FreeLineTool, {500, 400});
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Requests[1].SpinMaximum, 1000); // the top line, the end line
    const std::vector<double> line = Tables.Row(5);
    // The start stays where the line at 45 degrees met the right side, (1000, 900). The end moves
    // from x = 100 to the answered 300 along the top line.
    EXPECT_NEAR(line[0], 1000, 1e-6);
    EXPECT_NEAR(line[1], 900, 1e-6);
    EXPECT_NEAR(line[2], 300, 1e-6);
    EXPECT_NEAR(line[3], 0, 1e-6);
    // The answered radius goes into the line's R.
    EXPECT_EQ(line[4], 150);
    // The tool turns to the line as placed: 900 down over 1000 - 300 = 700 across, about 52.1
    // degrees.
    EXPECT_NEAR(Builder.ToolAngle, std::atan2(900, 700) * 180 / M_PI, 1e-9);
    // The free line dimensions the end line's part up to it.
    EXPECT_EQ(Tables.Row(Top)[7], 1);
}

TEST_F(ClassicBuilderTest, FreeLineAngleIsAskedAsAWholeNumber)
{
    // The cases run in order, each from the angle the one before left. 12.5 is not a whole number
    // and does not become the angle, which reads 30 after it; a cancelled prompt gives 45 although
    // 30 stood before.
    const struct {
        QStringList Answers;
        double Angle;
    } cases[] = {{{QStringLiteral("30")}, 30}, {{QStringLiteral("12.5")}, 30}, {{}, 45}};
    Builder.ToolAngle = 0;
    for (const auto &c : cases) {
        Answers = c.Answers;
        Builder.C_line();
        EXPECT_EQ(Builder.ToolMode, FreeLineTool);
        EXPECT_EQ(Builder.ToolAngle, c.Angle);
    }
}

TEST_F(ClassicBuilderTest, RightButtonRotatesTheFreeLineUntilTheRelease)
{
    Rectangle(1000, 1000);
    Builder.ToolMode = FreeLineTool;
    Builder.ToolAngle = 179;
    // One step is one degree, and 179 goes on to 0 instead of 180, since a line at 180 degrees is
    // the same line as at 0.
    Builder.RotationStep(*Window);
    EXPECT_EQ(Builder.ToolAngle, 0);

    // Without the glazing-bar mode no release would reach the builder.
    Press(Qt::RightButton, false, {200, 200});
    EXPECT_TRUE(Builder.MouseHeld);
    EXPECT_FALSE(Builder.Rotating());
    Window->GlazingBarMode = 1;
    Press(Qt::RightButton, false, {200, 200});
    EXPECT_TRUE(Builder.Rotating());
    // The rotation advances while events are served, so the test waits for two steps. The exact
    // angle depends on timing, so it is only checked to be at least 2.
    ServeEventsUntil([this] { return Builder.ToolAngle >= 2; });
    Release();
    EXPECT_FALSE(Builder.MouseHeld);
    EXPECT_FALSE(Builder.Rotating());
    EXPECT_GE(Builder.ToolAngle, 2);

    // A plain press only holds the mouse.
    const auto before = Tables.Bytes();
    Builder.ToolMode = HorizontalTool;
    Press(Qt::LeftButton);
    EXPECT_TRUE(Builder.MouseHeld);
    EXPECT_FALSE(Builder.Rotating());
    EXPECT_EQ(Tables.Bytes(), before);
}

TEST_F(ClassicBuilderTest, SizeLabelsOfMillimetreModelsChangeTheSplitLines)
{
    Rectangle(1000, 1000);
    Sizes = {400};
    DoubleClickAt(HorizontalTool, {300, 500});
    Requests.clear();
    // The bottom line was never split and is passed over.
    ClassicDrawing().SizeHotspots = {{10, 20, 10, 20, Bottom, 0, 0, 0, 0, 0}, {10, 20, 10, 20, Left, 0, 0, 0, 0, 0}};
    Sizes = {300};
    // Set first, so that the check after the press shows the size change marking the calculation
    // as out of date.
    Calc().CalcValid = true;
    // The point (15, 15) lies in both hotspots, which share the square from 10 to 20.
    Press(Qt::LeftButton, false, {15, 15});
    EXPECT_FALSE(Calc().CalcValid);
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0].Total, 600 + 400 - 2); // with the part beyond the moved end
    // The prompt opens with the present size of the left line's first part, from the top to the
    // impost at 400.
    EXPECT_EQ(Requests[0].SpinValue, 400);
    EXPECT_EQ(Requests[0].Minimum, 1);

    // Other scales have no size labels.
    Requests.clear();
    Calc().LineModel.SetDrawScale(2);
    Press(Qt::LeftButton, false, {15, 15});
    EXPECT_TRUE(Requests.empty());
}

TEST_F(ClassicBuilderTest, PartSizeLabelChecksTheNewSizeFirst)
{
    Rectangle(1000, 1000);
    Opening(1000, 1000, 16);
    // With -1 in place of a line's ID, the press asks for the new size through the text prompt,
    // not through EnterSZ.
    ClassicDrawing().SizeHotspots = {{10, 20, 10, 20, -1, 0, 0, 0, 0, 1000}};
    const auto before = Tables.Bytes();
    Answers = {QStringLiteral("tall")};
    // The answer is converted before anything changes, so text that is no number leaves the tables
    // and the region as they were.
    EXPECT_THROW(Press(Qt::LeftButton, false, {15, 15}), EConvertError);
    EXPECT_EQ(Tables.Bytes(), before);
    // Point 2 of the region is its lower right corner, so its Y is the height.
    EXPECT_DOUBLE_EQ(Calc().LineModel.Regions(1)[2].Y, 1000);
    Answers = {QStringLiteral("1200")};
    Press(Qt::LeftButton, false, {15, 15});
    EXPECT_DOUBLE_EQ(Calc().LineModel.Regions(1)[2].Y, 1200);
    // The bottom line moves along with the region: index 1 is its Y1.
    EXPECT_EQ(Tables.Row(Bottom)[1], 1200);
}

TEST_F(ClassicBuilderTest, GlazingBarsAreRecordedWithTheirPaneAndUndone)
{
    Rectangle(1000, 1000);
    Opening(1000, 1000, 16);
    CalcState &calc = Calc();
    // The fractions are there to show rounding in the bar's record: 940.4 becomes 940, 930.6
    // becomes 931, and the bar's width of 18.4 becomes 18.
    calc.CalcPanes[1].w = 940.4;
    calc.CalcPanes[1].h = 930.6;
    // This mode turns the same double click into a glazing bar: the model's bar list grows instead
    // of its impost lines.
    Window->GlazingBarMode = 1;
    Window->GlazingBarName = QStringLiteral("Ш18");
    Window->GlazingBarWidth = 18.4;
    Face.NoSizes = true;
    DoubleClickAt(HorizontalTool, {300, 500});
    // The -1 in AI marks the row as a glazing bar; the test finds it by that value further down.
    EXPECT_EQ(Tables.Row(5), (std::vector<double>{0, 500, 1000, 500, 0, -1, 0, 0}));
    EXPECT_EQ(Tables.Lines.RecordCount(), 5); // nothing split
    EXPECT_EQ(calc.LineModel.LineCount(), 0);
    ASSERT_EQ(calc.LineModel.LinedCount(), 1);
    const GlazingBarLine &bar = calc.LineModel.LINED(1);
    EXPECT_EQ(bar.W, 18);
    EXPECT_EQ(bar.PW, 940);
    EXPECT_EQ(bar.PH, 931);
    EXPECT_EQ(bar.NAME, QStringLiteral("Ш18"));
    EXPECT_TRUE(calc.LineModel.RegionHasBars(1));
    EXPECT_TRUE(ModelFile().Regions[1].DEV);

    Builder.Canceld(*Window);
    EXPECT_EQ(calc.LineModel.LinedCount(), 0);
    EXPECT_FALSE(Tables.Lines.Locate(QStringLiteral("ID"), 5));

    // A bar whose line is gone cannot be undone.
    DoubleClickAt(HorizontalTool, {300, 500});
    // The row is deleted behind the builder's back. The undo then finds no row to remove, so it
    // keeps the model's bar and shows a message.
    ASSERT_TRUE(Tables.Lines.Locate(QStringLiteral("AI"), -1));
    Tables.Lines.Delete();
    Builder.Canceld(*Window);
    EXPECT_EQ(calc.LineModel.LinedCount(), 1);
    EXPECT_EQ(Messages, QStringList{TranslateText(QStringLiteral(
                            "{Невозможно удалить шпросс}! {Необходимо перестроить модель или пользоваться НГР}!"))});
}

TEST_F(ClassicBuilderTest, GlazingBarPositionsCountFromTheGlassUnit)
{
    Rectangle(1000, 1000);
    Opening(1000, 1000, 16);
    // The glass unit leaves 30 free at the top, and 1000 - 970 = 30 at the bottom. The 2 of
    // GlazingBarTorc is added at either end, which makes 32.
    TPaneSize &glass = Calc().CalcPanes[1];
    glass.xl = 20;
    glass.yl = 30;
    glass.xr = 980;
    glass.yr = 970;
    Window->GlazingBarMode = 1;
    Window->GlazingBarTorc = 2;
    Face.ByGlassUnit = true;
    Sizes = {400};
    DoubleClickAt(HorizontalTool, {300, 500});
    ASSERT_EQ(Requests.size(), 1u);
    // 32 off at each end of the left edge: 1000 - 64 to choose from.
    EXPECT_EQ(Requests[0].SpinMaximum, 936);
    // The answered 400 counts from the offset: 400 + 32 = 432.
    EXPECT_EQ(Tables.Row(5)[1], 432);
}

TEST_F(ClassicBuilderTest, BalconySillOnlyAtTheWindowsAverageHeight)
{
    for (const int y : {400, 401}) {
        SCOPED_TRACE(y);
        Tables.Lines.EmptyDataSet();
        Tables.Nodes.EmptyDataSet();
        // The expected record holds line IDs, so each round needs the numbering from 1 again, and
        // the earlier placements must be forgotten.
        ResetNodeNumbers();
        TLineModel &model = Calc().LineModel;
        model.SetLineCount(0);
        model.BAlign() = {};
        Window->LineActionCount = 0;
        Rectangle(2000, 2100);
        Window->SetModelTip(3);
        Face.Checks = {{QStringLiteral("RadioButton3"), true}};
        // The average of 390 and 411 is 400.5 and counts as 400: a line at 400 becomes the sill,
        // one at 401 does not.
        Face.Spins = {{QStringLiteral("BSpinEdit1"), 390}, {QStringLiteral("BSpinEdit3"), 411},
                      {QStringLiteral("BSpinEdit5"), 2100}};
        // Without the prompt the line stays at the mouse's height, which is all that differs
        // between the two rounds.
        Face.NoSizes = true;
        DoubleClickAt(HorizontalTool, {300, double(y)});
        const std::array<int, 12> sill{Left, 6, 400, 2100, 0, Right, 7, 1, 0, 0, 5, 6};
        const std::array<int, 12> none{};
        EXPECT_EQ(model.BAlign().REC, (y == 400 ? sill : none));
        if (y == 400) {
            EXPECT_EQ(model.BAlign().POINT[4], 0);
            EXPECT_EQ(model.BAlign().POINT[7], 400);
            Builder.Canceld(*Window);
            EXPECT_EQ(model.BAlign().REC, none);
            // Undoing the sill sets the first point value to -1, not to 0 as in a fresh record.
            EXPECT_EQ(model.BAlign().POINT[0], -1);
        }
    }
}

TEST_F(ClassicBuilderTest, PlacementPastACapacityIsRefusedBeforeAnyChange)
{
    Rectangle(1000, 1000);
    Face.NoSizes = true;
    const auto before = Tables.Bytes();
    const struct {
        const char *Name;
        int Lines;
        int Bars;
        int Actions;
        int GlazingBarMode;
    } cases[] = {{"line records", 1000, 0, 0, 0}, {"glazing bars", 0, 1000, 0, 1}, {"placements", 0, 0, 1000, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TLineModel &model = Calc().LineModel;
        // Only the counters are set to the limit. Every round sets all of them and the mode, so
        // the limit reached in the round before cannot cause this round's error.
        model.SetLineCount(c.Lines);
        model.SetLinedCount(c.Bars);
        Window->LineActionCount = c.Actions;
        Window->GlazingBarMode = c.GlazingBarMode;
        // The check has to come before the first write, because a placement stopped halfway would
        // leave split lines that no undo knows about.
        EXPECT_THROW(DoubleClickAt(HorizontalTool, {300, 500}), Exception);
        EXPECT_EQ(Tables.Bytes(), before);
        EXPECT_EQ(model.LineCount(), c.Lines);
        EXPECT_EQ(model.LinedCount(), c.Bars);
        EXPECT_EQ(Window->LineActionCount, c.Actions);
    }
}

TEST_F(ClassicBuilderTest, F1ShowsTheHelpOfTheControlFormsPage)
{
    QList<int> topics;
    Window->Links.ShowHelp = [&topics](int Topic) { topics << Topic; };
    const std::pair<const char *, int> pages[] = {{"TabSheetModel", 3000000}, {"TabSheetL0", 3030100},
                                                  {"TabSheetL3", 3030400},    {"TabSheetL6", 3030700},
                                                  {"TabSheetL9", 3030800}};
    for (const auto &[page, topic] : pages) {
        Face.Page = QString::fromLatin1(page);
        EXPECT_TRUE(Builder.FormKeyDown(*Window, Qt::Key_F1, {}));
        // Taking the topic out leaves the list empty again, so each page's key press has to add
        // its own.
        EXPECT_EQ(topics.takeLast(), topic);
    }
    // The classic face keeps other keys; the graphic editor's face passes them on.
    EXPECT_FALSE(Builder.FormKeyDown(*Window, Qt::Key_Delete, {}));
    Face.Graphic = true;
    EXPECT_TRUE(Builder.FormKeyDown(*Window, Qt::Key_Delete, {}));
    // One entry only: neither the F1 presses nor the Delete pressed on the classic face reached
    // the editor.
    EXPECT_EQ(Face.EditorKeys, QStringList{QString::number(Qt::Key_Delete)});
}
