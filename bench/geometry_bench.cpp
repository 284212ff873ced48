// Cost of the contour kernel against the vertex count: containment, inner
// points, offsets, intersections and areas on contours of 4 to 400 vertices,
// with a textbook crossing-number test on the same polygons as the baseline.
#include "bench_support.h"
#include "foundation/xml/xml_item.h"
#include "model/geometry/contur_containment.h"
#include "model/geometry/contur_geometry.h"
#include "model/geometry/segment_geometry.h"
#include "model/geometry/segment_intersection.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr double Radius = 1000;

// A regular polygon run clockwise, optionally with every edge a slight
// outward arc.
ConturPoints RegularContur(int count, double arcRadius = 0)
{
    ConturPoints contur;
    for (int i = 0; i < count; ++i) {
        const double angle = -2 * std::numbers::pi * i / count;
        contur.push_back({Radius * std::cos(angle), Radius * std::sin(angle), arcRadius});
    }
    return contur;
}

// Upward teeth on a bar, count vertices in all (rounded down to whole teeth):
// a concave outline whose cut-polygon mean misses the inside.
ConturPoints CombContur(int count)
{
    const int teeth = std::max(1, (count - 2) / 4);
    const double pitch = 100;
    ConturPoints contur{{0, 0, 0}};
    for (int k = 0; k < teeth; ++k) {
        const double x = k * pitch;
        contur.insert(contur.end(), {{x, 1000, 0}, {x + pitch / 2, 1000, 0},
                                     {x + pitch / 2, 100, 0}, {x + pitch, 100, 0}});
    }
    contur.push_back({teeth * pitch, 0, 0});
    return contur;
}

// The model's form of a contour: an element with one X, Y, R vertex each,
// the coordinates in tenths of a millimetre as the editor stores them.
struct ConturElement {
    TXMLItem Root;
    TXMLItem *Contur = nullptr;

    explicit ConturElement(const ConturPoints &points)
    {
        Contur = Root.New(QStringLiteral("Contur"));
        for (const ConturVertex &v : points) {
            TXMLItem *vertex = Contur->New();
            vertex->NamedItem(QStringLiteral("X"))->SetAsFloat(std::round(v.X * 10) / 10);
            vertex->NamedItem(QStringLiteral("Y"))->SetAsFloat(std::round(v.Y * 10) / 10);
            vertex->NamedItem(QStringLiteral("R"))->SetAsFloat(v.R);
        }
    }
};

// Textbook even-odd crossing test on the straight polygon.
bool CrossingNumberInside(const ConturPoints &polygon, double X, double Y)
{
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const ConturVertex &a = polygon[i];
        const ConturVertex &b = polygon[j];
        if ((a.Y > Y) != (b.Y > Y) && X < (b.X - a.X) * (Y - a.Y) / (b.Y - a.Y) + a.X)
            inside = !inside;
    }
    return inside;
}

// Every edge moved in by a profile width, as the bar routine does.
double OffsetEdges(const ConturPoints &contur)
{
    double sum = 0;
    for (std::size_t i = 0; i < contur.size(); ++i) {
        const ConturVertex &v = contur[i];
        const ConturVertex &w = contur[(i + 1) % contur.size()];
        double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, R = 0;
        OffsetSegment(v.X, v.Y, w.X, w.Y, v.R, 60, X1, Y1, X2, Y2, R);
        sum += X1 + Y2 + R;
    }
    return sum;
}

// A dividing line across the contour cut against every edge.
int CrossEdges(const ConturPoints &contur)
{
    int crossings = 0;
    for (std::size_t i = 0; i < contur.size(); ++i) {
        const ConturVertex &v = contur[i];
        const ConturVertex &w = contur[(i + 1) % contur.size()];
        double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
        if (SegmentsIntersection(-2000, 123, 2000, 157, 0, v.X, v.Y, w.X, w.Y, v.R, false, true, X1,
                                 Y1, X2, Y2))
            ++crossings;
    }
    return crossings;
}

using ConturOperation = std::function<double(const ConturPoints &)>;

// The operations whose growth is checked, each with the contour it runs on.
struct Operation {
    const char *Name;
    std::function<ConturPoints(int)> Make;
    ConturOperation Run;
};

