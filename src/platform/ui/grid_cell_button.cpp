#include "platform/ui/grid_cell_button.h"

#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"

#include <QHBoxLayout>
#include <QTableView>
#include <QToolButton>

GridCellButton::GridCellButton(DBGrid &Grid, const QString &FieldName, std::function<void()> Click)
    : QObject(&Grid)
    , FGrid(Grid)
    , FFieldName(FieldName)
    , FClick(std::move(Click))
{
    // The current row is the data set's, which the row indicator shows.
    connect(FGrid.Model(), &DataSetModel::CurrentRowChanged, this, [this] { Place(); });
    connect(FGrid.Model(), &QAbstractItemModel::modelReset, this, [this] { Place(); });
    connect(FGrid.Model(), &QAbstractItemModel::layoutChanged, this, [this] { Place(); });
    Place();
}

void GridCellButton::Place()
{
    QTableView *view = FGrid.View();
    const int column = FGrid.Model()->ColumnOf(FFieldName);
    // Looked for in the whole column: inserted, removed and sorted rows may
    // have moved the cell it stands in. The view deletes it later, so a click
    // on it may be what moved the row; hidden now, it never shows twice.
    if (FHolder && column >= 0) {
        for (int row = 0; row < FGrid.Model()->rowCount(); ++row) {
            const QModelIndex cell = FGrid.Model()->index(row, column);
            if (view->indexWidget(cell) == FHolder) {
                FHolder->hide();
                view->setIndexWidget(cell, nullptr);
                break;
            }
        }
    }
    const int row = FGrid.Model()->CurrentRow();
    if (column < 0 || row < 0 || row >= FGrid.Model()->rowCount())
        return;
    // the cell's text shows through the holder, the button sits at its end
    auto *holder = new QWidget;
    FHolder = holder;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto *button = new QToolButton(holder);
    button->setObjectName(FFieldName + QStringLiteral("Button"));
    button->setText(QStringLiteral("…"));
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this] { FClick(); });
    view->setIndexWidget(FGrid.Model()->index(row, column), holder);
}
