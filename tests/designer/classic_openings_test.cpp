// The opening pass of the classic drawing and its contour set-up: bead
// offsets, glass fills, bead pieces and glass labels.

#include "classic_window_fixture.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_panel.h"
#include "calc/state/calc_state.h"
#include "designer/classic/classic_contour.h"
#include "designer/classic/classic_picture.h"
#include "foundation/format_settings.h"
#include "foundation/process_flags.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <functional>
#include <numbers>

namespace {

// Colours as the recording canvas stores them, to be compared with the FillColor and PenColor of
// an operation.
constexpr quint32 VclGlass = 0xF0CAA6;
constexpr quint32 VclGrey = 0x808080;
constexpr quint32 VclWhite = 0xFFFFFF;

class ClassicOpeningsTest : public ClassicWindowTest {
protected:
    ClassicOpeningsTest()
    {
        SetDecimalSeparator(QLatin1Char('.'));
        // Outlines of an earlier drawing must go, because some tests check that a Shtap_N item
        // does not exist.
        ContourDoc().Clear();
        LoadClassicWindow();
    }
    // The switch outlives the test object, so it is put back here, where it also happens after a
    // failed assertion.
    ~ClassicOpeningsTest() override { Flags().DisablePanesFill = false; }

    // The polygons drawn with that fill.
    std::vector<CanvasOp> Filled(quint32 Colour, ZkBrush Style) const
    {
        std::vector<CanvasOp> found;
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Polygon))
            if (op.FillColor == Colour && op.FillStyle == Style)
                found.push_back(op);
        return found;
    }

    // The white polygons outlined in the detail colour: the bead pieces.
    int BeadPieces() const
    {
        int pieces = 0;
        // All three conditions are needed: glass has another fill colour, and a hatched panel has
        // a grey fill and another brush.
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Polygon))
            pieces += op.PenColor == VclGrey && op.FillColor == VclWhite && op.FillStyle == ZkBrush::bsSolid;
        return pieces;
    }

    // Adds one row to curkompl for the opening given in PAR1. Type 6 lengthens that opening's
    // label by "/FL"; type -1 has its MAT text drawn as a separate text.
    void AddAddition(int Tip, int Opening, const QString &Text = QString())
    {
        DataSet &additions = Calc().Environment().curkompl();
        additions.Append();
        additions.FieldByName(QStringLiteral("TIP"))->SetAsInteger(Tip);
        additions.FieldByName(QStringLiteral("PAR1"))->SetAsInteger(Opening);
        additions.FieldByName(QStringLiteral("MAT"))->SetAsString(Text);
        additions.Post();
    }
};

} // namespace

