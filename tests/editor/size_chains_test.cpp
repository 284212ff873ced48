// Dimension chains round the picture of a level: which values go to which
// row, and the sizes drawn from them.

#include "drawing_test_support.h"

#include "editor/draw/size_chains.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <memory>
#include <ostream>
#include <vector>

namespace {

using Chain = std::vector<double>;
using Row = std::vector<Chain>;

// The extents the painting pass takes from the drawing refresh.
ZkExtents Extents(TZkImage &Image)
{
    Image.UpdateDrawing(false);
    return {Image.XMin, Image.YMin, Image.XMax, Image.YMax};
}

TXMLItem *ChainRows(TZkImage &Image)
{
    TXMLItem *draw = Image.LevelItem(Image.Level())->NamedItem(QStringLiteral("Draw"));
    return draw->NamedItem(QStringLiteral("FSizes"));
}

Row RowOf(TZkImage &Image, const char *Name)
{
    Row result;
    const TXMLItem *row = FindItem(ChainRows(Image), QLatin1String(Name));
    for (int i = 0; row && i < row->Count(); ++i) {
        Chain chain;
        for (int j = 0; j < row->SubItems(i)->Count(); ++j)
            chain.push_back(Num(row->SubItems(i)->SubItems(j), mn::Value));
        result.push_back(chain);
    }
    return result;
}

// Builds the chains of the level and returns the extents they were built in.
ZkExtents BuildAt(TZkImage &Image, int Level)
{
    Image.SetLevel(Level);
    const ZkExtents extents = Extents(Image);
    BuildSizeChains(Image, extents);
    return extents;
}

struct RowsCase {
    const char *Model;
    int Level;
    Row R1, R2, R3, R4;
    // A drawing setting given its value, none when empty.
    const char *Setting = "";
    int Value = 0;
};

void PrintTo(const RowsCase &C, std::ostream *Out)
{
    *Out << C.Model << " level " << C.Level << " " << C.Setting;
}

class SizeChainsModelTest : public ::testing::TestWithParam<RowsCase> {};

// The fixture's frames are 1200 wide and 1400 high; impost_grid is 1800 wide
// with imposts at X 600 and 1200 and one at Y 700 between them.
const RowsCase ModelCases[] = {
    // The frame's overall sizes only, left and top.
    {"base_window", 9, {{0, 1400}}, {{0, 1200}}, {}, {}},
    {"base_window", 0, {{0, 1400}}, {{0, 1200}}, {}, {}},
    // The impost's joint on the bottom edge is taken first and marks the
    // impost, so the top edge's joint adds it no more.
    {"impost_window", 1, {{0, 1400}}, {{0, 1200}}, {}, {{0, 600, 1200}}},
    {"impost_window", 9, {{0, 1400}}, {{0, 1200}}, {}, {{0, 600, 1200}}},
    // The horizontal impost joins no frame edge: its own chain in the frame's extents.
    {"impost_grid", 1, {{0, 1400}, {0, 700, 1400}}, {{0, 1800}}, {}, {{0, 600, 1200, 1800}}},
    // On the result level it joins the frame's chain: it lies in the
    // opening whose left side is the picture's.
    {"impost_grid", 9, {{0, 1400}, {0, 700, 1400}}, {{0, 1800}}, {}, {{0, 600, 1200, 1800}}},
    // The glass level's own chains: every glass vertex (70 inside the
    // frame, 50 either side of an impost), the overall size first.
    {"impost_grid", 6, {{70, 1330}, {70, 650, 750, 1330}}, {{70, 1730}, {70, 550, 650, 1150, 1250, 1730}},
     {}, {}},
    // The glass drawn alone: its own extents.
    {"impost_grid", 6, {{70, 1330}}, {{1250, 1730}}, {}, {}, "DrawConturIndex", 4},
    // The glass level showing the openings' chains.
    {"impost_grid", 6, {{0, 1400}, {0, 700, 1400}}, {{0, 1800}}, {}, {{0, 600, 1200, 1800}},
     "ShowGlobalSizes6", 1},
    // An arched top: the sides' height on the left beside the overall height;
    // the frame's own chains also place the arch's apex above.
    {"arch_window", 9, {{0, 1400}, {0, 1100, 1400}}, {{0, 1200}}, {}, {}},
    {"arch_window", 0, {{0, 1400}, {0, 1100, 1400}}, {{0, 1200}, {0, 600, 1200}}, {}, {}},
    // A sloping top: the right side's height goes right.
    {"trapezoid_window", 1, {{0, 1400}}, {{0, 1200}}, {{0, 1200, 1400}}, {}},
};

TEST_P(SizeChainsModelTest, RowsHoldTheChainsOfTheLevel)
{
    const RowsCase &c = GetParam();
    auto image = RaiseFixtureModel(QLatin1String(c.Model));
    if (*c.Setting)
        SetInt(image->DConfig(), ModelName(c.Setting), c.Value);
    const ZkExtents extents = BuildAt(*image, c.Level);
    // A second pass builds the same rows afresh.
    BuildSizeChains(*image, extents);
    EXPECT_EQ(RowOf(*image, "R1"), c.R1);
    EXPECT_EQ(RowOf(*image, "R2"), c.R2);
    EXPECT_EQ(RowOf(*image, "R3"), c.R3);
    EXPECT_EQ(RowOf(*image, "R4"), c.R4);
    const TXMLItem *draw = image->LevelItem(c.Level)->NamedItem(QStringLiteral("Draw"));
    EXPECT_EQ(draw->IndexOfName(QStringLiteral("tmpLines")), -1);
}

INSTANTIATE_TEST_SUITE_P(SizeChains, SizeChainsModelTest, ::testing::ValuesIn(ModelCases));

// The records of a fixture model's chains as the mouse editing reads them.
struct DrawnRecord {
    char Axis; // 'X' for XN, XK; 'Y' for YN, YK
    double N, K;
    int T, P;
    double ML;
    bool operator==(const DrawnRecord &) const = default;
};

void PrintTo(const DrawnRecord &R, std::ostream *Out)
{
    *Out << R.Axis << " " << R.N << ".." << R.K << " T " << R.T << " P " << R.P << " ML " << R.ML;
}

TEST(SizeChainsTest, TheFixtureWindowsDrawTheirChainsWithEditingRecords)
{
    const struct {
        const char *Model;
        int Level;
        std::vector<DrawnRecord> Records;
    } cases[] = {
        {"base_window", 9, {{'X', 0, 1200, 1, 1, 0}, {'Y', 0, 1400, 2, 1, 0}}},
        {"impost_window",
         1,
         {{'X', 0, 600, 1, 0, 1200},
          {'X', 600, 1200, -1, 0, 1200},
          {'X', 0, 1200, 1, 1, 0},
          {'Y', 0, 1400, 2, 1, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Model);
        auto image = RaiseFixtureModel(QLatin1String(c.Model));
        DrawingView view;
        RecordingCanvas canvas;
        image->SetView(&view);
        view.Surface().SetZkCanvas(&canvas);
        const ZkExtents extents = BuildAt(*image, c.Level);
        image->CurrMST = 0.5;
        image->DeltaX = 100;
        image->DeltaY = 800;
        DrawSizeChains(view.Surface(), *image, extents, 12);
        std::vector<DrawnRecord> records;
        const TXMLItem *sizes = image->LevelItem(c.Level)->NamedItem(QStringLiteral("Sizes"));
        for (int i = 0; i < sizes->Count(); ++i) {
            const TXMLItem *rec = sizes->SubItems(i);
            const bool x = FindItem(rec, mn::XN) != nullptr;
            records.push_back({x ? 'X' : 'Y', Num(rec, x ? mn::XN : mn::YN), Num(rec, x ? mn::XK : mn::YK),
                               Int(rec, mn::T), Int(rec, ModelName("P")), Num(rec, ModelName("ML"))});
        }
        EXPECT_EQ(records, c.Records);
    }
}

TEST(SizeChainsTest, AnImpostJoinedOnlyAtTheTopIsDimensionedAbove)
{
    auto image = RaiseFixtureModel(QStringLiteral("impost_window"));
    image->SetLevel(1);
    const ZkExtents extents = Extents(*image);
    // Loosen the impost's joint on the bottom edge, which the right and
    // bottom sides' sweep would take first.
    TXMLItem *impost = image->LevelItem(1)->NamedItem(QStringLiteral("Lines"))->SubItems(0);
    SetInt(impost, mn::V1Config, 0);
    BuildSizeChains(*image, extents);
    EXPECT_EQ(RowOf(*image, "R2"), (Row{{0, 1200}, {0, 600, 1200}}));
    EXPECT_EQ(RowOf(*image, "R4"), Row{});
    EXPECT_EQ(RowOf(*image, "R1"), (Row{{0, 1400}}));
}

// A frame on level 0 gives a frame of the same shape on level 1.
std::unique_ptr<TZkImage> FrameModel(const std::vector<QPointF> &Vertices)
{
    auto image = RaiseFixtureModel(QStringLiteral("base_window"));
    image->SetLevel(0);
    TXMLItem *frame = image->LevelItem(0)->NamedItem(QStringLiteral("Conturs"))->SubItems(0);
    frame->Clear();
    for (const QPointF &p : Vertices) {
        TXMLItem *vertex = frame->New(QStringLiteral("Item"));
        SetNum(vertex, mn::X, p.x());
        SetNum(vertex, mn::Y, p.y());
        SetNum(vertex, mn::R, 0);
    }
    return image;
}

TEST(SizeChainsTest, APlainFrameKeepsOnlyItsOverallSizesAndDropsTheOtherRows)
{
    auto image = FrameModel({{0, 800}, {1000, 800}, {1000, 0}, {0, 0}});
    BuildAt(*image, 0);
    EXPECT_EQ(RowOf(*image, "R2"), (Row{{0, 1000}}));
    EXPECT_EQ(RowOf(*image, "R1"), (Row{{0, 800}}));
    EXPECT_EQ(ChainRows(*image)->IndexOfName(QStringLiteral("R3")), -1);
    EXPECT_EQ(ChainRows(*image)->IndexOfName(QStringLiteral("R4")), -1);
}

TEST(SizeChainsTest, AVertexCoordinateIsDimensionedOnTheFirstSideThatHoldsIt)
{
    // Both top corners cut off: the left side ends at 500, the right one at 700.
    auto image = FrameModel({{0, 500}, {300, 1000}, {600, 1000}, {1000, 700}, {1000, 0}, {0, 0}});
    BuildAt(*image, 1);
    EXPECT_EQ(RowOf(*image, "R1"), (Row{{0, 1000}, {0, 500, 1000}}));
    EXPECT_EQ(RowOf(*image, "R2"), (Row{{0, 1000}, {0, 300, 600, 1000}}));
    EXPECT_EQ(RowOf(*image, "R3"), (Row{{0, 700, 1000}}));
    EXPECT_EQ(RowOf(*image, "R4"), Row{});
}

TEST(SizeChainsTest, SelectedGlassIsDimensionedWithTheLinesInsideIt)
{
    auto image = RaiseFixtureModel(QStringLiteral("impost_grid"));
    image->SetLevel(6);
    // The glass right of the impost at 600 above 700, and the one right of 1200.
    TXMLItem *select = image->LevelItem(6)->NamedItem(QStringLiteral("ContursSelect"));
    SetBool(select, ModelName("C1"), true);
    SetBool(select, ModelName("C3"), true);
    // Lines of the glass level: one outside the selection; inside, one
    // dimensioned and two whose joints keep their ends out of the chains
    // across them.
    const struct {
        double X1, Y1, X2, Y2;
        int V1Type, V2Type;
    } lines[] = {
        {300, 70, 300, 1330, 0, 0},
        {1500, 70, 1500, 1330, 0, 0},
        {1400, 70, 1400, 1330, 1, 3},
        {1250, 300, 1730, 300, 2, 4},
    };
    TXMLItem *list = image->LevelItem(6)->NamedItem(QStringLiteral("Lines"));
    for (const auto &l : lines) {
        TXMLItem *line = list->New(QStringLiteral("Item"));
        SetNum(line, mn::X1, l.X1);
        SetNum(line, mn::Y1, l.Y1);
        SetNum(line, mn::X2, l.X2);
        SetNum(line, mn::Y2, l.Y2);
        SetInt(line, mn::V1Type, l.V1Type);
        SetInt(line, mn::V2Type, l.V2Type);
    }
    BuildSizeChains(*image, Extents(*image));
    EXPECT_EQ(RowOf(*image, "R1"), (Row{{70, 1330}, {70, 750, 1330}}));
    EXPECT_EQ(RowOf(*image, "R2"), (Row{{650, 1730}, {650, 1150, 1250, 1730}}));
    EXPECT_EQ(RowOf(*image, "R3"), Row{});
    EXPECT_EQ(RowOf(*image, "R4"), (Row{{650, 1250, 1500, 1730}}));
}

TEST(SizeChainsTest, ImpostsInSashesGetChainsOfTheirOwnOnTheResultLevel)
{
    auto image = RaiseFixtureModel(QStringLiteral("base_window"));
    SetBool(image->DConfig(), ModelName("Draw3SizesOn9"), true);
    // In place of the sash, a smaller one divided by an impost at X 600.
    TXMLItem *level3 = image->LevelItem(3);
    TXMLItem *conturs = level3->NamedItem(QStringLiteral("Conturs"));
    conturs->Clear();
    TXMLItem *contur = conturs->New(QStringLiteral("Item"));
    for (const QPointF p : {QPointF(200, 1300), QPointF(1000, 1300), QPointF(1000, 100), QPointF(200, 100)}) {
        TXMLItem *vertex = contur->New(QStringLiteral("Item"));
        SetNum(vertex, mn::X, p.x());
        SetNum(vertex, mn::Y, p.y());
    }
    TXMLItem *line = level3->NamedItem(QStringLiteral("Lines"))->New(QStringLiteral("Item"));
    SetNum(line, mn::X1, 600);
    SetNum(line, mn::Y1, 100);
    SetNum(line, mn::X2, 600);
    SetNum(line, mn::Y2, 1300);
    SetInt(line, mn::V1Type, 4);
    BuildAt(*image, 9);
    // Below: the sash's width divided at the impost. The sash's height
    // alone holds two values and goes. The impost is the opening's line
    // too: its top end (the bottom one kept out by its joint) on the left,
    // its X on the top.
    EXPECT_EQ(RowOf(*image, "R4"), (Row{{200, 600, 1000}}));
    EXPECT_EQ(RowOf(*image, "R3"), Row{});
    EXPECT_EQ(RowOf(*image, "R1"), (Row{{0, 1400}, {0, 1300, 1400}}));
    EXPECT_EQ(RowOf(*image, "R2"), (Row{{0, 1200}, {0, 600, 1200}}));
}

TEST(SizeChainsTest, HiddenSizesStillWidenTheMarginsOfThePaintedLevel)
{
    auto image = RaiseFixtureModel(QStringLiteral("impost_grid"));
    PaintingView view;
    RecordingCanvas canvas;
    canvas.Area = QSizeF(1003, 700);
    image->SetView(&view);
    view.Surface().SetZkCanvas(&canvas);
    image->SetLevel(1);
    // Rows of 10 + 2 pixels: two chains on the left, one on every other side.
    const int row = 12;
    const double left = 50 + 2 * row + row / 2;
    const double other = 50 + row + row / 2;
    const double scale = (700 - 2 * other) / 1400;
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        SetBool(image->DConfig(), ModelName("HideSizes"), hide);
        image->UpdateDrawing(true);
        EXPECT_DOUBLE_EQ(image->CurrMST, scale);
        EXPECT_DOUBLE_EQ(image->DeltaX, (1003 - left - other - 1800 * scale) / 2 + left);
        EXPECT_EQ(RowOf(*image, "R1"), (Row{{0, 1400}, {0, 700, 1400}}));
        const TXMLItem *sizes = FindItem(image->LevelItem(1), QStringLiteral("Sizes"));
        bool chainDrawn = false;
        for (int i = 0; sizes && i < sizes->Count(); ++i)
            chainDrawn |= FindItem(sizes->SubItems(i), mn::XN) || FindItem(sizes->SubItems(i), mn::YN);
        EXPECT_EQ(chainDrawn, !hide);
    }
}

// Drawing rows written by hand: X from 0 to 1001, Y from 0 to 600, at half
// scale with the model's origin at screen (50, 400).
class SizeChainsDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Image.ClearDesigner();
        Image.SetView(&View);
        View.Surface().SetZkCanvas(&Canvas);
        Image.CurrMST = 0.5;
        Image.DeltaX = 50;
        Image.DeltaY = 400;
        TXMLItem *rows = ChainRows(Image);
        const std::vector<std::pair<const char *, Row>> written = {
            {"R4", {{0, 500, 800, 1000}}},
            {"R2", {{0, 1000}, {0, 500, 1000}}},
            {"R3", {{201, 600}}},
            {"R1", {{0, 200, 600}}},
        };
        for (const auto &[name, row] : written) {
            TXMLItem *item = rows->NamedItem(QLatin1String(name));
            for (const Chain &chain : row) {
                TXMLItem *c = item->New(QStringLiteral("Item"));
                for (const double v : chain)
                    SetNum(c->New(QStringLiteral("Item")), mn::Value, v);
            }
        }
    }

