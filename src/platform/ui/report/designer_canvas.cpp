/*
 * Shows one template page as a Qt graphics scene and turns mouse and key input into edit requests.
 * ShowPage stacks the bands, gives the scene one item per band and per object, and records in
 * FBandOrigins where the area of each band begins. Items carry their template element as item
 * data, which is how Selected and ItemOf get from an item to its element and back. A drag ends in
 * Placed, which converts scene pixels to millimetres within the band and emits ObjectPlaced; the
 * template itself is not touched here. FRebuilding silences the selection signal while the canvas
 * changes its own selection.
 */
#include "platform/ui/report/designer_canvas.h"

#include "platform/report/report_measure.h"
#include "platform/ui/report/template_properties.h"
#include "platform/short_picture.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>

namespace {

constexpr int ElementRole = 0;        // item data: the element as a variant
constexpr double CaptionHeight = 18;  // pixels of a band's title strip
constexpr double BandGap = 4;         // pixels between bands
constexpr double HandleSize = 6;      // pixels of the resize corner
constexpr double PageGap = 12;

QRectF Pixels(const QRectF &millimetres)
{
    return QRectF(millimetres.topLeft() * DesignerCanvas::Zoom, millimetres.size() * DesignerCanvas::Zoom);
}

// Sides is a set of bits, so a frame may have one, several or no lines. The pen never gets thinner
// than one pixel, or a fine frame would be hard to see on the screen.
void PaintFrame(QPainter &painter, const QRectF &rect, const ReportFrame &frame)
{
    painter.setPen(QPen(frame.Color, qMax(1.0, frame.Width * UnitsPerPoint)));
    if (frame.Sides & FrameLeft)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.Sides & FrameTop)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.Sides & FrameRight)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.Sides & FrameBottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

} // namespace

// One object of the template; moved and resized by the mouse.
class CanvasObjectItem : public QGraphicsRectItem {
public:
    // The origin is the scene position of the band's area below its title strip, since object
    // rectangles are relative to their band.
    CanvasObjectItem(DesignerCanvas &canvas, TemplateElement element, const ReportObject &object, QPointF origin)
        : FCanvas(canvas), FElement(std::move(element))
    {
        setFlags(ItemIsSelectable | ItemIsMovable | ItemIsFocusable);
        setData(ElementRole, FElement.ToVariant());
        // Bands stay at the default height of 0, so objects are painted over them and get the
        // mouse press first.
        setZValue(1);
        Show(object, origin);
    }

    // Position lives in pos() and the rectangle starts at 0,0; the resize code and Placed both
    // count on this split. UpdateObject calls this again after an edit, which also replaces the
    // raw size and position that a drag left behind.
    void Show(const ReportObject &object, QPointF origin)
    {
        FObject = object;
        const QRectF pixels = Pixels(object.Rect);
        setPos(origin + pixels.topLeft());
        setRect(QRectF(QPointF(), pixels.size()));
        setToolTip(object.Name);
        // A change of text or colour may leave the geometry as it was, and then nothing else would
        // ask for a repaint.
        update();
    }
    const TemplateElement &Element() const { return FElement; }

