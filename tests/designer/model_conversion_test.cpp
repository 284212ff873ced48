// The conversions between the graphic editor's model and the classic line
// model, checked against the models worked out by hand.

#include "classic_tools_fixture.h"

#include "calc/model_file/model_file_globals.h"
#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "designer/designer_seams.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>

namespace {

using Points = std::vector<LinePoint>;

// The points sorted by X, then Y, for comparisons that do not care where an
// outline starts.
Points Sorted(Points List)
{
    std::sort(List.begin(), List.end(), [](LinePoint A, LinePoint B) { return A.X != B.X ? A.X < B.X : A.Y < B.Y; });
    return List;
}

// A region's vertices without the closing repeat.
Points RegionPoints(const TLineModel &Model, int Region)
{
    Points points;
    const RegionVertices &vertices = Model.Regions(Region);
    for (std::size_t j = 0; j + 1 < vertices.size(); ++j)
        points.push_back({vertices[j].X, vertices[j].Y});
    return Sorted(points);
}

Points ContourPoints(const TXMLItem *Contour)
{
    Points points;
    for (int j = 0; j < Contour->Count(); ++j)
        points.push_back({Num(Contour->SubItems(j), mn::X), Num(Contour->SubItems(j), mn::Y)});
    return Sorted(points);
}

Points Rectangle(double X1, double Y1, double X2, double Y2)
{
    return Sorted({{X1, Y1}, {X2, Y1}, {X2, Y2}, {X1, Y2}});
}

void ExpectPoints(const Points &Actual, const Points &Expected)
{
    ASSERT_EQ(Actual.size(), Expected.size());
    for (std::size_t i = 0; i < Actual.size(); ++i) {
        EXPECT_NEAR(Actual[i].X, Expected[i].X, 1e-6) << i;
        EXPECT_NEAR(Actual[i].Y, Expected[i].Y, 1e-6) << i;
    }
}

// The ends of a line, the first end the one with the smaller X, then Y.
Points Ends(LinePoint A, LinePoint B)
{
    return Sorted({A, B});
}

class ConversionTest : public ClassicToolsTest {
protected:
    TXMLItem *Level(int N) { return Face.Model->LevelItem(N); }
    TXMLItem *Levels(int N, const ModelName &Name) { return FindItem(Level(N), Name); }

    // The impost window with its sash turned to tilt-turn left (9) and a
    // horizontal glazing bar at Y 700 across the fixed field on the left.
    void ImpostWindowWithBar()
    {
        UseModel(QStringLiteral("impost_window"));
        SetInt(Item(Level(2), mn::SashCodes), ModelName("S1"), 9);
        TXMLItem *bar = Item(Level(6), mn::Lines)->New();
        SetNum(bar, mn::XN, 100);
        SetNum(bar, mn::YN, 700);
        SetNum(bar, mn::XK, 500);
        SetNum(bar, mn::YK, 700);
        SetInt(bar, mn::ConfigID, 50);
        SetTxt(Face.Model->GetConfigRecord(bar), mn::NAME, QStringLiteral("Шпросс26"));
        Face.Model->SetLevel(9);
    }
};

} // namespace

TEST_F(ConversionTest, ImpostWindowGoesToTheClassicModelAndBackWhole)
{
    ImpostWindowWithBar();
    Window->ConvertToOldDesigner();

    // Classic: millimetres with Y down, the frame 1200 x 1400.
    const TLineModel &model = Model();
    EXPECT_EQ(Window->ModelTip(), 0);
    EXPECT_EQ(Window->ModelName(), QString());
    EXPECT_FALSE(Face.Graphic);
    EXPECT_DOUBLE_EQ(model.DrawScale(), 1.0);
    ASSERT_EQ(model.CConturR(), 0);
    ExpectPoints(RegionPoints(model, 0), Rectangle(0, 0, 1200, 1400));
    ASSERT_EQ(model.LineCount(), 1);
    ExpectPoints(Ends(model.Lines(1).End1(), model.Lines(1).End2()), {{600, 0}, {600, 1400}});
    EXPECT_FALSE(model.Lines(1).nastvor);
    EXPECT_FALSE(model.Lines(1).shtulp);
    ASSERT_EQ(model.CContur(), 2);
    const int left = RegionPoints(model, 1).front().X == 0 ? 1 : 2;
    const int right = 3 - left;
    ExpectPoints(RegionPoints(model, left), Rectangle(0, 0, 600, 1400));
    ExpectPoints(RegionPoints(model, right), Rectangle(600, 0, 1200, 1400));
    EXPECT_EQ(model.SashCodeByNOS(left), 16);
    EXPECT_EQ(model.SashCodeByNOS(right), 9);
    ASSERT_EQ(model.LinedCount(), 1);
    const GlazingBarLine &bar = model.LINED(1);
    // Across the field from the frame to the impost, at 1400 - 700.
    ExpectPoints(Ends(bar.End1(), bar.End2()), {{0, 700}, {600, 700}});
    EXPECT_EQ(bar.NAME, QStringLiteral("Шпросс26"));
    EXPECT_TRUE(ModelFile().Marks(left).DEV);
    EXPECT_FALSE(ModelFile().Marks(right).DEV);
    EXPECT_EQ(Window->SpinValue(QStringLiteral("RSpinEdit1")), 1400);
    EXPECT_EQ(Window->SpinValue(QStringLiteral("RSpinEdit2")), 1200);

    // And back into a fresh graphic model.
    Face.Model = std::make_unique<TZkImage>();
    Calc().ProductImage = Face.Model.get();
    ClassicSeams().ConvertToNewDesigner(*Window, false);
    EXPECT_EQ(Window->ModelTip(), DesignerWindow::GraphicEditor);
    EXPECT_TRUE(Face.Graphic);
    const TXMLItem *frames = Levels(0, mn::Conturs);
    ASSERT_EQ(frames->Count(), 1);
    EXPECT_EQ(frames->SubItems(0)->Name(), QStringLiteral("0"));
    ExpectPoints(ContourPoints(frames->SubItems(0)), Rectangle(0, 0, 1200, 1400));
    const TXMLItem *imposts = Levels(1, mn::Lines);
    ASSERT_EQ(imposts->Count(), 1);
    const TXMLItem *impost = imposts->SubItems(0);
    ExpectPoints(Ends({Num(impost, mn::XN), Num(impost, mn::YN)}, {Num(impost, mn::XK), Num(impost, mn::YK)}),
                 {{600, 0}, {600, 1400}});
    EXPECT_TRUE(Bool(impost, ModelName("IfSetShtulpAuto")));
    const TXMLItem *sashes = Levels(2, mn::Conturs);
    ASSERT_EQ(sashes->Count(), 2);
    for (int k = 0; k < 2; ++k) {
        const bool isRight = ContourPoints(sashes->SubItems(k)).front().X >= 600;
        EXPECT_EQ(Int(Levels(2, mn::SashCodes), ModelName(SKey(k))), isRight ? 9 : 0) << k;
    }
    const TXMLItem *bars = Levels(6, mn::Lines);
    ASSERT_EQ(bars->Count(), 1);
    const TXMLItem *line = bars->SubItems(0);
    ExpectPoints(Ends({Num(line, mn::XN), Num(line, mn::YN)}, {Num(line, mn::XK), Num(line, mn::YK)}),
                 {{0, 700}, {600, 700}});
    EXPECT_EQ(Txt(Face.Model->GetConfigRecord(line), ModelName("Name")), QStringLiteral("Шпросс26"));
    EXPECT_EQ(Face.Model->Level(), 9);
}
