#pragma once

#include <QRect>
#include <QSize>

// Where the notice picture stands in its scroll box: view mode 1 at its
// natural size in the top left corner with scroll bars, view mode 0 shrunk
// (never enlarged) to fit and centred, without them.
struct NoticePictureLayout {
    QRect Picture;
    bool ScrollBars = false;
    bool Changed = true; // false: a picture without size leaves the layout as it was
};
NoticePictureLayout LayoutNoticePicture(QSize Picture, QSize Box, int ViewMode);
