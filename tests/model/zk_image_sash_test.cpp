// Sash, shtulp and opening levels on reference models.
//
// Widths of the Config fixture used here (mm): frame edges (R1) WR 60, W2 40,
// W5 60, W6 70; impost (L1) W 40, W2 20, W5 40, W6 50; shtulp (L1_1) W2 10;
// sash edges (R2) W3 70, W4 70, W5 70, W6 80, WF -8; glazing bar (L6) W 10,
// WR 10. All joints mitred. Expected values are worked out by hand from these.

#include "model_test_support.h"

#include "foundation/xml/xml_item.h"
#include "model/shtulp_prompt.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TXMLItem *List(TZkImage &Image, int Level, const char *Name)
{
    return LevelList(Image, Level, QString::fromLatin1(Name));
}

int Code(TXMLItem *Codes, int Index)
{
    const int at = Codes->IndexOfName(QLatin1Char('S') + QString::number(Index));
    return at >= 0 ? Codes->SubItems(at)->AsInteger() : 0;
}

// Model 3: 1000 x 1400 with a horizontal impost at Y 1000 and a vertical one
// at X 500 below it. The sash fields (W2): top 40 .. 960 x 1020 .. 1360,
// bottom left 40 .. 480 x 40 .. 980, bottom right 520 .. 960 x 40 .. 980.
// The bottom left field is a tilt-and-turn sash (code 9).
void BuildTurnTilt(TZkImage &Image)
{
    LoadTestConfig(Image);
    AddRectFrame(Image, 1000, 1400);
    AddModelLine(List(Image, 1, "Lines"), 0, 1000, 1000, 1000);
    AddModelLine(List(Image, 1, "Lines"), 500, 0, 500, 1000);
    Image.SetLevel(2);
    Image.SetSashCode(9);
    Image.SetupSashCode(200, 500);
}

class AnsweringPrompt : public ShtulpPrompt {
public:
    explicit AnsweringPrompt(int Answer)
        : FAnswer(Answer)
    {
        SetShtulpPrompt(this);
    }
    ~AnsweringPrompt() override { SetShtulpPrompt(nullptr); }
    int Ask(bool LeftEnabled, bool RightEnabled) override
    {
        ++Asked;
        Left = LeftEnabled;
        Right = RightEnabled;
        return FAnswer;
    }
    int Asked = 0;
    bool Left = false;
    bool Right = false;

private:
    int FAnswer;
};

// Model 4: 1000 x 1400 with a vertical impost at X 500 between a left turn
// sash (code 1) and a right turn sash (code 2).
void BuildPair(TZkImage &Image)
{
    LoadTestConfig(Image);
    AddRectFrame(Image, 1000, 1400);
    AddModelLine(List(Image, 1, "Lines"), 500, 0, 500, 1400);
    Image.SetLevel(2);
    SetSashCodeAt(Image, 2, 0, 1);
    SetSashCodeAt(Image, 2, 1, 2);
}

} // namespace

