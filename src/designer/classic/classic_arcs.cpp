/*
 * Draws an arc given by its two ends and a signed radius, and separately its dimensions: a radius
 * label at the crown and chains of dimension lines across and upwards. Both functions work in
 * pixels, with y growing downwards, and let the sign of the radius choose the side of the chord on
 * which the arc bulges. The dimension part collects the ends and the arc's extremes as sorted,
 * distinct values and draws one line between each two neighbours.
 */
#include "designer/classic/classic_arcs.h"

#include "designer/classic/classic_drawing_context.h"
#include "designer/classic/dimension_line.h"
#include "editor/draw/zk_canvas.h"
#include "foundation/xml/xml_number_text.h"
#include "model/line_model/line_geometry.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// sqrt(Value), or 0 where it has no number.
double RootOr0(double Value)
{
    // A negative value gives NaN and a division by a zero chord may give infinity; both end as 0,
    // which puts the centre on the chord's middle.
    const double root = std::sqrt(Value);
    return std::isfinite(root) ? root : 0.0;
}

// Degrees counter-clockwise on the screen from the ray to the right.
double RayAngle(QPointF Centre, QPointF P)
{
    // The y difference is taken centre minus point because screen y grows downwards; the result
    // lies between -180 and 180.
    return std::atan2(Centre.y() - P.y(), P.x() - Centre.x()) * 180 / std::numbers::pi;
}

// Pixel values each once by their text, sorted.
class ChainValues {
public:
    void Add(double Value)
    {
        // Values with the same text count as one and the first is kept, so an extreme that
        // coincides with an end adds no empty piece to the chain.
        const QString text = XMLFloatToText(Value);
        if (!FTexts.contains(text)) {
            FTexts.append(text);
            FValues.push_back(Value);
        }
    }
    std::vector<double> Ascending() const
    {
        std::vector<double> values = FValues;
        std::sort(values.begin(), values.end());
        return values;
    }

private:
    QStringList FTexts;
    std::vector<double> FValues;
};

} // namespace

