/*
 * Draws on a paint device through QPainter for two kinds of canvas. The VCL kind keeps its painter
 * open from Open until destruction, while the FMX kind opens it in BeginScene and closes it in
 * EndScene. Drawing calls build their pen, brush and font from the state held by the base class,
 * and do nothing while the painter is closed. Text is measured with the device's metrics and needs
 * no open painter, so sizes can be worked out outside a scene.
 */
#include "editor/draw/painter_canvas.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>

namespace {

// The scene canvas's cross fill: one vertical and one horizontal line
// through a 10 x 10 tile.
QBrush CrossTile(const QColor &Color)
{
    QImage tile(10, 10, QImage::Format_ARGB32_Premultiplied);
    // The gaps of the hatch stay transparent, so what lies below shows through.
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setPen(QPen(Color, 1));
    painter.drawLine(QPointF(5, 0), QPointF(5, 10));
    painter.drawLine(QPointF(0, 5), QPointF(10, 5));
    // The painter has to let go of the image before the brush takes it over.
    painter.end();
    return QBrush(tile);
}

} // namespace

// A device that is being painted already is refused, because Qt allows one painter at a time on a
// device.
std::unique_ptr<PainterCanvas> PainterCanvas::Open(QPaintDevice *Device, Kind K)
{
    if (!Device || Device->paintingActive())
        return nullptr;
    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<PainterCanvas> canvas(new PainterCanvas(Device, K));
    if (!canvas->Begin())
        return nullptr;
    // For the scene kind the opening was just a trial; closing it leaves the device free until
    // BeginScene.
    if (K == Kind::FMX)
        canvas->FPainter.end();
    return canvas;
}

PainterCanvas::PainterCanvas(QPaintDevice *Device, Kind K)
    : ZkCanvas(K)
    , FDevice(Device)
{
}

// The device must outlive the canvas, since a painter that is still open is ended on it here.
PainterCanvas::~PainterCanvas()
{
    if (FPainter.isActive())
        FPainter.end();
}

bool PainterCanvas::Begin()
{
    // A null image has no engine; asking its painter would only warn.
    if (const auto *image = dynamic_cast<const QImage *>(FDevice); image && image->isNull())
        return false;
    if (!FPainter.begin(FDevice))
        return false;
    // A painter starts with default hints at every begin, so they are set again for each scene.
    FPainter.setRenderHint(QPainter::Antialiasing, !IsVCL());
    FPainter.setRenderHint(QPainter::TextAntialiasing, !IsVCL());
    return true;
}

// A second call within a scene keeps the open painter. Calls are not counted, so the first
// EndScene closes the scene.
bool PainterCanvas::BeginScene()
{
    return IsVCL() || FPainter.isActive() || Begin();
}

void PainterCanvas::EndScene()
{
    if (!IsVCL() && FPainter.isActive())
        FPainter.end();
}

void PainterCanvas::Clear(QRgb C)
{
    if (!FPainter.isActive())
        return;
    FPainter.save();
    // Source mode replaces the pixels together with their alpha; the usual blending would leave
    // the old picture visible under a transparent colour.
    FPainter.setCompositionMode(QPainter::CompositionMode_Source);
    FPainter.fillRect(QRect(0, 0, FDevice->width(), FDevice->height()), QColor::fromRgba(C));
    FPainter.restore();
}

QFont PainterCanvas::Font() const
{
    QFont font = QGuiApplication::font();
    if (IsVCL()) {
        // Here the size is in points. Qt rejects sizes of zero or less, so those become 1.
        font.setPointSizeF(FontSize() > 0 ? FontSize() : 1);
        font.setBold(FontBold());
        font.setStyleStrategy(QFont::NoAntialias);
    } else {
        // The scene canvas's size is in pixels.
        const double pixels = FontSize() > 0 ? FontSize() : 1;
        // Converted to points, which may be fractional: at 96 dots per inch, 16 pixels give 12
        // points.
        font.setPointSizeF(pixels * 72.0 / FDevice->logicalDpiY());
    }
    return font;
}

