/*
 * Builds the sample contours and measures polygons without calling the geometry functions under
 * test. Each shape function lists its vertices clockwise and returns them with a reference
 * polygon, in which arcs are replaced by short chords from TraceArc. The polygon functions take
 * such a reference as a closed ring, joining the last point to the first, so the first point is
 * not repeated at the end.
 */
#include "contur_samples.h"

#include "foundation/xml/xml_item.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double ReferenceStep = 0.05 * std::numbers::pi / 180;

// Appends the points of the circle around C from angle From to angle To
// (counter-clockwise angles; To below From walks clockwise), ends excluded.
void TraceArc(std::vector<QPointF> &polygon, QPointF C, double Radius, double From, double To)
{
    // A half circle gets about 3600 steps. The minimum of two makes the loop run at least once, so
    // even a very flat arc gets a point between its ends.
    const int steps = std::max(2, int(std::ceil(std::abs(To - From) / ReferenceStep)));
    for (int i = 1; i < steps; ++i) {
        const double angle = From + (To - From) * i / steps;
        polygon.emplace_back(C.x() + Radius * std::cos(angle), C.y() + Radius * std::sin(angle));
    }
}

std::vector<QPointF> Corners(const ConturPoints &contur)
{
    std::vector<QPointF> points;
    for (const ConturVertex &v : contur)
        points.emplace_back(v.X, v.Y);
    return points;
}

} // namespace

double Uniform(std::mt19937 &Random, double From, double To)
{
    // The generator yields 32-bit values, so dividing by 2^32 gives a fraction in [0, 1). For
    // -2000 to 2000, an output of 2147483648 becomes 0.5 and gives 0.
    return From + (To - From) * (double(Random()) / 4294967296.0);
}

ConturSample PolygonSample(const char *Kind, const ConturPoints &Contur)
{
    return {Kind, Contur, Corners(Contur)};
}

ConturSample RectangleSample(double X, double Y, double W, double H)
{
    ConturPoints contur{{X, Y, 0}, {X, Y + H, 0}, {X + W, Y + H, 0}, {X + W, Y, 0}};
    return {"rectangle", contur, Corners(contur)};
}

// CutW and CutH must be smaller than W and H. With a 1000 square and a cut of 500 by 500, the left
// turn is at (500, 500).
ConturSample LShapeSample(double X, double Y, double W, double H, double CutW, double CutH)
{
    ConturPoints contur{{X, Y, 0},
                        {X, Y + H, 0},
                        {X + W - CutW, Y + H, 0},
                        {X + W - CutW, Y + H - CutH, 0},
                        {X + W, Y + H - CutH, 0},
                        {X + W, Y, 0}};
    return {"L-shape", contur, Corners(contur)};
}

ConturSample UShapeSample(double X, double Y, double W, double H, double NotchW, double NotchH)
{
    const double left = X + (W - NotchW) / 2;
    ConturPoints contur{{X, Y, 0},
                        {X, Y + H, 0},
                        {left, Y + H, 0},
                        {left, Y + H - NotchH, 0},
                        {left + NotchW, Y + H - NotchH, 0},
                        {left + NotchW, Y + H, 0},
                        {X + W, Y + H, 0},
                        {X + W, Y, 0}};
    return {"U-shape", contur, Corners(contur)};
}

ConturSample ArchSample(double X, double Y, double W, double H, double Radius, bool Inward)
{
    ConturPoints contur{{X, Y, 0}, {X, Y + H, Inward ? -Radius : Radius}, {X + W, Y + H, 0}, {X + W, Y, 0}};
    // Distance from the chord to the centre. Radius must be at least W / 2, or the root is NaN.
    // For W = 1000 and Radius = 800 it is about 624.5, so the arc rises 175.5 over the chord.
    const double offset = std::sqrt(Radius * Radius - W * W / 4);
    // Outward: the centre lies below the top edge and the arc runs over it.
    const QPointF C(X + W / 2, Inward ? Y + H + offset : Y + H - offset);
    // With those numbers the outward arc runs from 128.7 down to 51.3 degrees, clockwise over the
    // top. The inward one has its centre above the edge and runs from -128.7 up to -51.3.
    const double left = std::atan2(Y + H - C.y(), X - C.x());
    const double right = std::atan2(Y + H - C.y(), X + W - C.x());
    std::vector<QPointF> reference{{X, Y}, {X, Y + H}};
    // Outward the arc passes over the centre, inward under it; both run from
    // the left end's angle to the right end's.
    TraceArc(reference, C, Radius, left, right);
    reference.insert(reference.end(), {{X + W, Y + H}, {X + W, Y}});
    return {Inward ? "inward arch" : "arch", contur, reference};
}

ConturSample CircleSample(double CX, double CY, double Radius)
{
    ConturPoints contur{{CX - Radius, CY, Radius}, {CX + Radius, CY, Radius}};
    std::vector<QPointF> reference{{CX - Radius, CY}};
    // From the left point over the top to the right one, then back underneath, which is clockwise.
    // TraceArc leaves out the ends, so the right point is added between the two calls.
    TraceArc(reference, {CX, CY}, Radius, std::numbers::pi, 0);
    reference.emplace_back(CX + Radius, CY);
    TraceArc(reference, {CX, CY}, Radius, 0, -std::numbers::pi);
    return {"circle", contur, reference};
}

