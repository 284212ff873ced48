#include "pricing/ui/scroll_when_small.h"

#include <QBoxLayout>

namespace {

// The part's layout. Word-wrapped texts would have the scroll area make
// the part as high as its preferred height for the width: the part is
// sized by its minimum instead, as a window's own layout sizes it. A change
// of the part (a child shown or hidden) reaches the window's layout at once,
// also before the window shows.
class ScrollWhenSmallLayout : public QBoxLayout {
public:
    ScrollWhenSmallLayout(Qt::Orientation Orientation, QWidget *Holder, QScrollArea &Area)
        : QBoxLayout(Orientation == Qt::Horizontal ? LeftToRight : TopToBottom, Holder)
        , FArea(Area)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    bool hasHeightForWidth() const override { return false; }
    void invalidate() override
    {
        QBoxLayout::invalidate();
        FArea.updateGeometry();
    }

private:
    QScrollArea &FArea;
};

} // namespace

ScrollWhenSmall::ScrollWhenSmall(Qt::Orientation Orientation, QWidget *parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto *holder = new QWidget(this);
    FContent = new ScrollWhenSmallLayout(Orientation, holder, *this);
    setWidget(holder);
}

QSize ScrollWhenSmall::sizeHint() const
{
    return widget()->sizeHint();
}
