/*
 * Gathers report figures for the position the constructions set stands on, so that set must be on
 * the right row before either session function runs. GetRepDataOfConstr first tries the stored
 * figures and falls back to a silent recalculation; GetCalculationOfConstr chooses between that
 * recalculation and ordering the combined list. Stored figures add up in the one table that
 * OfferReportData returns, and they stay there until it is cleared.
 */
#include "offers/combined_calculation.h"

#include "calc/state/calc_state.h"
#include "calc/state/combined_list.h"
#include "calc/state/scoped_mode.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "data/maintenance/writer_threads.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <algorithm>
#include <utility>
#include <vector>

double ReportDataTable::Value(int Row, int Column) const
{
    Check(Row, Column);
    // Cells count from 1 but the arrays from 0: row 10, column 20 is FCells[9][19].
    return FCells[std::size_t(Row - 1)][std::size_t(Column - 1)];
}

void ReportDataTable::Add(int Row, int Column, double Value)
{
    Check(Row, Column);
    FCells[std::size_t(Row - 1)][std::size_t(Column - 1)] += Value;
}

void ReportDataTable::Check(int Row, int Column)
{
    if (Row < 1 || Row > Rows || Column < 1 || Column > Columns)
        throw ERangeError(QStringLiteral("{Индекс вне диапазона}: %s, %s"),
                          {QString::number(Row), QString::number(Column)});
}

ReportDataTable &OfferReportData()
{
    static ReportDataTable table;
    return table;
}

void SortMaterialListById(MaterialList &List)
{
    if (List.Last < 1)
        return;
    // Last is an index, not a count: with Last = 4 the range ends before row 5, and rows from 5 on
    // are left as they are.
    const auto end = List.Rows.begin() + List.Last + 1;
    std::stable_sort(List.Rows.begin(), end, [](const matlist &A, const matlist &B) { return A.id < B.id; });
}

namespace {

struct StoredFigure {
    int Row = 0;
    int Column = 0;
    double Value = 0;
};

// The stored figures of a position; empty when there are none or the query
// fails.
std::vector<StoredFigure> ReadStoredFigures(DataSet &Query, int PositionID)
{
    std::vector<StoredFigure> figures;
    try {
        Query.Close();
        Query.SetCommandText(QStringLiteral("select rid, cid, zvalue from offersrepd where pid = :PID"));
        Query.ClearParams();
        Query.SetParam(QStringLiteral("PID"), PositionID);
        Query.Open();
        for (Query.First(); !Query.Eof(); Query.Next())
            figures.push_back({Query.FieldByName(QStringLiteral("RID"))->AsInteger(),
                               Query.FieldByName(QStringLiteral("CID"))->AsInteger(),
                               Query.FieldByName(QStringLiteral("ZVALUE"))->AsFloat()});
        Query.Close();
    } catch (const Exception &) {
        // Figures read before the failure are dropped, so the caller sees a position without any
        // and no partial sum arises.
        Query.Close();
        return {};
    }
    return figures;
}

// The calculation's warnings off for a scope.
class WarningsOff {
public:
    WarningsOff()
        : FWas(std::exchange(Calc().ShowCalcWarnings, false))
    {
    }
    // Puts back the former value, not simply true, and does so also when the recalculation throws.
    ~WarningsOff() { Calc().ShowCalcWarnings = FWas; }
    WarningsOff(const WarningsOff &) = delete;
    WarningsOff &operator=(const WarningsOff &) = delete;

private:
    bool FWas;
};

// Loads and recalculates the position the constructions set stands on,
// without showing anything.
void RecalculateSilently()
{
    if (!OffersHooks().LoadConstructionFromBase)
        return;
    ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
    OffersHooks().LoadConstructionFromBase(false);
}

} // namespace

bool AddStoredReportFigures(DataSet &Query, int PositionID, ReportDataTable &Table)
{
    const std::vector<StoredFigure> figures = ReadStoredFigures(Query, PositionID);
    if (figures.empty())
        return false;
    // Every row is checked before the first is added.
    ReportDataTable sum = Table;
    for (const StoredFigure &figure : figures)
        sum.Add(figure.Row, figure.Column, figure.Value);
    // An ERangeError from Add leaves before this assignment, so only the copy has changed.
    Table = sum;
    return true;
}

void GetCalculationOfConstr()
{
    if (CombinedDocSwitch()) {
        RecalculateSilently();
        return;
    }
    if (OffersHooks().ResetReportCalculation)
        OffersHooks().ResetReportCalculation();
    SortMaterialListById(CombinedList());
}

void GetRepDataOfConstr()
{
    WaitForPThreads();
    const int positionID = DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
    if (!AddStoredReportFigures(*DM->iwqo, positionID, OfferReportData())) {
        // Lives until this block ends, which covers the whole recalculation.
        const WarningsOff quiet;
        RecalculateSilently();
        return;
    }
    const QString system = DM->constructions->FieldByName(QStringLiteral("ProfSysName"))->AsString();
    QStringList *systems = OffersHooks().ReportProfileSystems ? OffersHooks().ReportProfileSystems() : nullptr;
    // Several positions may share a profile system; the list gets its name once.
    if (systems && !systems->contains(system))
        systems->append(system);
}
