// Cost of painting the result level of the model benchmark's grids (1, 9 and
// 36 fields) into a 1003 x 700 image: the whole pass as UpdateDrawing(true)
// runs it, a bare QPainter pass that fills and outlines the same bar
// polygons, and the size chains' build on its own. Targets, reported and not
// gates: the pass at most 5 times the bare fill, and its cost a field at 36
// fields at most 1.5 times that at 9; the 36-field pass, the repaint of a
// drag step, under 16 ms.
#include "bench_support.h"
#include "grid_models.h"

#include "editor/draw/size_chains.h"
#include "editor/draw/zk_draw_view.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// The drawing view with nothing to align or ask; it can keep the screen
// polygons of the bars it draws.
class BenchView final : public ZkDrawView {
public:
    void MakeAlign(TZkImage & /*Image*/) override {}
    void EditLineProperties(TZkImage & /*Image*/, bool /*ShowF*/) override {}
    void EditBarProperties(TZkImage & /*Image*/) override {}
    void DrawBar(TZkImage &Image, const TXMLItem &Bar, int PW) override
    {
        if (Polygons) {
            QPolygonF polygon;
            const TXMLItem *points = FindItem(&Bar, mn::Points);
            for (int i = 0; points && i < points->Count(); ++i)
                polygon << ZkSurface::ToScreen(Image, Num(points->SubItems(i), mn::X),
                                               Num(points->SubItems(i), mn::Y));
            Polygons->push_back(polygon);
        }
        ZkDrawView::DrawBar(Image, Bar, PW);
    }
    std::vector<QPolygonF> *Polygons = nullptr;
};

// A grid raised to level 9 with a view and an image to paint on.
struct Painting {
    explicit Painting(int n)
    {
        Image.Data()->LoadFromBytes(GridModel(n));
        Image.SetLevel(9);
        Image.SetView(&View);
        View.SetCanvas(&Picture);
    }
    ~Painting() { View.SetCanvas(nullptr); }
    BenchView View;
    TZkImage Image;
    QImage Picture{1003, 700, QImage::Format_RGB32};
};

int FieldsSide(const benchmark::State &state)
{
    return int(state.range(0));
}

void BM_Pass(benchmark::State &state)
{
    Painting painting(FieldsSide(state));
    for (auto _ : state)
        painting.Image.UpdateDrawing(true);
    state.counters["fields"] = FieldsSide(state) * FieldsSide(state);
}
BENCHMARK(BM_Pass)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

std::vector<QPolygonF> BarPolygons(int n)
{
    Painting painting(n);
    std::vector<QPolygonF> polygons;
    painting.View.Polygons = &polygons;
    painting.Image.UpdateDrawing(true);
    return polygons;
}

void BareFill(QImage &Picture, const std::vector<QPolygonF> &Polygons)
{
    QPainter painter(&Picture);
    painter.fillRect(Picture.rect(), QColor(0xC0, 0xC0, 0xC0));
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    for (const QPolygonF &polygon : Polygons)
        painter.drawPolygon(polygon);
}

void BM_BareFill(benchmark::State &state)
{
    const std::vector<QPolygonF> polygons = BarPolygons(FieldsSide(state));
    QImage picture(1003, 700, QImage::Format_RGB32);
    for (auto _ : state)
        BareFill(picture, polygons);
    state.counters["bars"] = double(polygons.size());
}
BENCHMARK(BM_BareFill)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

// The derived lists it reads are those the last pass left.
void BuildChains(TZkImage &Image)
{
    BuildSizeChains(Image, {Image.XMin, Image.YMin, Image.XMax, Image.YMax});
}

void BM_ChainBuild(benchmark::State &state)
{
    Painting painting(FieldsSide(state));
    painting.Image.UpdateDrawing(true);
    for (auto _ : state)
        BuildChains(painting.Image);
}
BENCHMARK(BM_ChainBuild)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

double MedianMilliseconds(int Runs, const std::function<void()> &Work)
{
    return MedianNanoseconds(Runs, [] { return 0; }, [&](int) { Work(); }) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (!RunBenchmarks(argc, argv))
        return 1;
    benchmark::Shutdown();

    std::map<int, double> passPerField;
    for (const int n : {1, 3, 6}) {
        const int fields = n * n;
        Painting painting(n);
        const double pass = MedianMilliseconds(15, [&] { painting.Image.UpdateDrawing(true); });
        const std::vector<QPolygonF> polygons = BarPolygons(n);
        QImage picture(1003, 700, QImage::Format_RGB32);
        const double bare = MedianMilliseconds(15, [&] { BareFill(picture, polygons); });
        const double chains = MedianMilliseconds(15, [&] { BuildChains(painting.Image); });
        passPerField[fields] = pass / fields;
        std::printf("%2d fields: pass %.2f ms, bare fill of %zu bars %.2f ms (%.1f times, target <= 5: %s), "
                    "chain build %.3f ms\n",
                    fields, pass, polygons.size(), bare, pass / bare, Outcome(pass / bare <= 5), chains);
    }
    const double growth = passPerField[36] / passPerField[9];
    std::printf("pass cost a field, 36 fields against 9: %.2f times (target <= 1.5): %s\n", growth,
                Outcome(growth <= 1.5));
    // The repaint of a drag step: one frame at 60 frames a second.
    const double pass36 = passPerField[36] * 36;
    std::printf("36 fields (36 sashes): the repaint of a drag step %.2f ms (target under 16 ms): %s\n", pass36,
                Outcome(pass36 < 16));
    return 0;
}
