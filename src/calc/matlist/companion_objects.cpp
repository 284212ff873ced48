/*
 * Prepares and walks two batches of companion objects for material rows that the calculation state
 * already holds. Both entry points set the root names aside, fill variables, quantity and
 * requisites slot by slot, then let WalkBatch run the walk and put the names back. The name at
 * position n belongs to slot n, counted from 0, so names and slots must advance together. One
 * batch derives its names from fitting rows and extends that list; the other reads names and
 * variables from ocname.
 */
#include "calc/matlist/companion_objects.h"

#include "calc/state/calc_environment.h"
#include "calc/state/calc_state.h"
#include "calc/datamodule/dmr.h"
#include "calc/matlist/form4.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <cmath>

namespace {

TDMr &Module()
{
    if (!DMr)
        throw EDatabaseError(QStringLiteral("{Модуль расчета не создан}"));
    return *DMr;
}

// The row's numbers; vh and pt keep what the slot held.
void FillRequisites(int Slot, const matlist &Row)
{
    ttipr &req = Calc().CalcRootReq[Slot];
    // Slots are used again by later batches, so these fields are reset rather than left from an
    // earlier object.
    req.a1 = 0;
    req.a2 = 0;
    req.nor = Row.nor;
    req.nos = Row.nos;
    req.nop = Row.nop;
    req.nok = Row.nok;
    req.redid = Row.redid;
    req.pid.clear();
    req.cid.clear();
}

bool CachedObject(const QString &Name)
{
    int at = -1;
    return Module().CatalogueCache.Root()->NamedItem(QStringLiteral("1"))->IndexOfSortedRecord(QStringLiteral("Name"),
                                                                                              Name, at) >= 0;
}

// Walks the batch of CalcRootNames, then puts the names saved before back.
void WalkBatch(MaterialList &List, int &Last, const QStringList &Saved)
{
    CalcState &state = Calc();
    Module()._GetMatList(List.Rows, Last, state.CalcRootNames, state.CalcRootVars, state.CalcRootQty,
                         state.CalcRootReq, true, false);
    state.CalcRootNames = Saved;
}

// The variable lines of an ocname segment: "*" + each piece after the name,
// upper-cased; nothing follows a trailing "*".
QStringList SegmentLines(const QString &Segment)
{
    const int star = Segment.indexOf(QLatin1Char('*'));
    if (star < 0)
        return {};
    // "name*a=1*b" gives "*A=1" and "*B"; "name*" leaves one empty piece, which is dropped, so the
    // result is empty.
    QStringList pieces = Segment.mid(star + 1).split(QLatin1Char('*'));
    if (pieces.last().isEmpty())
        pieces.removeLast();
    QStringList lines;
    for (const QString &piece : pieces)
        lines << QLatin1Char('*') + piece.toUpper();
    return lines;
}

} // namespace

void TForm4::GetAdsToFurn(int ni)
{
    CalcState &state = Calc();
    const QStringList saved = state.CalcRootNames;
    state.CalcRootNames.clear();
    const QString systemID = state.Environment().profsys().FieldByName(QStringLiteral("ID"))->AsString();
    MaterialList &list = state.FittingRowList;
    const int last = list.Last;
    int j = -1;
    for (int r = ni; r <= last; ++r) {
        const matlist row = list.Rows[size_t(r)];
        ++j;
        // The assignment replaces whatever the slot held. AddLocalStvParams only appends, so
        // without it the lines of a row rejected below would stay in the slot.
        QStringList &vars = state.CalcRootVars[j];
        vars = {QStringLiteral("1"), systemID};
        if (row.nos >= 1) {
            // If several table entries carry the row's number, the last one is used.
            int sash = 0;
            for (int s = 1; s <= state.SashCount; ++s)
                if (state.SashTable[s].NOS == row.nos)
                    sash = s;
            AddLocalStvParams(j, sash);
        }
        // Rounded up to whole objects: qty 2 and znach 1.2 make 2.4, so 3.
        state.CalcRootQty[j] = int(std::ceil(row.qty * row.znach));
        FillRequisites(j, row);
        const QString name = row.prof + QStringLiteral("_f");
        // Without a cached object j steps back and the next row refills this slot. With rows A, B
        // and C and no object for B, C lands in slot 1, matching its place in CalcRootNames.
        if (CachedObject(name))
            state.CalcRootNames << name;
        else
            --j;
    }
    WalkBatch(list, list.Last, saved);
}

void CalcRowMachiningObjects()
{
    CalcState &state = Calc();
    const QStringList saved = state.CalcRootNames;
    state.CalcRootNames.clear();
    int j = -1;
    for (int r = 0; r <= state.CalcSpisok.Last; ++r) {
        const matlist &row = state.CalcSpisok.Rows[size_t(r)];
        if (row.ocname.isEmpty() || row.nos <= 0)
            continue;
        int sash = 0;
        // Counting down leaves the lowest matching entry in sash.
        for (int s = state.SashCount; s >= 1; --s)
            if (state.SashTable[s].NOS == row.nos)
                sash = s;
        if (sash == 0) {
            // No sash of that number: the entry after the last, all zero.
            sash = state.SashCount + 1;
            state.SashTable[sash] = SashRecord();
        }
        // One row can fill several slots: "a*x;b" gives one slot named "a" with the line "*X" and
        // a second named "b", each followed by the sash lines.
        for (const QString &segment : row.ocname.split(QLatin1Char(';'))) {
            ++j;
            QStringList &vars = state.CalcRootVars[j];
            vars = SegmentLines(segment);
            Form4().AddLocalStvParams(j, sash);
            state.CalcRootQty[j] = 1;
            FillRequisites(j, row);
            state.CalcRootNames << segment.section(QLatin1Char('*'), 0, 0);
        }
    }
    int scratch = state.FittingRowList.Last;
    WalkBatch(state.FittingRowList, scratch, saved);
}