TEST_F(ClassicOpeningsTest, BeadOffsetsByOpeningAndEdge)
{
    // Offsets apart from one another, over the window's own.
    CalcPanelState &panel = Fixture.Panel().State();
    // All eight values differ, so an offset taken from the wrong field cannot match by chance.
    const auto setOffsets = [&] {
        panel.otshrg = 61;
        panel.otshig = 41;
        panel.otshpg = 65;
        panel.otshro = 71;
        panel.otshio = 42;
        panel.otshtvni = 43;
        panel.otshshtg = 44;
        panel.otshpo = 75;
    };
    TLineModel &model = Calc().LineModel;
    struct Case {
        const char *Name;
        // Arrange changes the model only when the loop calls it, after the reload, so no case
        // affects another.
        std::function<void()> Arrange;
        int Opening;
        int Edge;
        double Offset;
    };
    // Edges count clockwise from the top: for opening 1 edge 1 is the impost and edge 2 the
    // bottom, while the sash meets the impost with its edge 3.
    const Case cases[] = {
        {"fixed glass in the frame, frame edge", [] {}, 1, 0, 61},
        {"fixed glass in the frame, impost edge", [] {}, 1, 1, 41},
        {"sash, frame edge", [] {}, 2, 0, 71},
        {"sash, impost edge", [] {}, 2, 3, 42},
        {"sash, a sash's impost line", [&] { model.Lines(1).nastvor = true; }, 2, 3, 43},
        {"fixed glass, a sash's impost line takes the impost's", [&] { model.Lines(1).nastvor = true; }, 1, 1, 41},
        {"fixed glass, shtulp", [&] { model.Lines(1).shtulp = true; }, 1, 1, 44},
        {"sash, shtulp", [&] { model.Lines(1).shtulp = true; }, 2, 3, 44},
        {"fixed glass, special edge", [&] { model.CollectSpecialEdges(); }, 1, 2, 65},
        {"sash, special edge", [&] { model.CollectSpecialEdges(); }, 2, 2, 75},
        {"a special edge on an impost line wins",
         [&] {
             // A second line is laid along the bottom side, from 0 to 1200 at 1400. Edge 2 is then
             // both special and on an impost line, and must give 65, not the impost's 41.
             model.CollectSpecialEdges();
             model.SetLineCount(2);
             model.Lines(2) = model.Lines(1);
             model.Lines(2).X1 = 0;
             model.Lines(2).Y1 = model.Lines(2).Y2 = 1400;
             model.Lines(2).X2 = 1200;
         },
         1, 2, 65},
        {"never on an arc",
         [&] {
             // The edge is collected as special first and bent afterwards; as an arc it falls back
             // to the frame's 61.
             model.CollectSpecialEdges();
             model.Regions(1)[2].R = -900;
         },
         1, 2, 61},
        {"glass in a sash takes the sash's even when fixed",
         [&] {
             // Opening 3 copies the sash's outline but carries the fixed code. The result 71
             // instead of 61 shows that the code alone does not decide.
             model.SetCConturS(3);
             model.Regions(3) = model.Regions(2);
             model.SetSashCodeByNOS(3, TLineModel::FixedGlazingCode);
         },
         3, 0, 71},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Loading comes first, because it brings back the window's own values; the test offsets go
        // over them, and the case's change comes last.
        LoadClassicWindow();
        setOffsets();
        c.Arrange();
        EXPECT_DOUBLE_EQ(BeadEdgeOffset(model, panel, c.Opening, c.Edge), c.Offset);
    }
}

TEST_F(ClassicOpeningsTest, GlassIsFilledPanelsHatchedAndNothingFilledWithTheFillSwitchOn)
{
    Record(Redraw());
    EXPECT_EQ(Filled(VclGlass, ZkBrush::bsSolid).size(), 2u);
    // Four pieces an opening, and the impost's two bead strips.
    EXPECT_EQ(BeadPieces(), 10);

    // The p in the name turns opening 1 into a panel, so one glass fill gives way to one hatched
    // polygon.
    Calc().CalcPanes[1].name = QStringLiteral("4-p-4");
    Record(Redraw());
    EXPECT_EQ(Filled(VclGrey, ZkBrush::bsDiagCross).size(), 1u);
    EXPECT_EQ(Filled(VclGlass, ZkBrush::bsSolid).size(), 1u);

    // The switch drops the glass fill only; the count of bead pieces stays at 10.
    Flags().DisablePanesFill = true;
    Record(Redraw());
    EXPECT_TRUE(Filled(VclGlass, ZkBrush::bsSolid).empty());
    EXPECT_EQ(Filled(VclGrey, ZkBrush::bsDiagCross).size(), 1u) << "a panel is hatched still";
    EXPECT_EQ(BeadPieces(), 10);
}

