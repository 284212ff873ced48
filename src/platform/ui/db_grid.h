#pragma once

#include "platform/dataset/data_set.h"
#include "platform/ui/grid_filter.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_set>

class DataSetModel;
class DataSource;
class DBGridFooter;
class DBGridView;
class LayoutStore;
class QHeaderView;
class QItemSelection;
class QModelIndex;
class QTableView;

enum class SummaryKind { Sum, Count, Min, Max, Average };

class DBGrid;

// A footer summary of one column. Its text is Format with "%1" standing for
// the value (the value alone when Format is empty); numbers show Decimals
// decimals (-1: as they read). OnGetText may change the text.
struct SummaryItem {
    QString FieldName;
    SummaryKind Kind = SummaryKind::Sum;
    QString Format;
    int Decimals = -1;
    std::function<void(const DBGrid &grid, const SummaryItem &item, const QVariant &value, QString &text)> OnGetText;
};

// The data-aware grid: a table view over the data set of a data source, one
// column a field (captioned with its display label, hidden when the field is
// not visible), kept in step with the data set's current record both ways.
// It sorts through the data set's index, keeps its own "like" filter apart
// from the data set's, selects several rows as bookmarks, searches as the
// user types, sums columns in a footer and stores its layout in a store the
// caller names. Columns are addressed by field name.
class DBGrid : public QWidget {
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    ~DBGrid() override;

    QTableView *View() const { return FView; }
    DataSetModel *Model() const { return FModel; }
    DataSource *GetDataSource() const;
    void SetDataSource(DataSource *source);
    DataSet *GetDataSet() const;
    // No editing in the cells.
    bool ReadOnly() const;
    void SetReadOnly(bool readOnly);

    // Columns in the order the grid shows them.
    int ColumnCount() const;
    Field *ColumnField(int position) const;
    int ColumnPosition(const QString &fieldName) const;
    void MoveColumn(const QString &fieldName, int position);
    int ColumnWidth(const QString &fieldName) const;
    void SetColumnWidth(const QString &fieldName, int width);
    bool ColumnVisible(const QString &fieldName) const;
    void SetColumnVisible(const QString &fieldName, bool visible);
    QString ColumnCaption(const QString &fieldName) const;
    void SetColumnCaption(const QString &fieldName, const QString &caption);
    // Whether the user may show and hide the column from the title's menu.
    bool ColumnCustomizable(const QString &fieldName) const;
    void SetColumnCustomizable(const QString &fieldName, bool customizable);
    // A withheld column never shows, and the user may not choose it, whatever
    // its layout says. The visibility its layout gives it is kept apart:
    // SetColumnVisible and RestoreLayout set that, StoreLayout stores it, so
    // a layout stored meanwhile still shows the column where it is not
    // withheld.
    bool ColumnWithheld(const QString &fieldName) const;
    void WithholdColumn(const QString &fieldName);
    // The rule by which every grid withholds a column by its field when the
    // grid lays its columns out; none at first.
    static void SetWithheldFieldRule(std::function<bool(const Field &)> rule);
    // The fields the title's menu offers, in column order: the customizable
    // ones that are shown or have a caption of their own (a field named only
    // by its field name is internal and stays out of the user's choice).
    QStringList OfferedColumns() const;
    // The fields of the columns in the fields' own order.
    QStringList ColumnFieldNames() const;
    void SizeVisibleColumnsToContents();
    // Whether the columns stay as the user arranged them when the data set
    // closes and opens again with the same fields; otherwise every new
    // opening lays them out from the fields (visibility, width) again.
    bool KeepsColumns() const { return FKeepsColumns; }
    void SetKeepsColumns(bool keeps) { FKeepsColumns = keeps; }
    // The field of the focused cell's column.
    Field *FocusedField() const;
    void SetFocusedField(const QString &fieldName);

    // A click on a title sorts by that column when set: the data set's index
    // becomes the field (or, with Ctrl, gets it appended).
    bool SortOnTitleClick() const { return FSortOnTitleClick; }
    void SetSortOnTitleClick(bool sort) { FSortOnTitleClick = sort; }
    void SortByField(const QString &fieldName, bool append);

