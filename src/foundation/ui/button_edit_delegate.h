#pragma once

#include <QStyledItemDelegate>

#include <functional>

// A grid column whose cells carry an edit button ("…") at their right edge;
// a click on it runs the column's action for the clicked row.
class ButtonEditDelegate : public QStyledItemDelegate {
public:
    ButtonEditDelegate(std::function<void()> click, QObject *owner);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    static QRect ButtonRect(const QRect &cell);

    std::function<void()> FClick;
};
