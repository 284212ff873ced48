// Sash symbols: the segments of every code over a rectangle, the side boxes
// of odd contours and the shtulp lines at pixel offsets.

#include "drawing_test_support.h"

#include "editor/draw/sash_drawing.h"
#include "editor/draw/zk_colors.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// A line in model coordinates, running from its first point to its second. The comparison pairs
// start with start and end with end, so the same stroke drawn backwards does not match.
struct Segment {
    double X1, Y1, X2, Y2;
};

// The half unit absorbs the rounding of coordinates such as 333.33 to whole pixels. It is measured
// in model units, so it equals half a pixel at zoom 1 only.
bool operator==(const Segment &A, const Segment &B)
{
    // The classic canvas draws at whole pixels.
    return std::abs(A.X1 - B.X1) <= 0.5 && std::abs(A.Y1 - B.Y1) <= 0.5
           && std::abs(A.X2 - B.X2) <= 0.5 && std::abs(A.Y2 - B.Y2) <= 0.5;
}

void PrintTo(const Segment &S, std::ostream *Out)
{
    *Out << "(" << S.X1 << "," << S.Y1 << ")-(" << S.X2 << "," << S.Y2 << ")";
}

using Segments = std::vector<Segment>;

// Joins the pieces in drawing order. Vector equality goes element by element, so a symbol whose
// pieces come in another order fails.
Segments operator+(Segments A, const Segments &B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

// The symbols' pieces over the 1000 x 1000 rectangle at zoom 1.
const double Third = 1000.0 / 3;
const Segments Tilt = {{0, 0, 500, 1000}, {500, 1000, 1000, 0}};
const Segments TiltBack = {{0, 1000, 500, 0}, {500, 0, 1000, 1000}};
const Segments ApexRight = {{0, 1000, 1000, 500}, {1000, 500, 0, 0}};
const Segments ApexLeft = {{1000, 1000, 0, 500}, {0, 500, 1000, 0}};
// The lines lie 4 and 5 units inside the right side at X 1000, but 6 and 5 inside the left side at
// X 0.
const Segments RightShtulp = {{996, 5, 996, 995}, {995, 5, 995, 995}};
const Segments LeftShtulp = {{6, 5, 6, 995}, {5, 5, 5, 995}};
const Segments Slide = {{0, Third, 1000, Third}};
const Segments HeadLeft = {{200, Third + 100, 0, Third}, {200, Third - 100, 0, Third}};
const Segments HeadRight = {{800, Third + 100, 1000, Third}, {800, Third - 100, 1000, Third}};
const Segments Fixed = {{200, Third, 800, Third}};

class SashDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Image.ClearDesigner();
        View.Surface().SetZkCanvas(&Canvas);
        Zoom(1);
    }
    void Zoom(double S)
    {
        // Screen Y is DeltaY - Y * S, so model Y 0 falls on ScreenBase * S and larger values lie
        // higher up. DeltaX has to stay 0, because Drawn does not subtract it.
        Image.CurrMST = S;
        Image.DeltaX = 0;
        Image.DeltaY = ScreenBase * S;
    }
    // Replaces the contour with vertices given in order round it. R belongs to the edge leaving
    // its vertex: in the arched contour the 700 stands on (0, 900), where the arc to (1000, 800)
    // starts.
    void Contur(std::initializer_list<std::tuple<double, double, double>> Vertices)
    {
        Sash.Clear();
        for (const auto &[x, y, r] : Vertices) {
            TXMLItem *v = Sash.New(QStringLiteral("V"));
            SetNum(v, mn::X, x);
            SetNum(v, mn::Y, y);
            SetNum(v, mn::R, r);
        }
    }
    // Clockwise from the bottom left, so the first edge runs upwards and is the left side.
    void Rectangle() { Contur({{0, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}, {1000, 0, 0}}); }
    // The lines drawn in a colour, in model coordinates.
    Segments Drawn(QRgb Color) const
    {
        Segments drawn;
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Line)) {
            // The canvas records converted colours, so the wanted one is converted before
            // comparing.
            if (op.PenColor != AlphaColorToColor(Color))
                continue;
            // Undoes the projection set by Zoom: at zoom 2 a recorded x of 400 gives 200 again.
            const double s = Image.CurrMST;
            drawn.push_back({op.Points[0].x() / s, Image.DeltaY / s - op.Points[0].y() / s,
                             op.Points[1].x() / s, Image.DeltaY / s - op.Points[1].y() / s});
        }
        return drawn;
    }

    TZkImage Image;
    DrawingView View;
    RecordingCanvas Canvas;
    TXMLItem Sash;
};

