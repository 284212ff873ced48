// Profile configuration of lines and edges, and bar lengths and end angles.

#include "model_test_support.h"

#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

QString Value(const TXMLItem *Item, const char *Name)
{
    const int index = Item->IndexOfName(QString::fromLatin1(Name));
    return index >= 0 ? Item->SubItems(index)->Text() : QString();
}

TXMLItem *Config(TZkImage &Image)
{
    return Image.Root()->NamedItem(QStringLiteral("Config"));
}

} // namespace

// The record fetched after the first pass is read again after the second, so SetConfig has to
// update it in place and not replace it.
TEST(ZkImageConfig, NewLineWithTheDashNameTakesTheLevelDefault)
{
    TZkImage image;
    LoadTestConfig(image);
    image.SetLevel(1);
    TXMLItem *line = AddModelLine(LevelList(image, 1, QStringLiteral("Lines")), 500, 0, 500, 1000);
    // The default name is set after the line is drawn but before SetConfig, which is the call that
    // gives the line its profile.
    image.SetDefLineName(QStringLiteral("-"));
    image.SetConfig();
    const TXMLItem *record = image.GetConfigRecord(line);
    EXPECT_EQ(Value(record, "NAME"), QStringLiteral("Impost"));
    EXPECT_EQ(Value(record, "C"), QStringLiteral("1"));
    EXPECT_EQ(Value(record, "DP"), QStringLiteral("1"));
    EXPECT_EQ(Value(record, "ConfigName"), QStringLiteral("L1"));
    EXPECT_EQ(Value(record, "ConfigCount"), QStringLiteral("1"));
    EXPECT_EQ(Field(record, QStringLiteral("W")), 40);
    EXPECT_EQ(Field(record, QStringLiteral("NOT_FOUND")), 0);

    // A shtulp takes its profile from the second list.
    line->NamedItem(QStringLiteral("LType"))->SetAsInteger(1);
    // Only LType has changed since the last pass. The name moves from Impost to Shtulp, the list
    // from L1 to L1_1 and the width from 40 to 30.
    image.SetConfig();
    EXPECT_EQ(Value(record, "NAME"), QStringLiteral("Shtulp"));
    EXPECT_EQ(Value(record, "ConfigName"), QStringLiteral("L1_1"));
    EXPECT_EQ(Field(record, QStringLiteral("W")), 30);
}

// One record goes through three passes, each adding one setting to those before, so the test also
// shows which setting wins.
TEST(ZkImageConfig, FrameLineWidthsFollowFixGabarAndZeroW)
{
    TZkImage image;
    LoadTestConfig(image);
    TXMLItem *line = AddModelLine(LevelList(image, 0, QStringLiteral("Lines")), 500, 0, 500, 1000);
    image.SetConfig();
    TXMLItem *record = image.GetConfigRecord(line);
    EXPECT_EQ(Field(record, QStringLiteral("W0")), 30);
    // W0 was 30 from the profile; a FixGabar of 80 replaces it and gives WR the same 80.
    record->NamedItem(QStringLiteral("FixGabar"))->SetAsFloat(80);
    image.SetConfig();
    EXPECT_EQ(Field(record, QStringLiteral("W0")), 80);
    EXPECT_EQ(Field(record, QStringLiteral("WR")), 80);
    // FixGabar still holds 80 here, so the zeros expected below show that ZeroW takes precedence
    // over it.
    record->NamedItem(QStringLiteral("ZeroW"))->SetAsBoolean(true);
    image.SetConfig();
    EXPECT_EQ(Field(record, QStringLiteral("W0")), 0);
    EXPECT_EQ(Field(record, QStringLiteral("WR")), 0);
}

