// The level pipeline on reference models, with the contour bars it relies on.
//
// Widths of the Config fixture (distances from a bar's axis or contour edge
// to its sides, in mm): frame edges (R1) WR 60, W1 60, W2 40, W5 60, W6 70,
// mitred; impost (L1) W 40, W1 40, W2 20, W5 40, W6 50, WR 40, PTW 1. The
// expected values below are worked out from these by hand.

#include "model_test_support.h"

#include "foundation/utils/crc32.h"
#include "foundation/xml/xml_item.h"
#include "model/zk_image.h"
#include "model/zk_image_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

TXMLItem *List(TZkImage &Image, int Level, const char *Name)
{
    return LevelList(Image, Level, QString::fromLatin1(Name));
}

void ExpectBars(const TXMLItem *Record, double A1, double A2, double LAxis, double L)
{
    ASSERT_NE(Record, nullptr);
    EXPECT_NEAR(Field(Record, QStringLiteral("A1")), A1, 1e-6);
    EXPECT_NEAR(Field(Record, QStringLiteral("A2")), A2, 1e-6);
    EXPECT_NEAR(Field(Record, QStringLiteral("LAxis")), LAxis, 1e-6);
    EXPECT_NEAR(Field(Record, QStringLiteral("L")), L, 1e-6);
}

void ExpectPoint(const TXMLItem *Record, int Index, double X, double Y)
{
    const TXMLItem *points = Record->SubItems(Record->IndexOfName(QStringLiteral("Points")));
    EXPECT_NEAR(Field(points->SubItems(Index), QStringLiteral("X")), X, 1e-6) << Index;
    EXPECT_NEAR(Field(points->SubItems(Index), QStringLiteral("Y")), Y, 1e-6) << Index;
}

// Model 1: the frame 1000 x 1400.
void BuildFrame(TZkImage &Image)
{
    LoadTestConfig(Image);
    AddRectFrame(Image, 1000, 1400);
}

// Model 2: the same with one vertical impost at X 500, drawn short of the frame.
void BuildImpost(TZkImage &Image)
{
    BuildFrame(Image);
    AddModelLine(List(Image, 1, "Lines"), 500, 100, 500, 1300);
}

} // namespace

