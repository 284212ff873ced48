// Overall size, areas and perimeter of a construction in the line model.

#include "line_model_samples.h"

#include "foundation/lang/translation.h"
#include "model/line_model/constr_areas.h"
#include "model/line_model/line_model.h"

#include <gtest/gtest.h>

#include <numbers>
#include <random>

namespace {

constexpr double Pi = std::numbers::pi;
// Tolerance for areas in square metres and lengths in metres, while the vertices are given in
// model units.
constexpr double Near = 1e-9;

// One contour and nothing else.
struct Outline {
    TLineModel Model;
    explicit Outline(const std::vector<SampleVertex> &Vertices)
    {
        // In these tests the regions numbered 0 and below are contours and those from 1 up are
        // openings; the outline goes into region 0.
        Model.SetCConturR(0);
        SetRegion(Model, 0, Vertices);
    }
};

} // namespace

TEST(ConstrAreas, RectangleAtEachDrawScale)
{
    // The scale multiplies lengths, so areas grow with its square: at scale 2 the same outline
    // measures 2000 x 1000, giving 2.0 m² instead of 0.5 and a perimeter of 6 m instead of 3.
    const struct {
        double scale, area, perimeter, XG, YG;
        const char *caption;
    } cases[] = {
        {1, 0.5, 3.0, 1000, 500, "1000x500"},
        {2, 2.0, 6.0, 2000, 1000, "2000x1000"},
    };
    for (const auto &c : cases) {
        // A new model for each row, since the update writes sizes and figures into it.
        Outline outline({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}});
        outline.Model.SetDrawScale(c.scale);
        UpdateConstrGabarits(outline.Model, WithPanel());
        const ConstrFigures &f = outline.Model.Figures();
        EXPECT_NEAR(f.TotalArea, c.area, Near) << c.scale;
        EXPECT_NEAR(f.TotalPerimeter, c.perimeter, Near) << c.scale;
        EXPECT_EQ(outline.Model.XG(), c.XG);
        EXPECT_EQ(outline.Model.YG(), c.YG);
        EXPECT_EQ(f.SizeCaption, QString::fromLatin1(c.caption));
        EXPECT_TRUE(f.DesignerLabel.isEmpty());
    }
}

TEST(ConstrAreas, CircleOfTwoHalfArcs)
{
    // V0, V1, V0: no straight part at all.
    Outline outline({{0, 500, 500}, {1000, 500, 500}});
    UpdateConstrGabarits(outline.Model, WithPanel());
    // A vertex's radius belongs to the edge that leaves it. The two edges run in opposite
    // directions, so equal positive radii bulge to opposite sides and close a full circle: 0.25π,
    // about 0.785 m², with a perimeter of 2π · 0.5 m = π.
    EXPECT_NEAR(outline.Model.Figures().TotalArea, 500.0 * 500 * Pi / 1e6, Near);
    EXPECT_NEAR(outline.Model.Figures().TotalPerimeter, Pi, Near);
    EXPECT_EQ(outline.Model.XG(), 1000);
    EXPECT_EQ(outline.Model.YG(), 1000);
    // Its box: both arcs' extremes and both vertices.
    EXPECT_NEAR(GetRegionArea(outline.Model, 0, true), 1.0, Near);
}

TEST(ConstrAreas, BoundingBoxSettingCountsTheSquare)
{
    Outline outline({{0, 0}, {1000, 0}, {0, 1000}});
    ConstrAreaInputs inputs = WithPanel();
    // A right triangle with legs of 1000 covers half of its box, so the setting must double the
    // sum from 0.5 to 1.0.
    EXPECT_NEAR(SumRegionAreas(outline.Model, inputs), 0.5, Near);
    inputs.SquareGabaritArea = true;
    EXPECT_NEAR(SumRegionAreas(outline.Model, inputs), 1.0, Near);
}

TEST(ConstrAreas, ConcaveOutlinesAndInwardArcsAreNotOverstated)
{
    const struct {
        const char *name;
        std::vector<SampleVertex> outline;
        double area;
    } cases[] = {
        // A fan from the first corner would count the notch twice (1.49 m²).
        {"notched", {{0, 0}, {300, 0}, {300, 700}, {700, 700}, {700, 0}, {1000, 0}, {1000, 1000}, {0, 1000}}, 0.72},
        {"arch out", {{0, 0, -500}, {1000, 0}, {1000, 1000}, {0, 1000}}, 1 + Pi * 500 * 500 / 2 / 1e6},
        {"arch in", {{0, 0, 500}, {1000, 0}, {1000, 1000}, {0, 1000}}, 1 - Pi * 500 * 500 / 2 / 1e6},
    };
    for (const auto &c : cases) {
        Outline outline(c.outline);
        // The notch takes 0.4 · 0.7 = 0.28 from 1 m², leaving 0.72. The arch on the top edge is a
        // half disc of about 0.393 m²: radius -500 bulges out of the square and adds it, +500
        // bulges inwards and removes it.
        EXPECT_NEAR(GetRegionArea(outline.Model, 0, false), c.area, Near) << c.name;
    }
}