void DrawElipse(QPainter &Canvas, double x1, double y1, double x2, double y2, double r)
{
    // Swapping the ends turns the same counter-clockwise arc to the other side of the chord, so
    // the rest needs only a positive radius.
    if (r < 0) {
        r = -r;
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    const double hx = (x2 - x1) / 2;
    const double hy = (y2 - y1) / 2;
    // k is the centre's distance from the chord in half chords. For (0, 0) to (6, 0) with r = 5,
    // hx is 3 and hy 0, k = sqrt(25 / 9 - 1) = 4/3 and the centre is (3, -4), above the chord on
    // the screen, so the arc bulges 1 pixel below it. A radius shorter than the half chord gives k
    // = 0.
    const double k = RootOr0(r * r / (hx * hx + hy * hy) - 1);
    const double cx = (x1 + x2) / 2 + hy * k;
    const double cy = (y1 + y2) / 2 - hx * k;
    const QRect box(QPoint(RoundPixel(cx - r), RoundPixel(cy - r)), QPoint(RoundPixel(cx + r), RoundPixel(cy + r)));
    // QRect::right() and bottom() return the corner pixels themselves, so these differences span
    // corner to corner, where width() and height() would be one more.
    const QRectF square(box.left(), box.top(), box.right() - box.left(), box.bottom() - box.top());
    const QPointF centre = square.center();
    const double start = RayAngle(centre, QPointF(RoundPixel(x1), RoundPixel(y1)));
    double span = RayAngle(centre, QPointF(RoundPixel(x2), RoundPixel(y2))) - start;
    // Counter-clockwise from the start ray to the end ray; one ray is the
    // whole circle.
    while (span <= 0)
        span += 360;
    // Qt takes both angles in sixteenths of a degree, with positive spans counter-clockwise.
    Canvas.drawArc(square, int(std::lround(start * 16)), int(std::lround(span * 16)));
}

void DrawArcDimensions(ClassicDrawingContext &Context, ZkCanvas &Canvas, double X1, double Y1, double X2,
                       double Y2, double R)
{
    ChainValues xs;
    ChainValues ys;
    xs.Add(X1);
    ys.Add(Y1);
    xs.Add(X2);
    ys.Add(Y2);

    // The crown: the chord's middle moved at right angles to the chord, to
    // the right of the way from the first end, by R less the centre's distance.
    const LinePoint first{X1, Y1};
    const LinePoint middle{(X1 + X2) / 2, (Y1 + Y2) / 2};
    const double half = std::hypot(middle.X - X1, middle.Y - Y1);
    // With ends 6 apart and R = 5, half is 3 and d is 4, so the crown lies R - d = 1 from the
    // chord; R = -5 gives -5 + 4 = -1, the other side.
    double d = RootOr0(R * R - half * half);
    if (R < 0)
        d = -d;
    const LinePoint crown = PointAtAngle(first, middle, R - d, std::numbers::pi / 2);

    const ClassicDrawingState &state = Context.State;
    const double unitK = Context.UnitK();
    const QString label =
        QStringLiteral(" R ") + QString::number(RoundPixel(std::fabs(R) / state.DrawZoom * unitK)) + QStringLiteral(" ");
    // The solid white fill is set before the text is drawn, so that the label stays readable on
    // top of the arc.
    Canvas.SetFillColor(0xFFFFFFFF);
    Canvas.SetFillStyle(ZkBrush::bsSolid);
    const int width = RoundPixel(Canvas.TextWidth(label));
    const int height = RoundPixel(Canvas.TextHeight(label));
    Canvas.TextOut(QPointF(RoundPixel(crown.X) - width / 2, RoundPixel(crown.Y) - height / 2), 0, label);

    LineBox box{X1, Y1, X2, Y2};
    ExtendBoundsByArc(box, 0, R, first, {X2, Y2});
    xs.Add(box.MinX);
    xs.Add(box.MaxX);
    ys.Add(box.MinY);
    ys.Add(box.MaxY);

    DimensionLineParams chain;
    chain.FontSize = state.FontSize;
    chain.Colour = Qt::black;
    chain.Offset = state.TextUnit * 1.5 + 3;
    chain.SkipShared = true;
    chain.DrawLines = true;
    chain.RecordLabel = false;
    chain.PartNumber = 1;
    const auto units = [&](double Pixels) { return Pixels / state.DrawZoom * unitK; };
    const std::vector<double> across = xs.Ascending();
    // Writing i + 1 < size avoids an unsigned wrap and draws nothing when a single value is left.
    // Positions go back from pixels to drawing units by removing the origin and the zoom, while
    // the value shown is also scaled by unitK.
    for (std::size_t i = 0; i + 1 < across.size(); ++i) {
        chain.X1 = (across[i] - state.DrawOriginX) / state.DrawZoom;
        chain.X2 = (across[i + 1] - state.DrawOriginX) / state.DrawZoom;
        chain.Y1 = chain.Y2 = 0;
        chain.Value = RoundPixel(units(across[i + 1] - across[i]));
        DrawDimensionLine(Context, Canvas, chain);
    }
    // Upwards: from the lowest point on the screen to the highest.
    std::vector<double> up = ys.Ascending();
    // The largest y is the lowest point on the screen, so after reversing, up[i] - up[i + 1] is
    // positive.
    std::reverse(up.begin(), up.end());
    for (std::size_t i = 0; i + 1 < up.size(); ++i) {
        chain.X1 = chain.X2 = 0;
        chain.Y1 = (up[i] - state.DrawOriginY) / state.DrawZoom;
        chain.Y2 = (up[i + 1] - state.DrawOriginY) / state.DrawZoom;
        chain.Value = RoundPixel(units(up[i] - up[i + 1]));
        DrawDimensionLine(Context, Canvas, chain);
    }
}