TEST(ZkImagePipeline, FrameOnlyModel)
{
    TZkImage image;
    BuildFrame(image);
    image.SetLevel(9);
    EXPECT_EQ(image.Level(), 9);

    const TXMLItem *params = List(image, 0, "Params");
    EXPECT_EQ(Field(params, QStringLiteral("XMAX")), 1000);
    EXPECT_EQ(Field(params, QStringLiteral("YMAX")), 1400);

    // Level 1: one field, the frame itself, its vertices marked LI 0, NOR 0.
    TXMLItem *fields = List(image, 1, "Conturs");
    ASSERT_EQ(fields->Count(), 1);
    EXPECT_EQ(FindContur(fields, {0, 0, 1000, 1400}), 0);
    EXPECT_EQ(Field(fields->SubItems(0)->SubItems(0), QStringLiteral("NOR")), 0);
    // The W5 inner contour, 60 in: a new field takes its profile records
    // before the frame block offsets it ...
    EXPECT_EQ(Field(fields->SubItems(0)->SubItems(0), QStringLiteral("X_1")), 60);
    EXPECT_EQ(Field(fields->SubItems(0)->SubItems(0), QStringLiteral("Y_1")), 1340);

    // Frame bars: one record per edge, mitred 45/45, inner contour 60 in.
    const TXMLItem *bars = List(image, 1, "ResultR1");
    ASSERT_EQ(bars->Count(), 4);
    const TXMLItem *top = FindRecord(bars, 0, 1400, 1000, 1400);
    ExpectBars(top, 45, 45, 1000, 1000);
    ExpectPoint(top, 2, 940, 1340);
    ExpectPoint(top, 3, 60, 1340);
    ExpectBars(FindRecord(bars, 1000, 1400, 1000, 0), 45, 45, 1400, 1400);
    EXPECT_EQ(Field(top, QStringLiteral("T1")), 1);
    EXPECT_EQ(FindContur(List(image, 1, "ResultConturs"), {60, 60, 940, 1340}), 0);

    // Level 2: the sash field, W2 = 40 in.
    TXMLItem *sashFields = List(image, 2, "Conturs");
    ASSERT_EQ(sashFields->Count(), 1);
    EXPECT_EQ(FindContur(sashFields, {40, 40, 960, 1360}), 0);
    // No sash code: no sash bars and no opening sash.
    EXPECT_EQ(List(image, 2, "ResultR2")->Count(), 0);
    EXPECT_EQ(List(image, 3, "Conturs")->Count(), 0);

    // The bead opening (W5 60) and the glass (W6 70), glazed in the frame.
    TXMLItem *beads = List(image, 5, "Conturs");
    ASSERT_EQ(beads->Count(), 1);
    EXPECT_EQ(FindContur(beads, {60, 60, 940, 1340}), 0);
    EXPECT_EQ(beads->SubItems(0)->Text(), QStringLiteral("1"));
    TXMLItem *glass = List(image, 6, "Conturs");
    ASSERT_EQ(glass->Count(), 1);
    EXPECT_EQ(FindContur(glass, {70, 70, 930, 1330}), 0);
    EXPECT_EQ(List(image, 5, "Overlay_5_2")->NamedItem(QStringLiteral("0"))->AsInteger(), 0);
    // Bead bars (WR 15): four records, the top one 880 long on its outer edge.
    const TXMLItem *beadBars = List(image, 5, "ResultR5");
    ASSERT_EQ(beadBars->Count(), 4);
    ExpectBars(FindRecord(beadBars, 60, 1340, 940, 1340), 45, 45, 880, 880);

    // ... and keeps them when the frame block runs again (any change of the
    // frame's text), still 60 in.
    image.SetLevel(0);
    List(image, 0, "Conturs")->SubItems(0)->SubItems(0)->NamedItem(QStringLiteral("Y"))->SetText(QStringLiteral("1400.0"));
    image.SetLevel(9);
    EXPECT_EQ(Field(fields->SubItems(0)->SubItems(0), QStringLiteral("X_1")), 60);
    EXPECT_EQ(Field(fields->SubItems(0)->SubItems(0), QStringLiteral("Y_1")), 1340);
}