TEST(ZkImageConfig, RenamedConfigurationIsFoundByItsIdAndAMissingOneIsMarked)
{
    TZkImage image;
    LoadTestConfig(image);
    image.SetLevel(1);
    TXMLItem *line = AddModelLine(LevelList(image, 1, QStringLiteral("Lines")), 500, 0, 500, 1000);
    image.SetConfig();
    TXMLItem *record = image.GetConfigRecord(line);
    record->NamedItem(QStringLiteral("DP"))->SetAsInteger(0); // the user's own choice
    // The entry keeps everything but its name. The record still says Impost at this point, so a
    // search by name alone would find nothing in the list.
    Config(image)->NamedItem(QStringLiteral("L1"))->NamedItem(QStringLiteral("Impost"))->SetName(QStringLiteral("Impost2"));
    Config(image)->NamedItem(QStringLiteral("L1"))->SetText(QString());
    image.SetConfig();
    EXPECT_EQ(Value(record, "NAME"), QStringLiteral("Impost2"));
    EXPECT_EQ(Field(record, QStringLiteral("NOT_FOUND")), 0);

    // Neither name nor ID left: the values stay and the record is marked.
    Config(image)->NamedItem(QStringLiteral("L1"))->Clear();
    // The list is empty now, so the W of 40 checked below can only be the value left by an earlier
    // pass.
    image.SetConfig();
    EXPECT_EQ(Field(record, QStringLiteral("NOT_FOUND")), 1);
    EXPECT_EQ(Field(record, QStringLiteral("W")), 40);
}

