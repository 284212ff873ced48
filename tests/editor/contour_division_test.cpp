// Equal openings and the division of openings by lines and rays, on small
// models and on the calculation fixture's base window.

#include "../model/model_test_support.h"
#include "align_test_support.h"

#include "editor/core/contour_division.h"
#include "editor/core/editor_prompts.h"
#include "editor/core/zk_editor_view.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

const QString RefusedAlign = QStringLiteral("{Невозможно уровнять выделенные контуры}!");
const QString RefusedDivision = QStringLiteral("{Невозможно разбить выделенные контуры}!");

// The editor's view without painting.
class QuietView final : public ZkEditorView {
public:
    void Paint(TZkImage & /*Image*/) override {}
};

// The division dialog answered by the test.
class ScriptedDivision final : public DivParamsPrompt {
public:
    bool Ask(DivParams &Params) override
    {
        Offered = Params;
        Params.QH = Answer.QH;
        Params.QV = Answer.QV;
        Params.QL = Answer.QL;
        Params.RBMax = Answer.RBMax;
        return Accept;
    }
    DivParams Answer;
    DivParams Offered;
    bool Accept = true;
};

struct LinePoints {
    double XN, YN, XK, YK;
};

std::vector<LinePoints> DrawnPoints(const TXMLItem *Lines, int From = 0)
{
    std::vector<LinePoints> points;
    for (int i = From; i < Lines->Count(); ++i) {
        const TXMLItem *line = Lines->SubItems(i);
        points.push_back({Field(line, QStringLiteral("XN")), Field(line, QStringLiteral("YN")),
                          Field(line, QStringLiteral("XK")), Field(line, QStringLiteral("YK"))});
    }
    return points;
}

void ExpectPoints(const std::vector<LinePoints> &Actual, const std::vector<LinePoints> &Expected)
{
    ASSERT_EQ(Actual.size(), Expected.size());
    for (std::size_t i = 0; i < Expected.size(); ++i) {
        EXPECT_NEAR(Actual[i].XN, Expected[i].XN, 1e-9) << i;
        EXPECT_NEAR(Actual[i].YN, Expected[i].YN, 1e-9) << i;
        EXPECT_NEAR(Actual[i].XK, Expected[i].XK, 1e-9) << i;
        EXPECT_NEAR(Actual[i].YK, Expected[i].YK, 1e-9) << i;
    }
}

class ContourDivisionTest : public ::testing::Test {
protected:
    void SetUp() override { Image.SetView(&View); }
    void TearDown() override { SetDivParamsPrompt(nullptr); }

    TXMLItem *List(int Level, const char *Name) { return LevelList(Image, Level, QString::fromLatin1(Name)); }
    void Select(int Level, std::initializer_list<int> Conturs)
    {
        TXMLItem *select = List(Level, "ContursSelect");
        for (const int c : Conturs)
            select->NamedItem(QStringLiteral("C") + QString::number(c))->SetAsBoolean(true);
    }
    // The test frame with one impost on level 1, raised to level 2, where
    // the openings are the fields beside the impost.
    TXMLItem *FrameWithImpost(double W, double H, double X1, double Y1, double X2, double Y2)
    {
        LoadTestConfig(Image);
        AddRectFrame(Image, W, H);
        TXMLItem *impost = AddModelLine(List(1, "Lines"), X1, Y1, X2, Y2);
        Image.SetLevel(2);
        return impost;
    }
    void ExpectRefused(const std::function<void()> &Command, const QString &Message)
    {
        const QString before = Image.Root()->GetAsString();
        const int history = Image.HistoryCount();
        try {
            Command();
            ADD_FAILURE() << "not refused";
        } catch (const Exception &e) {
            EXPECT_EQ(e.RawMessage(), Message);
        }
        EXPECT_EQ(Image.HistoryCount(), history);
        EXPECT_EQ(Image.Root()->GetAsString(), before);
    }

    TZkImage Image;
    QuietView View;
};

struct EqualCase {
    const char *Name;
    double W, H;
    LinePoints Impost;
    LinePoints Moved;
    // Measured by the fields up to the impost's axis (700 and 800 in the
    // row) in place of the openings themselves.
    bool ByAxes = false;
};

class ContourDivisionEqual : public ContourDivisionTest, public ::testing::WithParamInterface<EqualCase> {};

