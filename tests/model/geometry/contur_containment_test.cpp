/*
 * Tests whether points, lines and contours lie inside a contour made of straight and arc edges,
 * and the search for a point inside one. Hand-made shapes have known answers. Larger and random
 * ones are compared with a winding number taken over the sample's separate reference outline, so
 * the expected value does not come from the code being tested. Random points too close to the
 * outline are left out, and inner points must keep a small distance from it.
 */
#include "model/geometry/contur_containment.h"

#include "contur_samples.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/segment_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Runs clockwise with Y pointing up. The third value of a vertex is the radius of its edge, and 0
// makes the edge straight.
const ConturPoints Square{{0, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}, {1000, 0, 0}};

// A regular polygon run clockwise. With an odd count the line from the centre
// through each edge's middle meets the opposite vertex.
ConturPoints RegularPolygon(int count, double radius)
{
    ConturPoints contur;
    for (int i = 0; i < count; ++i) {
        // The minus sign gives the clockwise direction: with five vertices the second one is at
        // -72 degrees.
        const double angle = -2 * std::numbers::pi * i / count;
        contur.push_back({radius * std::cos(angle), radius * std::sin(angle), 0});
    }
    return contur;
}

// A non-zero winding number means inside for either direction of travel, so reversed contours can
// share the same reference.
bool InsideReference(const ConturSample &sample, double X, double Y)
{
    return WindingNumber(sample.Reference, QPointF(X, Y)) != 0;
}

} // namespace

TEST(ConturContainment, PointsInAndOutOfShapes)
{
    const ConturSample l = LShapeSample(0, 0, 1000, 1000, 500, 500);
    const ConturSample arch = ArchSample(0, 0, 1000, 1000, 500, false);
    const ConturSample inward = ArchSample(0, 0, 1000, 1000, 500, true);
    const ConturSample circle = CircleSample(0, 0, 500);
    // The outward arch is centred on (500, 1000) with radius 500 and reaches y = 1500; (20, 1400)
    // is 625 from the centre and so outside. The inward arch cuts the same circle out of the
    // square, down to y = 500: (10, 850) is 512 away and stays inside, while (10, 990) is 490 away
    // and falls into the dip. Contours that enclose no area contain nothing.
    const struct {
        const char *Name;
        ConturPoints Contur;
        double X, Y;
        bool Inside;
    } cases[] = {
        {"square centre", Square, 500, 500, true},
        {"right of the square", Square, 1500, 500, false},
        {"square, in line with two vertices", Square, 500, 0.5, true},
        {"square, beyond a corner's diagonal", Square, -10, -10, false},
        {"counter-clockwise square", ReverseContur(Square), 500, 500, true},
        {"L foot", l.Contur, 250, 750, true},
        {"L notch", l.Contur, 750, 750, false},
        {"arch top", arch.Contur, 500, 1400, true},
        {"above the arch", arch.Contur, 500, 1600, false},
        {"arch shoulder outside", arch.Contur, 20, 1400, false},
        {"inward arch below its chord", inward.Contur, 500, 900, false},
        {"inward arch low", inward.Contur, 500, 400, true},
        {"inward arch corner", inward.Contur, 10, 850, true},
        {"inward arch under the corner of its dip", inward.Contur, 10, 990, false},
        {"circle centre", circle.Contur, 0, 0, true},
        {"circle rim inside", circle.Contur, 0, -499, true},
        {"circle box corner", circle.Contur, 450, 450, false},
        {"empty", {}, 0, 0, false},
        {"single vertex", {{0, 0, 0}}, 0, 0, false},
        {"there and back", {{0, 0, 0}, {1000, 0, 0}}, 500, 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PointInContur(c.Contur, c.X, c.Y), c.Inside) << c.Name;
}

TEST(ConturContainment, ReadsTheContourElement)
{
    TXMLItem conturs;
    // The same square goes through the overload that reads a contour from its XML element.
    const TXMLItem *square = AddConturItem(&conturs, Square);
    EXPECT_TRUE(PointInContur(square, 500, 500));
    EXPECT_FALSE(PointInContur(square, 1500, 500));
}

TEST(ConturContainment, PointOnAnAimPointOrInLineWithEveryAim)
{
    // (0, 500) is where the first ray aims: that ray has no direction, and
    // another aim decides.
    EXPECT_NO_THROW(PointInContur(Square, 0, 500));
    // The centre of an odd regular polygon lines up with a vertex through
    // every edge middle.
    for (int count : {5, 17, 101, 401}) {
        const ConturPoints polygon = RegularPolygon(count, 1000);
        EXPECT_TRUE(PointInContur(polygon, 0, 0)) << count;
        // One unit beyond the radius on which the vertices lie, so outside for each of the counts.
        EXPECT_FALSE(PointInContur(polygon, 0, 1001)) << count;
    }
    // A point on a vertex never finds a clear ray.
    EXPECT_FALSE(PointInContur(Square, 0, 0));
}

TEST(ConturContainment, AgreesWithWindingNumber)
{
    // The fixed seed repeats the same sequence, so a failure can be reproduced.
    std::mt19937 random(5326);
    int inside = 0;
    int checked = 0;
    for (const ConturSample &sample : RandomSamples(random, 20)) {
        double minX = NAN, minY = NAN, maxX = NAN, maxY = NAN;
        GetConturBounds(sample.Contur, minX, minY, maxX, maxY, false);
        // The sampled box is a tenth larger on each side, so that some points fall outside the
        // bounds too.
        const double marginX = (maxX - minX) / 10;
        const double marginY = (maxY - minY) / 10;
        for (int i = 0; i < 100; ++i) {
            const double X = Uniform(random, minX - marginX, maxX + marginX);
            const double Y = Uniform(random, minY - marginY, maxY + marginY);
            // This close to the edge the contour and its reference outline may disagree, so such
            // points are not counted.
            if (DistanceToOutline(sample.Reference, QPointF(X, Y)) < 0.5)
                continue;
            const bool expected = InsideReference(sample, X, Y);
            ASSERT_EQ(PointInContur(sample.Contur, X, Y), expected)
                << sample.Kind << " at " << X << ", " << Y;
            ++checked;
            inside += expected ? 1 : 0;
        }
    }
    // Guards against a sample that lies almost wholly on one side, which a constant answer could
    // nearly pass. For 1600 checked points, between 400 and 1400 must be inside, both limits
    // excluded.
    EXPECT_GT(inside, checked / 4);
    EXPECT_LT(inside, checked * 3 / 4 + checked / 8);
}

TEST(ConturContainment, InnerPointOfConvexContourIsItsCentre)
{
    double X = NAN;
    double Y = NAN;
    // The vertex mean of the square, (500, 500), is already inside.
    GetConturInnerPoint(Square, 5, false, X, Y);
    EXPECT_NEAR(X, 500, 1e-9);
    EXPECT_NEAR(Y, 500, 1e-9);
    // A strip of a line there and back: the middle of the line.
    GetConturInnerPoint(ConturPoints{{0, 0, 800}, {1000, 0, -800}}, 1, false, X, Y);
    double MX = NAN;
    double MY = NAN;
    GetArcMidPoint(0, 0, 1000, 0, 800, MX, MY);
    EXPECT_NEAR(X, MX, 1e-9);
    EXPECT_NEAR(Y, MY, 1e-9);
    // An empty contour sets the result to (0, 0) and does not leave the previous values; a single
    // vertex is returned as it is.
    GetConturInnerPoint(ConturPoints{}, 5, false, X, Y);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 0);
    GetConturInnerPoint(ConturPoints{{7, 8, 0}}, 5, false, X, Y);
    EXPECT_EQ(X, 7);
    EXPECT_EQ(Y, 8);
}

