#include "platform/ui/grid_cell_button.h"

#include "platform/ui/data_set_model.h"
#include "platform/ui/db_grid.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QTableView>
#include <QToolButton>

GridCellButton::GridCellButton(DBGrid &Grid, const QString &FieldName, std::function<void()> Click)
    : QObject(&Grid)
    , FGrid(Grid)
    , FFieldName(FieldName)
    , FClick(std::move(Click))
{
    QTableView *view = FGrid.View();
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Place(); });
    connect(FGrid.Model(), &QAbstractItemModel::modelReset, this, [this] { Place(); });
    connect(FGrid.Model(), &QAbstractItemModel::layoutChanged, this, [this] { Place(); });
    Place();
}

void GridCellButton::Place()
{
    QTableView *view = FGrid.View();
    if (FCell.isValid())
        view->setIndexWidget(FCell, nullptr);
    FCell = QPersistentModelIndex();
    const int column = FGrid.Model()->ColumnOf(FFieldName);
    const int row = view->currentIndex().row();
    if (column < 0 || row < 0)
        return;
    FCell = FGrid.Model()->index(row, column);
    // the cell's text shows through the holder, the button sits at its end
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto *button = new QToolButton(holder);
    button->setObjectName(FFieldName + QStringLiteral("Button"));
    button->setText(QStringLiteral("…"));
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this] { FClick(); });
    view->setIndexWidget(FCell, holder);
}
