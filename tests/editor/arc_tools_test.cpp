/*
 * Checks the commands that turn frames into arched shapes, runs of points into one arc and arcs
 * into straight segments, on contours built by hand. A test writes the frame into level 0, selects
 * a vertex or an edge where the command needs one, runs the command and reads the contour back.
 * Refusals are checked against the bytes of the whole model and the undo count, as a refused
 * command must leave both alone.
 */
#include "editor/core/arc_tools.h"

#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_geometry.h"
#include "model/zk_image.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// R belongs to the edge from this vertex to the next: 0 is a straight edge, and the sign says to
// which side the arc bulges.
struct V {
    double X, Y, R;
};

class ArcToolsTest : public ::testing::Test {
protected:
    ArcToolsTest() { image.ClearDesigner(); }

    TXMLItem *Frame() { return image.LevelItem(0)->NamedItem("Conturs")->SubItems(0); }

    void SetFrame(const std::vector<V> &Vertices)
    {
        TXMLItem *conturs = image.LevelItem(0)->NamedItem("Conturs");
        conturs->Clear();
        TXMLItem *frame = conturs->New("0");
        for (const V &v : Vertices) {
            TXMLItem *vertex = frame->New();
            vertex->NamedItem("X")->SetAsFloat(v.X);
            vertex->NamedItem("Y")->SetAsFloat(v.Y);
            vertex->NamedItem("R")->SetAsFloat(v.R);
        }
    }

    void SetRectangle(double W, double H) { SetFrame({{0, 0, 0}, {0, H, 0}, {W, H, 0}, {W, 0, 0}}); }

    // Type 1 selects the vertex at Index, type 2 the edge that starts there.
    void Select(int Type, int Index)
    {
        image.SetSelectType(Type);
        image.SetSelectContur(0);
        image.SetSelectIndex(Index);
    }

    void ExpectFrame(const std::vector<V> &Expected, double Tolerance = 0.01)
    {
        const ConturPoints points = ReadContur(Frame());
        ASSERT_EQ(points.size(), Expected.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(points[i].X, Expected[i].X, Tolerance);
            EXPECT_NEAR(points[i].Y, Expected[i].Y, Tolerance);
            EXPECT_NEAR(points[i].R, Expected[i].R, Tolerance);
        }
    }

    QByteArray ModelText() { return image.Data()->SaveToBytes(); }

    // Declared before tools, which is built from it: members are initialised in this order.
    TZkImage image;
    ArcTools tools{image};
};

struct ShapeCase {
    const char *Name;
    double W, H;
    bool HalfArc;
    std::vector<V> Expected;
};

TEST_F(ArcToolsTest, RectanglesBecomeOvalsCirclesAndArches)
{
    // The radius follows from half the chord c and the rise s as (c * c + s * s) / (2 * s). For
    // the flat arch c = 600 and s = 400 give 520000 / 800 = 650; the wide oval's long arcs, with c
    // = 809.02 and s = 500 - 309.02 = 190.98, come to 1809.02. The half circle on walls takes its
    // radius 600 from the width and leaves 1500 - 600 = 900 for the walls.
    const std::vector<ShapeCase> cases = {
        {"wide oval", 2000, 1000, false,
         {{-809.02, 309.02, 1809.02}, {809.02, 309.02, 345.49}, {809.02, -309.02, 1809.02},
          {-809.02, -309.02, 345.49}}},
        {"tall oval", 1000, 2000, false,
         {{-309.02, 809.02, 345.49}, {309.02, 809.02, 1809.02}, {309.02, -809.02, 345.49},
          {-309.02, -809.02, 1809.02}}},
        {"circle", 1200, 1200, false, {{0, 600, 600}, {1200, 600, 600}}},
        {"half circle on walls", 1200, 1500, true,
         {{0, 900, 600}, {1200, 900, 0}, {1200, 0, 0}, {0, 0, 0}}},
        {"flat arch on its chord", 1200, 400, true, {{0, 0, 650}, {1200, 0, 0}}},
    };
    for (const ShapeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        SetRectangle(c.W, c.H);
        image.Root()->NamedItem("Config")->NamedItem("L0")->SetText("kept");
        image.LevelItem(1)->NamedItem("Lines")->New()->NamedItem("X1")->SetAsFloat(5);
        const int history = image.HistoryCount();
        c.HalfArc ? tools.ConvertToHalfArc() : tools.ConvertToArc();
        ExpectFrame(c.Expected);
        // The old model's divisions go, its catalogue configuration stays,
        // and one undo step brings the rectangle back.
        EXPECT_EQ(image.LevelItem(1)->NamedItem("Lines")->SubItemCount(), 0);
        EXPECT_EQ(image.Root()->NamedItem("Config")->NamedItem("L0")->Text(), "kept");
        EXPECT_EQ(image.HistoryCount(), history + 1);
        image.RestoreFromHistory();
        ExpectFrame({{0, 0, 0}, {0, c.H, 0}, {c.W, c.H, 0}, {c.W, 0, 0}});
    }
}