TEST(ConturContainment, InnerPointLiesInsideConcaveContours)
{
    // A comb: three teeth standing on a bar.
    const ConturPoints comb{{0, 0, 0},      {0, 1000, 0},   {100, 1000, 0}, {100, 200, 0},
                            {450, 200, 0},  {450, 1000, 0}, {550, 1000, 0}, {550, 200, 0},
                            {900, 200, 0},  {900, 1000, 0}, {1000, 1000, 0}, {1000, 0, 0}};
    // Two teeth whose vertex mean (100, 440), kept by every cut, lies on the
    // side of the second tooth.
    const ConturPoints twoTeeth{{0, 0, 0},     {0, 1000, 0},   {50, 1000, 0},  {50, 100, 0},
                                {100, 100, 0}, {100, 1000, 0}, {150, 1000, 0}, {150, 100, 0},
                                {200, 100, 0}, {200, 0, 0}};
    const ConturSample u = UShapeSample(0, 0, 1000, 1000, 600, 900);
    // The plain comb has its vertex mean, about (500, 567), within the middle tooth, unlike the
    // two-tooth shape. The reversed U keeps the reference of the original, which holds for both
    // directions.
    const ConturSample cases[] = {
        u,
        UShapeSample(0, 0, 1000, 1000, 980, 990),
        LShapeSample(0, 0, 1000, 1000, 950, 950),
        PolygonSample("comb", comb),
        PolygonSample("comb with the mean on a side", twoTeeth),
        {"counter-clockwise U", ReverseContur(u.Contur), u.Reference},
        ArchSample(0, 0, 1000, 300, 700, true),
    };
    for (const auto &c : cases) {
        // The result has to be inside for each pairing of step count and flag, including no steps
        // at all.
        for (int steps : {0, 1, 5, 10}) {
            for (bool skipConcave : {false, true}) {
                double X = NAN;
                double Y = NAN;
                GetConturInnerPoint(c.Contur, steps, skipConcave, X, Y);
                EXPECT_TRUE(InsideReference(c, X, Y)) << c.Kind << " " << steps;
                // Being inside is not enough: a point on the outline itself would have no
                // dependable winding number.
                EXPECT_GT(DistanceToOutline(c.Reference, QPointF(X, Y)), 0.01) << c.Kind << " " << steps;
            }
        }
    }
}