    void Draw() { DrawSizeChains(View.Surface(), Image, {0, 0, 1001, 600}, RowHeight); }

    const TXMLItem *Sizes() { return Image.LevelItem(0)->NamedItem(QStringLiteral("Sizes")); }

    static constexpr int RowHeight = 10;
    TZkImage Image;
    DrawingView View;
    RecordingCanvas Canvas;
};

TEST_F(SizeChainsDrawingTest, SegmentsRunClockwiseOutsideThePictureWithWhatTheMouseEditingReads)
{
    Draw();
    // X, Y: the label's place, RowHeight per chain outside the side. N, K:
    // XN, XK or YN, YK. P 0 and ML 0 where the record has none.
    const struct {
        double X, Y, L, N, K;
        int T, P;
        double ML;
    } expected[] = {
        // Bottom, right to left: T -1 ends the chain; ML spans two segments.
        {175, 410, 500, 0, 500, 1, 0, 800},
        {375, 410, 300, 500, 800, 1, 0, 500},
        {500, 410, 200, 800, 1000, -1, 0, 500},
        // Top, left to right, the first chain farthest out; -1 only after
        // a chain of more than two values.
        {300, 80, 1000, 0, 1000, 1, 1, 0},
        {175, 90, 500, 0, 500, 1, 1, 0},
        {425, 90, 500, 500, 1000, -1, 1, 0},
        // Right, downwards: the side's X unrounded (550.5), the chain's Y
        // rounded with halves to even (201 at 0.5 is 100).
        {560.5, 200, 399, 201, 600, -2, 0, 399},
        // Left, upwards.
        {40, 350, 200, 0, 200, 2, 1, 0},
        {40, 200, 400, 200, 600, -2, 1, 0},
    };
    const TXMLItem *sizes = Sizes();
    ASSERT_EQ(sizes->Count(), int(std::size(expected)));
    for (int i = 0; i < sizes->Count(); ++i) {
        SCOPED_TRACE(i);
        const TXMLItem *rec = sizes->SubItems(i);
        const auto &e = expected[i];
        const bool y = i >= 6;
        EXPECT_DOUBLE_EQ(Num(rec, mn::X), e.X);
        EXPECT_DOUBLE_EQ(Num(rec, mn::Y), e.Y);
        EXPECT_DOUBLE_EQ(Num(rec, mn::L), e.L);
        EXPECT_DOUBLE_EQ(Num(rec, y ? mn::YN : mn::XN), e.N);
        EXPECT_DOUBLE_EQ(Num(rec, y ? mn::YK : mn::XK), e.K);
        EXPECT_EQ(FindItem(rec, y ? mn::XN : mn::YN), nullptr);
        EXPECT_EQ(Int(rec, mn::T), e.T);
        EXPECT_EQ(Int(rec, ModelName("P")), e.P);
        EXPECT_DOUBLE_EQ(Num(rec, ModelName("ML")), e.ML);
    }
}

TEST_F(SizeChainsDrawingTest, HiddenSizesDrawNothingAndLeaveNoRecords)
{
    SetBool(Image.DConfig(), ModelName("HideSizes"), true);
    Draw();
    EXPECT_TRUE(Canvas.Ops.empty());
    EXPECT_EQ(Image.LevelItem(0)->IndexOfName(QStringLiteral("Sizes")), -1);
}

} // namespace