TEST(ConstrAreas, NearlyStraightArcCountsAsItsChord)
{
    // An arc of a thousand kilometres' radius over a metre: nearly its chord,
    // not a half circle.
    Outline outline({{0, 0, -1e9}, {1000, 0}, {1000, 500}, {0, 500}});
    // The arc rises only 500² / (2 · 1e9) = 0.000125 units above its chord, so its effect stays
    // well inside the 1e-6 tolerance.
    EXPECT_NEAR(CalcConstrPerimeter(outline.Model), 3.0, 1e-6);
    EXPECT_NEAR(GetRegionArea(outline.Model, 0, false), 0.5, 1e-6);
}

TEST(ConstrAreas, RegionAreaIsTheShoelaceAreaOfRandomPolygons)
{
    std::mt19937 random(2024);
    for (const bool convex : {true, false}) {
        for (int n = 3; n <= 40; ++n) {
            const auto polygon = RandomPolygon(random, n, convex);
            Outline outline(polygon);
            // The shoelace sum is in square model units; dividing by 1e6 turns it into square
            // metres at the default scale.
            EXPECT_NEAR(GetRegionArea(outline.Model, 0, false), ShoelaceArea(polygon) / 1e6, 1e-9)
                << (convex ? "convex " : "concave ") << n;
        }
    }
}

TEST(ConstrAreas, OpeningTotalsByCodeAndPane)
{
    TLineModel model;
    SetRegionCounts(model, 0, 3);
    SetRectRegion(model, 0, 0, 0, 1500, 500);
    SetRectRegion(model, 1, 0, 0, 500, 500);
    SetRectRegion(model, 2, 500, 0, 1000, 500);
    SetRectRegion(model, 3, 1000, 0, 1500, 500);
    // Fixed glazing is not a sash, so opening 1 stays out of the sash count and the sash areas.
    model.SetSashCodeByNOS(1, TLineModel::FixedGlazingCode);
    model.SetSashCodeByNOS(2, 2);
    model.SetSashCodeByNOS(3, 2);
    ConstrAreaInputs inputs = WithPanel();
    inputs.PaneIsRectangle = {true, false, false}; // opening 3 is beyond the list: rectangular
    CalcConstrAreas(model, inputs);
    const ConstrFigures &f = model.Figures();
    EXPECT_EQ(f.SashCount, 2);
    EXPECT_NEAR(f.SashArea, 0.5, Near);
    // PaneIsRectangle is indexed by opening number, so entry 0 belongs to no opening. Openings 1
    // and 2 are marked as not rectangular, 0.25 m² each; of these only opening 2 is a sash, hence
    // 0.25 here and 0.5 for NonRectArea.
    EXPECT_NEAR(f.NonRectSashArea, 0.25, Near);
    EXPECT_NEAR(f.NonRectArea, 0.5, Near);
}

TEST(ConstrAreas, FictitiousFrameOrNoPanelLeavesNoTotalArea)
{
    const struct {
        bool panel, FR, FST;
        int FConstrR;
        bool counted;
    } cases[] = {
        {true, true, false, 1, false}, {true, true, true, 0, false}, {true, true, false, 0, true},
        {true, true, true, 2, true},   {true, false, true, 1, true}, {false, false, false, 0, false},
    };
    // No panel means no total area. With FR set, the area also vanishes for FConstrR = 1 without
    // FST and for FConstrR = 0 with FST. The other two FR rows, 0 without FST and 2 with it, keep
    // the 0.5, as does the row with FR clear.
    for (const auto &c : cases) {
        Outline outline({{0, 0}, {1000, 0}, {1000, 500}, {0, 500}});
        SetRegionCounts(outline.Model, 0, 1);
        SetRectRegion(outline.Model, 1, 0, 0, 1000, 500);
        outline.Model.SetSashCodeByNOS(1, 2);
        ConstrAreaInputs inputs;
        inputs.PanelExists = c.panel;
        inputs.FR = c.FR;
        inputs.FST = c.FST;
        inputs.FConstrR = c.FConstrR;
        UpdateConstrGabarits(outline.Model, inputs);
        const ConstrFigures &f = outline.Model.Figures();
        EXPECT_NEAR(f.TotalArea, c.counted ? 0.5 : 0, Near) << c.FR << c.FST << c.FConstrR;
        // The perimeter and the opening totals are computed all the same.
        EXPECT_NEAR(f.TotalPerimeter, 3.0, Near);
        EXPECT_NEAR(f.SashArea, 0.5, Near);
    }
}

TEST(ConstrAreas, EmptyOutlineHasNoSize)
{
    TLineModel model;
    // Old sizes are planted so that the zeros expected below must have been written by the update.
    model.SetXG(1200);
    model.SetYG(1400);
    UpdateConstrGabarits(model, WithPanel());
    EXPECT_EQ(model.Figures().SizeCaption, TranslateText(QStringLiteral("{непр.}")));
    EXPECT_EQ(model.XG(), 0);
    EXPECT_EQ(model.YG(), 0);
    EXPECT_EQ(model.Figures().TotalArea, 0);
    EXPECT_EQ(CalcConstrPerimeter(model), 0);
    // A contour without vertices beside one with them: the one with them counts.
    model.SetCConturR(-1);
    SetRectRegion(model, -1, 100, 100, 700, 400);
    UpdateConstrGabarits(model, WithPanel());
    // The caption gives the extent, not the greatest coordinates: 700 − 100 by 400 − 100.
    EXPECT_EQ(model.Figures().SizeCaption, QStringLiteral("600x300"));
}