// Codes 0, 3, 7, 15 and 16 expect no lines. SashInvert swaps the apex side of codes 1, 2, 9 and 10
// and changes no other code. Shtulp lines stand on the apex's side, but on the side opposite an
// arrow head, which is why HeadLeft goes with RightShtulp.
TEST_F(SashDrawingTest, EveryCodeDrawsItsSegmentsTwice)
{
    const struct {
        int Code;
        Segments Plain, Inverted, PlainShtulp, InvertedShtulp;
    } cases[] = {
        {0, {}, {}, {}, {}},
        {1, ApexRight, ApexLeft, ApexRight + RightShtulp, ApexLeft + LeftShtulp},
        {2, ApexLeft, ApexRight, ApexLeft + LeftShtulp, ApexRight + RightShtulp},
        {3, {}, {}, {}, {}},
        {4, TiltBack, TiltBack, TiltBack, TiltBack},
        {5, Slide + HeadLeft + Slide + HeadRight, Slide + HeadLeft + Slide + HeadRight,
         Slide + HeadLeft + RightShtulp + Slide + HeadRight + LeftShtulp,
         Slide + HeadLeft + RightShtulp + Slide + HeadRight + LeftShtulp},
        {6, Fixed, Fixed, Fixed, Fixed},
        {7, {}, {}, {}, {}},
        {8, Tilt, Tilt, Tilt, Tilt},
        {9, Tilt + ApexRight, Tilt + ApexLeft, Tilt + ApexRight + RightShtulp, Tilt + ApexLeft + LeftShtulp},
        {10, Tilt + ApexLeft, Tilt + ApexRight, Tilt + ApexLeft + LeftShtulp, Tilt + ApexRight + RightShtulp},
        {11, Slide + HeadLeft, Slide + HeadLeft, Slide + HeadLeft + RightShtulp, Slide + HeadLeft + RightShtulp},
        {12, Slide + HeadRight, Slide + HeadRight, Slide + HeadRight + LeftShtulp, Slide + HeadRight + LeftShtulp},
        {13, Tilt + Slide + HeadLeft, Tilt + Slide + HeadLeft, Tilt + Slide + HeadLeft + RightShtulp,
         Tilt + Slide + HeadLeft + RightShtulp},
        {14, Tilt + Slide + HeadRight, Tilt + Slide + HeadRight, Tilt + Slide + HeadRight + LeftShtulp,
         Tilt + Slide + HeadRight + LeftShtulp},
        {15, {}, {}, {}, {}},
        {16, {}, {}, {}, {}},
    };
    Rectangle();
    // Must differ from black: Drawn tells the two passes apart by pen colour alone.
    const QRgb background = 0xFFC0C0C0;
    for (const auto &c : cases) {
        for (const bool invert : {false, true}) {
            SetBool(Image.DConfig(), ModelName("SashInvert"), invert);
            for (const int shtulp : {0, 1}) {
                // The canvas keeps adding to its list, so without this the lines of earlier
                // combinations would be counted again.
                Canvas.Ops.clear();
                View.DrawSash(Image, Sash, c.Code, shtulp, true, false);
                const Segments &expected = shtulp ? (invert ? c.InvertedShtulp : c.PlainShtulp)
                                                  : (invert ? c.Inverted : c.Plain);
                const std::string where = "code " + std::to_string(c.Code) + (invert ? " inverted" : "")
                                          + (shtulp ? " shtulp" : "");
                EXPECT_EQ(Drawn(background), expected) << where;
                EXPECT_EQ(Drawn(DrawingBlack()), expected) << where;
                for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Line)) {
                    const bool dashDot = op.PenStyle == Qt::DashDotLine;
                    const bool wide = op.PenColor == AlphaColorToColor(background);
                    // The condition groups as (dashDot || !wide) ? 1 : 3. Only the background pass
                    // of solid lines is 3 wide; dash-dot lines are 1 wide in both colours.
                    EXPECT_EQ(op.PenWidth, dashDot || !wide ? 1 : 3) << where;
                }
                // The pen has to end up thin, solid and black after every combination, including
                // the codes that draw nothing.
                EXPECT_EQ(Canvas.PenWidth(), 1);
                EXPECT_EQ(Canvas.PenStyle(), Qt::SolidLine);
                EXPECT_EQ(Canvas.PenColor(), AlphaColorToColor(DrawingBlack()));
            }
        }
    }
    Canvas.Ops.clear();
    // Code 8 drew the tilt symbol in the loop above, so an empty list here comes from the flag and
    // not from the code.
    View.DrawSash(Image, Sash, 8, 0, false, true);
    EXPECT_TRUE(Canvas.Ops.empty()) << "nothing without DrawS1";
}

