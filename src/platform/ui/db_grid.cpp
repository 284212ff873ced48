/*
 * Shows a data set as a table whose focus, selection, sorting, filter and footer stay in step with
 * it. The data set reaches the grid through DataSetModel: a reset marks the columns as new,
 * RecordsChanged then lays them out, selects again and sums up, and CurrentRowChanged moves the
 * focus. In the other direction the view's focus moves the data set through MoveTo, with
 * FFollowing keeping the two from answering each other. Selected records are remembered as
 * bookmarks, since row numbers change with sorting and filtering.
 */
#include "platform/ui/db_grid.h"

#include "platform/dataset/field_value.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_set_model.h"
#include "platform/ui/data_source.h"
#include "platform/ui/layout_store.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

// The table view inside the grid: typing searches, moving the focus moves
// the data set.
class DBGridView : public QTableView {
public:
    explicit DBGridView(DBGrid &grid)
        : QTableView(&grid)
        , FGrid(grid)
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A check box has no text to search; Space toggles it instead.
        const bool checkBox = currentIndex().data(Qt::CheckStateRole).isValid();
        // Arrow keys have no text and Backspace or Enter no printable one, so they keep the view's
        // own handling. The search takes a key even when nothing matches; it declines only when
        // there is no focused field.
        if (FGrid.IncSearch() && plain && !checkBox && state() != EditingState && !typed.isEmpty() &&
            typed.at(0).isPrint() && FGrid.IncrementalSearch(typed))
            return;
        QTableView::keyPressEvent(event);
    }

private:
    DBGrid &FGrid;
};

// The footer under the grid's columns: one summary text a column.
class DBGridFooter : public QWidget {
public:
    explicit DBGridFooter(DBGrid &grid)
        : QWidget(&grid)
        , FGrid(grid)
    {
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        const QTableView *view = FGrid.View();
        const QHeaderView *header = view->horizontalHeader();
        // The columns start at the viewport, right of the row header, so header positions are
        // shifted into the footer's own coordinates: a frame of 1 pixel and the row header of 16
        // give 17.
        const int offset = view->viewport()->mapTo(&FGrid, QPoint(0, 0)).x() - x();
        painter.setClipRect(QRect(offset, 0, view->viewport()->width(), height()));
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const Field *field = FGrid.Model()->FieldAt(column);
            const QString text = field ? FGrid.FooterText(field->FieldName()) : QString();
            if (text.isEmpty())
                continue;
            // sectionViewportPosition already counts the horizontal scrolling, which is why the
            // constructor has the footer repaint whenever the scroll bar moves.
            const QRect cell(offset + header->sectionViewportPosition(column), 1, header->sectionSize(column) - 1,
                             height() - 2);
            painter.setPen(palette().mid().color());
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.setPen(palette().text().color());
            painter.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    DBGrid &FGrid;
};

DBGrid::DBGrid(QWidget *parent)
    : QWidget(parent)
{
    FView = new DBGridView(*this);
    FView->setObjectName(QStringLiteral("View"));
    FModel = new DataSetModel(this);
    FView->setModel(FModel);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setSelectionMode(QAbstractItemView::SingleSelection);
    FView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    FView->setWordWrap(false);
    FView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    FView->verticalHeader()->setDefaultSectionSize(FView->fontMetrics().height() + 6);
    FView->verticalHeader()->setFixedWidth(16);
    FFooter = new DBGridFooter(*this);
    FFooter->setObjectName(QStringLiteral("Footer"));
    FFooter->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(FView);
    layout->addWidget(FFooter);
    setFocusProxy(FView);

    connect(FModel, &DataSetModel::CurrentRowChanged, this, &DBGrid::FollowDataSet);
    connect(FModel, &DataSetModel::RecordsChanged, this, &DBGrid::RecordsChanged);
    // The header still has its old sections at this point; after the reset their order and widths
    // would be gone. A model without columns saves nothing, so the state from before a close
    // survives until the data set opens again.
    connect(FModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        if (FKeepsColumns && ColumnCount() > 0)
            FKeptColumns = FView->horizontalHeader()->saveState();
    });
    // Columns are only marked here and laid out in RecordsChanged, once the model has announced
    // its rows.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] { FNewColumns = true; });
    connect(FModel, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                KeepWholeNumbers(topLeft.row(), bottomRight.row());
            });
    connect(FModel, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation, int first, int last) {
                if (orientation == Qt::Horizontal)
                    KeepWholeCaptions(first, last);
            });
    // setModel above created this selection model; another setModel would bring a new one without
    // these two connections.
    connect(FView->selectionModel(), &QItemSelectionModel::currentChanged, this, &DBGrid::FollowView);
    connect(FView->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DBGrid::ViewSelectionChanged);
    connect(FView, &QAbstractItemView::doubleClicked, this, [this] {
        if (FOnCellDblClick)
            FOnCellDblClick(*this);
    });
    auto *title = new QHeaderView(Qt::Horizontal, this);
    title->setSectionsMovable(true);
    title->setSectionsClickable(true);
    title->setHighlightSections(false);
    SetTitleHeader(title);
    connect(FView->horizontalScrollBar(), &QScrollBar::valueChanged, FFooter, qOverload<>(&QWidget::update));
}

