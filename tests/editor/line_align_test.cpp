// Binding lines to the bar beside them, and bound lines keeping their place,
// on small models drawn on level 0 (and level 1 fields where a binding
// looks there).

#include "../model/model_test_support.h"
#include "align_test_support.h"

#include "editor/core/line_align.h"
#include "editor/core/zk_editor_view.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

namespace {

// The editor's view without painting; counts the paints.
class CountingView final : public ZkEditorView {
public:
    void Paint(TZkImage & /*Image*/) override { ++Paints; }
    int Paints = 0;
};

void SetField(TXMLItem *Item, const char *Name, double Value)
{
    Item->NamedItem(QString::fromLatin1(Name))->SetAsFloat(Value);
}

// A rectangle clockwise from the top left; vertex i gets ConfigID FirstID + i.
TXMLItem *AddRect(TXMLItem *Conturs, double MinX, double MinY, double MaxX, double MaxY, int FirstID)
{
    TXMLItem *contur = AddContur(Conturs, {{MinX, MaxY}, {MaxX, MaxY}, {MaxX, MinY}, {MinX, MinY}});
    for (int i = 0; i < contur->Count(); ++i)
        SetField(contur->SubItems(i), "ConfigID", FirstID + i);
    return contur;
}

// Profile record C<ID> with the given widths.
void SetRecord(TZkImage &Image, int ID, std::initializer_list<std::pair<const char *, double>> Widths)
{
    TXMLItem *record = Image.PParams()->NamedItem(QStringLiteral("C") + QString::number(ID));
    for (const auto &[name, value] : Widths)
        SetField(record, name, value);
}

class LineAlignTest : public ::testing::Test {
protected:
    void SetUp() override { Image.SetView(&View); }

    TXMLItem *Conturs(int Level = 0) { return LevelList(Image, Level, QStringLiteral("Conturs")); }
    TXMLItem *Lines() { return LevelList(Image, 0, QStringLiteral("Lines")); }
    TXMLItem *AddLine(double X1, double Y1, double X2, double Y2, int ConfigID)
    {
        TXMLItem *line = AddModelLine(Lines(), X1, Y1, X2, Y2);
        SetField(line, "ConfigID", ConfigID);
        return line;
    }
    void Select(int Index)
    {
        Image.SetSelectType(5);
        Image.SetSelectIndex(Index);
    }