    // Pens are centred on the edge and stick out by half their width. The margin also gives a line
    // object of height 0 an area 6 pixels high to be repainted.
    QRectF boundingRect() const override { return rect().adjusted(-3, -3, 3, 3); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF box = rect();
        painter->save();
        // A shape is left out because its fill has to stay inside its own outline, for instance an
        // ellipse, and not cover the whole box.
        if (FObject.Fill.isValid() && FObject.Kind != ReportObjectKind::Shape)
            painter->fillRect(box, FObject.Fill);
        switch (FObject.Kind) {
        case ReportObjectKind::Memo: {
            PaintFrame(*painter, box, FObject.Frame);
            QFont font = ReportQFont(FObject.Font);
            font.setPixelSize(qMax(1, qRound(FObject.Font.Size * UnitsPerPoint)));
            painter->setFont(font);
            painter->setPen(FObject.Font.Color);
            const int wrap = FObject.WordWrap ? int(Qt::TextWordWrap) : 0;
            // A turned memo reads along its long side.
            QRectF text = box.adjusted(2, 1, -2, -1);
            painter->save();
            painter->translate(box.center());
            // Qt turns clockwise for positive angles, so the minus sign makes Rotation count
            // anticlockwise. The painter was moved to the centre of the box first, so the text
            // turns about that point.
            painter->rotate(-FObject.Rotation);
            // With a box of 20 by 100 pixels and a rotation of 90, the inner area of 16 by 98
            // becomes 98 by 16 before the turn, and after it fills the tall box again. At 0 and
            // 180 the sides stay as they are.
            if (FObject.Rotation % 180 != 0)
                text = QRectF(0, 0, text.height(), text.width());
            text.moveCenter(QPointF());
            painter->drawText(text, int(FObject.Alignment) | wrap, FObject.Text);
            painter->restore();
            break;
        }
        case ReportObjectKind::Line:
            painter->setPen(QPen(FObject.Frame.Color, qMax(1.0, FObject.Frame.Width * UnitsPerPoint)));
            // A line is either horizontal or vertical: a width above 0 draws along the top edge, a
            // width of 0 draws down the left edge.
            painter->drawLine(box.topLeft(), box.width() > 0 ? box.topRight() : box.bottomLeft());
            break;
        case ReportObjectKind::Picture: {
            QImage image;
            // A picture that does not load is shown as a dashed, crossed box, so that the object
            // can still be seen and grabbed.
            if (LoadWholePicture(image, FObject.Image))
                painter->drawImage(box, image);
            else {
                painter->setPen(QPen(Qt::gray, 1, Qt::DashLine));
                painter->drawRect(box);
                painter->drawLine(box.topLeft(), box.bottomRight());
                painter->drawLine(box.topRight(), box.bottomLeft());
            }
            break;
        }
        case ReportObjectKind::Shape:
            painter->setPen(QPen(FObject.Frame.Color, qMax(1.0, FObject.Frame.Width * UnitsPerPoint)));
            painter->setBrush(FObject.Fill.isValid() ? QBrush(FObject.Fill) : QBrush());
            switch (FObject.Shape) {
            case ReportShapeKind::Ellipse: painter->drawEllipse(box); break;
            case ReportShapeKind::RoundRectangle: painter->drawRoundedRect(box, 8, 8); break;
            case ReportShapeKind::Triangle:
                painter->drawPolygon(QPolygonF{QPointF(box.center().x(), box.top()), box.bottomRight(), box.bottomLeft()});
                break;
            case ReportShapeKind::Diamond:
                painter->drawPolygon(QPolygonF{QPointF(box.center().x(), box.top()), QPointF(box.right(), box.center().y()),
                                               QPointF(box.center().x(), box.bottom()), QPointF(box.left(), box.center().y())});
                break;
            case ReportShapeKind::Rectangle: painter->drawRect(box); break;
            }
            break;
        case ReportObjectKind::Barcode:
            painter->fillRect(box, QBrush(QColor(60, 60, 60), Qt::VerPattern));
            painter->setPen(Qt::black);
            painter->fillRect(box.adjusted(0, box.height() * 0.7, 0, 0), Qt::white);
            painter->drawText(box.adjusted(0, box.height() * 0.7, 0, 0), Qt::AlignCenter,
                              FObject.BarcodeKind + QStringLiteral(": ") + FObject.Text);
            break;
        }
        if (isSelected()) {
            painter->setPen(QPen(QColor(0, 120, 215), 1, Qt::DashLine));
            // The shape case above may have left its fill in the brush, and the selection frame
            // would then paint over the object.
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(box);
            painter->fillRect(QRectF(box.bottomRight() - QPointF(HandleSize, HandleSize), QSizeF(HandleSize, HandleSize)),
                              QColor(0, 120, 215));
        }
        painter->restore();
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        const QPointF corner = rect().bottomRight() - event->pos();
        // The grip reaches from 3 pixels outside the corner to HandleSize inside it. This is
        // worked out before the base class handles the press, because that may select the item:
        // the first press on an unselected object thus selects or moves it, and a later one can
        // resize.
        FResizing = isSelected() && corner.x() >= -3 && corner.y() >= -3 && corner.x() <= HandleSize &&
                    corner.y() <= HandleSize;
        FPressPos = pos();
        FPressPoint = event->pos();
        FPressRect = rect();
        QGraphicsRectItem::mousePressEvent(event);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (!FResizing) {
            QGraphicsRectItem::mouseMoveEvent(event);
            return;
        }
        // The corner keeps its distance from the mouse.
        const QPointF delta = event->pos() - FPressPoint;
        prepareGeometryChange();
        // The size is taken from the rectangle at the press, not from the last move, so rounding
        // does not add up. Neither side goes below 0: 80 by 40 pixels dragged by 10 and -50 gives
        // 90 by 0.
        setRect(QRectF(QPointF(), (FPressRect.size() + QSizeF(delta.x(), delta.y())).expandedTo(QSizeF(0, 0))));
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        QGraphicsRectItem::mouseReleaseEvent(event);
        FResizing = false;
        // A plain click changes nothing and reports no edit. Placed runs the designer's slot at
        // once, within this handler, so that slot must not rebuild the scene, which would delete
        // this item.
        if (pos() != FPressPos || rect() != FPressRect)
            FCanvas.Placed(*this);
    }

private:
    DesignerCanvas &FCanvas;
    TemplateElement FElement;
    ReportObject FObject;
    bool FResizing = false;
    QPointF FPressPos;   // the item's, in the scene
    QPointF FPressPoint; // the mouse's, in the item
    QRectF FPressRect;
};