TEST(ZkImagePipeline, OneImpostModel)
{
    TZkImage image;
    BuildImpost(image);
    image.SetLevel(9);

    // The impost's axis runs between the frame's W1 sides, 60 .. 1340; it
    // meets the bottom side (running left, code 4) and the top (right, 2).
    TXMLItem *line = List(image, 1, "Lines")->SubItems(0);
    EXPECT_EQ(Field(line, QStringLiteral("Y1")), 60);
    EXPECT_EQ(Field(line, QStringLiteral("Y2")), 1340);
    EXPECT_EQ(Field(line, QStringLiteral("V1Type")), 4);
    EXPECT_EQ(Field(line, QStringLiteral("V2Type")), 2);
    EXPECT_EQ(Field(line, QStringLiteral("Nor")), 0);
    EXPECT_EQ(Field(image.GetConfigRecord(line), QStringLiteral("W")), 40);

    // Its bar: the WR strip 460 .. 540, square at both ends, 1280 + 2 x PTW 1.
    TXMLItem *strips = List(image, 1, "IConturLines");
    ASSERT_EQ(strips->Count(), 1);
    EXPECT_EQ(FindContur(strips, {460, 60, 540, 1340}), 0);
    const TXMLItem *bars = List(image, 1, "ResultL1");
    ASSERT_EQ(bars->Count(), 1);
    const TXMLItem *bar = bars->SubItems(0);
    EXPECT_NEAR(Field(bar, QStringLiteral("A1")), 90, 1e-9);
    EXPECT_NEAR(Field(bar, QStringLiteral("A2")), 90, 1e-9);
    EXPECT_NEAR(Field(bar, QStringLiteral("L")), 1282, 1e-9);
    EXPECT_EQ(Field(bar, QStringLiteral("KU1")), 2);

    // The sash fields: the W2 inner contour (40 .. 960) cut at 500 -+ 20.
    TXMLItem *sashFields = List(image, 2, "Conturs");
    ASSERT_EQ(sashFields->Count(), 2);
    EXPECT_EQ(FindContur(sashFields, {40, 40, 480, 1360}), 0);
    EXPECT_EQ(FindContur(sashFields, {520, 40, 960, 1360}), 1);
    // One vertex of each field starts an edge made by the impost.
    EXPECT_EQ(Field(line, QStringLiteral("CCount")), 2);

    // Regions of the impost bar lines (W 40), strip included.
    TXMLItem *regions = List(image, 1, "DConturs");
    ASSERT_EQ(regions->Count(), 3);
    EXPECT_EQ(FindContur(regions, {460, 0, 540, 1400}), 1);

    // Glazed in the frame: beads 60 from the frame and 40 from the axis,
    // glass 70 and 50.
    TXMLItem *beads = List(image, 5, "Conturs");
    ASSERT_EQ(beads->Count(), 2);
    EXPECT_EQ(FindContur(beads, {60, 60, 460, 1340}), 0);
    EXPECT_EQ(FindContur(beads, {540, 60, 940, 1340}), 1);
    TXMLItem *glass = List(image, 6, "Conturs");
    ASSERT_EQ(glass->Count(), 2);
    EXPECT_EQ(FindContur(glass, {70, 70, 450, 1330}), 0);
    EXPECT_EQ(FindContur(glass, {550, 70, 930, 1330}), 1);

    // Dimension marks of level 1: the frame and the impost's clipped ends.
    TXMLItem *xs = List(image, 1, "XList");
    TXMLItem *ys = List(image, 1, "YList");
    image.GetVertexCoors(List(image, 1, "Conturs"), List(image, 1, "Lines"), xs, ys, 0);
    QList<double> xValues;
    QList<double> yValues;
    for (int i = 0; i < xs->Count(); ++i)
        xValues.append(Field(xs->SubItems(i), QStringLiteral("Value")));
    for (int i = 0; i < ys->Count(); ++i)
        yValues.append(Field(ys->SubItems(i), QStringLiteral("Value")));
    EXPECT_EQ(xValues, (QList<double>{0, 500, 1000}));
    EXPECT_EQ(yValues, (QList<double>{0, 60, 1340, 1400}));
}

TEST(ZkImagePipeline, AFreshRaiseAndARaiseAfterAnEditAgree)
{
    // The derived lists that read the fields' profile records and inner
    // contours, as a fresh raise leaves them.
    const auto derived = [](TZkImage &Image) {
        QString text;
        for (const auto &[level, name] : {std::pair{1, "Conturs"}, {1, "ResultConturs"}, {2, "Conturs"},
                                          {5, "Conturs"}, {6, "Conturs"}})
            text += List(Image, level, name)->GetAsString();
        return text;
    };
    TZkImage image;
    BuildImpost(image);
    image.SetLevel(9);
    const QString fresh = derived(image);
    const TXMLItem *vertex = List(image, 1, "Conturs")->SubItems(0)->SubItems(0);
    EXPECT_EQ(Field(vertex, QStringLiteral("X_1")), 60);
    EXPECT_EQ(Field(vertex, QStringLiteral("Y_1")), 1340);

    // A frame vertex moved out and back: every block runs again, on fields
    // that now carry their records from the raises before.
    TXMLItem *x = List(image, 0, "Conturs")->SubItems(0)->SubItems(1)->NamedItem(QStringLiteral("X"));
    for (const double at : {1010.0, 1000.0}) {
        image.SetLevel(0);
        x->SetAsFloat(at);
        image.SetLevel(9);
    }
    EXPECT_EQ(derived(image), fresh);
}

