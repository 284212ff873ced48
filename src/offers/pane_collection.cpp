/*
 * Sorts the panes of the current calculation into glass, panel and no-glass lists and fills the
 * matching data sets. Each copied pane is stamped with its order, position and quantity.
 * StoreCalcPanes rebuilds the lists of one position, and AddPanesToDemandList then adds those
 * lists to the growing demand, so storing has to come first. CopyCalcPanesToList goes its own way,
 * from the calculation straight to the export list. The three share the one OfferPaneLists object
 * that OfferPanes returns.
 */
#include "offers/pane_collection.h"

#include "calc/state/calc_state.h"
#include "data/dm/dm_f.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

// Kind is left untouched when the result is false, so callers must test the result before reading
// it.
bool PaneKindOf(const TPaneSize &Pane, PaneKind &Kind)
{
    switch (Pane.PaneType) {
    case 0:
        Kind = PaneKind::NoGlass;
        return true;
    case 1:
        Kind = PaneKind::Glass;
        return true;
    case 2:
    case 3:
    case 4:
        Kind = PaneKind::Panel;
        return true;
    default:
        return false;
    }
}

QList<PaneAddition> ReadPaneAdditions(DataSet &Kompl)
{
    // The glass kind of an addition.
    constexpr int GlassAddition = 8;
    QList<PaneAddition> additions;
    if (!Kompl.Active())
        return additions;
    // The loop moves the set's current row, so the place is remembered and restored for whoever
    // else uses the set.
    const Bookmark place = Kompl.GetBookmark();
    Kompl.First();
    while (!Kompl.Eof()) {
        if (Kompl.FieldByName(QStringLiteral("TIP"))->AsInteger() == GlassAddition)
            additions.append({Kompl.FieldByName(QStringLiteral("NAME"))->AsString(),
                              Kompl.FieldByName(QStringLiteral("PAR1"))->AsInteger(),
                              Kompl.FieldByName(QStringLiteral("PAR2"))->AsInteger(),
                              Kompl.FieldByName(QStringLiteral("COL"))->AsInteger(), Kompl.RecNo()});
        Kompl.Next();
    }
    if (Kompl.BookmarkValid(place))
        Kompl.GotoBookmark(place);
    return additions;
}

int CalcStatePanes::Count() const
{
    return FState.PaneCount;
}

bool CalcStatePanes::Present(int Number) const
{
    return FState.LineModel.PaneActive(Number);
}

const TPaneSize &CalcStatePanes::Pane(int Number) const
{
    return std::as_const(FState.CalcPanes)[Number];
}

QString CalcStatePanes::PanelName(int Number) const
{
    return FState.PaneCaptions[Number];
}

namespace {

// Works on a copy, so the calculation's own pane keeps its values.
TPaneSize StampedPane(const TPaneSize &Pane, const PaneStamp &Stamp)
{
    TPaneSize entry = Pane;
    entry.zno = Stamp.Zno;
    entry.nooffer = Stamp.OfferNo;
    entry.nopos = Stamp.Position;
    entry.OID = Stamp.OfferID;
    entry.CID = Stamp.ConstrID;
    entry.qtyp = Stamp.Quantity;
    return entry;
}

void AppendAddition(PaneList &List, const PaneAddition &Addition, const PaneStamp &Stamp)
{
    TPaneSize &entry = List.Append();
    entry.name = Addition.Name;
    entry.w = Addition.Width;
    entry.h = Addition.Height;
    entry.u90 = true;
    entry.zno = Stamp.Zno;
    entry.nooffer = Stamp.OfferNo;
    entry.nopos = Stamp.Position;
    entry.OID = Stamp.OfferID;
    entry.CID = Stamp.ConstrID;
    // The addition's count is per product: 2 pieces in a position of 3 products give 6.
    entry.qtyp = Addition.Count * Stamp.Quantity;
    // The record number goes in negated: an addition read from record 4 gets -4.
    entry.znoi = -Addition.RecNo;
}

} // namespace

// Both numbers count from 1. The target entry must already exist; an index outside either range
// does nothing and reports nothing.
void CopyPaneToList(PaneList &List, int Index, const CalcPaneSource &Panes, int Number, const PaneStamp &Stamp)
{
    if (Index < 1 || Index > List.Count() || Number < 1 || Number > Panes.Count())
        return;
    List[Index] = StampedPane(Panes.Pane(Number), Stamp);
}

void OfferPaneLists::StorePositionPanes(const CalcPaneSource &Panes, const QList<PaneAddition> &Additions,
                                        const PaneStamp &Stamp)
{
    // Emptied first, so storing the same position again replaces its panes instead of doubling
    // them.
    for (PaneList &list : FPosition)
        list.Clear();
    for (int p = 1; p <= Panes.Count(); ++p) {
        PaneKind kind;
        // The short circuit keeps absent panes from being read, and past this test kind is sure to
        // be set.
        if (!Panes.Present(p) || !PaneKindOf(Panes.Pane(p), kind))
            continue;
        PaneList &list = Position(kind);
        // CopyPaneToList does not grow the list, so an empty entry is appended and then filled at
        // index Count.
        list.Append();
        CopyPaneToList(list, list.Count(), Panes, p, Stamp);
    }
    // Additions have no pane type to sort by and go to the glass list.
    for (const PaneAddition &addition : Additions)
        AppendAddition(Position(PaneKind::Glass), addition, Stamp);
}

