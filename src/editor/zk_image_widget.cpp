/*
 * Shows an off-screen picture in a widget and turns Qt mouse events into calls on an editing
 * object. SetImage creates that object, and Forward passes press, double click, move and release
 * to it as button state plus whole pixel coordinates. A resize replaces the picture, moves the
 * view's canvas over to the new one and has the construction drawn again.
 */
#include "editor/zk_image_widget.h"

#include "model/zk_image.h"
#include "model/zk_image_view.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

ZkShiftState ShiftStateOf(const QMouseEvent &Event, bool Double)
{
    ZkShiftState state;
    // buttons() holds the buttons still down, so on a release the button just let go is already
    // missing from the state.
    state.Left = Event.buttons().testFlag(Qt::LeftButton);
    state.Right = Event.buttons().testFlag(Qt::RightButton);
    state.Double = Double;
    state.Shift = Event.modifiers().testFlag(Qt::ShiftModifier);
    return state;
}

ZkImageWidget::ZkImageWidget(QWidget *Parent)
    : QWidget(Parent)
    , FPicture(1, 1, QImage::Format_ARGB32_Premultiplied)
{
    setObjectName(QStringLiteral("Img"));
    // QImage leaves new pixels uninitialised, so a paint before the first resize would show
    // garbage.
    FPicture.fill(Qt::white);
}

ZkImageWidget::~ZkImageWidget() = default;

void ZkImageWidget::SetImage(TZkImage *Image)
{
    FImage = Image;
    // Each call builds a new editing object, so no half-done mouse action carries over to another
    // image.
    FEditing = Image ? std::make_unique<ZkMouseEditing>(*Image) : nullptr;
}

void ZkImageWidget::paintEvent(QPaintEvent * /*Event*/)
{
    QPainter painter(this);
    painter.drawImage(0, 0, FPicture);
}

void ZkImageWidget::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    // A side of 0 would give a null QImage that cannot be painted on; 0 x 300 becomes 1 x 300.
    const QSize size = Event->size().expandedTo(QSize(1, 1));
    if (FPicture.size() == size)
        return;
    // A view painting on the picture lets it go while it is replaced.
    ZkImageView *view = FImage ? FImage->View() : nullptr;
    // Compared by address: a view drawing on some other canvas keeps it.
    const bool painted = view && view->Canvas() == &FPicture;
    if (painted)
        view->SetCanvas(nullptr);
    FPicture = QImage(size, QImage::Format_ARGB32_Premultiplied);
    FPicture.fill(Qt::white);
    if (painted)
        view->SetCanvas(&FPicture);
    if (FImage)
        FImage->UpdateDrawing(true);
}

void ZkImageWidget::Forward(const QMouseEvent &Event, bool Double,
                            void (ZkMouseEditing::*Handler)(ZkShiftState, int, int))
{
    if (!FEditing)
        return;
    const QPoint at = Event.position().toPoint();
    // An exception must not travel from an event handler into Qt's event loop.
    try {
        (FEditing.get()->*Handler)(ShiftStateOf(Event, Double), at.x(), at.y());
    } catch (const Exception &error) {
        ShowError(error);
    }
    update();
}

void ZkImageWidget::mousePressEvent(QMouseEvent *Event)
{
    Forward(*Event, false, &ZkMouseEditing::MouseDownI);
}

void ZkImageWidget::mouseDoubleClickEvent(QMouseEvent *Event)
{
    Forward(*Event, true, &ZkMouseEditing::MouseDownI);
}

void ZkImageWidget::mouseMoveEvent(QMouseEvent *Event)
{
    Forward(*Event, false, &ZkMouseEditing::MouseMoveI);
}

void ZkImageWidget::mouseReleaseEvent(QMouseEvent *Event)
{
    Forward(*Event, false, &ZkMouseEditing::MouseUpI);
}

void ZkImageWidget::wheelEvent(QWheelEvent *Event)
{
    if (Event->angleDelta().y() > 0)
        Q_EMIT WheelUp();
    else if (Event->angleDelta().y() < 0)
        Q_EMIT WheelDown();
    // Accepting also a purely horizontal turn, which emits nothing, keeps the event from passing
    // on to the parent widget.
    Event->accept();
}
