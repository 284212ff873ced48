#pragma once

#include <QScrollArea>

class QBoxLayout;

// Holds a part of a window, laid out in Content(): where its place is
// narrower or lower than the part's minimum, the part keeps that minimum
// and scrolls, so that none of its buttons is squeezed; elsewhere it fills
// its place, without scroll bars, and asks for the room the part asks for.
class ScrollWhenSmall : public QScrollArea {
public:
    ScrollWhenSmall(Qt::Orientation Orientation, QWidget *parent);

    QBoxLayout *Content() const { return FContent; }
    QSize sizeHint() const override;

private:
    QBoxLayout *FContent;
};