namespace {

// A band's area with its title strip above it; selecting it selects the band.
class CanvasBandItem : public QGraphicsRectItem {
public:
    // The rectangle is in scene coordinates and pos() stays at 0,0, unlike an object item. It
    // reaches CaptionHeight above the area, so a click on the title also hits the band.
    CanvasBandItem(const TemplateElement &element, const ReportBand &band, const QRectF &area)
        : QGraphicsRectItem(area.adjusted(0, -CaptionHeight, 0, 0)), FTitle(BandKindName(band.Kind) + QStringLiteral(": ") + band.Name)
    {
        if (!band.DataSet.isEmpty())
            FTitle += QStringLiteral(" (") + band.DataSet + QLatin1Char(')');
        setFlags(ItemIsSelectable);
        setData(ElementRole, element.ToVariant());
        setPen(Qt::NoPen);
    }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF strip(rect().topLeft(), QSizeF(rect().width(), CaptionHeight));
        painter->fillRect(strip, isSelected() ? QColor(190, 215, 245) : QColor(225, 228, 235));
        painter->setPen(QColor(60, 60, 80));
        painter->drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, FTitle);
        const QRectF area = rect().adjusted(0, CaptionHeight, 0, 0);
        painter->fillRect(area, Qt::white);
        painter->setPen(QPen(QColor(200, 200, 210), 1, Qt::DotLine));
        painter->drawRect(area);
    }

private:
    QString FTitle;
};

} // namespace

DesignerCanvas::DesignerCanvas(QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("Canvas"));
    setScene(new QGraphicsScene(this));
    setBackgroundBrush(QColor(160, 165, 175));
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setDragMode(QGraphicsView::RubberBandDrag);
    setFocusPolicy(Qt::StrongFocus);
    // Fires for clicks and rubber bands of the user; changes made by ShowPage and Select are held
    // back by FRebuilding.
    connect(scene(), &QGraphicsScene::selectionChanged, this, [this] {
        if (!FRebuilding)
            Q_EMIT ElementSelected(Selected());
    });
}

DesignerCanvas::~DesignerCanvas()
{
    // The scene goes with the canvas's children, after this body, and clears
    // its selection then: that must not reach the finished canvas.
    scene()->disconnect(this);
}

void DesignerCanvas::ShowPage(const ReportTemplate &report, int page)
{
    // Must be read before the scene is cleared, since clearing deletes the items that hold the
    // selection.
    const TemplateElement selected = Selected();
    FRebuilding = true;
    scene()->clear();
    FBandOrigins.clear();
    FPage = page;
    if (page >= 0 && page < report.Pages.size()) {
        const ReportPage &paper = report.Pages[page];
        // Bands span the paper between the margins: 210 mm with margins of 10 mm on both sides
        // leaves 190 mm, or about 718 pixels.
        const double width =
            (paper.PaperSize.width() - paper.Margins.left() - paper.Margins.right()) * Zoom;
        double y = 0;
        for (const TemplateElement &element : PageBands(report, page)) {
            const ReportBand &band = *FindBand(report, element);
            // The title strip comes first, then the area. A first band 10 mm high has its strip
            // from 0 to 18 and its area from 18 to about 55.8; the next strip starts at about
            // 59.8.
            y += CaptionHeight;
            const QRectF area(0, y, width, band.Height * Zoom);
            scene()->addItem(new CanvasBandItem(element, band, area));
            FBandOrigins.append({element, area.topLeft()});
            for (qsizetype i = 0; i < band.Objects.size(); ++i) {
                TemplateElement object = element;
                object.Object = int(i);
                scene()->addItem(new CanvasObjectItem(*this, object, band.Objects[i], area.topLeft()));
            }
            y += area.height() + BandGap;
        }
        setSceneRect(QRectF(-PageGap, -PageGap, width + 2 * PageGap, y + 2 * PageGap));
    }
    if (QGraphicsItem *item = ItemOf(selected))
        item->setSelected(true);
    FRebuilding = false;
    // Sent once for the whole rebuild, with an invalid element when the old selection is not on
    // this page.
    Q_EMIT ElementSelected(Selected());
}

