/*
 * Draws prepared pages on any QPainter, whatever the device behind it. Paint scales the painter to
 * page units and hands the objects one by one to PaintObject, which picks the routine for the
 * kind. Memos, pictures and barcodes fill their box first, then draw the content, then the frame
 * on top. The routines share the painter's state: each sets the pen it needs, while the brush must
 * be empty between objects. Decoded pictures stay in FImages, keyed by hash, from page to page.
 */
#include "platform/report/report_painter.h"

#include "platform/report/report_barcode.h"
#include "platform/report/report_measure.h"
#include "platform/short_picture.h"

#include <QPainter>
#include <QTextLayout>

namespace {

// Objects without a style share one default style; it is static because the caller gets a
// reference that must outlive this call.
const PreparedStyle &StyleOf(const PreparedObject &object)
{
    static const PreparedStyle plain;
    return object.Style ? *object.Style : plain;
}

QPen Pen(const ReportFrame &frame)
{
    QPen pen(frame.Color, frame.Width * UnitsPerPoint);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

void PaintFrame(QPainter &painter, const QRectF &rect, const ReportFrame &frame)
{
    if (frame.Sides == FrameNone)
        return;
    painter.setPen(Pen(frame));
    // One closed path: its mitred corners cover what four square-capped
    // lines cover, in a quarter of the drawing commands.
    if (frame.Sides == FrameAll) {
        painter.drawRect(rect);
        return;
    }
    if ((frame.Sides & FrameLeft) != 0)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if ((frame.Sides & FrameTop) != 0)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if ((frame.Sides & FrameRight) != 0)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if ((frame.Sides & FrameBottom) != 0)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

// The text in its box, wrapped as the layout measured it.
void PaintText(QPainter &painter, const QString &text, const PreparedStyle &style, const QRectF &box)
{
    // The padding comes off both sides: a box 100 units wide leaves 96 for the text.
    const QRectF inner = box.adjusted(ReportMemoPadding, ReportMemoPadding, -ReportMemoPadding, -ReportMemoPadding);
    // QTextLayout handles one paragraph and does not break at a newline character, but does at a
    // line separator. The replacement works on a copy, so the object's text stays as it is.
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), ReportQFont(style.Font),
                       ReportMeasureDevice());
    // The glyphs shaped for the line breaks are the ones drawn; without the
    // cache the layout drops them at its end and shapes every text again.
    layout.setCacheEnabled(true);
    // Only the horizontal alignment goes to the layout; the vertical part is worked out below,
    // once the height of all lines is known.
    QTextOption option(style.Alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(style.WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A box narrower than its padding would give a negative width, hence the minimum of 1. The
        // width must be set before the height is read, since it decides which text falls on the
        // line.
        line.setLineWidth(qMax(1.0, inner.width()));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    // Text of height 30 in an inner box of 50 starts 20 down when bottom-aligned and 10 down when
    // centred. Text taller than the box gets a negative offset and runs out above it; nothing is
    // clipped here.
    double top = inner.top();
    if (style.Alignment & Qt::AlignBottom)
        top = inner.bottom() - height;
    else if (style.Alignment & Qt::AlignVCenter)
        top = inner.top() + (inner.height() - height) / 2;
    painter.setPen(style.Font.Color);
    layout.draw(&painter, QPointF(inner.left(), top));
}

void PaintMemo(QPainter &painter, const PreparedObject &memo)
{
    const PreparedStyle &style = StyleOf(memo);
    if (style.Fill.isValid())
        painter.fillRect(memo.Rect, style.Fill);
    // Brings any angle into 0 to 359, as % keeps the sign in C++: -90 becomes 270 and 450 becomes
    // 90.
    const int rotation = ((style.Rotation % 360) + 360) % 360;
    if (!memo.Text.isEmpty() && rotation == 0) {
        PaintText(painter, memo.Text, style, memo.Rect);
    } else if (!memo.Text.isEmpty()) {
        // Turned text reads upward at 90 degrees; its box turns with it.
        const bool across = rotation == 90 || rotation == 270;
        // A box 20 wide and 100 high turned by 90 degrees is laid out as 100 by 20 around the
        // origin; after the rotation about the centre it covers the memo's rectangle exactly.
        const QSizeF size = across ? memo.Rect.size().transposed() : memo.Rect.size();
        painter.save();
        painter.translate(memo.Rect.center());
        // QPainter turns clockwise for positive angles, so the sign is flipped to turn the text
        // counter-clockwise.
        painter.rotate(-rotation);
        PaintText(painter, memo.Text, style, QRectF(QPointF(-size.width() / 2, -size.height() / 2), size));
        painter.restore();
    }
    // Drawn after the restore, so the frame follows the unrotated rectangle.
    PaintFrame(painter, memo.Rect, style.Frame);
}

void PaintLine(QPainter &painter, const PreparedObject &line)
{
    painter.setPen(Pen(StyleOf(line).Frame));
    // The rectangle's diagonal is the line: height 0 gives a horizontal one, width 0 a vertical
    // one. The frame's sides play no part.
    painter.drawLine(line.Rect.topLeft(), line.Rect.bottomRight());
}

void PaintShape(QPainter &painter, const PreparedObject &shape)
{
    const PreparedStyle &style = StyleOf(shape);
    const QRectF &r = shape.Rect;
    painter.setPen(Pen(style.Frame));
    painter.setBrush(style.Fill.isValid() ? QBrush(style.Fill) : QBrush(Qt::NoBrush));
    switch (shape.Shape) {
    case ReportShapeKind::Rectangle:
        painter.drawRect(r);
        break;
    case ReportShapeKind::RoundRectangle: {
        // A quarter of the shorter side: a shape of 80 by 40 gets corners of radius 10.
        const double radius = qMin(r.width(), r.height()) / 4;
        painter.drawRoundedRect(r, radius, radius);
        break;
    }
    case ReportShapeKind::Ellipse:
        painter.drawEllipse(r);
        break;
    case ReportShapeKind::Triangle:
        painter.drawPolygon(QPolygonF({r.bottomLeft(), QPointF(r.center().x(), r.top()), r.bottomRight()}));
        break;
    case ReportShapeKind::Diamond:
        painter.drawPolygon(QPolygonF({QPointF(r.center().x(), r.top()), QPointF(r.right(), r.center().y()),
                                       QPointF(r.center().x(), r.bottom()), QPointF(r.left(), r.center().y())}));
        break;
    }
    // PaintFrame draws full frames with drawRect, which would fill the next object's box with this
    // colour if the brush stayed set.
    painter.setBrush(Qt::NoBrush);
}

// A text the symbology cannot hold leaves an empty frame, so the gap shows on
// paper; an empty text is no code, and prints no box.
void PaintBarcode(QPainter &painter, const PreparedObject &object)
{
    const PreparedStyle &style = StyleOf(object);
    if (style.Fill.isValid())
        painter.fillRect(object.Rect, style.Fill);
    const ReportBarcode barcode(object.BarcodeKind, object.Text);
    if (barcode.IsValid() || object.Text.isEmpty()) {
        barcode.Paint(painter, object.Rect);
        PaintFrame(painter, object.Rect, style.Frame);
    } else {
        // Forces all four sides, even if the style asks for none, but keeps the style's width and
        // colour.
        PaintFrame(painter, object.Rect, ReportFrame{FrameAll, style.Frame.Width, style.Frame.Color});
    }
}

} // namespace

// For a 300-dpi device the scale is 300 / 96 = 3.125. The save and restore give the caller its
// painter back with its own transform, hints, pen and brush.
void ReportPagePainter::Paint(QPainter &painter, const PreparedPage &page, double scale)
{
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Frames are outlines; only shapes fill, and they clear the brush again.
    painter.setBrush(Qt::NoBrush);
    // Objects are drawn in list order, so later ones cover earlier ones.
    for (const PreparedObject &object : page.Objects)
        PaintObject(painter, object);
    painter.restore();
}

void ReportPagePainter::PaintObject(QPainter &painter, const PreparedObject &object)
{
    switch (object.Kind) {
    case ReportObjectKind::Memo:
        PaintMemo(painter, object);
        break;
    case ReportObjectKind::Picture:
        PaintPicture(painter, object);
        break;
    case ReportObjectKind::Line:
        PaintLine(painter, object);
        break;
    case ReportObjectKind::Shape:
        PaintShape(painter, object);
        break;
    case ReportObjectKind::Barcode:
        PaintBarcode(painter, object);
        break;
    }
}

// Without an image, or with one that decodes to nothing, the fill and the frame are still drawn.
void ReportPagePainter::PaintPicture(QPainter &painter, const PreparedObject &object)
{
    const PreparedStyle &style = StyleOf(object);
    if (style.Fill.isValid())
        painter.fillRect(object.Rect, style.Fill);
    if (object.Image) {
        const QImage &image = Decoded(*object.Image);
        if (!image.isNull())
            painter.drawImage(object.Rect, image);
    }
    PaintFrame(painter, object.Rect, style.Frame);
}

// Whatever decoding leaves, a null image included, is kept under the hash, so bad data is not
// decoded again on each page. The reference points into the hash and may go stale at the next
// insertion; use it before calling Decoded again.
const QImage &ReportPagePainter::Decoded(const PreparedImage &image)
{
    auto held = FImages.find(image.Hash);
    if (held == FImages.end()) {
        QImage decoded;
        LoadWholePicture(decoded, image.Data);
        held = FImages.insert(image.Hash, decoded);
    }
    return *held;
}

// The picture cache lives for this one call. To draw many pages, keep one ReportPagePainter and
// call Paint on it.
void PaintPage(QPainter &painter, const PreparedPage &page, double scale)
{
    ReportPagePainter().Paint(painter, page, scale);
}