TEST(ZkImagePipeline, RaisingAgainWithoutAChangeRebuildsNothing)
{
    TZkImage image;
    BuildImpost(image);
    image.SetLevel(9);
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(image.BlockRuns(n), 1) << n;
    image.ResetBlockRuns();
    image.SetLevel(0);
    image.SetLevel(9);
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(image.BlockRuns(n), 0) << n;

    // A frame vertex moved: every block runs again, each chained on the one below.
    image.ResetBlockRuns();
    image.SetLevel(0);
    List(image, 0, "Conturs")->SubItems(0)->SubItems(1)->NamedItem(QStringLiteral("Y"))->SetAsFloat(1500);
    image.SetLevel(9);
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(image.BlockRuns(n), 1) << n;

    // A glazing bar added: only the glass block runs.
    image.ResetBlockRuns();
    AddModelLine(List(image, 6, "Lines"), 250, 0, 250, 1400);
    image.SetLevel(0);
    image.SetLevel(9);
    for (int n = 0; n <= 5; ++n)
        EXPECT_EQ(image.BlockRuns(n), 0) << n;
    EXPECT_EQ(image.BlockRuns(6), 1);
}

// The hashes are taken again from what the elements hold at each call: a text
// of the same length, an attribute, a renamed or a removed child all count,
// and so does a profile record that a vertex refers to.
TEST(ZkImagePipeline, LevelHashesFollowEveryChangeOfText)
{
    TZkImage image;
    BuildImpost(image);
    image.SetLevel(9);
    TXMLItem *fields = List(image, 1, "Conturs");
    TXMLItem *vertex = fields->SubItems(0)->SubItems(0);
    TXMLItem *record = image.GetConfigRecord(vertex);
    const auto expected = [&](quint32 Seed, const TXMLItem *Item) {
        return CRC32OfChars(Seed, Item->GetAsString());
    };
    const std::function<void()> edits[] = {
        [&] { vertex->NamedItem(QStringLiteral("X"))->SetText(QStringLiteral("1")); },
        [&] { vertex->NamedItem(QStringLiteral("X"))->SetText(QStringLiteral("2")); },
        [&] { vertex->Params().append(QStringLiteral("a=1")); },
        [&] { vertex->SubItems(0)->SetName(QStringLiteral("Q")); },
        [&] { vertex->Delete(vertex->Count() - 1); },
        [&] { fields->New(QStringLiteral("Item")); },
    };
    for (const auto &edit : edits) {
        const quint32 before = image.HashItem(11, fields, false);
        EXPECT_EQ(before, expected(11, fields));
        edit();
        EXPECT_EQ(image.HashItem(11, fields, false), expected(11, fields));
        EXPECT_NE(image.HashItem(11, fields, false), before);
    }
    const quint32 withRecord = image.HashItem(7, fields->SubItems(0), true);
    EXPECT_EQ(withRecord, image.HashConfigRefs(expected(7, fields->SubItems(0)), fields->SubItems(0)));
    record->NamedItem(QStringLiteral("WR"))->SetText(QStringLiteral("61"));
    EXPECT_NE(image.HashItem(7, fields->SubItems(0), true), withRecord);
}

TEST(ZkImagePipeline, ResizedFrameStretchesTheImpostsOfChangedFieldsOnly)
{
    TZkImage image;
    LoadTestConfig(image);
    AddFrame(image, {{100, 1400}, {1100, 1400}, {1100, 0}, {100, 0}});
    AddModelLine(List(image, 1, "Lines"), 600, 0, 600, 1400);
    image.SetLevel(9);
    image.SetLevel(0);
    TXMLItem *frame = List(image, 0, "Conturs")->SubItems(0);
    frame->SubItems(1)->NamedItem(QStringLiteral("X"))->SetAsFloat(2100);
    frame->SubItems(2)->NamedItem(QStringLiteral("X"))->SetAsFloat(2100);
    image.SetLevel(1);
    // The field 100 .. 1100 became 100 .. 2100: X 600 -> (600 - 100) x 2 + 100.
    TXMLItem *line = List(image, 1, "Lines")->SubItems(0);
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("XN")), 1100);
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("XK")), 1100);
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("YN")), 60);
    EXPECT_DOUBLE_EQ(Field(line, QStringLiteral("YK")), 1340);
}

