/*
 * Draws a push button over the right end of a grid cell and runs a callback when the mouse is
 * released on it. Painting and hit testing share ButtonRect, so the clickable area is the drawn
 * one.
 */
#include "foundation/ui/button_edit_delegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

ButtonEditDelegate::ButtonEditDelegate(std::function<void()> click, QObject *owner)
    : QStyledItemDelegate(owner)
    , FClick(std::move(click))
{
}

void ButtonEditDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionButton button;
    button.rect = ButtonRect(option.rect);
    button.text = QStringLiteral("…");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
}

bool ButtonEditDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        ButtonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        // FClick gets no index, so the action must find the row itself.
        FClick();
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QRect ButtonEditDelegate::ButtonRect(const QRect &cell)
{
    // QRect::right() is left + width - 1: a cell 100 wide at x 0 gets its button over x 81 to 98.
    return QRect(cell.right() - 18, cell.top() + 1, 18, cell.height() - 2);
}
