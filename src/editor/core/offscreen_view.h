#pragma once

#include "editor/draw/zk_draw_view.h"

#include <QImage>
#include <QSize>

// The view of a model that no window shows. Its bound lines move as each
// redraw asks; given an area, it also draws every redraw on a picture of its
// own, so that the drawn level gets its size items as on screen. It opens no
// dialog.
class OffscreenView final : public ZkDrawView {
public:
    explicit OffscreenView(QSize Area = QSize());
    ~OffscreenView() override;
    OffscreenView(const OffscreenView &) = delete;
    OffscreenView &operator=(const OffscreenView &) = delete;

    void MakeAlign(TZkImage &Image) override;
    void EditLineProperties(TZkImage & /*Image*/, bool /*ShowF*/) override {}
    void EditBarProperties(TZkImage & /*Image*/) override {}

private:
    QImage FPicture;
};