std::vector<ConturSample> RandomSamples(std::mt19937 &Random, int CountPerKind)
{
    std::vector<ConturSample> samples;
    // Each round adds five samples, so a count of 40 gives 200. All of them draw from one
    // generator, so adding or moving a draw changes every sample after it.
    for (int i = 0; i < CountPerKind; ++i) {
        const double X = Uniform(Random, -2000, 2000);
        const double Y = Uniform(Random, -2000, 2000);
        const double W = Uniform(Random, 100, 3000);
        const double H = Uniform(Random, 100, 3000);
        samples.push_back(RectangleSample(X, Y, W, H));
        samples.push_back(LShapeSample(X, Y, W, H, W * Uniform(Random, 0.1, 0.9),
                                       H * Uniform(Random, 0.1, 0.9)));
        samples.push_back(ArchSample(X, Y, W, H, W / 2 * Uniform(Random, 1.01, 4), false));
        // Inward only as deep as the rectangle allows.
        const double radius = std::max(W / 2 * Uniform(Random, 1.01, 4),
                                       (W * W / 4 + H * H / 4) / H + 1);
        // The second bound on the radius keeps the arc's depth below half the height. For W = 1000
        // and H = 200 it is (250000 + 10000) / 200 + 1 = 1301, which gives a depth of about 99.9.
        samples.push_back(ArchSample(X, Y, W, H, radius, true));
        samples.push_back(CircleSample(X, Y, Uniform(Random, 50, 2000)));
    }
    return samples;
}

ConturPoints ReverseContur(const ConturPoints &Contur)
{
    const std::size_t n = Contur.size();
    ConturPoints reversed;
    for (std::size_t j = 0; j < n; ++j) {
        // With n = 4 and j = 0 this is vertex 3, and it takes the radius of vertex 2, because the
        // old edge 2 to 3 now runs from 3 to 2. The sign flips since the bulge side depends on the
        // direction of travel. A straight edge gets -0.0, which still equals 0.
        ConturVertex v = Contur[n - 1 - j];
        // The edge from here back to the vertex before it in the old order.
        v.R = -Contur[(2 * n - 2 - j) % n].R;
        reversed.push_back(v);
    }
    return reversed;
}

double ShoelaceArea(const std::vector<QPointF> &Polygon)
{
    double twice = 0;
    for (std::size_t i = 0; i < Polygon.size(); ++i) {
        const QPointF &a = Polygon[i];
        const QPointF &b = Polygon[(i + 1) % Polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2;
}

int WindingNumber(const std::vector<QPointF> &Polygon, const QPointF &Point)
{
    int winding = 0;
    for (std::size_t i = 0; i < Polygon.size(); ++i) {
        const QPointF &a = Polygon[i];
        const QPointF &b = Polygon[(i + 1) % Polygon.size()];
        const double side = (b.x() - a.x()) * (Point.y() - a.y()) - (Point.x() - a.x()) * (b.y() - a.y());
        // An edge counts its lower end but not its upper one, so a vertex level with the point is
        // not counted twice, and horizontal edges count nothing. A point inside a clockwise sample
        // gives -1.
        if (a.y() <= Point.y()) {
            if (b.y() > Point.y() && side > 0)
                ++winding;
        } else if (b.y() <= Point.y() && side < 0) {
            --winding;
        }
    }
    return winding;
}

double DistanceToOutline(const std::vector<QPointF> &Polygon, const QPointF &Point)
{
    double best = INFINITY;
    for (std::size_t i = 0; i < Polygon.size(); ++i) {
        const QPointF &a = Polygon[i];
        const QPointF &b = Polygon[(i + 1) % Polygon.size()];
        const QPointF ab = b - a;
        const double length2 = QPointF::dotProduct(ab, ab);
        // A repeated point would divide by zero, so it takes t = 0. Clamping keeps the nearest
        // point on the edge: from (0, 0) to (10, 0), the point (13, 4) has t = 1.3, cut to 1, and
        // distance 5.
        const double t = length2 == 0 ? 0 : std::clamp(QPointF::dotProduct(Point - a, ab) / length2, 0.0, 1.0);
        const QPointF d = Point - (a + t * ab);
        best = std::min(best, std::hypot(d.x(), d.y()));
    }
    return best;
}

TXMLItem *AddConturItem(TXMLItem *Conturs, const ConturPoints &Contur)
{
    TXMLItem *contur = Conturs->New();
    for (const ConturVertex &v : Contur) {
        TXMLItem *vertex = contur->New();
        // The fields go under the vertex, so the contour element's own sub-item count equals its
        // number of vertices.
        vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(v.X);
        vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(v.Y);
        vertex->NamedItem(QStringLiteral("R"))->SetAsFloat(v.R);
    }
    return contur;
}

TXMLItem *AddLineItem(TXMLItem *Lines, double X1, double Y1, double X2, double Y2, double R)
{
    TXMLItem *line = Lines->New();
    line->NamedItem(QStringLiteral("X1"))->SetAsFloat(X1);
    line->NamedItem(QStringLiteral("Y1"))->SetAsFloat(Y1);
    line->NamedItem(QStringLiteral("X2"))->SetAsFloat(X2);
    line->NamedItem(QStringLiteral("Y2"))->SetAsFloat(Y2);
    line->NamedItem(QStringLiteral("R"))->SetAsFloat(R);
    return line;
}
