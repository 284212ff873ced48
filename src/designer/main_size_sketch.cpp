/*
 * Builds shapes in millimetres and draws them as black outlines with dots on white.
 * RectangleSketch, BalconySketch, PolygonSketch and ArchSketch each fill a Sketch with its extent,
 * dots and edges, Y pointing up; DrawSketch scales that to pixels, turns Y down and bends the
 * edges that carry a radius. CircleSketch bypasses this path and paints fixed pixels. Nothing is
 * kept between calls.
 */
#include "designer/main_size_sketch.h"

#include "model/geometry/arc_points.h"
#include "model/geometry/contur_geometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double SketchPixels = 180;
constexpr int Margin = 10;

// Fills with the painter's current brush, so callers set a black one first.
void DrawDot(QPainter &Painter, QPointF At)
{
    Painter.drawEllipse(QRectF(At.x() - 2, At.y() - 2, 4, 4));
}

} // namespace

void Sketch::AddRectangle(double Left, double Bottom, double Right, double Top)
{
    const QPointF corners[] = {{Left, Bottom}, {Left, Top}, {Right, Top}, {Right, Bottom}};
    for (int i = 0; i < 4; ++i) {
        // The corners run clockwise from the lower left; the modulo joins the fourth back to the
        // first.
        Dots << corners[i];
        Edges << SketchEdge{corners[i], corners[(i + 1) % 4], 0};
    }
}

QImage DrawSketch(const Sketch &Shape)
{
    // Millimetres per pixel, taken from the tighter side so that both fit: 700 x 2100 gives
    // max(3.89, 11.67), a drawing of 60 x 180 pixels. The check below keeps a shape without extent
    // from being divided by zero.
    const double k = std::max(Shape.Width / SketchPixels, Shape.Height / SketchPixels);
    if (std::abs(k) < 0.00001)
        return {};
    const double height = std::round(Shape.Height / k);
    QImage picture(int(std::round(Shape.Width / k)) + 2 * Margin, int(height) + 2 * Margin,
                   QImage::Format_ARGB32);
    picture.fill(Qt::white);
    const auto pixel = [&](QPointF P) {
        return QPointF(Margin + std::round(P.x() / k), Margin + height - std::round(P.y() / k));
    };
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    for (const SketchEdge &edge : Shape.Edges) {
        QList<QPointF> line{pixel(edge.A), pixel(edge.B)};
        // The ends go in as millimetres with the scale and origin that pixel uses, so the arc
        // meets the ends already in the line.
        InsertArcPointsF(line, 1, edge.A.x(), edge.A.y(), edge.B.x(), edge.B.y(), edge.R, 1 / k, 1 / k,
                         Margin, Margin + height);
        painter.drawPolyline(line.constData(), int(line.size()));
    }
    painter.setBrush(Qt::black);
    for (const QPointF &dot : Shape.Dots)
        DrawDot(painter, pixel(dot));
    return picture;
}

QImage CircleSketch()
{
    QImage picture(200, 200, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    // Drawn before the brush is set, or the circle itself would be filled black.
    painter.drawEllipse(QRectF(10, 10, 180, 180));
    painter.setBrush(Qt::black);
    DrawDot(painter, {10, 100});
    DrawDot(painter, {190, 100});
    return picture;
}

Sketch RectangleSketch(int Width, int Height)
{
    Sketch shape{double(Width), double(Height), {}, {}};
    shape.AddRectangle(0, 0, Width, Height);
    return shape;
}

Sketch BalconySketch(const BalconyBlock &Block)
{
    Sketch shape;
    shape.Height = Block.DoorHeight;
    shape.Width = Block.DoorWidth;
    if (Block.LeftWindow) {
        shape.Width += Block.LeftWidth;
        shape.Height = std::max<double>(shape.Height, Block.LeftHeight);
    }
    if (Block.RightWindow) {
        shape.Width += Block.RightWidth;
        shape.Height = std::max<double>(shape.Height, Block.RightHeight);
    }
    double left = 0;
    const auto add = [&](int Width, int Height) {
        // Y points up, so level tops mean different bottoms: beside a 2100 door, a 1400 window
        // starts at 700.
        shape.AddRectangle(left, shape.Height - Height, left + Width, shape.Height);
        left += Width;
    };
    if (Block.LeftWindow)
        add(Block.LeftWidth, Block.LeftHeight);
    add(Block.DoorWidth, Block.DoorHeight);
    if (Block.RightWindow)
        add(Block.RightWidth, Block.RightHeight);
    return shape;
}

Sketch PolygonSketch(const QList<SketchPoint> &Points)
{
    ConturPoints contur;
    for (const SketchPoint &point : Points)
        contur.push_back({point.X, point.Y, point.R});
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The box sets both the extent and the origin that local subtracts, so points with negative
    // coordinates also land inside the sketch.
    GetConturBounds(contur, minX, minY, maxX, maxY, false);
    Sketch shape{maxX - minX, maxY - minY, {}, {}};
    const auto local = [&](const SketchPoint &P) { return QPointF(P.X - minX, P.Y - minY); };
    for (qsizetype i = 0; i < Points.size(); ++i) {
        shape.Dots << local(Points[i]);
        shape.Edges << SketchEdge{local(Points[i]), local(Points[(i + 1) % Points.size()]), Points[i].R};
    }
    return shape;
}

Sketch ArchSketch(int Width, int Height, int Straight, bool Impost)
{
    const double W = Width;
    const double rise = Height - Straight;
    Sketch shape{W, double(Height), {{0, 0}, {W, 0}, {0, double(Straight)}, {W, double(Straight)}}, {}};
    shape.Edges << SketchEdge{{0, 0}, {W, 0}, 0};
    if (Impost)
        shape.Edges << SketchEdge{{0, double(Straight)}, {W, double(Straight)}, 0};
    // A rise above half the width stands a half circle on longer sides; a
    // lower one joins the sides by one flatter arc, no rise by a straight top.
    const double spring = W / 2 < rise ? Height - W / 2 : double(Straight);
    // With W 1000 and rise 300, R is (1000000 + 360000) / 2400, about 567. With rise 800 and
    // Height 2000, R is 500 and the sides reach up to 1500. At a rise of exactly W / 2 both
    // formulas give W / 2.
    const double R = W / 2 < rise ? W / 2 : rise > 0 ? (W * W + 4 * rise * rise) / (8 * rise) : 0;
    shape.Edges << SketchEdge{{0, 0}, {0, spring}, 0} << SketchEdge{{W, 0}, {W, spring}, 0}
                << SketchEdge{{0, spring}, {W, spring}, R};
    return shape;
}
