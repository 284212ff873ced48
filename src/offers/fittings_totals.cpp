/*
 * Adds up fittings amounts by article over one or more constructions. SaveFurnToCalc lets the hook
 * fill the DDATA set, reads its lines and adds them to the list of FurnSpisok, which keeps growing
 * from call to call. The catalogue supplies the goods data for new entries and decides whether the
 * main list may stand in when there are no lines.
 */
#include "offers/fittings_totals.h"

#include "calc/datamodule/dmr.h"
#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "offers/combined_calculation.h"
#include "offers/view_offers_hooks.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

QList<FittingLine> ReadFittingLines(DataSet &Lines)
{
    QList<FittingLine> result;
    if (!Lines.Active())
        return result;
    for (Lines.First(); !Lines.Eof(); Lines.Next())
        result.append({Lines.FieldByName(QStringLiteral("ID"))->AsInteger(),
                       Lines.FieldByName(QStringLiteral("NAME"))->AsString(),
                       Lines.FieldByName(QStringLiteral("L"))->AsFloat(),
                       Lines.FieldByName(QStringLiteral("Q"))->AsFloat()});
    return result;
}

namespace {

matlist *FindArticle(MaterialList &Totals, const QString &Article)
{
    // Last is the index of the last used row, so the loop includes it and ignores the spare row
    // behind it.
    for (int i = 0; i <= Totals.Last; ++i)
        if (Totals.Rows[std::size_t(i)].prof == Article)
            return &Totals.Rows[std::size_t(i)];
    return nullptr;
}

// A new entry after the last; the row behind it stays as a spare.
matlist &NewEntry(MaterialList &Totals)
{
    ++Totals.Last;
    TDMr::SetSpisokLength(Totals.Rows, Totals.Last + 1);
    matlist &row = Totals.Rows[std::size_t(Totals.Last)];
    row = matlist();
    return row;
}

void AddLine(MaterialList &Totals, const FittingLine &Line, FittingsCatalogue &Catalogue)
{
    // A piece amount of 1.5 and 4 pieces give 6, added to the article's entry or starting a new
    // one.
    const double amount = Line.L * Line.Q;
    if (matlist *known = FindArticle(Totals, Line.Name)) {
        known->znach += amount;
        return;
    }
    matlist &row = NewEntry(Totals);
    if (!Catalogue.StoreGoods(Totals.Rows, Totals.Last, Line.ID)) {
        row.prof = Line.Name;
        row.id = Line.ID;
    }
    // These values are set after StoreGoods so that they replace whatever it filled in; with qty
    // and mat_type at 1, znach alone carries the amount.
    row.qty = 1;
    row.znach = amount;
    row.mat_type = 1.0;
    row.recyclers = 0;
}

void AddMainRow(MaterialList &Totals, const matlist &Row)
{
    // Guards the division below.
    if (Row.mat_type == 0)
        return;
    // For example, qty 2, znach 3 and mat_type 1.5 give 4.
    const double amount = Row.qty * Row.znach / Row.mat_type;
    // Written as a negation so that a NaN amount is refused along with zero and negative ones.
    if (!(amount > 0))
        return;
    if (matlist *known = FindArticle(Totals, Row.prof)) {
        known->znach += amount;
        return;
    }
    matlist &row = NewEntry(Totals);
    row = Row;
    row.znach = amount;
    row.mat_type = 1.0;
}

} // namespace

void AddFittingsToTotals(MaterialList &Totals, const QList<FittingLine> &Lines, const MaterialList &MainList,
                         FittingsCatalogue &Catalogue)
{
    for (const FittingLine &line : Lines)
        if (line.Q > 0)
            AddLine(Totals, line, Catalogue);
    // Lines skipped above for having no pieces still count here: a list holding only such lines
    // keeps the main list out. The catalogue is asked only when the list is empty.
    if (!Lines.isEmpty() || Catalogue.HasDataTypes())
        return;
    for (int i = 0; i <= MainList.Last; ++i)
        AddMainRow(Totals, MainList.Rows[std::size_t(i)]);
    SortMaterialListById(Totals);
}

MaterialList &FurnSpisok()
{
    static MaterialList list;
    return list;
}

namespace {

// The working session's calculation catalogue.
class SessionCatalogue : public FittingsCatalogue {
public:
    bool StoreGoods(arrayofmatlist &List, int Index, int ID) override
    {
        // Without DMr the answer is false, and AddLine then falls back on the line's own article
        // and ID.
        return DMr && DMr->StorePartsInSpisokEx(List, Index, ID, -1, false);
    }
    bool HasDataTypes() override
    {
        DataSet &query = *DM->iwqg;
        query.Close();
        query.SetCommandText(QStringLiteral("select ID from goods where dtype>0"));
        query.ClearParams();
        query.Open();
        const bool found = !query.IsEmpty();
        query.Close();
        return found;
    }
};

} // namespace

void SaveFurnToCalc()
{
    if (OffersHooks().LoadFittingsIntoDDATA)
        OffersHooks().LoadFittingsIntoDDATA();
    SessionCatalogue catalogue;
    AddFittingsToTotals(FurnSpisok(), ReadFittingLines(*DM->DDATA), Calc().CalcSpisok, catalogue);
}