// The apex X is the middle of the bottom, 500, and its Y is the lower of the side tops 900 and
// 800, so the arc does not raise it.
TEST_F(SashDrawingTest, AnArchedTopPutsTheTiltApexOverTheBottomAtTheLowerSideTop)
{
    // Left side up to 900, right side down from 800, an arc between them.
    Contur({{0, 0, 0}, {0, 900, 700}, {1000, 800, 0}, {1000, 0, 0}});
    View.DrawSash(Image, Sash, 8, 0, true, false);
    EXPECT_EQ(Drawn(DrawingBlack()), (Segments{{0, 0, 500, 800}, {500, 800, 1000, 0}}));
}

// The edges at X 0 (0 to 400) and at X 100 (400 to 1000) both run upwards. The symbol starts and
// ends on the later one, at (100, 1000) and (100, 400), with its apex halfway up the right side.
TEST_F(SashDrawingTest, TheLaterOfTwoUpwardEdgesIsTheLeftSide)
{
    Contur({{0, 0, 0}, {0, 400, 0}, {100, 400, 0}, {100, 1000, 0}, {1000, 1000, 0}, {1000, 0, 0}});
    View.DrawSash(Image, Sash, 1, 0, true, false);
    EXPECT_EQ(Drawn(DrawingBlack()), (Segments{{100, 1000, 1000, 500}, {1000, 500, 100, 400}}));
}

// Code 11 with shtulp gives the slide line, a left arrow head and two lines at the right side. At
// zoom 2 those lines stand at 1996 and 1995, still 4 and 5 pixels inside, while the head grows
// from 200 to 400 pixels.
TEST_F(SashDrawingTest, ShtulpLinesKeepTheirPixelsWhileArrowHeadsScale)
{
    Rectangle();
    for (const double zoom : {1.0, 2.0}) {
        Zoom(zoom);
        Canvas.Ops.clear();
        View.DrawSash(Image, Sash, 11, 1, true, false);
        std::vector<double> dashDotX;
        double headLength = 0;
        for (const CanvasOp &op : Canvas.OfKind(CanvasOp::Line)) {
            // Counting one pass only keeps each dash-dot line in the list once.
            if (op.PenColor != AlphaColorToColor(DrawingBlack()))
                continue;
            if (op.PenStyle == Qt::DashDotLine) {
                dashDotX.push_back(op.Points[0].x());
                EXPECT_EQ(op.Points[0].y(), 1000 * zoom - 5) << "5 pixels short of the side's bottom";
                EXPECT_EQ(op.Points[1].y(), 5) << "5 pixels short of the side's top";
            } else if (op.Points[1].x() == 0 && op.Points[0].x() != 1000 * zoom) {
                // Head strokes end at the tip on x 0, while the slide line ends at the right side.
                // The length starts at 0, so a missing head fails the check below.
                headLength = op.Points[0].x() - op.Points[1].x();
            }
        }
        EXPECT_EQ(dashDotX, (std::vector<double>{1000 * zoom - 4, 1000 * zoom - 5})) << zoom;
        EXPECT_EQ(headLength, 200 * zoom);
    }
}

} // namespace