// Keeps the item itself alive, which matters because this is reached from within the item's own
// mouse release.
void DesignerCanvas::UpdateObject(const TemplateElement &element, const ReportObject &object)
{
    if (auto *item = static_cast<CanvasObjectItem *>(ItemOf(element)); item && element.IsObject())
        item->Show(object, BandOrigin(element.Band()));
}

// Emits no ElementSelected, so the designer can call this from its own selection code without
// being called back.
void DesignerCanvas::Select(const TemplateElement &element)
{
    if (element == Selected())
        return;
    FRebuilding = true;
    scene()->clearSelection();
    if (QGraphicsItem *item = ItemOf(element)) {
        item->setSelected(true);
        ensureVisible(item);
    }
    FRebuilding = false;
}

TemplateElement DesignerCanvas::Selected() const
{
    const QList<QGraphicsItem *> items = scene()->selectedItems();
    // Several selected items count as no selection, so a rubber band over two objects yields an
    // invalid element.
    return items.size() == 1 ? TemplateElement::FromVariant(items[0]->data(ElementRole)) : TemplateElement();
}

QRectF DesignerCanvas::SceneRectOf(const TemplateElement &element) const
{
    const QGraphicsItem *item = ItemOf(element);
    if (!item)
        return {};
    // Items that carry an element are all rectangle items. Adding pos() to the rectangle suits
    // both kinds: bands have a pos() of 0,0, and objects a rectangle that starts at 0,0.
    const auto *box = static_cast<const QGraphicsRectItem *>(item);
    return box->rect().translated(item->pos());
}

QGraphicsItem *DesignerCanvas::ItemOf(const TemplateElement &element) const
{
    if (!element.IsValid())
        return nullptr;
    const QVariant key = element.ToVariant();
    for (QGraphicsItem *item : scene()->items())
        if (item->data(ElementRole) == key)
            return item;
    return nullptr;
}

QPointF DesignerCanvas::BandOrigin(const TemplateElement &band) const
{
    for (const auto &[element, origin] : FBandOrigins)
        if (element == band)
            return origin;
    return {};
}

void DesignerCanvas::Placed(const CanvasObjectItem &item)
{
    // Undoes the conversion of Show: an object 40 pixels right of its band's origin lies at about
    // 10.58 mm before it is snapped.
    const QPointF topLeft = (item.pos() - BandOrigin(item.Element().Band())) / Zoom;
    const QSizeF size = item.rect().size() / Zoom;
    Q_EMIT ObjectPlaced(item.Element(), QRectF(SnapMillimetres(topLeft.x()), SnapMillimetres(topLeft.y()),
                                               SnapMillimetres(size.width()), SnapMillimetres(size.height())));
}

// Delete and the arrows are turned into signals here, before the scene sees them; the item moves
// only when the designer answers through UpdateObject. With no object selected the arrows are
// swallowed and do not scroll the view.
void DesignerCanvas::keyPressEvent(QKeyEvent *event)
{
    const TemplateElement selected = Selected();
    if (event->key() == Qt::Key_Delete && selected.IsValid()) {
        Q_EMIT DeleteRequested();
        return;
    }
    constexpr double Step = 0.5;
    double dx = 0;
    double dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -Step; break;
    case Qt::Key_Right: dx = Step; break;
    case Qt::Key_Up: dy = -Step; break;
    case Qt::Key_Down: dy = Step; break;
    default: QGraphicsView::keyPressEvent(event); return;
    }
    if (selected.IsObject())
        Q_EMIT ObjectNudged(selected, dx, dy, event->modifiers().testFlag(Qt::ShiftModifier));
}