TEST(ZkImageSash, TurnTiltSashModel)
{
    TZkImage image;
    BuildTurnTilt(image);
    TXMLItem *sashes = List(image, 2, "Conturs");
    ASSERT_EQ(sashes->Count(), 3);
    EXPECT_EQ(FindContur(sashes, {40, 1020, 960, 1360}), 0);
    EXPECT_EQ(FindContur(sashes, {40, 40, 480, 980}), 1);
    EXPECT_EQ(FindContur(sashes, {520, 40, 960, 980}), 2);
    EXPECT_EQ(Code(List(image, 2, "SashCodes"), 1), 9);
    image.SetLevel(9);

    // Sash bars (W3 70) for the opening sash only: its top bar runs on the
    // field's top edge with the inner corners 70 in.
    const TXMLItem *bars = List(image, 2, "ResultR2");
    ASSERT_EQ(bars->Count(), 4);
    const TXMLItem *top = FindRecord(bars, 40, 980, 480, 980);
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(Field(top, QStringLiteral("LAxis")), 440, 1e-6);
    EXPECT_NEAR(Field(top, QStringLiteral("A1")), 45, 1e-6);
    EXPECT_NEAR(Field(top, QStringLiteral("A2")), 45, 1e-6);
    EXPECT_NE(FindRecord(bars, 40, 40, 40, 980), nullptr);
    EXPECT_EQ(FindContur(List(image, 2, "ResultConturs"), {110, 110, 410, 910}), 1);
    // Outer contours (WF -8): 8 outwards.
    EXPECT_EQ(FindContur(List(image, 2, "FSashConturs"), {32, 32, 488, 988}), 1);

    // Level 3: the opening sash; level 4: the field inside it (W4 70).
    TXMLItem *openingSashes = List(image, 3, "Conturs");
    ASSERT_EQ(openingSashes->Count(), 1);
    EXPECT_EQ(FindContur(openingSashes, {40, 40, 480, 980}), 0);
    EXPECT_EQ(List(image, 3, "NOS")->NamedItem(QStringLiteral("S2"))->AsInteger(), 1);
    TXMLItem *inner = List(image, 4, "Conturs");
    ASSERT_EQ(inner->Count(), 1);
    EXPECT_EQ(FindContur(inner, {110, 110, 410, 910}), 0);

    // Bead openings: frame fields 60 from the frame and 40 from the imposts,
    // valued 1; the field in the sash 70 in from the sash, valued 2.
    TXMLItem *beads = List(image, 5, "Conturs");
    ASSERT_EQ(beads->Count(), 3);
    EXPECT_EQ(FindContur(beads, {60, 1040, 940, 1340}), 0);
    EXPECT_EQ(FindContur(beads, {110, 110, 410, 910}), 1);
    EXPECT_EQ(FindContur(beads, {540, 60, 940, 960}), 2);
    EXPECT_EQ(beads->SubItems(0)->Text(), QStringLiteral("1"));
    EXPECT_EQ(beads->SubItems(1)->Text(), QStringLiteral("2"));
    EXPECT_EQ(beads->SubItems(2)->Text(), QStringLiteral("1"));
    // Glass: 70 from the frame, 50 from the imposts, 80 from the sash.
    TXMLItem *glass = List(image, 6, "Conturs");
    ASSERT_EQ(glass->Count(), 3);
    EXPECT_EQ(FindContur(glass, {70, 1050, 930, 1330}), 0);
    EXPECT_EQ(FindContur(glass, {120, 120, 400, 900}), 1);
    EXPECT_EQ(FindContur(glass, {550, 70, 930, 950}), 2);
    TXMLItem *overlay = List(image, 5, "Overlay_5_2");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(overlay->NamedItem(QString::number(i))->AsInteger(), i);

    // The frame field's bottom corners: nearest sash vertices (40, 40) of
    // the tilt-and-turn sash and (960, 40) of the fixed one, 40 x sqrt 2 away.
    const TXMLItem *info = List(image, 1, "STVContursInfo")->SubItems(0);
    EXPECT_EQ(Field(info, QStringLiteral("LS")), 9);
    EXPECT_EQ(Field(info, QStringLiteral("RS")), 0);
    EXPECT_NEAR(Field(info, QStringLiteral("LD")), 40 * std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(Field(info, QStringLiteral("RD")), 40 * std::sqrt(2.0), 1e-6);

    // The region of the impost bars that holds the sash knows it.
    TXMLItem *regions = List(image, 1, "FubConturs");
    const int region = FindContur(regions, {0, 0, 460, 960});
    ASSERT_GE(region, 0);
    TXMLItem *entry = List(image, 1, "FubSashCodes")->NamedItem(QLatin1Char('S') + QString::number(region));
    EXPECT_EQ(entry->AsInteger(), 9);
    EXPECT_EQ(entry->NamedItem(QStringLiteral("NOS"))->AsInteger(), 2);
}

TEST(ZkImageSash, SashCodesFollowTheirFieldOnlyOnAUsersChange)
{
    for (const bool interactive : {false, true}) {
        TZkImage image;
        BuildTurnTilt(image);
        image.SetLevel(9);
        image.SetLevel(1);
        // A vertical impost in the top field splits it in two before the others.
        AddModelLine(List(image, 1, "Lines"), 500, 1000, 500, 1400);
        image.SetInteractive(interactive);
        image.SetLevel(9);
        TXMLItem *sashes = List(image, 2, "Conturs");
        ASSERT_EQ(sashes->Count(), 4);
        EXPECT_EQ(FindContur(sashes, {40, 40, 480, 980}), 2);
        TXMLItem *codes = List(image, 2, "SashCodes");
        // The user's change carries the code to the field's new number; a
        // rebuild by the program keeps it on the number.
        EXPECT_EQ(Code(codes, 2), interactive ? 9 : 0) << interactive;
        EXPECT_EQ(Code(codes, 1), interactive ? 0 : 9) << interactive;
    }
}

TEST(ZkImageSash, ShtulpQuestionIsAskedOnceAndMakesTheImpostAShtulp)
{
    AnsweringPrompt prompt(ShtulpPrompt::LeftResult);
    TZkImage image;
    BuildPair(image);
    image.SetInteractive(true);
    image.SetLevel(9);
    EXPECT_EQ(prompt.Asked, 1);
    EXPECT_TRUE(prompt.Left);
    EXPECT_TRUE(prompt.Right);
    TXMLItem *line = List(image, 1, "Lines")->SubItems(0);
    EXPECT_EQ(Field(line, QStringLiteral("LType")), 1);
    EXPECT_EQ(Field(line, QStringLiteral("IfSetShtulpAuto")), 1);
    EXPECT_EQ(image.DConfig()->NamedItem(QStringLiteral("MarkID"))->AsInteger(), 0);
    // The left sash meets the shtulp with its right side (going down): role
    // 1; the right sash with its left side (going up): role 2.
    TXMLItem *roles = List(image, 2, "Shtulp");
    EXPECT_EQ(Code(roles, 0), 1);
    EXPECT_EQ(Code(roles, 1), 2);
    EXPECT_EQ(roles->NamedItem(QStringLiteral("S0"))->NamedItem(QStringLiteral("LI"))->AsInteger(), 1);

    // Raised again: no second question, and the shtulp's own profile (W2 10)
    // shapes the sash fields.
    image.SetLevel(1);
    image.SetLevel(9);
    EXPECT_EQ(prompt.Asked, 1);
    EXPECT_EQ(FindContur(List(image, 2, "Conturs"), {40, 40, 490, 1360}), 0);
    EXPECT_EQ(FindContur(List(image, 2, "Conturs"), {510, 40, 960, 1360}), 1);
}

TEST(ZkImageSash, WithoutAUserNoQuestionIsAskedAndTheImpostStays)
{
    AnsweringPrompt prompt(ShtulpPrompt::LeftResult);
    TZkImage image;
    BuildPair(image);
    image.SetLevel(9);
    EXPECT_EQ(prompt.Asked, 0);
    EXPECT_EQ(Field(List(image, 1, "Lines")->SubItems(0), QStringLiteral("LType")), 0);
    TXMLItem *roles = List(image, 2, "Shtulp");
    EXPECT_EQ(Code(roles, 0), 0);
    EXPECT_EQ(Code(roles, 1), 0);
    // Both opening sashes keep their bar records.
    EXPECT_EQ(List(image, 2, "ResultR2")->Count(), 8);
}

TEST(ZkImageSash, ArchedFrameWithAGlazingBar)
{
    TZkImage image;
    LoadTestConfig(image);
    // A half circle of radius 500 over the top: the frame reaches Y 1500.
    AddFrame(image, {{0, 1000, 500}, {1000, 1000}, {1000, 0}, {0, 0}});
    AddModelLine(List(image, 6, "Lines"), 500, 0, 500, 1500);
    image.SetLevel(9);
    EXPECT_EQ(Field(List(image, 0, "Params"), QStringLiteral("YMAX")), 1500);

    // The arched bar: 500 pi along its outer edge, its inner edge the
    // concentric arc of radius 440 ending at (940, 1000).
    const TXMLItem *arch = FindRecord(List(image, 1, "ResultR1"), 0, 1000, 1000, 1000);
    ASSERT_NE(arch, nullptr);
    EXPECT_NEAR(Field(arch, QStringLiteral("LAxis")), 500 * M_PI, 1e-6);
    EXPECT_EQ(Field(arch, QStringLiteral("R")), 500);
    const TXMLItem *points = arch->SubItems(arch->IndexOfName(QStringLiteral("Points")));
    EXPECT_NEAR(Field(points->SubItems(2), QStringLiteral("X")), 940, 1e-3);
    EXPECT_NEAR(Field(points->SubItems(2), QStringLiteral("Y")), 1000, 1e-3);
    EXPECT_NEAR(Field(points->SubItems(2), QStringLiteral("R")), -440, 1e-9);

    // The glass (W6 70): radius 430, reaching Y 1430.
    TXMLItem *glass = List(image, 6, "Conturs");
    ASSERT_EQ(glass->Count(), 1);
    EXPECT_EQ(FindContur(glass, {70, 70, 930, 1430}), 0);
    EXPECT_NEAR(Field(glass->SubItems(0)->SubItems(0), QStringLiteral("R")), 430, 1e-9);

    // The glazing bar runs from the glass bottom to the arc, meeting an edge
    // running left (4) and an arc running right (2 + 10).
    TXMLItem *bar = List(image, 6, "Lines")->SubItems(0);
    EXPECT_NEAR(Field(bar, QStringLiteral("Y1")), 70, 1e-6);
    EXPECT_NEAR(Field(bar, QStringLiteral("Y2")), 1430, 1e-6);
    EXPECT_EQ(Field(bar, QStringLiteral("V1Type")), 4);
    EXPECT_EQ(Field(bar, QStringLiteral("V2Type")), 12);

    // Two panes beside the bar's strip (WR 10); their arcs end at
    // X 500 -+ 10, at Y 1000 + sqrt(430^2 - 10^2).
    const double edge = 1000 + std::sqrt(430.0 * 430.0 - 100.0);
    TXMLItem *panes = List(image, 6, "IConturs");
    ASSERT_EQ(panes->Count(), 2);
    EXPECT_EQ(FindContur(panes, {70, 70, 490, edge}), 0);
    EXPECT_EQ(FindContur(panes, {510, 70, 930, edge}), 1);
    TXMLItem *strips = List(image, 6, "IConturLines");
    ASSERT_EQ(strips->Count(), 1);
    EXPECT_EQ(FindContur(strips, {490, 70, 510, 1430}), 0);

    // Dimension marks of the frame include the arc's top.
    TXMLItem *xs = List(image, 0, "XList");
    TXMLItem *ys = List(image, 0, "YList");
    image.GetVertexCoors(List(image, 0, "Conturs"), nullptr, xs, ys, 0);
    ASSERT_EQ(ys->Count(), 3);
    EXPECT_EQ(Field(ys->SubItems(2), QStringLiteral("Value")), 1500);
}