void DBGrid::SetTitleHeader(QHeaderView *header)
{
    FView->setHorizontalHeader(header);
    header->setMinimumHeight(22);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // TitleClicked is sent whether or not the click sorts. With Ctrl held the field is added to
    // the sort order instead of replacing it.
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        Q_EMIT TitleClicked(column);
        const Field *field = FModel->FieldAt(column);
        if (FSortOnTitleClick && field)
            SortByField(field->FieldName(), QApplication::keyboardModifiers() & Qt::ControlModifier);
    });
    connect(header, &QWidget::customContextMenuRequested, this, &DBGrid::ShowColumnMenu);
    // The footer itself receives these: the header outlives the grid's own
    // destructor and still emits while the children go.
    const auto repaintFooter = qOverload<>(&QWidget::update);
    connect(header, &QHeaderView::sectionResized, FFooter, repaintFooter);
    connect(header, &QHeaderView::sectionMoved, FFooter, repaintFooter);
    connect(header, &QHeaderView::geometriesChanged, FFooter, repaintFooter);
}

DBGrid::~DBGrid()
{
    // The child widgets are still alive here, as QWidget deletes them after this body. Without a
    // data set there would be no columns to describe.
    if (FKeptStore && GetDataSet())
        StoreLayout(*FKeptStore, FKeptKey);
    // A cell editor still open commits while the widget goes: the grid's
    // members are gone by then, so it no longer listens.
    for (const QObject *sender : {static_cast<QObject *>(FModel), static_cast<QObject *>(FView->selectionModel()),
                                  static_cast<QObject *>(FView), static_cast<QObject *>(FView->horizontalHeader())})
        disconnect(sender, nullptr, this, nullptr);
}

void DBGrid::KeepLayout(std::shared_ptr<LayoutStore> store, const QString &key)
{
    // The store must not be null. The layout is restored at once and only for columns that exist
    // now, so the data source should be set and its data set open before.
    FKeptStore = std::move(store);
    FKeptKey = key;
    RestoreLayout(*FKeptStore, key);
}

DataSource *DBGrid::GetDataSource() const
{
    return FModel->Source();
}

void DBGrid::SetDataSource(DataSource *source)
{
    FModel->SetSource(source);
}

DataSet *DBGrid::GetDataSet() const
{
    return FModel->GetDataSet();
}

bool DBGrid::ReadOnly() const
{
    return FModel->ReadOnly();
}

void DBGrid::SetReadOnly(bool readOnly)
{
    FModel->SetReadOnly(readOnly);
}

// --- columns ------------------------------------------------------------------

int DBGrid::ColumnOf(const QString &fieldName) const
{
    return FModel->ColumnOf(fieldName);
}

int DBGrid::ColumnCount() const
{
    return FModel->columnCount();
}

Field *DBGrid::ColumnField(int position) const
{
    // Positions count the columns as they stand on screen, hidden ones included, while a column
    // number is the model's own. After the third column is dragged to the front, position 0 gives
    // column 2.
    return FModel->FieldAt(FView->horizontalHeader()->logicalIndex(position));
}

int DBGrid::ColumnPosition(const QString &fieldName) const
{
    const int column = ColumnOf(fieldName);
    return column < 0 ? -1 : FView->horizontalHeader()->visualIndex(column);
}

void DBGrid::MoveColumn(const QString &fieldName, int position)
{
    const int from = ColumnPosition(fieldName);
    if (from >= 0 && position >= 0 && position < ColumnCount())
        FView->horizontalHeader()->moveSection(from, position);
}

int DBGrid::ColumnWidth(const QString &fieldName) const
{
    const int column = ColumnOf(fieldName);
    return column < 0 ? 0 : FView->horizontalHeader()->sectionSize(column);
}

