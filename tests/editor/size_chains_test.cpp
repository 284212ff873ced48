// Dimension chains round the picture of a level: which values go to which
// row, and the sizes drawn from them.

#include "drawing_test_support.h"

#include "common/test_support.h"
#include "editor/draw/size_chains.h"
#include "foundation/xml/ecxml_parser.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <memory>
#include <vector>

namespace {

using Chain = std::vector<double>;
using Row = std::vector<Chain>;

const char *const RowNames[] = {"R1", "R2", "R3", "R4"};

// The model's parts read into the image: levels by number, the rest by name.
void LoadParts(TZkImage &Image, const QString &Fixture)
{
    TECXMLParser parts;
    parts.LoadFromBytes(ReadFixture(Fixture));
    for (int i = 0; i < parts.Root()->Count(); ++i) {
        const TXMLItem *part = parts.Root()->SubItems(i);
        bool isLevel = false;
        const int level = part->Name().toInt(&isLevel);
        (isLevel ? Image.LevelItem(level) : Image.Root()->NamedItem(part->Name()))->CopyFrom(part);
    }
}

// A model of the calculation fixture with its configuration, raised to the result level.
std::unique_ptr<TZkImage> RaiseModel(const QString &Name)
{
    auto image = std::make_unique<TZkImage>();
    LoadParts(*image, QStringLiteral("calc/models/") + Name + QStringLiteral(".xml"));
    TECXMLParser config;
    config.LoadFromBytes(ReadFixture(QStringLiteral("calc/config.xml")));
    image->Root()->NamedItem(QStringLiteral("Config"))->CopyFrom(config.Root()->SubItems(0));
    image->SetLevel(9);
    return image;
}

// The extents the painting pass takes from level 0's PARAMS.
ZkExtents Extents(TZkImage &Image)
{
    Image.UpdateDrawing(false);
    const TXMLItem *params = Image.LevelItem(0)->NamedItem(QStringLiteral("PARAMS"));
    return {Num(params, mn::XMIN), Num(params, mn::YMIN), Num(params, mn::XMAX), Num(params, mn::YMAX)};
}

TXMLItem *ChainRows(TZkImage &Image)
{
    return Image.LevelItem(Image.Level())->NamedItem(QStringLiteral("Draw"))->NamedItem(QStringLiteral("FSizes"));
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

void BuildAt(TZkImage &Image, int Level)
{
    Image.SetLevel(Level);
    BuildSizeChains(Image, Extents(Image));
}

struct RowsCase {
    const char *Model;
    int Level;
    Row R1, R2, R3, R4;
};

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
    // The glass level's own chains: every glass vertex, the overall size first.
    {"impost_grid", 6, {{0, 1400}, {0, 700, 1400}}, {{0, 1800}, {0, 600, 1200, 1800}}, {}, {}},
    // An arched top: the sides' height on the left beside the overall height.
    {"arch_window", 9, {{0, 1400}, {0, 1100, 1400}}, {{0, 1200}}, {}, {}},
    {"arch_window", 0, {{0, 1400}, {0, 1100, 1400}}, {{0, 1200}}, {}, {}},
    // A sloping top: the right side's height goes right.
    {"trapezoid_window", 1, {{0, 1400}}, {{0, 1200}}, {{0, 1200, 1400}}, {}},
};

TEST_P(SizeChainsModelTest, RowsHoldTheChainsOfTheLevel)
{
    const RowsCase &c = GetParam();
    auto image = RaiseModel(QLatin1String(c.Model));
    BuildAt(*image, c.Level);
    // A second pass builds the same rows afresh.
    BuildSizeChains(*image, Extents(*image));
    EXPECT_EQ(RowOf(*image, "R1"), c.R1);
    EXPECT_EQ(RowOf(*image, "R2"), c.R2);
    EXPECT_EQ(RowOf(*image, "R3"), c.R3);
    EXPECT_EQ(RowOf(*image, "R4"), c.R4);
    const TXMLItem *draw = image->LevelItem(c.Level)->NamedItem(QStringLiteral("Draw"));
    EXPECT_EQ(draw->IndexOfName(QStringLiteral("tmpLines")), -1);
}

INSTANTIATE_TEST_SUITE_P(SizeChains, SizeChainsModelTest, ::testing::ValuesIn(ModelCases));

// A frame on level 0 gives a frame of the same shape on level 1.
std::unique_ptr<TZkImage> FrameModel(const std::vector<QPointF> &Vertices)
{
    auto image = RaiseModel(QStringLiteral("base_window"));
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
    auto image = RaiseModel(QStringLiteral("impost_grid"));
    image->SetLevel(6);
    // The glass right of the impost at 600 above 700, and the one right of 1200.
    TXMLItem *select = image->LevelItem(6)->NamedItem(QStringLiteral("ContursSelect"));
    SetBool(select, ModelName("C1"), true);
    SetBool(select, ModelName("C3"), true);
    TXMLItem *lines = image->LevelItem(6)->NamedItem(QStringLiteral("Lines"));
    for (const double x : {300.0, 1500.0}) {
        TXMLItem *line = lines->New(QStringLiteral("Item"));
        SetNum(line, mn::X1, x);
        SetNum(line, mn::Y1, 0);
        SetNum(line, mn::X2, x);
        SetNum(line, mn::Y2, 1400);
    }
    BuildSizeChains(*image, Extents(*image));
    EXPECT_EQ(RowOf(*image, "R1"), (Row{{0, 1400}, {0, 700, 1400}}));
    EXPECT_EQ(RowOf(*image, "R2"), (Row{{600, 1800}, {600, 1200, 1800}}));
    EXPECT_EQ(RowOf(*image, "R3"), Row{});
    EXPECT_EQ(RowOf(*image, "R4"), (Row{{600, 1500, 1800}}));
}

} // namespace