// The scene kind keeps Qt's default square caps and bevel joins.
QPen PainterCanvas::Pen() const
{
    QPen pen(ToQColor(PenColor()), PenWidth(), PenStyle());
    if (IsVCL()) {
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QBrush PainterCanvas::Brush() const
{
    const QColor color = ToQColor(FillColor());
    switch (FillStyle()) {
    case ZkBrush::bsDiagCross:
        return QBrush(color, Qt::DiagCrossPattern);
    case ZkBrush::bsCross:
        return IsVCL() ? QBrush(color, Qt::CrossPattern) : CrossTile(color);
    case ZkBrush::bsSolid:
        break;
    }
    return QBrush(color);
}

double PainterCanvas::TextWidth(const QString &S)
{
    return QFontMetricsF(Font(), FDevice).horizontalAdvance(S);
}

// The height is that of the font's line, whatever the string holds, so an empty one has it too.
double PainterCanvas::TextHeight(const QString & /*S*/)
{
    return QFontMetricsF(Font(), FDevice).height();
}

void PainterCanvas::Line(QPointF A, QPointF B)
{
    if (!FPainter.isActive())
        return;
    FPainter.setPen(Pen());
    FPainter.drawLine(A, B);
}

void PainterCanvas::Polygon(const QList<QPointF> &Points)
{
    if (!FPainter.isActive())
        return;
    FPainter.setPen(Pen());
    FPainter.setBrush(Brush());
    FPainter.drawPolygon(Points.constData(), int(Points.size()));
}

void PainterCanvas::Ellipse(const QRectF &Box)
{
    if (!FPainter.isActive())
        return;
    FPainter.setPen(Pen());
    FPainter.setBrush(Brush());
    FPainter.drawEllipse(Box);
}

// At is the top left corner of the unrotated text, and the text turns about it. A is in degrees
// counter-clockwise, the opposite of QPainter's direction, hence the minus.
void PainterCanvas::TextOut(QPointF At, double A, const QString &S)
{
    if (!FPainter.isActive())
        return;
    const QFont font = Font();
    const QFontMetricsF metrics(font, FDevice);
    FPainter.save();
    FPainter.translate(At);
    FPainter.rotate(-A);
    // A solid fill style gives the text a background box; with a hatched one the text stands
    // directly on the drawing.
    if (FillStyle() == ZkBrush::bsSolid)
        FPainter.fillRect(QRectF(0, 0, metrics.horizontalAdvance(S), metrics.height()),
                          ToQColor(FillColor()));
    FPainter.setFont(font);
    FPainter.setPen(ToQColor(FontColor()));
    // QPainter places text by its baseline, which lies one ascent below the top of the box.
    FPainter.drawText(QPointF(0, metrics.ascent()), S);
    FPainter.restore();
}

void PainterCanvas::FillBox(const QRectF &Box, const QTransform &Matrix)
{
    if (!FPainter.isActive())
        return;
    FPainter.save();
    // The matrix replaces the painter's transform and is not combined with it, so it must lead all
    // the way to device coordinates.
    FPainter.setTransform(Matrix);
    FPainter.fillRect(Box, ToQColor(FillColor()));
    FPainter.restore();
}

void PainterCanvas::TextInBox(const QRectF &Box, const QTransform &Matrix, const QString &S)
{
    if (!FPainter.isActive())
        return;
    FPainter.save();
    FPainter.setTransform(Matrix);
    FPainter.setFont(Font());
    // This text takes the fill colour, unlike TextOut, which uses the font colour.
    FPainter.setPen(ToQColor(FillColor()));
    FPainter.drawText(Box, Qt::AlignCenter | Qt::TextSingleLine, S);
    FPainter.restore();
}

void PainterCanvas::DrawImage(const QRectF &Target, const QImage &Picture, const QRectF &Source)
{
    if (FPainter.isActive())
        FPainter.drawImage(Target, Picture, Source);
}
