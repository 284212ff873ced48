/*
 * Routes drawing to the current canvas, converting model coordinates to screen pixels and
 * filtering out coordinates that cannot be drawn. FCanvas is the canvas in use; FOwned is set only
 * when the surface opened that canvas itself on a device. Model-space calls go through ToScreen
 * and end in the pixel primitives, which round for a classic canvas and check for finite values on
 * a scene canvas. Line widths and fills changed for one shape are reset by scope guards, so early
 * returns reset them too.
 */
#include "editor/draw/zk_surface.h"

#include "editor/draw/painter_canvas.h"
#include "editor/draw/zk_colors.h"
#include "model/geometry/arc_points.h"
#include "model/geometry/contur_containment.h"
#include "model/model_tree.h"
#include "model/zk_image.h"

#include <QScopeGuard>

#include <cmath>

namespace {

// Font size of labels when the drawing configuration names none.
constexpr int DefaultLabelFontSize = 8;

bool Finite(std::initializer_list<double> Values)
{
    for (const double v : Values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace

ZkSurface::ZkSurface() = default;
ZkSurface::~ZkSurface() = default;

QPaintDevice *ZkSurface::Canvas() const
{
    return FCanvas ? FCanvas->Device() : nullptr;
}

void ZkSurface::Choose(QPaintDevice *Device, ZkCanvas::Kind K)
{
    // FCanvas may point into FOwned, so it is cleared before that object is destroyed. The old
    // canvas goes before the new one opens because Qt allows only one active painter on a device,
    // and Restore may reopen the same one.
    FCanvas = nullptr;
    FOwned.reset();
    FOwned = PainterCanvas::Open(Device, K);
    FCanvas = FOwned.get();
}

void ZkSurface::SetCanvas(QPaintDevice *Device)
{
    Choose(Device, ZkCanvas::Kind::VCL);
}

void ZkSurface::SetCanvasFMX(QPaintDevice *Device)
{
    Choose(Device, ZkCanvas::Kind::FMX);
}

// An owned canvas is destroyed first, so Canvas must not be the one this surface opened itself.
void ZkSurface::SetZkCanvas(ZkCanvas *Canvas)
{
    FOwned.reset();
    FCanvas = Canvas;
}

ZkSurface::CanvasChoice ZkSurface::Choice() const
{
    if (!FCanvas)
        return {};
    // An owned canvas is described by its device and kind, not its address, because the next
    // Choose or SetZkCanvas destroys the object.
    if (FOwned)
        return {FOwned->Device(), FOwned->CanvasKind(), nullptr};
    return {nullptr, FCanvas->CanvasKind(), FCanvas};
}

// A default choice has neither device nor canvas and leaves the surface without one. Pen, fill and
// font settings are not part of a choice, so set them again after restoring a device.
void ZkSurface::Restore(const CanvasChoice &Choice)
{
    if (Choice.Device)
        Choose(Choice.Device, Choice.Kind);
    else
        SetZkCanvas(Choice.Foreign);
}

ZkCanvas *ZkSurface::CanvasVCL() const
{
    return FCanvas && FCanvas->IsVCL() ? FCanvas : nullptr;
}

ZkCanvas *ZkSurface::CanvasFMX() const
{
    return FCanvas && !FCanvas->IsVCL() ? FCanvas : nullptr;
}

// Without a canvas the value is dropped, not kept for a canvas set later; the same holds for the
// setters below.
void ZkSurface::SetPenColor(QRgb C)
{
    if (FCanvas)
        FCanvas->SetPenColor(C);
}

void ZkSurface::SetPenWidth(int W)
{
    if (FCanvas)
        FCanvas->SetPenWidth(W);
}

void ZkSurface::SetPenStyle(int SD)
{
    if (FCanvas)
        FCanvas->SetPenStyle(SD);
}

void ZkSurface::SetFillColor(QRgb C)
{
    if (FCanvas)
        FCanvas->SetFillColor(C);
}

void ZkSurface::SetFillStyle(ZkBrush BS)
{
    if (FCanvas)
        FCanvas->SetFillStyle(BS);
}

void ZkSurface::SetFontColor(QRgb C)
{
    if (FCanvas)
        FCanvas->SetFontColor(C);
}

void ZkSurface::SetFontSize(int S)
{
    if (FCanvas)
        FCanvas->SetFontSize(S);
}

double ZkSurface::TextHeight(const QString &S) const
{
    return FCanvas ? FCanvas->TextHeight(S) : 0.0;
}

double ZkSurface::TextWidth(const QString &S) const
{
    return FCanvas ? FCanvas->TextWidth(S) : 0.0;
}

// On failure Out still holds the points before the bad one, so callers must test the result before
// using it.
bool ZkSurface::PointFToPoint(const QList<QPointF> &Points, QList<QPoint> &Out)
{
    Out.clear();
    Out.reserve(Points.size());
    for (const QPointF &p : Points) {
        const auto x = PixelOf(p.x());
        const auto y = PixelOf(p.y());
        if (!x || !y)
            return false;
        Out.append(QPoint(*x, *y));
    }
    return true;
}

QPolygonF ZkSurface::GetPolygon(const QList<QPointF> &Points)
{
    return QPolygonF(Points);
}

// With DeltaX 100, DeltaY 500 and CurrMST 0.2, the model point (1000, 1500) lands on (300, 200); Y
// is subtracted because screen Y grows downwards.
QPointF ZkSurface::ToScreen(const TZkImage &Image, double X, double Y)
{
    return {Image.DeltaX + X * Image.CurrMST, Image.DeltaY - Y * Image.CurrMST};
}

void ZkSurface::DrawLine(const TZkImage &Image, double x1, double y1, double x2, double y2,
                         int PenWidth)
{
    const QPointF a = ToScreen(Image, x1, y1);
    const QPointF b = ToScreen(Image, x2, y2);
    DrawLineR(a.x(), a.y(), b.x(), b.y(), PenWidth);
}

void ZkSurface::DrawLineR(double x1, double y1, double x2, double y2, int PenWidth)
{
    if (!FCanvas)
        return;
    const int kept = FCanvas->PenWidth();
    // Runs on each way out, so a point that cannot be drawn does not leave the temporary width
    // behind. A PenWidth of 0 draws with the current width.
    const auto restore = qScopeGuard([&] { FCanvas->SetPenWidth(kept); });
    if (PenWidth != 0)
        FCanvas->SetPenWidth(PenWidth);
    if (FCanvas->IsVCL()) {
        QList<QPoint> ends;
        if (PointFToPoint({QPointF(x1, y1), QPointF(x2, y2)}, ends))
            FCanvas->Line(ends[0], ends[1]);
    } else if (Finite({x1, y1, x2, y2})) {
        FCanvas->Line(QPointF(x1, y1), QPointF(x2, y2));
    }
}

// The sides are independent lines, so a corner that cannot be drawn loses only the two sides
// meeting there.
void ZkSurface::DrawRect(const TZkImage &Image, double x1, double y1, double x2, double y2,
                         double x3, double y3, double x4, double y4, int PenWidth)
{
    DrawLine(Image, x1, y1, x2, y2, PenWidth);
    DrawLine(Image, x2, y2, x3, y3, PenWidth);
    DrawLine(Image, x3, y3, x4, y4, PenWidth);
    DrawLine(Image, x4, y4, x1, y1, PenWidth);
}

// All or nothing: one bad point drops the whole polygon, since leaving out a vertex would change
// its shape.
void ZkSurface::DrawPolygon(const QList<QPointF> &Points)
{
    if (!FCanvas)
        return;
    if (FCanvas->IsVCL()) {
        QList<QPoint> pixels;
        if (!PointFToPoint(Points, pixels))
            return;
        QList<QPointF> whole;
        whole.reserve(pixels.size());
        for (const QPoint &p : pixels)
            whole.append(p);
        FCanvas->Polygon(whole);
        return;
    }
    for (const QPointF &p : Points) {
        if (!Finite({p.x(), p.y()}))
            return;
    }
    FCanvas->Polygon(GetPolygon(Points));
}

void ZkSurface::DrawPolyRect(const TZkImage &Image, const TXMLItem &PolyRect, QRgb BC, ZkBrush BS)
{
    if (!FCanvas)
        return;
    QList<QPointF> points;
    const int n = PolyRect.Count();
    for (int i = 0; i < n; ++i) {
        const TXMLItem *vertex = PolyRect.SubItems(i);
        const double x = Num(vertex, mn::X);
        const double y = Num(vertex, mn::Y);
        const QPointF screen = ToScreen(Image, x, y);
        // Vertices are rounded on both kinds of canvas, so a scene canvas gets whole-pixel corners
        // here too.
        points.append(QPointF(std::nearbyint(screen.x()), std::nearbyint(screen.y())));
        const double r = Num(vertex, mn::R);
        // A non-zero R belongs to the edge from this vertex to the next. Its points are inserted
        // at the end of the list, before the next vertex is added, which keeps the outline in
        // order; the modulo lets the last edge close on vertex 0.
        if (r != 0) {
            const TXMLItem *next = PolyRect.SubItems((i + 1) % n);
            InsertArcPointsF(points, int(points.size()), x, y, Num(next, mn::X), Num(next, mn::Y), r,
                             Image.CurrMST, Image.CurrMST, Image.DeltaX, Image.DeltaY);
        }
    }
    // On a scene canvas the white fill is also the font colour afterwards, so set the font colour
    // again before relying on it.
    const auto restore = qScopeGuard([this] {
        FCanvas->SetFillColor(ZkWhite);
        FCanvas->SetFillStyle(ZkBrush::bsSolid);
    });
    FCanvas->SetFillColor(BC);
    FCanvas->SetFillStyle(BS);
    DrawPolygon(points);
}

void ZkSurface::DrawCircle(double X, double Y, double R)
{
    if (!FCanvas)
        return;
    if (FCanvas->IsVCL()) {
        // The two corners are rounded, not the centre and radius, so the size can vary by a pixel:
        // X 10.5 with R 3.2 spans 7 to 14, while X 10 spans 7 to 13.
        QList<QPoint> box;
        if (PointFToPoint({QPointF(X - R, Y - R), QPointF(X + R, Y + R)}, box))
            FCanvas->Ellipse(QRectF(QPointF(box[0]), QPointF(box[1])));
    } else if (Finite({X, Y, R})) {
        FCanvas->Ellipse(QRectF(X - R, Y - R, 2 * R, 2 * R));
    }
}

// The kinds differ in colour as well as placing. The classic canvas leaves the colours to TextOut,
// while the scene canvas fills the box with the current fill and then writes in the pen colour.
// The fill is white afterwards on both, even when a bad coordinate skips the text.
void ZkSurface::DrawCenteredText(double X, double Y, double XC, double YC, double A,
                                 const QString &S, bool /*Clear*/)
{
    if (!FCanvas)
        return;
    const auto whiteFill = qScopeGuard([this] { FCanvas->SetFillColor(ZkWhite); });
    if (FCanvas->IsVCL()) {
        const auto solidFill = qScopeGuard([this] { FCanvas->SetFillStyle(ZkBrush::bsSolid); });
        // All three zeros mean centring; the shift uses the text's measured size, so the font size
        // must be set before the call.
        if (XC == 0 && YC == 0 && A == 0) {
            X -= FCanvas->TextWidth(S) / 2;
            Y -= FCanvas->TextHeight(S) / 2;
        }
        QList<QPoint> at;
        if (PointFToPoint({QPointF(X, Y)}, at) && std::isfinite(A))
            FCanvas->TextOut(at[0], A, S);
        return;
    }
    const QPointF centre = XC == 0 && YC == 0 ? QPointF(X, Y) : QPointF(XC, YC);
    if (!Finite({centre.x(), centre.y(), A}))
        return;
    const QString text = S.trimmed();
    const double w = FCanvas->TextWidth(text);
    const double h = FCanvas->TextHeight(text);
    // One pixel wider than the text on each side; the middle stays at w / 2, so the turn below
    // still centres it.
    const QRectF box(-1, 0, w + 2, h);
    QTransform turn;
    turn.rotate(-A);
    // Qt applies the leftmost factor first. With w 40, h 10 and centre (100, 50), the text's
    // middle (20, 5) moves to (0, 0), is turned there, returns to (20, 5) and ends at (100, 50).
    // The angle is negated because Qt turns clockwise on a screen whose Y grows downwards.
    const QTransform matrix = QTransform::fromTranslate(-w / 2, -h / 2) * turn
                              * QTransform::fromTranslate(w / 2, h / 2)
                              * QTransform::fromTranslate(centre.x() - w / 2, centre.y() - h / 2);
    FCanvas->FillBox(box, matrix);
    // Box and text share the fill colour, so it may change only after FillBox. The cast is valid
    // because a scene canvas stores its pen as an alpha colour.
    FCanvas->SetFillColor(QRgb(FCanvas->PenColor()));
    FCanvas->TextInBox(box, matrix, text);
}

void ZkSurface::WriteTextOnPolyRect(const TZkImage &Image, const TXMLItem &PolyRect,
                                    const QString &S, QRgb Color)
{
    if (!FCanvas)
        return;
    double x = 0;
    double y = 0;
    GetConturInnerPoint(&PolyRect, 5, false, x, y);
    // Only 0 selects the default; a negative size passes through and means bold on a classic
    // canvas.
    const int size = Int(Image.DConfig(), ModelName("FontSizes"));
    SetFillColor(Color);
    SetFontSize(size != 0 ? size : DefaultLabelFontSize);
    SetFontColor(DrawingBlack());
    const QPointF at = ToScreen(Image, x, y);
    // The three zeros select centring on the inner point.
    DrawCenteredText(at.x(), at.y(), 0, 0, 0, S, false);
}