    TZkImage Image;
    CountingView View;
};

struct BindCase {
    const char *Name;
    int T;
    double X1, Y1, X2, Y2;
    int AlType;
    int AlCIndex;
    int AlIndex;
    int AlConfigID;
};

class LineAlignBinding : public LineAlignTest, public ::testing::WithParamInterface<BindCase> {};

// Two frames side by side, A 0 .. 400 and B 500 .. 1000, each 1000 high
// (vertex IDs 10.. and 20..), a vertical line at X 700 (ID 31) and a
// horizontal one at Y 300 (ID 32) in B. The line to bind is drawn first
// and goes last when bound, so the other two are lines 0 and 1 then.
TEST_P(LineAlignBinding, FindsTheNearestBarOnTheSide)
{
    const BindCase &c = GetParam();
    AddRect(Conturs(), 0, 0, 400, 1000, 10);
    AddRect(Conturs(), 500, 0, 1000, 1000, 20);
    TXMLItem *line = AddLine(c.X1, c.Y1, c.X2, c.Y2, 40);
    SetField(line, "AlType", 1);
    AddLine(700, 0, 700, 1000, 31);
    AddLine(500, 300, 1000, 300, 32);
    Select(0);
    const int history = Image.HistoryCount();

    LineAlign(Image).Align(c.T);

    ASSERT_EQ(Lines()->IndexOf(line), 2);
    EXPECT_EQ(Image.SelectIndex(), 2);
    EXPECT_EQ(Image.HistoryCount(), history + 1);
    EXPECT_EQ(View.Paints, 1);
    EXPECT_EQ(Field(line, QStringLiteral("AlType")), c.AlType);
    if (c.AlType == 0) {
        EXPECT_EQ(Field(line, QStringLiteral("X1")), c.X1);
        return;
    }
    EXPECT_EQ(Field(line, QStringLiteral("AlMode")), c.T);
    EXPECT_EQ(Field(line, QStringLiteral("AlIndex")), c.AlIndex);
    EXPECT_EQ(Field(line, QStringLiteral("AlConfigID")), c.AlConfigID);
    if (c.AlType == 1) {
        EXPECT_EQ(Field(line, QStringLiteral("AlCIndex")), c.AlCIndex);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sides, LineAlignBinding,
    ::testing::Values(
        BindCase{"LeftTakesTheNearerOfTwoEdges", 21, 450, 0, 450, 1000, 1, 0, 1, 11},
        BindCase{"ModeOneActsAsTwentyOne", 1, 450, 0, 450, 1000, 1, 0, 1, 11},
        BindCase{"RightTakesTheOtherFrame", 23, 450, 0, 450, 1000, 1, 1, 3, 23},
        BindCase{"ANearerLineWinsOverAnEdge", 21, 800, 0, 800, 1000, 2, -1, 0, 31},
        BindCase{"AboveTakesTheTopEdge", 22, 500, 600, 1000, 600, 1, 1, 0, 20},
        BindCase{"BelowTakesTheLineBeforeTheBottom", 24, 500, 600, 1000, 600, 2, -1, 1, 32},
        // Beside the frames: only the edge's whole line is met.
        BindCase{"AnEdgeLineMetBeyondItsEnds", 21, 1200, 1100, 1200, 1300, 1, 1, 1, 21},
        // Both vertical edges of B have their upper end equally far: the
        // lower vertex index wins.
        BindCase{"SeamTiesGoToTheFirstEdge", 11, 500, 500, 1000, 500, 1, 1, 1, 21},
        BindCase{"NothingOnTheLeftUnbinds", 21, -100, 0, -100, 1000, 0, -1, -1, 0}),
    [](const ::testing::TestParamInfo<BindCase> &Info) { return std::string(Info.param.Name); });

TEST_F(LineAlignTest, UnbindingKeepsTheLineAndDoesNotRedraw)
{
    AddRect(Conturs(), 0, 0, 1000, 1000, 10);
    AddLine(300, 0, 300, 1000, 40);
    TXMLItem *line = AddLine(600, 0, 600, 1000, 41);
    SetField(line, "AlType", 1);
    Select(1);

    LineAlign(Image).Align(0);

    EXPECT_EQ(Field(line, QStringLiteral("AlType")), 0);
    EXPECT_EQ(Lines()->IndexOf(line), 1);
    EXPECT_EQ(Field(line, QStringLiteral("X1")), 600);
    EXPECT_EQ(Image.HistoryCount(), 1);
    EXPECT_EQ(View.Paints, 0);
}

TEST_F(LineAlignTest, CommandsWithoutASelectedLineDoNothing)
{
    AddRect(Conturs(), 0, 0, 1000, 1000, 10);
    AddLine(300, 0, 300, 1000, 40);
    AddRect(Conturs(1), 0, 1000, 1000, 1100, 50);
    const QString before = Image.Root()->GetAsString();
    for (const auto &[type, index] : {std::pair(0, 0), std::pair(1, 0), std::pair(5, 1), std::pair(5, -1)}) {
        Image.SetSelectType(type);
        Image.SetSelectIndex(index);
        LineAlign align(Image);
        align.Align(21);
        align.Align(0);
        align.AlignStvImpostUP();
        align.LineAlignTo();
        EXPECT_FALSE(Image.LineAlignTo()) << type << " " << index;
    }
    Select(0);
    LineAlign(Image).Align(5); // no side of that number
    EXPECT_EQ(Image.Root()->GetAsString(), before);
    EXPECT_EQ(Image.HistoryCount(), 0);
    EXPECT_EQ(View.Paints, 0);

    LineAlign(Image).LineAlignTo();
    EXPECT_TRUE(Image.LineAlignTo());
}

struct PlaceCase {
    const char *Name;
    int AlType;
    int AlMode;
    int Target;
    bool Horizontal;
    double TargetWA, TargetW5, LineWA, LineW5;
    double Expected;
    bool AlPos;
};

class LineAlignPlacement : public LineAlignTest, public ::testing::WithParamInterface<PlaceCase> {};

// The frame 100 .. 1000 x 0 .. 1000 with vertex IDs 1 .. 4 from the top
// left, inner corners Y_1 940 and 60 on its left side; line 0 a vertical
// bar at X 400 (ID 5); line 1 the bound line (ID 6).
TEST_P(LineAlignPlacement, PutsTheBoundLineBesideItsTarget)
{
    const PlaceCase &c = GetParam();
    TXMLItem *frame = AddRect(Conturs(), 100, 0, 1000, 1000, 1);
    SetField(frame->SubItems(0), "Y_1", 940);
    SetField(frame->SubItems(3), "Y_1", 60);
    AddLine(400, 0, 400, 1000, 5);
    TXMLItem *line = c.Horizontal ? AddLine(300, 500, 800, 500, 6) : AddLine(600, 0, 600, 1000, 6);
    SetField(line, "AlType", c.AlType);
    SetField(line, "AlMode", c.AlMode);
    SetField(line, "AlConfigID", c.Target);
    SetRecord(Image, c.Target, {{"WA", c.TargetWA}, {"W5", c.TargetW5}});
    SetRecord(Image, 6, {{"WA", c.LineWA}, {"W5", c.LineW5}});

    LineAlign(Image).MakeAlign();

    const char *first = c.Horizontal ? "Y1" : "X1";
    const char *second = c.Horizontal ? "Y2" : "X2";
    const char *drawn = c.Horizontal ? "YN" : "XN";
    EXPECT_DOUBLE_EQ(Field(line, QString::fromLatin1(first)), c.Expected);
    EXPECT_DOUBLE_EQ(Field(line, QString::fromLatin1(second)), c.Expected);
    EXPECT_DOUBLE_EQ(Field(line, QString::fromLatin1(drawn)), c.Expected);
    EXPECT_EQ(Field(line, QStringLiteral("AlPos")), c.AlPos ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, LineAlignPlacement,
    ::testing::Values(
        PlaceCase{"RightOfALeftEdge", 1, 1, 4, false, 60, 0, 40, 0, 150, false},
        PlaceCase{"TargetWithoutWATakesW5", 1, 21, 4, false, 0, 45, 40, 0, 165, false},
        PlaceCase{"LineWithoutWATakesW5", 1, 1, 4, false, 60, 0, 0, 25, 155, false},
        PlaceCase{"LeftOfARightEdge", 1, 3, 2, false, 60, 0, 40, 0, 950, false},
        PlaceCase{"BelowATopEdge", 1, 2, 1, true, 60, 0, 40, 0, 950, false},
        PlaceCase{"AboveABottomEdge", 1, 24, 3, true, 60, 0, 40, 0, 50, false},
        PlaceCase{"RightOfALine", 2, 1, 5, false, 60, 0, 40, 0, 450, false},
        PlaceCase{"UnderTheHigherInnerCorner", 1, 11, 4, true, 60, 0, 40, 0, 920, true},
        PlaceCase{"AnUnknownModeLeavesItAlone", 1, 5, 4, false, 60, 0, 40, 0, 600, false},
        PlaceCase{"AVanishedTargetLeavesItAlone", 1, 1, 99, false, 60, 0, 40, 0, 600, false},
        PlaceCase{"ALineIsNoVertexTarget", 1, 1, 5, false, 60, 0, 40, 0, 600, false}),
    [](const ::testing::TestParamInfo<PlaceCase> &Info) { return std::string(Info.param.Name); });

TEST_F(LineAlignTest, ALineBoundIntoAConcaveCornerIsMarked)
{
    // An L: the corner at (500, 500), vertex 2, turns inwards.
    TXMLItem *shape =
        AddContur(Conturs(), {{0, 1000}, {500, 1000}, {500, 500}, {1000, 500}, {1000, 0}, {0, 0}});
    SetField(shape->SubItems(2), "ConfigID", 3);
    TXMLItem *line = AddLine(600, 300, 900, 300, 6);
    SetField(line, "AlType", 1);
    SetField(line, "AlMode", 2);
    SetField(line, "AlConfigID", 3);
    SetRecord(Image, 3, {{"WA", 60}});
    SetRecord(Image, 6, {{"WA", 40}});

    LineAlign(Image).MakeAlign();

    EXPECT_EQ(Field(line, QStringLiteral("Y1")), 450);
    EXPECT_EQ(Field(line, QStringLiteral("AlPos")), 1);
}

TEST_F(LineAlignTest, ABoundLineFollowsItsTargetVertexWhereverItGoes)
{
    TXMLItem *frame = AddRect(Conturs(), 100, 0, 1000, 1000, 1);
    TXMLItem *line = AddLine(600, 0, 600, 1000, 6);
    SetField(line, "AlType", 1);
    SetField(line, "AlMode", 1);
    SetField(line, "AlConfigID", 4);
    SetRecord(Image, 4, {{"WA", 60}});
    SetRecord(Image, 6, {{"WA", 40}});

    // The model aligns through its view whenever it configures the level.
    Image.UpdateDrawing(true);
    EXPECT_EQ(Field(line, QStringLiteral("X1")), 150);

    // The target moves to X 200 and a new vertex ahead of it renumbers it.
    SetField(frame->SubItems(3), "X", 200);
    SetField(frame->SubItems(0), "X", 200);
    TXMLItem *added = frame->New(QStringLiteral("Item"));
    SetField(added, "X", 200);
    SetField(added, "Y", 500);
    frame->Move(added, 0);
    Image.UpdateDrawing(true);
    EXPECT_EQ(Field(line, QStringLiteral("X1")), 250);
    EXPECT_EQ(Field(line, QStringLiteral("XK")), 250);
}

TEST_F(LineAlignTest, ABoundImpostStaysInPlaceThroughTheLevels)
{
    // The fixture's impost window: the impost (I80, W5 40) at X 600 in the
    // level 1 field, whose left side is the frame (R60, W5 60) at X 0.
    LoadCalcFixtureModel(Image, QStringLiteral("impost_window"), 1);
    TXMLItem *impost = LevelList(Image, 1, QStringLiteral("Lines"))->SubItems(0);
    Select(0);

    LineAlign(Image).Align(21);

    EXPECT_EQ(Field(impost, QStringLiteral("AlType")), 1);
    EXPECT_EQ(Field(impost, QStringLiteral("X1")), 100);
    EXPECT_EQ(Field(impost, QStringLiteral("XN")), 100);

    // Raised to the end the impost stays, its bar against the frame's: the
    // one sash field starts 20 (its W2) right of its axis.
    Image.SetLevel(9);
    EXPECT_EQ(Field(impost, QStringLiteral("XN")), 100);
    const TXMLItem *fields = LevelList(Image, 2, QStringLiteral("Conturs"));
    ASSERT_EQ(fields->Count(), 1);
    EXPECT_EQ(FindContur(fields, {120, 40, 1160, 1360}), 0);
}

struct FrameEdgeCase {
    const char *Name;
    double FirstBottom, SecondBottom;
    int Field;
};

class LineAlignFrameEdge : public LineAlignTest, public ::testing::WithParamInterface<FrameEdgeCase> {};

// A horizontal line at Y 800 and two level 1 fields of 100 high, with their
// bottom edges (vertex 2 to 3) at the given heights.
TEST_P(LineAlignFrameEdge, BindsTheNearestBottomEdgeAtOrAboveElseBelow)
{
    const FrameEdgeCase &c = GetParam();
    AddRect(Conturs(1), 0, c.FirstBottom, 1000, c.FirstBottom + 100, 10);
    AddRect(Conturs(1), 0, c.SecondBottom, 1000, c.SecondBottom + 100, 20);
    TXMLItem *line = AddLine(100, 800, 900, 800, 6);
    Select(0);

    LineAlign(Image).AlignStvImpostUP();

    EXPECT_EQ(Field(line, QStringLiteral("AlType")), 10);
    EXPECT_EQ(Field(line, QStringLiteral("AlCIndex")), c.Field);
    EXPECT_EQ(Field(line, QStringLiteral("AlIndex")), 2);
    EXPECT_EQ(Field(line, QStringLiteral("AlConfigID")), 10 * (c.Field + 1) + 2);
    EXPECT_EQ(View.Paints, 1);
    EXPECT_EQ(Image.HistoryCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Heights, LineAlignFrameEdge,
                         ::testing::Values(FrameEdgeCase{"AboveWins", 0, 1000, 1},
                                           FrameEdgeCase{"AboveWinsInEitherOrder", 1000, 0, 0},
                                           FrameEdgeCase{"ElseTheHighestBelow", 0, 500, 1},
                                           FrameEdgeCase{"AtTheLineCountsAsAbove", 800, 1000, 0}),
                         [](const ::testing::TestParamInfo<FrameEdgeCase> &Info) {
                             return std::string(Info.param.Name);
                         });

TEST_F(LineAlignTest, OnlyAHorizontalLineBindsToTheFrameEdge)
{
    AddRect(Conturs(1), 0, 1000, 1000, 1100, 10);
    TXMLItem *line = AddLine(500, 0, 500, 1000, 6);
    SetField(line, "AlType", 1);
    Select(0);

    LineAlign(Image).AlignStvImpostUP();

    EXPECT_EQ(Field(line, QStringLiteral("AlType")), 0);
    EXPECT_EQ(View.Paints, 0);
}

struct SashCase {
    const char *Name;
    double X1, X2;
    int LeftCode, RightCode;
    double Expected;
};

class LineAlignSashOffset : public LineAlignTest, public ::testing::WithParamInterface<SashCase> {};

// A field whose bottom edge starts at Z (1000, 1000), ID 7 (W2 40, W6 70);
// the line's W6 is 50; the sash beside the left end of that edge has W6 80
// (ID 9), the one beside its right end W6 100 (ID 10). A line left of Z
// looks at the left pair.
TEST_P(LineAlignSashOffset, OffsetsByTheSashBesideTheEdge)
{
    const SashCase &c = GetParam();
    AddRect(Conturs(1), 0, 1000, 1000, 1100, 50);
    SetField(Conturs(1)->SubItems(0)->SubItems(2), "ConfigID", 7);
    TXMLItem *info = LevelList(Image, 1, QStringLiteral("STVContursInfo"))->New(QStringLiteral("Item"));
    SetField(info, "LI", 9);
    SetField(info, "LS", c.LeftCode);
    SetField(info, "RI", 10);
    SetField(info, "RS", c.RightCode);
    SetRecord(Image, 7, {{"W2", 40}, {"W6", 70}});
    SetRecord(Image, 6, {{"W6", 50}});
    SetRecord(Image, 9, {{"W6", 80}});
    SetRecord(Image, 10, {{"W6", 100}});
    TXMLItem *line = AddLine(c.X1, 800, c.X2, 800, 6);
    SetField(line, "AlType", 10);
    SetField(line, "AlConfigID", 7);

    LineAlign(Image).MakeAlign();

    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("Y1")), c.Expected);
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("YK")), c.Expected);
    EXPECT_EQ(Field(line, QStringLiteral("AlPos")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LineAlignSashOffset,
    ::testing::Values(SashCase{"OpeningSashOnTheLeft", 0, 600, 1, 16, 1000 + 80 - 50 + 40},
                      SashCase{"FixedGlazingOnTheLeft", 0, 600, 16, 1, 1000 + 70 - 50},
                      SashCase{"OpeningSashOnTheRight", 1200, 1600, 16, 9, 1000 + 100 - 50 + 40}),
    [](const ::testing::TestParamInfo<SashCase> &Info) { return std::string(Info.param.Name); });

TEST_F(LineAlignTest, OnlyLinesInTheDrawContourAreDrawn)
{
    AddRect(Conturs(), 0, 0, 500, 1000, 1);
    AddRect(Conturs(), 500, 0, 1000, 1000, 11);
    const TXMLItem *inFirst = AddLine(200, 0, 200, 1000, 6);
    const TXMLItem *inSecond = AddLine(700, 0, 700, 1000, 7);
    EXPECT_TRUE(Image.LineInDrawContur(inSecond));

    Image.DConfig()->NamedItem(QStringLiteral("DrawConturIndex"))->SetAsInteger(1);
    EXPECT_TRUE(Image.LineInDrawContur(inFirst));
    EXPECT_FALSE(Image.LineInDrawContur(inSecond));
}

} // namespace