// Appends without clearing, so calling it twice for one stored position counts its panes twice;
// ClearDemand starts a new demand. The same index k in both arrays keeps the kinds apart, and each
// demand list is sorted again once its new panes are in.
void OfferPaneLists::AddPositionToDemand(const PaneSortSettings &Settings)
{
    for (int k = 0; k < PaneKindCount; ++k) {
        const PaneList &position = FPosition[std::size_t(k)];
        PaneList &demand = FDemand[std::size_t(k)];
        for (int i = 1; i <= position.Count(); ++i)
            demand.Append(position[i]);
        SortPaneList(demand, Settings);
    }
}

void OfferPaneLists::ClearDemand()
{
    for (PaneList &list : FDemand)
        list.Clear();
}

// Adds to Export without clearing it, so successive positions collect there. The two switches
// choose a single kind for this call: PanelSwitch wins over NoGlassSwitch, and with neither set
// glass is copied.
void OfferPaneLists::CopyCalcPanes(const CalcPaneSource &Panes, const QList<PaneAddition> &Additions,
                                   const PaneStamp &Stamp)
{
    const PaneKind wanted = PanelSwitch ? PaneKind::Panel : NoGlassSwitch ? PaneKind::NoGlass : PaneKind::Glass;
    for (int p = 1; p <= Panes.Count(); ++p) {
        PaneKind kind;
        if (!Panes.Present(p) || !PaneKindOf(Panes.Pane(p), kind) || kind != wanted)
            continue;
        TPaneSize &entry = Export.Append();
        entry = StampedPane(Panes.Pane(p), Stamp);
        // Has to follow the stamped copy, which would overwrite the name.
        if (PanelSwitch)
            entry.name = Panes.PanelName(p);
    }
    if (!PanelSwitch)
        for (const PaneAddition &addition : Additions)
            AppendAddition(Export, addition, Stamp);
    // The switches hold for one call; the next one copies glass unless they are set again.
    PanelSwitch = false;
    NoGlassSwitch = false;
}

OfferPaneLists &OfferPanes()
{
    // Created at the first call and kept until the program ends, so the lists outlast the separate
    // calls that store, add and copy.
    static OfferPaneLists lists;
    return lists;
}

// Without a data module, or where a set is closed or empty, the fields concerned keep their
// defaults; the quantity comes from the calculation in any case.
PaneStamp CurrentPaneStamp()
{
    PaneStamp stamp;
    stamp.Quantity = Calc().ProductQty;
    if (!DM)
        return stamp;
    if (DM->offers->Active() && !DM->offers->IsEmpty()) {
        stamp.Zno = DM->offers->FieldByName(QStringLiteral("No"))->AsString();
        stamp.OfferID = DM->offers->FieldByName(QStringLiteral("ID"))->AsInteger();
    }
    stamp.OfferNo = stamp.Zno;
    if (DM->constructions->Active() && !DM->constructions->IsEmpty()) {
        stamp.Position = DM->constructions->FieldByName(QStringLiteral("POS"))->AsString();
        stamp.ConstrID = DM->constructions->FieldByName(QStringLiteral("ID"))->AsInteger();
    }
    return stamp;
}

namespace {

QList<PaneAddition> CurrentAdditions()
{
    return DM ? ReadPaneAdditions(*DM->curkompl) : QList<PaneAddition>();
}

} // namespace

void StoreCalcPanes()
{
    OfferPaneLists &lists = OfferPanes();
    // The lists are stored even without a data module; the data sets below are filled only when
    // there is one.
    lists.StorePositionPanes(CalcStatePanes(Calc()), CurrentAdditions(), CurrentPaneStamp());
    if (!DM)
        return;
    FillPanesDataSet(lists.Position(PaneKind::Glass), *DM->constructions_panes);
    FillPanesDataSet(lists.Position(PaneKind::Panel), *DM->constructions_spanels);
    FillPanesDataSet(lists.Position(PaneKind::NoGlass), *DM->constructions_nopanes);
}

void AddPanesToDemandList()
{
    OfferPaneLists &lists = OfferPanes();
    // Takes the position lists as they were last stored and does not read the calculation again.
    lists.AddPositionToDemand(PaneSortSettings::FromSession());
    if (!DM)
        return;
    // The data sets receive the whole accumulated demand, not just the panes added now.
    FillPanesDataSet(lists.Demand(PaneKind::Glass), *DM->panes);
    FillPanesDataSet(lists.Demand(PaneKind::Panel), *DM->spanels);
    FillPanesDataSet(lists.Demand(PaneKind::NoGlass), *DM->nopanes);
}

void CopyCalcPanesToList(int OfferID, int ConstrID, const QString &OfferNo, const QString &Position)
{
    // The four arguments replace the current row's values, while Zno still comes from the current
    // order and the quantity from the calculation.
    PaneStamp stamp = CurrentPaneStamp();
    stamp.OfferID = OfferID;
    stamp.ConstrID = ConstrID;
    stamp.OfferNo = OfferNo;
    stamp.Position = Position;
    OfferPanes().CopyCalcPanes(CalcStatePanes(Calc()), CurrentAdditions(), stamp);
}