// The two openings beside the impost are 640 and 740 (the impost 40 and the
// frame 60 wide, the sash fields 20 in from each), or 700 and 800 up to its
// axis: either way the impost moves 50 mm towards the larger one.
TEST_P(ContourDivisionEqual, MovesTheLineBetweenTwoOpenings)
{
    const EqualCase &c = GetParam();
    TXMLItem *impost = FrameWithImpost(c.W, c.H, c.Impost.XN, c.Impost.YN, c.Impost.XK, c.Impost.YK);
    Select(2, {0, 1});
    TXMLItem axes(nullptr);
    if (c.ByAxes) {
        const double x = c.Impost.XN;
        AddContur(&axes, {{0, c.H}, {x, c.H}, {x, 0}, {0, 0}});
        AddContur(&axes, {{x, c.H}, {c.W, c.H}, {c.W, 0}, {x, 0}});
    }

    ContourDivision(Image).AlignConturs(c.ByAxes ? &axes : List(2, "Conturs"));

    EXPECT_EQ(Image.Level(), 2);
    EXPECT_EQ(Image.HistoryCount(), 1);
    ExpectPoints(DrawnPoints(impost->Parent()), {c.Moved});
    // The openings were rebuilt equal, and the working sizes say so too.
    const Box first = BoxOf(List(2, "Conturs")->SubItems(0));
    const Box second = BoxOf(List(2, "Conturs")->SubItems(1));
    EXPECT_DOUBLE_EQ(first.MaxX - first.MinX + first.MaxY - first.MinY,
                     second.MaxX - second.MinX + second.MaxY - second.MinY);
    const TXMLItem *dims = List(2, "DimConturs");
    ASSERT_EQ(dims->Count(), 2);
    EXPECT_EQ(Field(dims->SubItems(0), QStringLiteral("X")), Field(dims->SubItems(1), QStringLiteral("X")));
    EXPECT_EQ(Field(dims->SubItems(0), QStringLiteral("Y")), Field(dims->SubItems(1), QStringLiteral("Y")));
    EXPECT_EQ(List(2, "Query")->Count(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, ContourDivisionEqual,
    ::testing::Values(EqualCase{"InARow", 1500, 1400, {700, 0, 700, 1400}, {750, 0, 750, 1400}},
                      EqualCase{"InAColumn", 1400, 1500, {0, 700, 1400, 700}, {0, 750, 1400, 750}},
                      EqualCase{"InARowByAxes", 1500, 1400, {700, 0, 700, 1400}, {750, 0, 750, 1400}, true}),
    [](const ::testing::TestParamInfo<EqualCase> &Info) { return std::string(Info.param.Name); });

TEST_F(ContourDivisionTest, OneSelectedOpeningIsARowOfOne)
{
    TXMLItem *impost = FrameWithImpost(1500, 1400, 700, 0, 700, 1400);
    Select(2, {1});

    ContourDivision(Image).AlignConturs(List(2, "Conturs"));

    EXPECT_EQ(Image.HistoryCount(), 1);
    ExpectPoints(DrawnPoints(impost->Parent()), {{700, 0, 700, 1400}});
    EXPECT_EQ(Field(List(2, "Query")->SubItems(0), QStringLiteral("Index")), 1);
    EXPECT_EQ(Field(List(2, "DimConturs")->SubItems(0), QStringLiteral("X")), 740);
}

TEST_F(ContourDivisionTest, OpeningsThatCannotBeMadeEqualAreRefusedUntouched)
{
    // A at the top left, B at the bottom right: neither a row nor a column.
    AddFrame(Image, {{0, 1100}, {500, 1100}, {500, 600}, {0, 600}});
    AddFrame(Image, {{600, 500}, {1100, 500}, {1100, 0}, {600, 0}});
    TXMLItem *frames = List(0, "Conturs");
    ContourDivision division(Image);

    ExpectRefused([&] { division.AlignConturs(frames); }, RefusedAlign);
    Select(0, {0, 1});
    ExpectRefused([&] { division.AlignConturs(frames); }, RefusedAlign);
    // The first selected contour lies in no measuring contour, or there is
    // no list to measure by.
    Select(0, {0});
    List(0, "ContursSelect")->NamedItem(QStringLiteral("C1"))->SetAsBoolean(false);
    TXMLItem measures(nullptr);
    AddContur(&measures, {{600, 500}, {1100, 500}, {1100, 0}, {600, 0}});
    ExpectRefused([&] { division.AlignConturs(&measures); }, RefusedAlign);
    ExpectRefused([&] { division.AlignConturs(nullptr); }, RefusedAlign);
}

// One opening of the fixture's base window (the level 1 field, the frame
// 1200 x 1400) divided with the impost I80 (WR 40): the box grows by 40 on
// each side to -40 .. 1240 x -40 .. 1440.
TEST_F(ContourDivisionTest, AGridCutsTheGrownOpeningIntoEqualStrips)
{
    LoadCalcFixtureModel(Image, QStringLiteral("base_window"), 1);
    Select(1, {0});
    ScriptedDivision prompt;
    prompt.Answer.QV = 2;
    prompt.Answer.QH = 1;
    SetDivParamsPrompt(&prompt);

    ContourDivision(Image).AutoDivConturs();

    EXPECT_EQ(prompt.Offered.Materials.value(0), QStringLiteral("I80"));
    EXPECT_EQ(prompt.Offered.Material, QStringLiteral("I80"));
    EXPECT_EQ(Image.DefLineName(), QStringLiteral("I80"));
    EXPECT_EQ(Image.HistoryCount(), 1);
    // Vertical lines at a third and two thirds of 1280 (rounded as vertical
    // lines are), then one horizontal line at half the height in each strip,
    // each made at N / 4 of the width.
    ExpectPoints(DrawnPoints(List(1, "Lines")), {{387, 700, 387, 701},
                                                 {813, 700, 813, 701},
                                                 {280, 700, 281, 700},
                                                 {600, 700, 601, 700},
                                                 {920, 700, 921, 700}});
    for (int i = 0; i < List(1, "Lines")->Count(); ++i) {
        EXPECT_EQ(Field(List(1, "Lines")->SubItems(i), QStringLiteral("PW")), 1200);
        EXPECT_EQ(Field(List(1, "Lines")->SubItems(i), QStringLiteral("PH")), 1400);
    }
    EXPECT_LT(Image.LevelItem(1)->IndexOfName(QStringLiteral("ContursSelect")), 0);
}

TEST_F(ContourDivisionTest, RaysFanOutFromTheMiddleOfTheBottom)
{
    LoadCalcFixtureModel(Image, QStringLiteral("base_window"), 1);
    Select(1, {0});
    for (const auto &[count, angles] : {std::pair(3, std::vector<double>{45, 90, 135}),
                                        std::pair(1, std::vector<double>{90})}) {
        TXMLItem *lines = List(1, "Lines");
        const int from = lines->Count();
        DivParams params;
        params.QL = count;
        ContourDivision(Image).AutoDivContursOk(1, params);

        const std::vector<LinePoints> rays = DrawnPoints(lines, from);
        ASSERT_EQ(rays.size(), angles.size());
        for (std::size_t i = 0; i < rays.size(); ++i) {
            EXPECT_NEAR(rays[i].XN, 600, 1e-9);
            EXPECT_NEAR(rays[i].YN, 0, 1e-9);
            const double angle = std::atan2(rays[i].YK - rays[i].YN, rays[i].XK - rays[i].XN);
            EXPECT_NEAR(angle * 180 / std::numbers::pi, angles[i], 1e-9) << count;
            EXPECT_NEAR(std::hypot(rays[i].YK - rays[i].YN, rays[i].XK - rays[i].XN), 10, 1e-9);
            EXPECT_LT(lines->SubItems(from + int(i))->IndexOfName(QStringLiteral("R")), 0);
        }
        // The selection stays for the next division.
        EXPECT_GE(Image.LevelItem(1)->IndexOfName(QStringLiteral("ContursSelect")), 0);
    }
}

TEST_F(ContourDivisionTest, AContourWithoutABottomEdgeGetsNoRays)
{
    AddFrame(Image, {{0, 1000}, {1000, 1000}, {500, 0}});
    Select(0, {0});
    DivParams params;
    params.QL = 2;
    ContourDivision(Image).AutoDivContursOk(1, params);
    EXPECT_EQ(List(0, "Lines")->Count(), 0);
}

struct BoxCase {
    const char *Name;
    ModelPoint SecondMin, SecondMax;
    bool RBMax;
    int QV, QH;
    std::vector<LinePoints> Lines;
};

class ContourDivisionCommonBox : public ContourDivisionTest, public ::testing::WithParamInterface<BoxCase> {};

// Frame A 0 .. 500 x 0 .. 1000 and a second frame beside or above it,
// divided without a material (no growth).
TEST_P(ContourDivisionCommonBox, SharesTheCutsAcrossTheArrangement)
{
    const BoxCase &c = GetParam();
    AddFrame(Image, {{0, 1000}, {500, 1000}, {500, 0}, {0, 0}});
    AddFrame(Image, {{c.SecondMin.X, c.SecondMax.Y},
                     {c.SecondMax.X, c.SecondMax.Y},
                     {c.SecondMax.X, c.SecondMin.Y},
                     {c.SecondMin.X, c.SecondMin.Y}});
    Select(0, {0, 1});
    DivParams params;
    params.RBMax = c.RBMax;
    params.QV = c.QV;
    params.QH = c.QH;

    ContourDivision(Image).AutoDivContursOk(1, params);

    ExpectPoints(DrawnPoints(List(0, "Lines")), c.Lines);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ContourDivisionCommonBox,
    ::testing::Values(
        // Beside it, 600 .. 1100 x 400 .. 1000: the heights of the largest
        // box, or of the overlap.
        BoxCase{"RowLargest", {600, 400}, {1100, 1000}, true, 0, 1,
                {{250, 500, 251, 500}, {850, 500, 851, 500}}},
        BoxCase{"RowOverlap", {600, 400}, {1100, 1000}, false, 0, 1,
                {{250, 700, 251, 700}, {850, 700, 851, 700}}},
        // Above it, 0 .. 300 x 1100 .. 1500: the widths of the common box,
        // the heights of each.
        BoxCase{"ColumnLargest", {0, 1100}, {300, 1500}, true, 1, 0,
                {{250, 500, 250, 501}, {250, 1300, 250, 1301}}},
        BoxCase{"ColumnOverlap", {0, 1100}, {300, 1500}, false, 1, 0,
                {{150, 500, 150, 501}, {150, 1300, 150, 1301}}}),
    [](const ::testing::TestParamInfo<BoxCase> &Info) { return std::string(Info.param.Name); });

TEST_F(ContourDivisionTest, DiagonalOpeningsAreRefusedBeforeAnyChange)
{
    AddFrame(Image, {{0, 1100}, {500, 1100}, {500, 600}, {0, 600}});
    AddFrame(Image, {{600, 500}, {1100, 500}, {1100, 0}, {600, 0}});
    Select(0, {0, 1});
    DivParams params;
    params.QV = 1;
    ContourDivision division(Image);
    ExpectRefused([&] { division.AutoDivContursOk(1, params); }, RefusedDivision);

    // Rays ask for no arrangement.
    params.QL = 1;
    division.AutoDivContursOk(1, params);
    EXPECT_EQ(List(0, "Lines")->Count(), 2);
}

TEST_F(ContourDivisionTest, NoDivisionWithoutOkOrASelection)
{
    AddFrame(Image, {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    ScriptedDivision prompt;
    prompt.Answer.QV = 1;
    const QString before = Image.Root()->GetAsString();
    ContourDivision division(Image);

    // No dialog installed, a cancelled dialog, another result, no selection.
    division.AutoDivConturs();
    EXPECT_EQ(Image.Root()->GetAsString(), before);
    Select(0, {0});
    const QString selected = Image.Root()->GetAsString();
    division.AutoDivConturs();
    SetDivParamsPrompt(&prompt);
    prompt.Accept = false;
    division.AutoDivConturs();
    division.AutoDivContursOk(2, prompt.Answer);
    EXPECT_EQ(Image.Root()->GetAsString(), selected);
    List(0, "ContursSelect")->NamedItem(QStringLiteral("C0"))->SetAsBoolean(false);
    prompt.Accept = true;
    division.AutoDivConturs();
    EXPECT_EQ(List(0, "Lines")->Count(), 0);
    EXPECT_EQ(Image.HistoryCount(), 0);

    // Without a list of line configurations the material is empty and the
    // box does not grow.
    Select(0, {0});
    division.AutoDivConturs();
    EXPECT_TRUE(prompt.Offered.Materials.isEmpty());
    ExpectPoints(DrawnPoints(List(0, "Lines")), {{500, 500, 500, 501}});
}

} // namespace
