/*
 * Draws for scripts on an image through a QPainter and keeps a list of the canvases alive. A
 * canvas enters the list when made and leaves it when destroyed, in whatever order, so Open finds
 * the newest one left. A bitmap makes its canvas on the first request, and the painter has to let
 * go of the image before another one takes its place.
 */
#include "reports/script/script_canvas.h"

#include <QtMath>

#include <algorithm>
#include <vector>

namespace {

// Alive canvases, the newest last.
std::vector<ScriptCanvas *> &OpenCanvases()
{
    static std::vector<ScriptCanvas *> canvases;
    return canvases;
}

// Angle of the ray from the centre to a point, degrees anticlockwise from
// three o'clock, with y growing downwards as on the screen.
double RayAngle(const QRectF &box, int x, int y)
{
    const QPointF c = box.center();
    return qRadiansToDegrees(std::atan2(c.y() - y, x - c.x()));
}

} // namespace

ScriptCanvas::ScriptCanvas(QImage &image) : FPainter(&image)
{
    FPainter.setRenderHint(QPainter::Antialiasing);
    OpenCanvases().push_back(this);
}

ScriptCanvas::~ScriptCanvas()
{
    std::vector<ScriptCanvas *> &canvases = OpenCanvases();
    canvases.erase(std::remove(canvases.begin(), canvases.end(), this), canvases.end());
}

ScriptCanvas *ScriptCanvas::Open()
{
    const std::vector<ScriptCanvas *> &canvases = OpenCanvases();
    return canvases.empty() ? nullptr : canvases.back();
}

void ScriptCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    const QRectF box = QRectF(QPointF(X1, Y1), QPointF(X2, Y2)).normalized();
    const double start = RayAngle(box, X3, Y3);
    double span = RayAngle(box, X4, Y4) - start;
    // RayAngle gives -180 to 180, so an arc across the half turn comes out negative: from 170 to
    // -170 is -340, made 20. Equal rays give the full ellipse.
    if (span <= 0)
        span += 360;
    FPainter.drawArc(box, qRound(start * 16), qRound(span * 16));
}

void ScriptCanvas::TextOut(int X, int Y, const QString &Text)
{
    FPainter.save();
    FPainter.translate(X, Y);
    FPainter.rotate(-FEscapement / 10.0);
    // drawText takes the baseline while Y is the top of the text; the shift by the ascent comes
    // after the turn and so turns with it.
    FPainter.drawText(QPointF(0, FPainter.fontMetrics().ascent()), Text);
    FPainter.restore();
}

ScriptCanvas &ScriptBitmap::Canvas()
{
    if (!CanvasHolder)
        CanvasHolder = std::make_unique<ScriptCanvas>(Image);
    return *CanvasHolder;
}

void ScriptBitmap::ReplaceImage(const QImage &image)
{
    if (CanvasHolder)
        CanvasHolder->Painter().end();
    Image = image;
    if (CanvasHolder)
        CanvasHolder->Painter().begin(&Image);
}
