#pragma once

#include "platform/ui/db_grid.h"

// The data grid with a sort button and a search button in each column
// title and a column layout kept between runs: widths, positions and the
// sort order under "\Software\Qel\Inf\<program>\<form>\<grid>", then the
// columns named in the file "<form>_<grid>.ini" of the current folder (one
// "FIELD,width" a line, "//" comments, a line without a comma names the
// field only), which come first in the file's order.
class TvDBGrid : public DBGrid {
    Q_OBJECT
public:
    explicit TvDBGrid(QWidget *parent = nullptr);
    ~TvDBGrid() override;

    // True once the layout was loaded; only then is it saved.
    bool Saved = false;
    // The grid never changes the data set's index.
    bool NotChangeSort = false;

    // Restores the layout (called when the grid is first shown, unless Saved).
    void LoadParamsFromRegisrty();
    // Stores it (called when the grid is destroyed, when Saved).
    void SaveParamsToRegistry();
    QString RegKey() const;
    QString LayoutFileName() const;

    // The sort button: by the column, again back to "id", with Ctrl appended
    // to the index; the current "id" stays current.
    void GridOnButton1Click(int column);
    // The search button: the field search window; with Ctrl the column
    // becomes as wide as its title and "WW".
    void GridOnButton2Click(int column);

    // The field whose order a column's sort button sets: a data field sorts
    // by itself; a lookup or calculated field by its key fields, or by the
    // field named after it without a leading "_".
    QString SortKey(int column) const;
    // The field a column's search button searches.
    QString SearchField(int column) const;
    // Whether the column's field is part of the sort order.
    bool ColumnSorted(int column) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadLayoutFile();
};
