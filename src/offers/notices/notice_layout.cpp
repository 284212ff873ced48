/*
 * Computes where a picture goes inside a box from their sizes alone, without touching a widget.
 */
#include "offers/notices/notice_layout.h"

#include <algorithm>
#include <cmath>

NoticePictureLayout LayoutNoticePicture(QSize Picture, QSize Box, int ViewMode)
{
    if (ViewMode == 1)
        return {QRect(QPoint(0, 0), Picture), true, true};
    if (Picture.width() <= 0 || Picture.height() <= 0)
        return {QRect(), false, false};
    // The smaller ratio wins so that both sides fit: 400x200 in a 200x200 box gives 0.5, so
    // 200x100 at left 0, top 50.
    const double scale = std::min({double(Box.height()) / Picture.height(),
                                   double(Box.width()) / Picture.width(), 1.0});
    const int width = int(std::lround(Picture.width() * scale));
    const int height = int(std::lround(Picture.height() * scale));
    const int left = int(std::lround((Box.width() - width) / 2.0));
    const int top = int(std::lround((Box.height() - height) / 2.0));
    return {QRect(left, top, width, height), false, true};
}