TEST_F(ClassicOpeningsTest, AnUnglazedOpeningGetsItsBeadContourAndLabelOnly)
{
    // Opening 1 keeps its outline and label but loses its glass fill and its four bead pieces: 10
    // - 4 = 6.
    Calc().LineModel.SetPaneActive(1, false);
    ClassicDrawingParams params = Redraw();
    params.ShowUnglazedOpenings = true;
    Record(params);
    EXPECT_EQ(ContourItem(QStringLiteral("Shtap_1"))->SubItemCount(), 4);
    EXPECT_TRUE(Texts().contains(QStringLiteral("1(4-16-4)")));
    EXPECT_EQ(Filled(VclGlass, ZkBrush::bsSolid).size(), 1u);
    EXPECT_EQ(BeadPieces(), 6);
}

TEST_F(ClassicOpeningsTest, AnOpeningWithoutAGlassUnitIsNeitherFilledNorSized)
{
    // With one pane for two openings, the second has no glass unit: its size and fill are missing,
    // its label stays.
    Calc().PaneCount = 1;
    ClassicDrawing().ShowAllOpenings = true;
    Record(Redraw());
    const QStringList texts = Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("480*1260")));
    EXPECT_FALSE(texts.contains(QStringLiteral("380*1160")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2(4-16-4)")));
    EXPECT_EQ(Filled(VclGlass, ZkBrush::bsSolid).size(), 1u);
}

TEST_F(ClassicOpeningsTest, LabelsCarryTheAdditionsOfTheirOpening)
{
    // The same addition twice is not merged: opening 1 gets "/FL/FL", opening 2 one "/FL".
    AddAddition(6, 1);
    AddAddition(6, 1);
    AddAddition(6, 2);
    AddAddition(-1, 2, QStringLiteral("Note"));
    Record(Redraw());
    const QStringList texts = Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("1(4-16-4)/FL/FL")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2(4-16-4)/FL")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Note")));
}

TEST_F(ClassicOpeningsTest, SashSizesOfTheSashViewStandAboveTheLabel)
{
    ClassicDrawing().ShowSashOpeningSizes = true;
    Record(Redraw());
    EXPECT_TRUE(Texts().contains(QStringLiteral("540*1360")));
}

TEST_F(ClassicOpeningsTest, ARegionFilterSkipsOpeningsOutsideIt)
{
    ClassicDrawing().RegionFilter = 1;
    Record(Redraw());
    const QStringList texts = Texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("1(4-16-4)")));
    EXPECT_FALSE(texts.contains(QStringLiteral("2(4-16-4)")));
    // FindItem is used because it returns null for an absent name, whereas ContourItem would
    // supply an item.
    EXPECT_EQ(FindItem(ContourDoc().Root(), QStringLiteral("Shtap_2")), nullptr);
}

TEST_F(ClassicOpeningsTest, ARegionWithoutTwoDistinctVerticesIsSkipped)
{
    // Three equal points leave no edge with a direction to offset, so the opening is passed over;
    // opening 2 is drawn as usual.
    Calc().LineModel.Regions(1) = {{100, 100, 0, 0}, {100, 100, 0, 0}, {100, 100, 0, 0}};
    Record(Redraw());
    EXPECT_FALSE(Texts().contains(QStringLiteral("1(4-16-4)")));
    EXPECT_TRUE(Texts().contains(QStringLiteral("2(4-16-4)")));
    EXPECT_EQ(FindItem(ContourDoc().Root(), QStringLiteral("Shtap_1")), nullptr);
}

TEST_F(ClassicOpeningsTest, TheCornersOfARectangleAreAQuarterOrThreeQuartersOfPi)
{
    Record(Redraw());
    const TXMLItem *outline = ContourItem(QStringLiteral("Shtap_1"));
    ASSERT_EQ(outline->SubItemCount(), 4);
    for (int i = 0; i < outline->SubItemCount(); ++i) {
        // The angles are in radians, half of a right corner or its supplement: 45 or 135 degrees.
        const double a = Num(outline->SubItems(i), QStringLiteral("a"));
        EXPECT_TRUE(std::abs(a - std::numbers::pi / 4) < 1e-9 || std::abs(a - 3 * std::numbers::pi / 4) < 1e-9)
            << a;
    }
}