TEST(ZkImagePipeline, LevelValuesOutsideTheRangeAreIgnored)
{
    TZkImage image;
    BuildFrame(image);
    image.SetSelectType(5);
    for (int value : {7, 8, 10, -1}) {
        image.SetLevel(value);
        EXPECT_EQ(image.Level(), 0);
        EXPECT_EQ(image.SelectType(), 5);
    }
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(image.BlockRuns(n), 0);
    // Going down only resets the modes.
    image.SetLevel(3);
    image.ResetBlockRuns();
    image.SetDefLineName(QStringLiteral("x"));
    image.SetSelectType(5);
    image.SetLevel(1);
    EXPECT_EQ(image.Level(), 1);
    EXPECT_EQ(image.SelectType(), 0);
    EXPECT_TRUE(image.DefLineName().isEmpty());
    EXPECT_EQ(image.BlockRuns(0), 0);
}

TEST(ZkImagePipeline, TinyFrameGivesNoFieldsAndAFailingBlockRunsAgain)
{
    TZkImage image;
    LoadTestConfig(image);
    AddFrame(image, {{0, 1}, {1000, 1}, {1000, 0}, {0, 0}});
    image.SetLevel(9);
    EXPECT_EQ(List(image, 1, "Conturs")->Count(), 0);
    EXPECT_EQ(List(image, 6, "Conturs")->Count(), 0);

    // A value the tree cannot read as a number stops the block that reads it
    // (here the frame block, reading the drawn points of a frame line).
    TZkImage broken;
    BuildFrame(broken);
    TXMLItem *line = AddModelLine(List(broken, 0, "Lines"), 500, 0, 500, 1400);
    line->NamedItem(QStringLiteral("XN"))->SetText(QStringLiteral("abc"));
    EXPECT_ANY_THROW(broken.SetLevel(9));
    EXPECT_EQ(broken.Level(), 0);
    EXPECT_EQ(broken.BlockRuns(0), 1);
    EXPECT_TRUE(List(broken, 0, "Cache")->Text().isEmpty());
    line->NamedItem(QStringLiteral("XN"))->SetAsFloat(500);
    broken.SetLevel(9);
    EXPECT_EQ(broken.BlockRuns(0), 2);
    EXPECT_EQ(List(broken, 1, "Conturs")->Count(), 2);
}

TEST(ZkImagePipeline, LinesOutsideTheFrameAreDroppedOnAUsersLevelChange)
{
    TZkImage image;
    BuildImpost(image);
    AddModelLine(List(image, 1, "Lines"), 1500, 100, 1500, 1300);
    image.SetLevel(1);
    image.SetInteractive(true);
    image.SetLevel(2);
    EXPECT_EQ(List(image, 1, "Lines")->Count(), 1);
}

TEST(ZkImageConturBars, ButtJointsLetTheVerticalBarsRunThrough)
{
    TZkImage image;
    LoadTestConfig(image);
    image.SetLevel(1);
    TXMLItem *field = AddContur(List(image, 1, "Conturs"), {{0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}});
    image.SetConfig();
    for (int v = 0; v < 4; ++v)
        image.GetConfigRecord(field->SubItems(v))->NamedItem(QStringLiteral("NAME"))->SetText(QStringLiteral("FrameB"));
    for (int v = 0; v < 4; ++v) {
        TXMLItem *record = image.GetConfigRecord(field->SubItems(v));
        record->NamedItem(QStringLiteral("DP"))->SetAsInteger(0);
    }
    image.SetConfig();
    TXMLItem *records = List(image, 1, "Records");
    TXMLItem *inner = List(image, 1, "Inner");
    image.DrawContur(false, 0, field, inner->New(QStringLiteral("C")), QStringLiteral("WR"), QString(),
                     records, nullptr, 1);
    ASSERT_EQ(records->Count(), 4);
    // The top bar butts between the verticals' inner sides (60 .. 940); the
    // right bar runs through from corner to corner.
    const TXMLItem *top = FindRecord(records, 60, 1000, 940, 1000);
    ExpectBars(top, 90, 90, 880, 880);
    EXPECT_EQ(Field(top, QStringLiteral("T1")), 2);
    const TXMLItem *right = FindRecord(records, 1000, 1000, 1000, 0);
    ExpectBars(right, 90, 90, 1000, 1000);
    EXPECT_EQ(Field(right, QStringLiteral("T1")), 4);
    // The inner contour does not depend on the joints.
    EXPECT_EQ(FindContur(inner, {60, 60, 940, 940}), 0);
}