void DBGrid::SetColumnWidth(const QString &fieldName, int width)
{
    const int column = ColumnOf(fieldName);
    // A hidden column reports a width of 0, so restoring a layout stored with one leaves the width
    // alone.
    if (column >= 0 && width > 0)
        FView->horizontalHeader()->resizeSection(column, width);
}

bool DBGrid::ColumnVisible(const QString &fieldName) const
{
    const int column = ColumnOf(fieldName);
    return column >= 0 && !FView->isColumnHidden(column);
}

void DBGrid::SetColumnVisible(const QString &fieldName, bool visible)
{
    const int column = ColumnOf(fieldName);
    if (column >= 0)
        SetLayoutVisible(column, visible);
}

bool DBGrid::LayoutVisible(const QString &fieldName) const
{
    // A withheld column is hidden in the view whatever was chosen for it; the value in
    // FWithheldColumns is that choice, and StoreLayout saves it in place of the forced hiding.
    const auto withheld = FWithheldColumns.constFind(fieldName.toUpper());
    return withheld != FWithheldColumns.constEnd() ? *withheld : ColumnVisible(fieldName);
}

void DBGrid::SetLayoutVisible(int column, bool visible)
{
    // For a withheld column the wish is noted and the column stays hidden: visible true gives
    // false || true. The column must be one the model has a field for.
    const auto withheld = FWithheldColumns.find(FModel->FieldAt(column)->FieldName().toUpper());
    if (withheld != FWithheldColumns.end())
        *withheld = visible;
    FView->setColumnHidden(column, !visible || withheld != FWithheldColumns.end());
}

namespace {

std::function<bool(const Field &)> &WithheldFieldRule()
{
    static std::function<bool(const Field &)> rule;
    return rule;
}

} // namespace

void DBGrid::SetWithheldFieldRule(std::function<bool(const Field &)> rule)
{
    // Grids already laid out do not change at once; they ask the rule when their columns are next
    // set up.
    WithheldFieldRule() = std::move(rule);
}

bool DBGrid::ColumnWithheld(const QString &fieldName) const
{
    return FWithheldColumns.contains(fieldName.toUpper());
}

void DBGrid::WithholdColumnsByRule()
{
    const auto &rule = WithheldFieldRule();
    if (!rule)
        return;
    for (int column = 0; column < ColumnCount(); ++column) {
        const Field &field = *FModel->FieldAt(column);
        const QString name = field.FieldName().toUpper();
        // A name already withheld keeps its entry, since the column is hidden by now and would be
        // noted as not wanted. This method only fills the list; the hiding is up to its callers.
        if (!FWithheldColumns.contains(name) && rule(field))
            FWithheldColumns.insert(name, !FView->isColumnHidden(column));
    }
}

void DBGrid::WithholdColumn(const QString &fieldName)
{
    if (ColumnWithheld(fieldName))
        return;
    // The visibility is read before the column is hidden. A field without a column is noted as not
    // visible, until InitColumns puts the field's own setting there.
    FWithheldColumns.insert(fieldName.toUpper(), ColumnVisible(fieldName));
    HideWithheldColumns();
}

void DBGrid::HideWithheldColumns()
{
    for (int column = 0; column < ColumnCount(); ++column) {
        if (ColumnWithheld(FModel->FieldAt(column)->FieldName()))
            FView->setColumnHidden(column, true);
    }
}

