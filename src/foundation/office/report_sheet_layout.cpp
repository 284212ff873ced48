/*
 * Builds the sheet's grid in two passes over the prepared pages. The first gathers the left edges
 * of the text memos of all pages, so that the columns are settled before a cell is placed. The
 * second goes page by page: it clusters the page's top edges into rows, puts each memo into a
 * cell, trims the merges and appends the row heights. Column widths come last, as the far end of
 * the last column is known only after all pages.
 */
#include "foundation/office/report_sheet_layout.h"

#include <algorithm>

namespace {

// Edges closer than this (half a millimetre) are one edge.
constexpr double EdgeTolerance = 2;

bool TakesCell(const PreparedObject &object)
{
    return object.Kind == ReportObjectKind::Memo && !object.Text.trimmed().isEmpty();
}

// Sorted edges, each the first of a cluster of close values.
QList<double> ClusterEdges(QList<double> values)
{
    // The loop compares a value only with the last edge kept, so the values must come in rising
    // order. Distance counts from the first value of a cluster: 10, 11.5 and 12.5 give the edges
    // 10 and 12.5.
    std::sort(values.begin(), values.end());
    QList<double> edges;
    for (double value : values)
        if (edges.isEmpty() || value - edges.last() > EdgeTolerance)
            edges.append(value);
    return edges;
}

// The cluster a value belongs to.
int EdgeIndex(const QList<double> &edges, double value)
{
    // Finds the last edge not above the value plus the tolerance: with edges 10 and 50, 49 gives
    // index 1 and 47 gives 0. A value before all edges gives 0, not -1.
    const auto after = std::upper_bound(edges.begin(), edges.end(), value + EdgeTolerance);
    return int(std::max<qsizetype>(0, std::distance(edges.begin(), after) - 1));
}

// Each size the distance to the next edge; the last reaches the far end.
QList<double> Sizes(const QList<double> &edges, const QList<double> &farEnds)
{
    QList<double> sizes;
    // Only the last edge uses its far end, and its size is at least the tolerance. Edges 10 and 50
    // with a last far end of 120 give 40 and 70.
    for (int i = 0; i < edges.size(); ++i)
        sizes.append(i + 1 < edges.size() ? edges[i + 1] - edges[i] : std::max(farEnds[i] - edges[i], EdgeTolerance));
    return sizes;
}

} // namespace

SheetLayout LayOutSheet(const PreparedReport &pages)
{
    SheetLayout layout;
    QList<double> lefts;
    for (const PreparedPage &page : pages.Pages())
        for (const PreparedObject &object : page.Objects)
            if (TakesCell(object))
                lefts.append(object.Rect.left());
    const QList<double> columns = ClusterEdges(lefts);
    QList<double> columnEnds(columns.size(), 0);

    for (const PreparedPage &page : pages.Pages()) {
        QList<double> tops;
        for (const PreparedObject &object : page.Objects)
            if (TakesCell(object))
                tops.append(object.Rect.top());
        const QList<double> rows = ClusterEdges(tops);
        QList<double> rowEnds(rows.size(), 0);
        // The heights gathered so far count the rows of the earlier pages, so this must run before
        // this page's heights are appended.
        SheetPage sheetPage{int(layout.RowHeights.size()), int(rows.size()), {}};
        for (const PreparedObject &object : page.Objects) {
            if (!TakesCell(object))
                continue;
            const QRectF &rect = object.Rect;
            const int row = EdgeIndex(rows, rect.top());
            const int column = EdgeIndex(columns, rect.left());
            // EdgeIndex adds one tolerance back, so a memo must pass an edge by at least 2 to
            // cover its column: for an edge at 50, a right side of 51 stays before it and 52
            // covers it. The maximum keeps a narrow memo in its own column.
            const int lastColumn = std::max(column, EdgeIndex(columns, rect.right() - 2 * EdgeTolerance));
            rowEnds[row] = std::max(rowEnds[row], rect.bottom());
            columnEnds[column] = std::max(columnEnds[column], rect.right());
            const int sheetRow = sheetPage.FirstRow + row;
            auto shared = std::find_if(sheetPage.Cells.begin(), sheetPage.Cells.end(), [&](const SheetCell &cell) {
                return cell.Row == sheetRow && cell.Column == column;
            });
            // The first memo on a cell sets its span and font; later ones add only their text, in
            // the order of the page's objects.
            if (shared != sheetPage.Cells.end()) {
                shared->Text += QLatin1Char('\n') + object.Text;
                continue;
            }
            const ReportFont font = object.Style ? object.Style->Font : ReportFont();
            sheetPage.Cells.append({sheetRow, column, lastColumn - column + 1, object.Text, font.Bold, font.Size});
        }
        // A merge never hides a neighbour's text.
        for (SheetCell &cell : sheetPage.Cells)
            for (const SheetCell &other : sheetPage.Cells)
                if (other.Row == cell.Row && other.Column > cell.Column)
                    cell.ColumnSpan = std::min(cell.ColumnSpan, other.Column - cell.Column);
        layout.RowHeights += Sizes(rows, rowEnds);
        layout.Pages.append(sheetPage);
    }
    layout.ColumnWidths = Sizes(columns, columnEnds);
    return layout;
}
