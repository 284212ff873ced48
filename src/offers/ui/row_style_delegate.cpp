/*
 * Recolours a grid's cells by the style name its rule returns for the row; an unknown name changes
 * nothing.
 */
#include "offers/ui/row_style_delegate.h"

#include "offers/row_colors.h"
#include "platform/errors.h"

RowStyleDelegate::RowStyleDelegate(const RowColorStyles &Styles, StyleOfRow Rule, QObject *Parent)
    : QStyledItemDelegate(Parent)
    , FStyles(Styles)
    , FRule(std::move(Rule))
{
}

void RowStyleDelegate::initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const
{
    // Comes first, since it fills the whole option and would overwrite the colours set below.
    QStyledItemDelegate::initStyleOption(Option, Index);
    QString name;
    try {
        name = FRule(Index.row());
    } catch (const Exception &) {
        // a row that cannot be read keeps the grid's colours
        return;
    }
    if (const RowColorStyles::Style *style = FStyles.Find(name)) {
        Option->backgroundBrush = style->Background;
        Option->palette.setColor(QPalette::Text, style->Font);
        // Keeps the style's font colour on selected rows too.
        Option->palette.setColor(QPalette::HighlightedText, style->Font);
    }
}
