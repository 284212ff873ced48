/*
 * Turns the cut tables of a job into batch window rows and serves the same tables to report
 * scripts. Row 0 of a table is its header, with the bar length and the goods; the bar lines start
 * at row 1. Entries without a table for the job are skipped and take no number, so JobProfileRows,
 * ColumnTable and ColumnCount must skip alike or rows and report columns would point at different
 * profiles.
 */
#include "job_profiles.h"

#include "offers/profile_extraction.h"

#include <cmath>

namespace {

// Columns of a bar line and of the header row of a cut table.
constexpr int LengthColumn = 5;
constexpr int QuantityColumn = 6;
constexpr int BarLengthColumn = 11;
constexpr int NotCutColumn = 23;
constexpr int GoodsColumn = 27;
constexpr int FirstItem = 2;

QString JoinedCaption(const CutEntry &Entry)
{
    QStringList parts;
    for (const QString &part : {Entry.Article, Entry.ColorName, Entry.SideText})
        if (!part.isEmpty())
            parts << part;
    return parts.join(u' ');
}

} // namespace

std::vector<JobProfileRow> JobProfileRows(const CuttingWorkspace &Workspace, int Job,
                                          const std::function<double(int GoodsID)> &Waste)
{
    std::vector<JobProfileRow> rows;
    for (int i = 0; i < Workspace.EntryCount(); ++i) {
        const CutTable *table = Workspace.Table(Job, i);
        if (!table)
            continue;
        JobProfileRow row;
        row.Item = FirstItem + int(rows.size());
        row.Caption = JoinedCaption(Workspace.Entry(i));
        // The first bar line decides for the whole item; a table with no bar line counts as
        // checked.
        row.Checked = table->RowCount() < 2 || table->Cell(1, NotCutColumn).toInt() != 1;
        double length = 0;
        // Starts at 1 to leave out the header row.
        for (int r = 1; r < table->RowCount(); ++r)
            length += table->Cell(r, LengthColumn).toDouble() * table->Cell(r, QuantityColumn).toDouble();
        row.Metres = length / 1000;
        row.Table[1] = row.Metres;
        const double barLength = table->Cell(0, BarLengthColumn).toDouble();
        if (barLength > 0) {
            // Without a Waste function the planned waste is 0 percent.
            const double waste = Waste ? Waste(table->Cell(0, GoodsColumn).toInt()) : 0;
            // Waste is added before rounding up: 64000 needed from bars of 6500 with 5 percent
            // waste is 9.85 * 1.05 = 10.34, so 11 bars and 71.5 metres in column 3.
            row.Bars = int(std::ceil(length / barLength * (1 + waste / 100)));
            row.Table[2] = row.Bars;
            row.Table[3] = barLength / 1000 * row.Bars;
        }
        rows.push_back(row);
    }
    return rows;
}

namespace {

// The table of a requirement column of a job; nullptr when it has none.
const CutTable *ColumnTable(const CuttingWorkspace &Workspace, int Job, int Column)
{
    // Report columns run one ahead of the items, which start at 2.
    int item = 3;
    for (int i = 0; i < Workspace.EntryCount(); ++i) {
        const CutTable *table = Workspace.Table(Job, i);
        if (!table)
            continue;
        if (item == Column)
            return table;
        ++item;
    }
    return nullptr;
}

} // namespace

int BatchProfileRequirements::ColumnCount(int Row) const
{
    // With two tables the result is 4, and the columns that have a table are 3 and 4.
    int count = FirstItem;
    for (int i = 0; i < FWorkspace.EntryCount(); ++i)
        if (FWorkspace.Table(Row, i))
            ++count;
    return count;
}

int BatchProfileRequirements::LineCount(int Row, int Column) const
{
    const CutTable *table = ColumnTable(FWorkspace, Row, Column);
    return table ? table->RowCount() - 1 : 0;
}

QString BatchProfileRequirements::Cell(int Row, int Column, int Line, int Cell) const
{
    const CutTable *table = ColumnTable(FWorkspace, Row, Column);
    return table ? table->Cell(Line + 1, Cell).toString() : QString();
}
