/*
 * Draws the maker's logo and the product pictures with QPainter instead of loading image files.
 * Both public functions start from a transparent pixmap and take their proportions from the
 * requested size. The helpers change the painter's pen or brush without restoring them, so
 * whatever is drawn next has to set its own.
 */
#include "shell/maker_pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor Brand(0x1f, 0x4e, 0x8c);
const QColor Profile(0xf4, 0xf4, 0xf2);
const QColor Outline(0x5a, 0x60, 0x68);
const QColor Glass(0xb9, 0xd8, 0xf0);

QPixmap Blank(int Width, int Height)
{
    QPixmap picture(Width, Height);
    // A new QPixmap has undefined content; the fill also keeps the area outside the logo's rounded
    // corners see-through.
    picture.fill(Qt::transparent);
    return picture;
}

// A profile of the given width around Outer, glass inside it.
QRectF GlazedField(QPainter &Painter, const QRectF &Outer, qreal Width)
{
    Painter.setPen(QPen(Outline, 1));
    Painter.setBrush(Profile);
    Painter.drawRect(Outer);
    const QRectF glass = Outer.adjusted(Width, Width, -Width, -Width);
    Painter.setBrush(Glass);
    Painter.drawRect(glass);
    return glass;
}

// The dashed lines of a turn-tilt opening: hinges on the left, tilted at the bottom.
void OpeningLines(QPainter &Painter, const QRectF &Glass)
{
    Painter.setPen(QPen(Outline, 1, Qt::DashLine));
    // drawPolyline does not fill, so the glass brush still set on the painter has no effect here.
    Painter.drawPolyline(QPolygonF{Glass.topRight(), QPointF(Glass.left(), Glass.center().y()), Glass.bottomRight()});
    Painter.drawPolyline(QPolygonF{Glass.bottomLeft(), QPointF(Glass.center().x(), Glass.top()), Glass.bottomRight()});
}

void Handle(QPainter &Painter, const QPointF &At, qreal Length)
{
    // At is the middle of the handle: a bar 3 wide reaches 1.5 to each side and half of Length up
    // and down.
    Painter.setPen(QPen(Outline, 1));
    Painter.setBrush(Outline);
    Painter.drawRoundedRect(QRectF(At.x() - 1.5, At.y() - Length / 2, 3, Length), 1.5, 1.5);
}

} // namespace

QPixmap MakerLogo(int Size)
{
    QPixmap picture = Blank(Size, Size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Brand);
    painter.drawRoundedRect(QRectF(0, 0, Size, Size), Size / 6.0, Size / 6.0);
    const qreal margin = Size * 0.22;
    const QRectF frame(margin, margin, Size - 2 * margin, Size - 2 * margin);
    painter.setPen(QPen(Qt::white, Size / 12.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.drawLine(QPointF(frame.center().x(), frame.top()), QPointF(frame.center().x(), frame.bottom()));
    painter.drawLine(QPointF(frame.left(), frame.center().y()), QPointF(frame.right(), frame.center().y()));
    return picture;
}

QPixmap ProductPicture(MakerProduct Product, int Width, int Height)
{
    QPixmap picture = Blank(Width, Height);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-wide outline on pixels, so it stays sharp under
    // antialiasing and is not cut off at the edges.
    const QRectF outer = QRectF(0.5, 0.5, Width - 1, Height - 1);
    // A width of 140 gives 10; below 42 the minimum of 3 takes over.
    const qreal profile = qMax(3.0, Width / 14.0);
    painter.setPen(QPen(Outline, 1));
    painter.setBrush(Profile);
    painter.drawRect(outer);
    const QRectF inner = outer.adjusted(profile, profile, -profile, -profile);
    if (Product == MakerProduct::Window) {
        // a fixed field on the left, the sash beside it
        const qreal impost = inner.left() + inner.width() * 0.45;
        GlazedField(painter, QRectF(inner.left(), inner.top(), impost - inner.left(), inner.height()), 1);
        // The sash starts half a profile right of the impost. With Width 140 the inner area runs
        // from 10.5 to 129.5, the impost lies at 64.05 and the sash spans 69.05 to 129.5.
        const QRectF sash(impost + profile / 2, inner.top(), inner.right() - impost - profile / 2, inner.height());
        // GlazedField paints first and returns its glass, so the dashed lines end up on top of it.
        OpeningLines(painter, GlazedField(painter, sash, profile));
        Handle(painter, QPointF(sash.right() - profile / 2, sash.center().y()), profile * 2.5);
    } else {
        // a leaf with a glazed top and a panel below
        painter.setPen(QPen(Outline, 1));
        painter.setBrush(Profile);
        painter.drawRect(inner);
        // The bottom is not inset, so the leaf reaches down to the inner edge.
        const QRectF leaf = inner.adjusted(profile, profile, -profile, 0);
        GlazedField(painter, QRectF(leaf.left(), leaf.top(), leaf.width(), leaf.height() * 0.45), 0);
        painter.setBrush(Profile.darker(106));
        // Glass covers the top 45% and the panel 50% to 95%: a leaf 200 high has glass from 0 to
        // 90 and the panel from 100 to 190.
        painter.drawRect(QRectF(leaf.left(), leaf.top() + leaf.height() * 0.5, leaf.width(), leaf.height() * 0.45));
        Handle(painter, QPointF(leaf.right() - profile / 2, leaf.center().y()), profile * 3);
    }
    return picture;
}
