#pragma once

#include "platform/report/prepared_report.h"

#include <QList>

// The grid that report pages take in a spreadsheet. The left edges of the
// memos of all pages, clustered, are the columns; the top edges of a page's
// memos its rows; the pages stand one below the other. Geometry in page
// units.
struct SheetCell {
    int Row = 0;        // in the sheet
    int Column = 0;
    int ColumnSpan = 1; // the columns whose left edge the memo reaches over
    QString Text;
    bool Bold = false;
    double Size = 10; // points
};

struct SheetPage {
    int FirstRow = 0;
    int RowCount = 0;
    QList<SheetCell> Cells;
};

struct SheetLayout {
    QList<double> ColumnWidths;
    QList<double> RowHeights; // of all rows of the sheet
    QList<SheetPage> Pages;

    int ColumnCount() const { return int(ColumnWidths.size()); }
};

// Memos without text take no cell. Two memos on one cell share it, their
// texts on lines of their own; a merge stops before the next cell with text.
SheetLayout LayOutSheet(const PreparedReport &pages);