const std::vector<Operation> &Operations()
{
    static const std::vector<Operation> operations = {
        {"PointInContur", [](int n) { return RegularContur(n); },
         [](const ConturPoints &c) { return double(PointInContur(c, 123, 45)); }},
        {"PointInContur, arcs", [](int n) { return RegularContur(n, 2 * Radius); },
         [](const ConturPoints &c) { return double(PointInContur(c, 123, 45)); }},
        {"PointInContur, centre of odd polygon", [](int n) { return RegularContur(n | 1); },
         [](const ConturPoints &c) { return double(PointInContur(c, 0, 0)); }},
        {"GetConturInnerPoint", [](int n) { return RegularContur(n); },
         [](const ConturPoints &c) {
             double X = 0, Y = 0;
             GetConturInnerPoint(c, 5, false, X, Y);
             return X + Y;
         }},
        {"GetConturInnerPoint, comb", [](int n) { return CombContur(n); },
         [](const ConturPoints &c) {
             double X = 0, Y = 0;
             GetConturInnerPoint(c, 5, false, X, Y);
             return X + Y;
         }},
        {"OffsetSegment, every edge", [](int n) { return RegularContur(n, 2 * Radius); },
         OffsetEdges},
        {"SegmentsIntersection, every edge", [](int n) { return RegularContur(n, 2 * Radius); },
         [](const ConturPoints &c) { return double(CrossEdges(c)); }},
        {"ConturArea", [](int n) { return RegularContur(n, 2 * Radius); },
         [](const ConturPoints &c) { return ConturArea(c, false); }},
        {"crossing number (baseline)", [](int n) { return RegularContur(n); },
         [](const ConturPoints &c) { return double(CrossingNumberInside(c, 123, 45)); }},
    };
    return operations;
}

void RunOperation(benchmark::State &state, const Operation *operation)
{
    const int n = int(state.range(0));
    const ConturPoints contur = operation->Make(n);
    for (auto _ : state)
        benchmark::DoNotOptimize(operation->Run(contur));
    state.SetComplexityN(qint64(contur.size()));
}

// The model's path: the contour read from its element on every call.
void BM_PointInConturElement(benchmark::State &state)
{
    const ConturElement element(RegularContur(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(PointInContur(element.Contur, 123, 45));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PointInConturElement)->RangeMultiplier(2)->Range(4, 400)->Complexity();

// The answers must agree with the baseline and with what is known, so that a
// broken operation cannot look fast.
bool CheckResults()
{
    std::mt19937 random(101);
    for (int n : {4, 33, 400}) {
        const ConturPoints polygon = RegularContur(n);
        for (int i = 0; i < 2000; ++i) {
            const double X = (double(random()) / 4294967296.0 - 0.5) * 2.4 * Radius;
            const double Y = (double(random()) / 4294967296.0 - 0.5) * 2.4 * Radius;
            if (PointInContur(polygon, X, Y) != CrossingNumberInside(polygon, X, Y)) {
                std::fprintf(stderr, "containment differs at %g, %g (n = %d)\n", X, Y, n);
                return false;
            }
        }
        if (!PointInContur(RegularContur(n | 1), 0, 0) || CrossEdges(RegularContur(n, 2 * Radius)) != 2) {
            std::fprintf(stderr, "containment or crossing count wrong (n = %d)\n", n);
            return false;
        }
        const ConturPoints comb = CombContur(n);
        double X = 0, Y = 0;
        GetConturInnerPoint(comb, 5, false, X, Y);
        if (!CrossingNumberInside(comb, X, Y)) {
            std::fprintf(stderr, "inner point %g, %g outside the comb (n = %d)\n", X, Y, n);
            return false;
        }
    }
    return true;
}

double MedianNanosecondsPerCall(const ConturOperation &operation, const ConturPoints &contur)
{
    const auto timeCalls = [&](int calls) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i)
            benchmark::DoNotOptimize(operation(contur));
        return double(timer.nsecsElapsed());
    };
    // Batches of about a millisecond each.
    const int calls = std::max(1, int(1e6 / std::max(timeCalls(1), 1.0)));
    return MedianNanoseconds(7, [&] { timeCalls(calls); }) / calls;
}

} // namespace

int main(int argc, char **argv)
{
    if (!CheckResults())
        return 1;
    for (const Operation &operation : Operations()) {
        benchmark::RegisterBenchmark(operation.Name, RunOperation, &operation)
            ->RangeMultiplier(2)
            ->Range(4, 400)
            ->Complexity();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Growth from 40 to 400 vertices: 10 is linear, 16.2 is n log n.
    const double nLogNGrowth = 400 * std::log(400.0) / (40 * std::log(40.0));
    std::printf("growth from 40 to 400 vertices (target <= %.1f, n log n):\n", nLogNGrowth);
    double baseline400 = 0;
    double containment400 = 0;
    for (const Operation &operation : Operations()) {
        const double at40 = MedianNanosecondsPerCall(operation.Run, operation.Make(40));
        const double at400 = MedianNanosecondsPerCall(operation.Run, operation.Make(400));
        std::printf("  %-40s %9.0f ns at 40, %9.0f ns at 400, growth %5.1f\n", operation.Name,
                    at40, at400, at400 / at40);
        if (&operation == &Operations().front())
            containment400 = at400;
        if (&operation == &Operations().back())
            baseline400 = at400;
    }
    std::printf("PointInContur against the crossing-number baseline at 400 vertices: ratio %.2f "
                "(target <= 4.0; ours also takes arcs and picks a ray clear of the vertices)\n",
                containment400 / baseline400);
    return 0;
}