    // Several rows selected at once, kept as bookmarks of their records.
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool multiSelect);
    // The selected records in the grid's order (none without MultiSelect).
    QList<Bookmark> SelectedRows() const;
    void SelectAllRows();
    void ClearSelectedRows();
    void SelectBookmark(Bookmark bookmark, bool selected);

    // Typing in the grid moves to the first row whose focused column starts
    // with the typed text (letter case ignored).
    bool IncSearch() const { return FIncSearch; }
    void SetIncSearch(bool incSearch) { FIncSearch = incSearch; }
    // Moves to the first row of the grid whose column starts with the text.
    bool LocateText(const QString &fieldName, const QString &text);

    // The grid's own filter; ApplyFilter shows its effect. OnFilterRecord
    // then decides on each record the filter accepted.
    GridFilter &Filter() { return FFilter; }
    void ApplyFilter();
    using FilterRecordEvent = std::function<bool(const DataSet &dataSet, int record)>;
    void SetOnFilterRecord(FilterRecordEvent handler);
    // The number of records that show.
    int RowCount() const;

    // The footer with the summaries, over every row that shows or, with
    // SummarySelected and several rows selected, over the selected ones.
    bool FooterVisible() const;
    void SetFooterVisible(bool visible);
    QList<SummaryItem> &Summaries() { return FSummaries; }
    void SetSummaryOverSelected(bool selected) { FSummaryOverSelected = selected; }
    bool SummaryOverSelected() const { return FSummaryOverSelected; }
    // Computes the summaries again (the grid does so on every change).
    void UpdateSummaries();
    // The footer text of a column: its summaries, one a line ("" without one).
    QString FooterText(const QString &fieldName) const;

    // The layout under the key: per field "W_" width, "P_" position and "V_"
    // visibility, and "Index" (the data set's index fields), "Filter" and
    // "FilterActive". Restoring a key that does not exist, or values that are
    // missing or not numbers, leaves the grid as it is; fields the data set
    // lacks are skipped. RestoreLayout returns whether the key existed.
    void StoreLayout(LayoutStore &store, const QString &key) const;
    bool RestoreLayout(LayoutStore &store, const QString &key);
    // Restores the layout now and stores it when the grid is destroyed.
    void KeepLayout(std::shared_ptr<LayoutStore> store, const QString &key);

    // What a double click on a cell does (nothing when empty).
    using GridEvent = std::function<void(DBGrid &grid)>;
    const GridEvent &OnCellDblClick() const { return FOnCellDblClick; }
    void SetOnCellDblClick(GridEvent handler) { FOnCellDblClick = std::move(handler); }

Q_SIGNALS:
    // A column's title was clicked (the column's field index).
    void TitleClicked(int column);

protected:
    // Puts in a title row of the grid's own kind.
    void SetTitleHeader(QHeaderView *header);

private:
    friend class DBGridView;
    int ColumnOf(const QString &fieldName) const;
    // The visibility the layout gives the column.
    bool LayoutVisible(const QString &fieldName) const;
    void SetLayoutVisible(int column, bool visible);
    void HideWithheldColumns();
    void WithholdColumnsByRule();
    void FollowDataSet(int row);
    void FollowView(const QModelIndex &current, const QModelIndex &previous);
    void ViewSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void RecordsChanged();
    void InitColumns();
    void KeepWholeValues(int column);
    void KeepWholeNumbers(int firstRow, int lastRow);
    void KeepWholeCaptions(int firstColumn, int lastColumn);
    void RebuildRowFilter();
    bool IncrementalSearch(const QString &typed);
    void ShowColumnMenu(const QPoint &at);
    QString SummaryText(const SummaryItem &item) const;

    QTableView *FView = nullptr;
    DataSetModel *FModel = nullptr;
    DBGridFooter *FFooter = nullptr;
    bool FSortOnTitleClick = false;
    bool FMultiSelect = false;
    bool FIncSearch = false;
    bool FSummaryOverSelected = false;
    bool FFollowing = false;
    bool FSyncingSelection = false;
    std::unordered_set<Bookmark> FSelected;
    GridFilter FFilter;
    FilterRecordEvent FOnFilterRecord;
    QList<SummaryItem> FSummaries;
    QHash<QString, QStringList> FFooterTexts; // by upper-cased field name
    QSet<QString> FFixedColumns;          // upper-cased names the user may not show or hide
    QHash<QString, bool> FWithheldColumns; // upper-cased names, with the visibility their layout gives them
    QString FSearchText;
    QElapsedTimer FSearchTimer;
    int FFocusedColumn = -1;
    bool FFooterVisible = false;
    bool FNewColumns = false; // the model was reset: columns follow their fields again
    bool FKeepsColumns = false;
    QStringList FKeptFields;  // the fields of the columns last shown
    QByteArray FKeptColumns;  // their title row's state, taken before the model reset
    GridEvent FOnCellDblClick;
    std::shared_ptr<LayoutStore> FKeptStore;
    QString FKeptKey;
};