TEST(ConturContainment, InnerPointOfRandomContoursIsInside)
{
    std::mt19937 random(5501);
    std::vector<ConturSample> samples = RandomSamples(random, 30);
    // Adds thirty U shapes whose last two sizes are 20 to 95 percent of the width and height,
    // since concave shapes are the hard case for an inner point.
    for (int i = 0; i < 30; ++i) {
        const double W = Uniform(random, 100, 3000);
        const double H = Uniform(random, 100, 3000);
        samples.push_back(UShapeSample(0, 0, W, H, W * Uniform(random, 0.2, 0.95),
                                       H * Uniform(random, 0.2, 0.95)));
    }
    for (const ConturSample &sample : samples) {
        double X = NAN;
        double Y = NAN;
        GetConturInnerPoint(sample.Contur, 5, false, X, Y);
        EXPECT_TRUE(InsideReference(sample, X, Y)) << sample.Kind << " at " << X << ", " << Y;
        EXPECT_GT(DistanceToOutline(sample.Reference, QPointF(X, Y)), 0.01) << sample.Kind;
    }
}

TEST(ConturContainment, ContoursInContours)
{
    // The list order matters for the searches below: outer is 0, inner 1, apart 2 and overlapping
    // 3.
    TXMLItem conturs;
    const TXMLItem *outer = AddConturItem(&conturs, Square);
    const TXMLItem *inner = AddConturItem(&conturs, RectangleSample(100, 100, 200, 200).Contur);
    const TXMLItem *apart = AddConturItem(&conturs, RectangleSample(2000, 0, 200, 200).Contur);
    const TXMLItem *overlapping = AddConturItem(&conturs, RectangleSample(900, 100, 400, 100).Contur);
    // The empty contour is kept in a list of its own, so it does not shift or join the searched
    // one.
    TXMLItem emptyList;
    const TXMLItem *empty = emptyList.New();

    EXPECT_TRUE(ConturInConturByPoint(inner, outer));
    EXPECT_FALSE(ConturInConturByPoint(outer, inner));
    EXPECT_FALSE(ConturInConturByPoint(empty, outer));
    // One edge is enough: the left side of the overlapping rectangle has its middle at (900, 150),
    // inside the square, while its right side lies outside.
    EXPECT_TRUE(AnyEdgeMidInContur(overlapping, outer));
    EXPECT_FALSE(AnyEdgeMidInContur(apart, outer));

    TXMLItem lines;
    EXPECT_TRUE(LineMidInContur(AddLineItem(&lines, 0, 500, 1000, 500, 0), outer));
    // Bulging right of its upward direction, into the square; then out of it.
    EXPECT_TRUE(LineMidInContur(AddLineItem(&lines, 0, 0, 0, 1000, -2000), outer));
    // The middle of this arc is 2000 - sqrt(2000² - 500²) = 63.5 away from the side, so it falls
    // at x = 63.5 for the negative radius and at x = -63.5 here.
    EXPECT_FALSE(LineMidInContur(AddLineItem(&lines, 0, 0, 0, 1000, 2000), outer));

    // The first contour of the list that holds the point or the inner point.
    EXPECT_EQ(FindConturAtPoint(&conturs, 150, 150), 0);
    // The point (150, 150) above lies in both outer and inner, and the lower index wins. Here the
    // first two contours miss and index 2 is found; -1 means none holds the point.
    EXPECT_EQ(FindConturAtPoint(&conturs, 2100, 100), 2);
    EXPECT_EQ(FindConturAtPoint(&conturs, 5000, 5000), -1);
    EXPECT_EQ(FindEnclosingContur(inner, &conturs), 0);
    // The contour itself is not left out of the search, so one that lies in no other is reported
    // as its own enclosure.
    EXPECT_EQ(FindEnclosingContur(apart, &conturs), 2);
}