// The sash runs clockwise from the top left, so vertex 0 starts the top edge and vertex 2 the
// bottom edge. A vertex carries the configuration of the edge that starts at it.
TEST(ZkImageConfig, EdgesTakeTheirListByDirectionAndBeadsShareOneRecord)
{
    TZkImage image;
    LoadTestConfig(image);
    TXMLItem *top = Config(image)->NamedItem(QStringLiteral("R22"));
    top->SetText(QStringLiteral("Top"));
    // A W3 of 90 differs from the 70 that the bottom edge gets from R2, so the two widths tell
    // which list an edge was given.
    top->NamedItem(QStringLiteral("Top"))->NamedItem(QStringLiteral("W3"))->SetAsFloat(90);
    image.SetLevel(2);
    TXMLItem *sash = AddContur(LevelList(image, 2, QStringLiteral("Conturs")),
                               {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    image.SetConfig();
    EXPECT_EQ(Value(image.GetConfigRecord(sash->SubItems(0)), "ConfigName"), QStringLiteral("R22"));
    EXPECT_EQ(Field(image.GetConfigRecord(sash->SubItems(0)), QStringLiteral("W3")), 90);
    // No R24 configurations: the bottom edge takes R2.
    EXPECT_EQ(Value(image.GetConfigRecord(sash->SubItems(2)), "ConfigName"), QStringLiteral("R2"));
    EXPECT_EQ(Field(image.GetConfigRecord(sash->SubItems(2)), QStringLiteral("W3")), 70);

    // SetConfig is run a second time with the level changed to 5, where the edges are handled as
    // beads.
    image.SetLevel(5);
    TXMLItem *bead = AddContur(LevelList(image, 5, QStringLiteral("Conturs")), {{0, 10}, {10, 10}, {10, 0}});
    image.SetConfig();
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(Field(bead->SubItems(v), QStringLiteral("ConfigID")), -1);
    // The record's name is C followed by the ConfigID, so the ID -1 on all three vertices leads to
    // the single record C-1.
    EXPECT_EQ(Field(image.PParams()->NamedItem(QStringLiteral("C-1")), QStringLiteral("WR")), 15);
}

// T1 goes from 1 to 4 and back to 1. The user's value holds while DT1 is 0, until DST hands the
// joint back to the catalogue.
TEST(ZkImageConfig, UserJointsSurviveUnlessTheyFollowTheCatalogue)
{
    TZkImage image;
    LoadTestConfig(image);
    image.SetLevel(2);
    TXMLItem *sash = AddContur(LevelList(image, 2, QStringLiteral("Conturs")),
                               {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    image.SetConfig();
    TXMLItem *record = image.GetConfigRecord(sash->SubItems(1));
    EXPECT_EQ(Field(record, QStringLiteral("T1")), 1); // the catalogue's, as a default

    // DT1 has to be cleared along with the change of T1: it marks the value as a default, and the
    // next SetConfig would otherwise be free to fill in the catalogue's 1 again.
    record->NamedItem(QStringLiteral("DT1"))->SetAsInteger(0);
    record->NamedItem(QStringLiteral("T1"))->SetAsInteger(4);
    image.SetConfig();
    EXPECT_EQ(Field(record, QStringLiteral("T1")), 4);

    // DT1 is still 0 here, so the return to 1 is due to DST alone.
    record->NamedItem(QStringLiteral("DST"))->SetAsBoolean(true);
    image.SetConfig();
    EXPECT_EQ(Field(record, QStringLiteral("T1")), 1);
}

namespace {

// A horizontal bar (0, 0) -> (1000, 0) and its polygon, through CalcLines.
struct BarCase {
    TZkImage Image;
    TXMLItem *Lines;
    TXMLItem *Polygons;
    TXMLItem *Result;

    // SetConfigID comes before GetConfigRecord, so that the record that receives PTW is the one
    // belonging to this line. PTW is the allowance added at each end of the bar.
    explicit BarCase(double PTW)
    {
        Lines = LevelList(Image, 1, QStringLiteral("Lines"));
        Polygons = LevelList(Image, 1, QStringLiteral("IConturLines"));
        Result = LevelList(Image, 1, QStringLiteral("ResultL1"));
        TXMLItem *line = AddModelLine(Lines, 0, 0, 1000, 0);
        Image.SetConfigID(line);
        Image.GetConfigRecord(line)->NamedItem(QStringLiteral("PTW"))->SetAsFloat(PTW);
    }
    // Adds the polygon with the value 0, the position of the only bar in Lines, and returns the
    // last result. The pointer belongs to the Result list, so it is good only while this BarCase
    // lives.
    const TXMLItem *Run(std::initializer_list<ModelPoint> Polygon)
    {
        AddContur(Polygons, Polygon)->SetAsInteger(0);
        Image.CalcLines(Lines, Polygons, Result);
        return Result->SubItems(Result->Count() - 1);
    }
};

} // namespace

TEST(ZkImageBars, SquareCutsAndMitresGiveTheirAnglesOverhangsAndLengths)
{
    {
        BarCase bar(2);
        // The corners (0, -30) and (0, 30) form the left end, the other two the right end. That
        // makes two corners per end, which is what KU1 and KU2 count, and four points in all.
        const TXMLItem *r = bar.Run({{0, -30}, {0, 30}, {1000, 30}, {1000, -30}});
        EXPECT_NEAR(Field(r, QStringLiteral("A1")), 90, 1e-9);
        EXPECT_NEAR(Field(r, QStringLiteral("A2")), 90, 1e-9);
        EXPECT_NEAR(Field(r, QStringLiteral("L")), 1004, 1e-9); // 1000 + 2 x 2
        EXPECT_EQ(Field(r, QStringLiteral("KU1")), 2);
        EXPECT_EQ(Field(r, QStringLiteral("KU2")), 2);
        EXPECT_EQ(Field(r, QStringLiteral("Index")), 0);
        EXPECT_EQ(r->SubItems(r->IndexOfName(QStringLiteral("Points")))->Count(), 4);
    }
    {
        BarCase bar(2);
        // The lower side runs from -30 to 1030, which is 1060 long. Each allowance of 2 is
        // measured square to the cut and so grows to 2 / sin 45, about 2.83, along the bar; the
        // total is about 1065.66.
        const TXMLItem *r = bar.Run({{-30, -30}, {30, 30}, {970, 30}, {1030, -30}});
        EXPECT_NEAR(Field(r, QStringLiteral("A1")), 45, 1e-9);
        EXPECT_NEAR(Field(r, QStringLiteral("A2")), 135, 1e-9);
        // 1000 + 30 + 30 overhang + 2 x 2 / sin 45.
        EXPECT_NEAR(Field(r, QStringLiteral("L")), 1060 + 4 / std::sin(M_PI / 4), 1e-9);
    }
    {
        BarCase bar(0);
        // The left end has a third corner at (-10, 0). A straight cut from (0, -30) to (0, 30)
        // would read 90; the expected 90.1 sets the kinked end apart from it, and KU1 counts its
        // three corners.
        const TXMLItem *r = bar.Run({{0, -30}, {-10, 0}, {0, 30}, {1000, 30}, {1000, -30}});
        EXPECT_NEAR(Field(r, QStringLiteral("A1")), 90.1, 1e-9);
        EXPECT_EQ(Field(r, QStringLiteral("KU1")), 3);
    }
}

TEST(ZkImageBars, VerticalBarDrawnDownwardsIsMeasuredUpwards)
{
    TZkImage image;
    TXMLItem *lines = LevelList(image, 1, QStringLiteral("Lines"));
    TXMLItem *polygons = LevelList(image, 1, QStringLiteral("P"));
    TXMLItem *result = LevelList(image, 1, QStringLiteral("R"));
    AddModelLine(lines, 0, 1000, 0, 0);
    // Mitred at the bottom only: the bottom corners reach 30 below the axis
    // end. From the reference direction (down) to the cut edge in polygon
    // order (-30, -30) -> (30, 30) is a turn of 135 degrees to the left.
    AddContur(polygons, {{-30, -30}, {-30, 1000}, {30, 1000}, {30, 30}})->SetAsInteger(0);
    image.CalcLines(lines, polygons, result);
    ASSERT_EQ(result->Count(), 1);
    const TXMLItem *r = result->SubItems(0);
    // A1 belongs to the lower end although the line starts at the top, Y 1000. No PTW is set, so
    // the length is just the span from -30 to 1000, which is 1030.
    EXPECT_NEAR(Field(r, QStringLiteral("A1")), 135, 1e-9);
    EXPECT_NEAR(Field(r, QStringLiteral("A2")), 90, 1e-9);
    EXPECT_NEAR(Field(r, QStringLiteral("L")), 1030, 1e-9);
}

TEST(ZkImageBars, ManyCornersAndACutWithoutSineAreHandled)
{
    // More than 100 corners on one side are counted, not refused.
    BarCase many(0);
    TXMLItem *polygon = AddContur(many.Polygons, {});
    polygon->SetAsInteger(0);
    // Both bounds are included, so there are 151 corners, all at X -10, with Y rising from -30 to
    // 30 in steps of 0.4.
    for (int k = 0; k <= 150; ++k) {
        TXMLItem *v = polygon->New(QStringLiteral("V"));
        v->NamedItem(QStringLiteral("X"))->SetAsFloat(-10);
        v->NamedItem(QStringLiteral("Y"))->SetAsFloat(-30 + 60.0 * k / 150);
    }
    for (const ModelPoint &p : {ModelPoint{1000, 30}, ModelPoint{1000, -30}}) {
        TXMLItem *v = polygon->New(QStringLiteral("V"));
        v->NamedItem(QStringLiteral("X"))->SetAsFloat(p.X);
        v->NamedItem(QStringLiteral("Y"))->SetAsFloat(p.Y);
    }
    // CalcLines is called directly because the polygon was built by hand; Run would append another
    // one.
    many.Image.CalcLines(many.Lines, many.Polygons, many.Result);
    ASSERT_EQ(many.Result->Count(), 1);
    EXPECT_EQ(Field(many.Result->SubItems(0), QStringLiteral("KU1")), 151);
    // The left end reaches 10 past the axis start and the allowance is 0, hence 1000 + 10.
    EXPECT_NEAR(Field(many.Result->SubItems(0), QStringLiteral("L")), 1010, 1e-9);

    // A flat cut (sine 0) adds no allowance and says so.
    BarCase flat(5);
    // The left cut from (0, 0) to (100, 0) lies along the bar. Dividing the allowance of 5 by its
    // sine of 0 would make the length infinite, so the allowance is left out and one warning is
    // recorded.
    const TXMLItem *r = flat.Run({{0, 0}, {100, 0}, {1000, 30}, {1000, -30}});
    EXPECT_TRUE(std::isfinite(Field(r, QStringLiteral("L"))));
    EXPECT_EQ(flat.Image.Warnings().size(), 1);
}
