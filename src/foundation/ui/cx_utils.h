#pragma once

#include "platform/ui/db_grid.h"

// The standard set-up of the list windows' grids: the layout kept under
// "Software\Qel\Grids\<program>\<grid name>" (restored now, stored when the
// grid goes), incremental search, several rows selected at once, the record
// indicator, the footer with summaries over the selected rows when several
// are, sum texts naming their column, a double click that opens the cell's
// editor, and hidden columns that the user cannot show.
void SetupGridView(DBGrid *View);

// The handlers the set-up gives the grids.
class TCXUTIL {
public:
    // A sum's text gets the column's caption for every "SUM" in it; other
    // kinds keep their text.
    void cxGridDataSummaryGetText(const DBGrid &grid, const SummaryItem &item, const QVariant &value, QString &text) const;
    // Opens the editor of the focused cell.
    void cxGridOffersDBTableViewOffersCellDblClick(DBGrid &grid) const;
};

// The one instance, alive for the whole run.
TCXUTIL &CXUTIL();

// The registry key of a grid's layout.
QString GridLayoutKey(const DBGrid &View);
