#pragma once

#include <QStyledItemDelegate>

class DBGrid;

// Paints each main profile in the font and background colours of its fill
// colour (fill_Colors_ID) from the session's colour list; a profile without
// one, or with one the list lacks, keeps the grid's colours, and so do the
// selected cells outside the first column.
class ProfileRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ProfileRowDelegate(DBGrid &Grid, QObject *parent);

protected:
    void initStyleOption(QStyleOptionViewItem *Option, const QModelIndex &Index) const override;

private:
    DBGrid &FGrid;
};