QString DBGrid::ColumnCaption(const QString &fieldName) const
{
    const int column = ColumnOf(fieldName);
    return column < 0 ? QString() : FModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void DBGrid::SetColumnCaption(const QString &fieldName, const QString &caption)
{
    FModel->setHeaderData(ColumnOf(fieldName), Qt::Horizontal, caption, Qt::DisplayRole);
}

bool DBGrid::ColumnCustomizable(const QString &fieldName) const
{
    return ColumnOf(fieldName) >= 0 && !FFixedColumns.contains(fieldName.toUpper()) && !ColumnWithheld(fieldName);
}

void DBGrid::SetColumnCustomizable(const QString &fieldName, bool customizable)
{
    if (customizable)
        FFixedColumns.remove(fieldName.toUpper());
    else
        FFixedColumns.insert(fieldName.toUpper());
}

void DBGrid::SizeVisibleColumnsToContents()
{
    for (int column = 0; column < ColumnCount(); ++column)
        if (!FView->isColumnHidden(column)) {
            FView->resizeColumnToContents(column);
            KeepWholeValues(column);
        }
}

// A date or time column is never narrower than its value's text, so that a
// column sized over few rows (or none yet) still shows whole dates.
void DBGrid::KeepWholeValues(int column)
{
    const Field *field = FModel->FieldAt(column);
    if (!field)
        return;
    const FieldType type = field->DataType();
    if (!IsDateTimeType(type))
        return;
    // 28 December has two digits for both day and month, and 23:58:58 has two for each part of the
    // time; types other than Time are measured at midnight.
    const QDateTime widest(QDate(2000, 12, 28), type == FieldType::Time ? QTime(23, 58, 58) : QTime(0, 0));
    const int margin = 2 * FView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    const int width = FView->fontMetrics().horizontalAdvance(DataSetModel::DisplayText(*field, widest)) + margin;
    if (FView->columnWidth(column) < width)
        FView->setColumnWidth(column, width);
}

// The values a number column shows are never cut: the column widens for the
// widest of the rows given (a long table is measured on its first rows).
void DBGrid::KeepWholeNumbers(int firstRow, int lastRow)
{
    constexpr int MeasuredRows = 200;
    // Three limits meet here: for rows 0 to 999 of 1000 the last one measured is 199, and a range
    // beyond the table ends at its last row. An empty table gives -1, which the next check turns
    // away.
    lastRow = std::min({lastRow, firstRow + MeasuredRows - 1, FModel->rowCount() - 1});
    if (firstRow < 0 || lastRow < firstRow)
        return;
    const QFontMetrics metrics = FView->fontMetrics();
    const int margin = 2 * FView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    for (int column = 0; column < ColumnCount(); ++column) {
        const Field *field = FModel->FieldAt(column);
        if (!field || FView->isColumnHidden(column) || !IsNumberType(field->DataType()))
            continue;
        // Starting from the present width means a column grows here and never shrinks, so a width
        // the user made larger stays.
        int width = FView->columnWidth(column);
        for (int row = firstRow; row <= lastRow; ++row)
            width = std::max(width, metrics.horizontalAdvance(FModel->index(row, column).data().toString()) + margin);
        if (width > FView->columnWidth(column))
            FView->setColumnWidth(column, width);
    }
}

// A column is never narrower than its title, so that no caption is cut.
void DBGrid::KeepWholeCaptions(int firstColumn, int lastColumn)
{
    QHeaderView *header = FView->horizontalHeader();
    for (int column = std::max(firstColumn, 0); column <= std::min(lastColumn, ColumnCount() - 1); ++column) {
        const int width = header->sectionSizeHint(column);
        if (!FView->isColumnHidden(column) && FView->columnWidth(column) < width)
            FView->setColumnWidth(column, width);
    }
}

Field *DBGrid::FocusedField() const
{
    // The current cell decides; without one, as in an empty grid, the column that had the focus
    // last, and failing that the first visible column from the left.
    const QModelIndex current = FView->currentIndex();
    if (current.isValid())
        return FModel->FieldAt(current.column());
    if (Field *field = FModel->FieldAt(FFocusedColumn))
        return field;
    for (int position = 0; position < ColumnCount(); ++position) {
        const int column = FView->horizontalHeader()->logicalIndex(position);
        if (!FView->isColumnHidden(column))
            return FModel->FieldAt(column);
    }
    return nullptr;
}

void DBGrid::SetFocusedField(const QString &fieldName)
{
    const int column = ColumnOf(fieldName);
    // Without a current cell its row is -1 and the data set's row counts: -1 and 4 give 4.
    // NoUpdate below moves the focus and leaves the selection as it is.
    const int row = std::max(FView->currentIndex().row(), FModel->CurrentRow());
    FFocusedColumn = column;
    if (column >= 0 && row >= 0)
        FView->selectionModel()->setCurrentIndex(FModel->index(row, column), QItemSelectionModel::NoUpdate);
}

// New fields: columns as the fields ask, the filter resolved again.
void DBGrid::InitColumns()
{
    const DataSet *dataSet = GetDataSet();
    const int charWidth = FView->fontMetrics().averageCharWidth();
    // The rule runs first, so that SetLayoutVisible finds the withheld columns listed and does not
    // show them.
    WithholdColumnsByRule();
    for (int column = 0; column < ColumnCount(); ++column) {
        const Field *field = FModel->FieldAt(column);
        SetLayoutVisible(column, field->Visible());
        // DisplayWidth is in characters: 10 of them at 7 pixels give 78 with the 8 of margin.
        if (field->DisplayWidth() > 0)
            FView->setColumnWidth(column, field->DisplayWidth() * charWidth + 8);
        else
            KeepWholeValues(column);
    }
    // These come after the widths set above, because they only widen: run earlier, they could be
    // undone.
    KeepWholeCaptions(0, ColumnCount() - 1);
    KeepWholeNumbers(0, FModel->rowCount() - 1);
    if (dataSet)
        FFilter.Prepare(*dataSet);
}

QStringList DBGrid::ColumnFieldNames() const
{
    QStringList names;
    for (int column = 0; column < ColumnCount(); ++column)
        if (const Field *field = FModel->FieldAt(column))
            names << field->FieldName();
    return names;
}

QStringList DBGrid::OfferedColumns() const
{
    QStringList offered;
    for (int position = 0; position < ColumnCount(); ++position) {
        const QString name = ColumnField(position)->FieldName();
        // A caption equal to the field name counts as no caption. Such a column is offered while
        // it shows, but once hidden it leaves the menu.
        const bool named = ColumnCaption(name).compare(name, Qt::CaseInsensitive) != 0;
        if (ColumnCustomizable(name) && (named || ColumnVisible(name)))
            offered << name;
    }
    return offered;
}

void DBGrid::ShowColumnMenu(const QPoint &at)
{
    QMenu menu(this);
    for (const QString &name : OfferedColumns()) {
        QAction *action = menu.addAction(ColumnCaption(name));
        action->setCheckable(true);
        action->setChecked(ColumnVisible(name));
        connect(action, &QAction::toggled, this, [this, name](bool visible) { SetColumnVisible(name, visible); });
    }
    if (!menu.isEmpty())
        menu.exec(FView->horizontalHeader()->mapToGlobal(at));
}

// --- the current record -----------------------------------------------------------

void DBGrid::FollowDataSet(int row)
{
    if (FFollowing)
        return;
    FFollowing = true;
    QItemSelectionModel *selection = FView->selectionModel();
    if (row < 0) {
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const Field *focused = FocusedField();
        // The field's index serves as the column number, which holds while the model has one
        // column a field in the data set's order.
        const int column = focused ? focused->Index() : 0;
        const QModelIndex index = FModel->index(row, column);
        // With multiple selection the current row and the selected rows are separate, so moving
        // the focus must not clear the selection.
        selection->setCurrentIndex(index, FMultiSelect ? QItemSelectionModel::NoUpdate
                                                       : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        FView->scrollTo(index);
    }
    FFollowing = false;
}

void DBGrid::FollowView(const QModelIndex &current, const QModelIndex &)
{
    // The focused column outlives rows: a filter that leaves none keeps it.
    if (current.isValid())
        FFocusedColumn = current.column();
    // Moving sideways in the same row stops here, as does a focus change caused by the model's own
    // update, which must not move the data set.
    if (FFollowing || FModel->Changing() || !current.isValid() || current.row() == FModel->CurrentRow())
        return;
    FFollowing = true;
    const bool moved = FModel->MoveTo(current.row());
    FFollowing = false;
    // The move was refused, so the view goes back to the data set's row. FFollowing has to be
    // false again by now, or FollowDataSet would return at once.
    if (!moved)
        FollowDataSet(FModel->CurrentRow());
}

// --- selection ------------------------------------------------------------------

void DBGrid::SetMultiSelect(bool multiSelect)
{
    FMultiSelect = multiSelect;
    FView->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    ClearSelectedRows();
}

void DBGrid::ViewSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Selection changes made by the grid itself or by rows coming and going are not the user's;
    // RecordsChanged restores the selection from FSelected afterwards.
    if (FSyncingSelection || !FMultiSelect || FModel->Changing())
        return;
    for (const QItemSelectionRange &range : deselected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            FSelected.erase(FModel->BookmarkOf(row));
    for (const QItemSelectionRange &range : selected)
        for (int row = range.top(); row <= range.bottom(); ++row)
            FSelected.insert(FModel->BookmarkOf(row));
    if (FSummaryOverSelected && !FSummaries.isEmpty())
        UpdateSummaries();
}

QList<Bookmark> DBGrid::SelectedRows() const
{
    QList<Bookmark> rows;
    if (FSelected.empty())
        return rows;
    // Walking the rows gives the bookmarks in the order shown, which the unordered set cannot, and
    // leaves out records the filter hides.
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const Bookmark bookmark = FModel->BookmarkOf(row);
        if (FSelected.count(bookmark))
            rows << bookmark;
    }
    return rows;
}

void DBGrid::SelectAllRows()
{
    if (FMultiSelect)
        FView->selectAll();
}

void DBGrid::ClearSelectedRows()
{
    // With the flag set, ViewSelectionChanged does not take the rows out one by one; the set is
    // emptied whole, and the summaries are worked out once.
    FSyncingSelection = true;
    FView->selectionModel()->clearSelection();
    FSyncingSelection = false;
    FSelected.clear();
    if (!FSummaries.isEmpty())
        UpdateSummaries();
}

void DBGrid::SelectBookmark(Bookmark bookmark, bool selected)
{
    if (!FMultiSelect || bookmark == 0)
        return;
    if (selected)
        FSelected.insert(bookmark);
    else
        FSelected.erase(bookmark);
    // The rebuild selects the row in the view, and drops a bookmark whose record does not show.
    RecordsChanged();
}

// After a change of the records the view selects the rows of the selected
// bookmarks again; records that no longer show leave the selection.
void DBGrid::RecordsChanged()
{
    if (FNewColumns) {
        FNewColumns = false;
        // A data set closed and opened again (a refilter, a reload) brings
        // the same fields: the columns stay as they were arranged.
        const QStringList fields = ColumnFieldNames();
        // The kept state fits only the same fields in the same order, as it goes by section
        // number. When it is refused, the columns start afresh.
        if (FKeepsColumns && !fields.isEmpty() && fields == FKeptFields &&
            FView->horizontalHeader()->restoreState(FKeptColumns)) {
            // columns withheld since the state was kept stay hidden
            WithholdColumnsByRule();
            HideWithheldColumns();
            if (const DataSet *dataSet = GetDataSet())
                FFilter.Prepare(*dataSet);
            KeepWholeNumbers(0, FModel->rowCount() - 1);
        } else {
            InitColumns();
        }
        // A closed data set has no fields; keeping the former list lets A, B, then none, then A, B
        // count as the same fields.
        if (!fields.isEmpty())
            FKeptFields = fields;
    }
    if (FMultiSelect) {
        QItemSelection selection;
        std::unordered_set<Bookmark> kept;
        const int lastColumn = std::max(ColumnCount() - 1, 0);
        if (!FSelected.empty())
            for (int row = 0; row < FModel->rowCount(); ++row) {
                const Bookmark bookmark = FModel->BookmarkOf(row);
                if (!FSelected.count(bookmark))
                    continue;
                kept.insert(bookmark);
                selection.select(FModel->index(row, 0), FModel->index(row, lastColumn));
            }
        // Bookmarks not met among the rows are forgotten here, so a record filtered out does not
        // come back selected when the filter goes.
        FSelected = std::move(kept);
        FSyncingSelection = true;
        FView->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        FSyncingSelection = false;
    }
    const DataSet *dataSet = GetDataSet();
    const QStringList index = dataSet ? dataSet->IndexFieldNames().split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
    // The arrow stands for a single sort field: NAME shows it, NAME;CITY with its two keys does
    // not.
    const int sorted = index.size() == 1 ? ColumnOf(index.first().trimmed()) : -1;
    FView->horizontalHeader()->setSortIndicatorShown(sorted >= 0);
    if (sorted >= 0)
        FView->horizontalHeader()->setSortIndicator(sorted, Qt::AscendingOrder);
    if (!FSummaries.isEmpty())
        UpdateSummaries();
}

// --- sorting and searching ----------------------------------------------------------

void DBGrid::SortByField(const QString &fieldName, bool append)
{
    DataSet *dataSet = GetDataSet();
    if (!dataSet || !dataSet->FindField(fieldName))
        return;
    // Appending CITY to NAME gives NAME;CITY; appending NAME once more changes nothing, compared
    // without regard to case. Without append the field becomes the only key.
    QString names = fieldName;
    const QString current = dataSet->IndexFieldNames();
    if (append && !current.isEmpty()) {
        const QStringList keys = current.split(QLatin1Char(';'));
        names = keys.contains(fieldName, Qt::CaseInsensitive) ? current : current + QLatin1Char(';') + fieldName;
    }
    try {
        dataSet->SetIndexFieldNames(names);
    } catch (const Exception &error) {
        ShowError(error);
    }
}

bool DBGrid::LocateText(const QString &fieldName, const QString &text)
{
    const int column = ColumnOf(fieldName);
    if (column < 0)
        return false;
    // The search starts at the top each time and compares the text as shown, display format
    // included. Setting the current index moves the data set too, through FollowView.
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const QModelIndex index = FModel->index(row, column);
        if (FModel->data(index, Qt::DisplayRole).toString().startsWith(text, Qt::CaseInsensitive)) {
            FView->selectionModel()->setCurrentIndex(
                index, FMultiSelect ? QItemSelectionModel::NoUpdate
                                    : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            FView->scrollTo(index);
            return true;
        }
    }
    return false;
}

bool DBGrid::IncrementalSearch(const QString &typed)
{
    const Field *field = FocusedField();
    if (!field)
        return false;
    // A pause starts a new search text.
    if (!FSearchTimer.isValid() || FSearchTimer.elapsed() > 1500)
        FSearchText.clear();
    FSearchTimer.start();
    // After Sm is found, an x that makes Smx match nothing is taken off again, so the next key
    // continues from Sm. The key still counts as used and does not reach the view.
    FSearchText += typed;
    if (!LocateText(field->FieldName(), FSearchText))
        FSearchText.chop(typed.size());
    return true;
}

// --- filter -------------------------------------------------------------------------

void DBGrid::RebuildRowFilter()
{
    if (const DataSet *dataSet = GetDataSet())
        FFilter.Prepare(*dataSet);
    // An active filter without conditions is no filter; with no handler either, the model gets an
    // empty rule and shows every record.
    const bool filtering = (FFilter.Active() && !FFilter.IsEmpty()) || FOnFilterRecord;
    if (!filtering) {
        FModel->SetRowFilter({});
        return;
    }
    FModel->SetRowFilter([this](const DataSet &dataSet, int record) {
        // The handler is asked only about records the conditions accept, and can hide them but not
        // bring back others.
        return FFilter.Accept(dataSet, record) && (!FOnFilterRecord || FOnFilterRecord(dataSet, record));
    });
}

void DBGrid::ApplyFilter()
{
    RebuildRowFilter();
    // The current record may no longer show: the grid's first row becomes current.
    if (FModel->CurrentRow() < 0 && FModel->rowCount() > 0)
        FModel->MoveTo(0);
}

void DBGrid::SetOnFilterRecord(FilterRecordEvent handler)
{
    FOnFilterRecord = std::move(handler);
    ApplyFilter();
}

int DBGrid::RowCount() const
{
    return FModel->rowCount();
}

// --- footer -------------------------------------------------------------------------

bool DBGrid::FooterVisible() const
{
    return FFooterVisible;
}

// A footer without summaries would be an empty strip: it shows once there are some.
void DBGrid::SetFooterVisible(bool visible)
{
    FFooterVisible = visible;
    FFooter->setVisible(visible && !FSummaries.isEmpty());
}

QString DBGrid::FooterText(const QString &fieldName) const
{
    return FFooterTexts.value(fieldName.toUpper()).join(QLatin1Char('\n'));
}

void DBGrid::UpdateSummaries()
{
    FFooterTexts.clear();
    qsizetype lines = 1;
    for (const SummaryItem &item : std::as_const(FSummaries)) {
        QStringList &texts = FFooterTexts[item.FieldName.toUpper()];
        texts << SummaryText(item);
        // The column with the most summaries sets the height: two on one column and one on another
        // give 2 lines, which at 16 pixels a line makes 40 with the margin of 8.
        lines = std::max(lines, texts.size());
    }
    // Several summaries of a column show one under the other.
    FFooter->setFixedHeight(int(lines) * FFooter->fontMetrics().height() + 8);
    FFooter->setVisible(FFooterVisible && !FSummaries.isEmpty());
    FFooter->update();
}

QString DBGrid::SummaryText(const SummaryItem &item) const
{
    const DataSet *dataSet = GetDataSet();
    const Field *field = dataSet ? dataSet->FindField(item.FieldName) : nullptr;
    if (!field)
        return {};
    // A single selected row does not narrow the summary; from two on, only selected rows count.
    const bool overSelected = FSummaryOverSelected && FSelected.size() > 1;
    double sum = 0;
    int count = 0;
    QVariant extreme;
    for (int row = 0; row < FModel->rowCount(); ++row) {
        const int record = FModel->RecordOf(row);
        if (overSelected && !FSelected.count(dataSet->BookmarkAt(record)))
            continue;
        const QVariant value = dataSet->ValueAt(record, field->Index());
        if (IsNullValue(value))
            continue;
        // Nulls are left out of every kind: 10, null and 20 give a count of 2, a sum of 30 and an
        // average of 15.
        ++count;
        if (item.Kind == SummaryKind::Sum || item.Kind == SummaryKind::Average)
            sum += value.toDouble();
        const int order = IsNullValue(extreme) ? 0 : CompareFieldValues(field->DataType(), value, extreme);
        // The first value found becomes the extreme whatever the kind; later ones replace it only
        // for Min or Max, so equal values keep the first.
        if (IsNullValue(extreme) || (item.Kind == SummaryKind::Min && order < 0) ||
            (item.Kind == SummaryKind::Max && order > 0))
            extreme = value;
    }
    QVariant value;
    switch (item.Kind) {
    case SummaryKind::Sum: value = sum; break;
    case SummaryKind::Count: value = count; break;
    // Without values the average is null and shows no text, where the sum is 0; this also avoids a
    // division by zero.
    case SummaryKind::Average: value = count ? QVariant(sum / count) : QVariant(); break;
    case SummaryKind::Min:
    case SummaryKind::Max: value = extreme; break;
    }
    // Decimals applies to sums and averages: with 2, 1234.5 becomes 1234.50, its point then
    // replaced by the configured separator. QString::number itself writes a point in any locale.
    QString valueText;
    if (item.Kind == SummaryKind::Count)
        valueText = QString::number(count);
    else if (IsNullValue(value))
        valueText.clear();
    else if (item.Kind == SummaryKind::Min || item.Kind == SummaryKind::Max)
        valueText = FieldValueToText(field->DataType(), value);
    else if (item.Decimals >= 0)
        valueText = QString::number(value.toDouble(), 'f', item.Decimals)
                        .replace(QLatin1Char('.'), FieldFormats().DecimalSeparator);
    else
        valueText = FieldValueToText(FieldType::Float, value);
    // A copy is changed, since replace works in place and the item is const. Total: %1 with 30
    // gives Total: 30, and with no value just the label.
    QString text = item.Format.isEmpty() ? valueText : QString(item.Format).replace(QLatin1String("%1"), valueText);
    if (item.OnGetText)
        item.OnGetText(*this, item, value, text);
    return text;
}

// --- layout -------------------------------------------------------------------------

void DBGrid::StoreLayout(LayoutStore &store, const QString &key) const
{
    LayoutStore::Values values;
    // Each column leaves three values, for width, position and visibility, under its field name,
    // so that a layout still applies when the fields come in another order.
    for (int position = 0; position < ColumnCount(); ++position) {
        const QString name = ColumnField(position)->FieldName();
        values.append({QStringLiteral("W_") + name, QString::number(ColumnWidth(name))});
        values.append({QStringLiteral("P_") + name, QString::number(position)});
        values.append({QStringLiteral("V_") + name, LayoutVisible(name) ? QStringLiteral("1") : QStringLiteral("0")});
    }
    if (const DataSet *dataSet = GetDataSet())
        values.append({QStringLiteral("Index"), dataSet->IndexFieldNames()});
    values.append({QStringLiteral("Filter"), FFilter.ConditionsText()});
    values.append({QStringLiteral("FilterActive"), FFilter.Active() ? QStringLiteral("1") : QStringLiteral("0")});
    store.SetValues(key, values);
}

bool DBGrid::RestoreLayout(LayoutStore &store, const QString &key)
{
    if (!store.KeyExists(key))
        return false;
    auto number = [&](const QString &name, int &value) {
        // A text that is no number returns false, and the caller leaves that setting alone; so a
        // field added after the layout was stored keeps its own.
        bool ok = false;
        value = store.Value(key, name).toInt(&ok);
        return ok;
    };
    // The map sorts by position, and moving from the left keeps columns already placed where they
    // are. Stored as C 0, A 1, B 2, columns A, B, C become C, A, B with the first move. Of two
    // fields with the same position only the first is moved.
    std::map<int, QString> positions;
    for (int column = 0; column < ColumnCount(); ++column) {
        const QString name = FModel->FieldAt(column)->FieldName();
        int value = 0;
        if (number(QStringLiteral("P_") + name, value))
            positions.emplace(value, name);
        if (number(QStringLiteral("W_") + name, value))
            SetColumnWidth(name, value);
        if (number(QStringLiteral("V_") + name, value))
            SetColumnVisible(name, value != 0);
    }
    for (const auto &[position, name] : positions)
        MoveColumn(name, position);
    DataSet *dataSet = GetDataSet();
    const QString index = store.Value(key, QStringLiteral("Index"));
    if (dataSet && !index.isEmpty()) {
        try {
            dataSet->SetIndexFieldNames(index);
        } catch (const Exception &) {
            // An index of fields the data set no longer has: the order stays.
        }
    }
    // Conditions and state are both set before ApplyFilter, so the rows are filtered by the two
    // together.
    FFilter.SetConditionsText(store.Value(key, QStringLiteral("Filter")));
    FFilter.SetActive(store.Value(key, QStringLiteral("FilterActive")) == QLatin1String("1"));
    ApplyFilter();
    return true;
}
