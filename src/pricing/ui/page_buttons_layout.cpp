/*
 * Places two child layouts either side by side or one above the other, decided anew from the width
 * at each setGeometry. Beside makes that choice from the content's minimum and the buttons'
 * preferred width, while minimumSize describes the stacked form, so the page can shrink below the
 * width at which the two parts fit side by side. Sizes reported outward include the margins, and
 * the parts are placed inside them.
 */
#include "pricing/ui/page_buttons_layout.h"

#include <algorithm>

PageButtonsLayout::PageButtonsLayout(QWidget *Page, QLayout *Content, QLayout *Buttons)
    : QLayout(Page)
    , FContent(Content)
    , FButtons(Buttons)
{
    // addChildLayout makes each part a child of this layout and moves its widgets to the page; it
    // does not go through addItem.
    addChildLayout(Content);
    addChildLayout(Buttons);
}

bool PageButtonsLayout::Beside(int Width) const
{
    const QMargins margins = contentsMargins();
    // With margins of 9 on both sides, a gap of 6, a content minimum of 400 and buttons 100 wide,
    // a width of 524 is enough and 523 is not.
    return Width - margins.left() - margins.right()
           >= FContent->minimumSize().width() + Gap() + FButtons->sizeHint().width();
}

// The two parts are given at construction; nothing else joins them.
void PageButtonsLayout::addItem(QLayoutItem *Item)
{
    // A layout takes ownership of an item passed to addItem, so a refused one must be deleted
    // here.
    delete Item;
}

int PageButtonsLayout::count() const
{
    return 2;
}

QLayoutItem *PageButtonsLayout::itemAt(int Index) const
{
    return Index == 0 ? FContent : Index == 1 ? FButtons : nullptr;
}

QLayoutItem *PageButtonsLayout::takeAt(int)
{
    // Null tells callers that empty a layout in a loop to stop; the parts cannot be taken out.
    return nullptr;
}

int PageButtonsLayout::Gap() const
{
    // spacing() can be negative when the style gives no uniform value.
    return std::max(0, spacing());
}

QSize PageButtonsLayout::WithMargins(QSize Size) const
{
    const QMargins margins = contentsMargins();
    return Size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize PageButtonsLayout::sizeHint() const
{
    const QSize content = FContent->sizeHint();
    const QSize buttons = FButtons->sizeHint();
    return WithMargins(QSize(content.width() + Gap() + buttons.width(), std::max(content.height(), buttons.height())));
}

QSize PageButtonsLayout::minimumSize() const
{
    const QSize content = FContent->minimumSize();
    const QSize buttons = FButtons->minimumSize();
    // The width uses the buttons' size hint, so stacked buttons keep their whole width too.
    return WithMargins(QSize(std::max(content.width(), FButtons->sizeHint().width()),
                             content.height() + Gap() + buttons.height()));
}

void PageButtonsLayout::setGeometry(const QRect &Rect)
{
    // The base class stores the rectangle that geometry() returns.
    QLayout::setGeometry(Rect);
    const QRect inner = Rect.marginsRemoved(contentsMargins());
    if (Beside(Rect.width())) {
        const int buttons = FButtons->sizeHint().width();
        FContent->setGeometry(QRect(inner.left(), inner.top(), inner.width() - Gap() - buttons, inner.height()));
        // QRect::right() is left + width - 1, hence the + 1. With inner.left() 9, a width of 506
        // and buttons of 100, the buttons cover 415 to 514 and, at a gap of 6, the content covers
        // 9 to 408.
        FButtons->setGeometry(QRect(inner.right() + 1 - buttons, inner.top(), buttons, inner.height()));
    } else {
        const int buttons = FButtons->minimumSize().height();
        FContent->setGeometry(QRect(inner.left(), inner.top(), inner.width(), inner.height() - Gap() - buttons));
        FButtons->setGeometry(QRect(inner.left(), inner.bottom() + 1 - buttons, inner.width(), buttons));
    }
}

Qt::Orientations PageButtonsLayout::expandingDirections() const
{
    return Qt::Horizontal | Qt::Vertical;
}
