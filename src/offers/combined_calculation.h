#pragma once

#include "data/matlist.h"

#include <QStringList>

#include <array>

class DataSet;

// The report figures summed over an offer's positions: rows 1..10, columns
// 1..20, zero at start. Main thread only.
class ReportDataTable {
public:
    static constexpr int Rows = 10;
    static constexpr int Columns = 20;

    double Value(int Row, int Column) const;
    // Raises ERangeError for a cell outside the table.
    void Add(int Row, int Column, double Value);
    void Clear() { FCells = {}; }

private:
    static void Check(int Row, int Column);
    std::array<std::array<double, Columns>, Rows> FCells{};
};

ReportDataTable &OfferReportData();

// Orders rows 0..Last by goods ID; rows of one ID keep their order.
void SortMaterialListById(MaterialList &List);

// Adds the stored report figures of a position, read with Query from the
// orders database, to Table. False when the position has none or the query
// fails. A row outside the table raises ERangeError and nothing is added.
bool AddStoredReportFigures(DataSet &Query, int PositionID, ReportDataTable &Table);

// --- the working session's side: the position the main data module stands on.
// With the combined-document switch set the position is recalculated into
// the combined list; otherwise the report host's stored calculation is reset
// and the combined list ordered by goods ID.
void GetCalculationOfConstr();
// Adds the position's stored report figures to the report data table and
// its profile system to the report host's list; a position without them is
// recalculated silently instead.
void GetRepDataOfConstr();
