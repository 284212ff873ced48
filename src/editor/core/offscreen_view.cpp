#include "editor/core/offscreen_view.h"

#include "editor/core/line_align.h"

OffscreenView::OffscreenView(QSize Area)
{
    if (Area.isEmpty())
        return;
    FPicture = QImage(Area, QImage::Format_ARGB32_Premultiplied);
    FPicture.fill(Qt::white);
    SetCanvas(&FPicture);
}

OffscreenView::~OffscreenView()
{
    // The drawing surface paints on the picture until it lets go of it.
    SetCanvas(nullptr);
}

void OffscreenView::MakeAlign(TZkImage &Image)
{
    LineAlign(Image).MakeAlign();
}
