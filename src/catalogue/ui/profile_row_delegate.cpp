/*
 * Colours the cells of a grid by looking up each row's fill_Colors_ID in the session's colours and
 * changing the style options before the cell is painted.
 */
#include "catalogue/ui/profile_row_delegate.h"

#include "catalogue/session_colours.h"
#include "catalogue/stored_colours.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"

ProfileRowDelegate::ProfileRowDelegate(DBGrid &Grid, QObject *parent)
    : QStyledItemDelegate(parent), FGrid(Grid)
{
}

void ProfileRowDelegate::initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    // Selected cells beyond the first column keep the selection's look.
    if (Index.column() > 0 && (Option->state & QStyle::State_Selected))
        return;
    const DataSet *data = FGrid.GetDataSet();
    const Field *fill = data ? data->FindField(QStringLiteral("fill_Colors_ID")) : nullptr;
    if (!fill)
        return;
    const int record = FGrid.Model()->RecordOf(Index.row());
    // Read by record number, because a Field's own value belongs to the current record and not to
    // the row being painted.
    const int id = data->ValueAt(record, fill->Index()).toInt();
    const std::optional<SessionColour> colour = FindSessionColour(id);
    if (!colour)
        return;
    Option->backgroundBrush = StoredColour(colour->Background);
    Option->palette.setColor(QPalette::Text, StoredColour(colour->Font));
    // The selected first cell draws its text with this role, so it needs the same font colour.
    Option->palette.setColor(QPalette::HighlightedText, StoredColour(colour->Font));
}