TEST(ZkImageConturBars, WidthZeroAndShortEdges)
{
    TZkImage image;
    image.SetLevel(1);
    TXMLItem *conturs = List(image, 1, "Conturs");
    // A chamfer 14 long across a corner, with bars 60 wide: its bar's cuts
    // cross, so the inner contour leaves it out (the top and right inner
    // sides meet at (940, 940)), while the result pass keeps its record.
    TXMLItem *contur = AddContur(conturs, {{0, 1000}, {990, 1000}, {1000, 990}, {1000, 0}, {0, 0}});
    image.SetConfig();
    for (int v = 0; v < contur->Count(); ++v)
        image.GetConfigRecord(contur->SubItems(v))->NamedItem(QStringLiteral("WR"))->SetAsFloat(60);
    TXMLItem *records = List(image, 1, "Records");
    TXMLItem *inner = List(image, 1, "Inner");
    image.DrawContur(false, 0, contur, inner->New(QStringLiteral("C")), QStringLiteral("WR"), QString(),
                     records, nullptr, 1);
    EXPECT_EQ(records->Count(), 5);
    EXPECT_EQ(inner->SubItems(0)->Count(), 4);
    EXPECT_EQ(FindContur(inner, {60, 60, 940, 940}), 0);

    // Width 0: square cuts.
    TZkImage bare;
    TXMLItem *square = AddContur(List(bare, 1, "Conturs"), {{0, 100}, {100, 100}, {100, 0}, {0, 0}});
    TXMLItem *out = List(bare, 1, "Records");
    bare.DrawContur(false, 0, square, nullptr, QStringLiteral("WR"), QString(), out, nullptr, 1);
    ASSERT_EQ(out->Count(), 4);
    ExpectBars(out->SubItems(0), 90, 90, 100, 100);
}

namespace {

// Counts what the model hands to the editor's half.
class CountingView : public ZkImageView {
public:
    void Paint(TZkImage &) override { ++Paints; }
    void MakeAlign(TZkImage &) override { ++Aligns; }
    void EditLineProperties(TZkImage &Image, bool) override { Image.SetDefLineName(QStringLiteral("Impost")); }
    void EditBarProperties(TZkImage &) override {}
    void DrawBar(TZkImage &, const TXMLItem &Bar, int) override
    {
        ++Bars;
        const TXMLItem *points = Bar.SubItems(Bar.IndexOfName(QStringLiteral("Points")));
        Corners += points->Count();
    }
    double TextHeight(const QString &) override { return 0; }
    double TextWidth(const QString &) override { return 0; }
    void PrintSizeRec(TZkImage &, TXMLItem *) override {}
    int Paints = 0;
    int Aligns = 0;
    int Bars = 0;
    int Corners = 0;
};

} // namespace

TEST(ZkImageConturBars, PaintingGoesThroughTheViewAndMissingRecordsGiveWidthZero)
{
    TZkImage image;
    CountingView view;
    image.SetView(&view);
    TXMLItem *contur = AddContur(List(image, 1, "Conturs"), {{0, 100}, {100, 100}, {100, 0}, {0, 0}});
    // A profile record that does not exist reads as width 0: square cuts.
    contur->SubItems(0)->NamedItem(QStringLiteral("ConfigID"))->SetAsInteger(42);
    TXMLItem *records = List(image, 1, "Records");
    image.DrawContur(true, 0, contur, nullptr, QStringLiteral("WR"), QString(), records, nullptr, 1);
    EXPECT_EQ(view.Bars, 4);
    EXPECT_EQ(view.Corners, 16);
    ExpectBars(FindRecord(records, 0, 100, 100, 100), 90, 90, 100, 100);

    image.UpdateDrawing(false);
    EXPECT_EQ(view.Paints, 0);
    image.UpdateDrawing(true);
    EXPECT_EQ(view.Paints, 1);
    EXPECT_EQ(view.Aligns, 2); // the configuration runs the alignment last

    // Arming a line asks the view for its configuration.
    image.AddNewLine(10, 10);
    EXPECT_TRUE(image.SetupLine());
    EXPECT_EQ(image.DefLineName(), QStringLiteral("Impost"));
}
