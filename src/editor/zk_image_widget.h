#pragma once

#include "editor/core/mouse_editing.h"

#include <QImage>
#include <QWidget>

#include <memory>

class TZkImage;

// The editor's picture, Img of the control form: shows the image that the
// rendering pass paints on and hands the mouse to the construction's
// editing. The wheel is the form's: it zooms.
class ZkImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZkImageWidget(QWidget *Parent = nullptr);
    ~ZkImageWidget() override;

    // The construction the mouse edits; none leaves the mouse idle.
    void SetImage(TZkImage *Image);
    ZkMouseEditing *Editing() const { return FEditing.get(); }
    // The picture the rendering pass paints on (the owner sets it as the
    // view's canvas); it takes the widget's size, and the construction is
    // painted again whenever that changes.
    QImage &Picture() { return FPicture; }

Q_SIGNALS:
    void WheelUp();
    void WheelDown();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;

private:
    // Hands one event to the editing; a refused edit shows its message.
    void Forward(const QMouseEvent &Event, bool Double,
                 void (ZkMouseEditing::*Handler)(ZkShiftState, int, int));

    TZkImage *FImage = nullptr;
    std::unique_ptr<ZkMouseEditing> FEditing;
    QImage FPicture;
};

// The buttons and keys of a mouse event; Double for the second press of a
// double click.
ZkShiftState ShiftStateOf(const QMouseEvent &Event, bool Double);