TEST_F(ArcToolsTest, ShapesRefuseAFrameThatIsNoRectangleAndChangeNothing)
{
    // The triangle has too few corners; the second frame has the corners of a rectangle, but the
    // radius 300 on one edge rules it out.
    for (const std::vector<V> &frame : std::vector<std::vector<V>>{
             {{0, 0, 0}, {500, 800, 0}, {1000, 0, 0}},
             {{0, 0, 0}, {0, 1000, 300}, {1000, 1000, 0}, {1000, 0, 0}},
         }) {
        SetFrame(frame);
        const QByteArray before = ModelText();
        for (bool half : {false, true}) {
            try {
                half ? tools.ConvertToHalfArc() : tools.ConvertToArc();
                ADD_FAILURE() << "no refusal";
            } catch (const Exception &e) {
                EXPECT_EQ(e.RawMessage(), "{Конструкция не является прямоугольником}!");
            }
        }
        EXPECT_EQ(ModelText(), before);
        EXPECT_EQ(image.HistoryCount(), 0);
    }
}

TEST_F(ArcToolsTest, IntermediatePointsBecomeOneArcAlsoAcrossTheContourEnd)
{
    // Points 30 degrees apart on a circle of radius 500 about the origin, on walls.
    const auto on = [](double degrees) {
        const double a = degrees * M_PI / 180;
        return V{500 * std::cos(a), 500 * std::sin(a), 0};
    };
    const V left = on(150), right = on(30);
    const std::vector<V> points = {left, on(120), on(90), on(60), right,
                                   {right.X, -600, 0}, {left.X, -600, 0}};
    SetFrame(points);
    // Vertex 0 starts the arc, the next three lie between and vertex 4 ends it. The three are
    // removed, and the start gets the radius 500 and stays selected.
    Select(1, 0);
    tools.ConvertPointsToArc(3);
    ExpectFrame({{left.X, left.Y, 500}, right, {right.X, -600, 0}, {left.X, -600, 0}});
    EXPECT_EQ(image.SelectIndex(), 0);
    EXPECT_EQ(image.HistoryCount(), 1);

    // The same run started near the end of the list wraps around it.
    std::vector<V> rotated(points.begin() + 2, points.end());
    rotated.insert(rotated.end(), points.begin(), points.begin() + 2);
    SetFrame(rotated);
    // The list now begins with the point at 90 degrees, so the start is at 5, the points between
    // at 6, 0 and 1, and the end at 2. Removing 0 and 1 moves the start from 5 to 3.
    Select(1, 5);
    tools.ConvertPointsToArc(3);
    ExpectFrame({right, {right.X, -600, 0}, {left.X, -600, 0}, {left.X, left.Y, 500}});
    EXPECT_EQ(image.SelectIndex(), 3);
}

TEST_F(ArcToolsTest, PointsToArcIsCheckedWholeBeforeAnyChange)
{
    SetFrame({{0, 0, 0}, {500, 0, 0}, {1000, 0, 0}, {1000, -500, 0}, {0, -500, 0}});
    const QByteArray before = ModelText();
    // With five vertices and the start at 0, four points between would leave no vertex for the arc
    // to end on.
    Select(1, 0);
    // Points on a line, no point between, too many points.
    for (int count : {1, 0, 4}) {
        SCOPED_TRACE(count);
        try {
            tools.ConvertPointsToArc(count);
            ADD_FAILURE() << "no refusal";
        } catch (const Exception &e) {
            EXPECT_EQ(e.RawMessage(),
                      "{Невозможно провести окружность через промежуточные точки}!");
        }
        EXPECT_EQ(ModelText(), before);
        EXPECT_EQ(image.HistoryCount(), 0);
    }
    // Without a selected vertex the command does nothing.
    Select(2, 0);
    tools.ConvertPointsToArc(1);
    EXPECT_EQ(ModelText(), before);
}

TEST_F(ArcToolsTest, AnArcBecomesSegmentsOnItsOwnSide)
{
    // An arc of radius 500 on a chord of 1000 is a half circle about (500, 0), so four segments
    // take 45 degrees each. The first point is at X 500 - 353.55 = 146.45 and 353.55 off the
    // chord.
    const double d = 500 - 500 / std::sqrt(2.0);
    const double h = 500 / std::sqrt(2.0);
    for (double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        SetFrame({{0, 0, 500 * sign}, {1000, 0, 0}, {1000, -800 * sign, 0}, {0, -800 * sign, 0}});
        Select(2, 0);
        tools.ConvertArcToLines(4);
        ExpectFrame({{0, 0, 0},
                     {d, h * sign, 0},
                     {500, 500 * sign, 0},
                     {1000 - d, h * sign, 0},
                     {1000, 0, 0},
                     {1000, -800 * sign, 0},
                     {0, -800 * sign, 0}});
        EXPECT_EQ(image.HistoryCount(), 1);
        // Both passes expect a history of one step, so it must start empty again.
        image.ClearDesigner();
    }
}

TEST_F(ArcToolsTest, ArcToSegmentsRefusesNoSegmentsAndIgnoresStraightEdges)
{
    SetFrame({{0, 0, 500}, {1000, 0, 0}, {1000, -800, 0}, {0, -800, 0}});
    const QByteArray before = ModelText();
    Select(2, 0);
    EXPECT_THROW(tools.ConvertArcToLines(0), ERangeError);
    EXPECT_EQ(ModelText(), before);
    // Edge 1 has no radius, and below a vertex is selected instead of an edge; in both cases the
    // command returns without a change or an undo step.
    Select(2, 1);
    tools.ConvertArcToLines(4);
    Select(1, 0);
    tools.ConvertArcToLines(4);
    EXPECT_EQ(ModelText(), before);
    EXPECT_EQ(image.HistoryCount(), 0);
}

} // namespace
