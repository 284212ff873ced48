#pragma once

#include <QStyledItemDelegate>

#include <functional>

class RowColorStyles;

// Paints the rows of a grid in the content style its rule picks for the
// row (by the model's row; an empty name keeps the grid's own colours).
class RowStyleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using StyleOfRow = std::function<QString(int Row)>;
    RowStyleDelegate(const RowColorStyles &Styles, StyleOfRow Rule, QObject *Parent);

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override;

private:
    const RowColorStyles &FStyles;
    StyleOfRow FRule;
};
