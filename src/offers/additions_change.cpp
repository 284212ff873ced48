/*
 * Collects changes to additions in two in-memory lists and then applies them to the stored model
 * of each position of the selected orders. CreateLists comes first; ListSelected fills
 * changekompl, while posts to curkompl, once routed here, reach SpreadLastAddition or
 * TakeChangedAddition and extend the plan. WriteBack ends the routing, runs ApplyPlan on each
 * position's model and stores those that changed. The methods share the data module's cursors, so
 * most steps act on whichever order and position is current. OID and CID must be set before an
 * addition is spread or RestoreCurrent is called.
 */
#include "offers/additions_change.h"

#include "calc/model_file/model_reader.h"
#include "calc/state/calc_state.h"
#include "calc/state/scoped_mode.h"
#include "calc/stored/recalc_session.h"
#include "data/dm/dm_f.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/dataset/xml_blob.h"
#include "foundation/dataset/xml_data_set.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "offers/addition_spread.h"
#include "offers/new_positions.h"
#include "offers/offer_updates.h"
#include "platform/convert.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace {

// Bar rows share the key OID, CID and NO with ordinary additions, so this value must not be the NO
// of a real addition.
constexpr int GlazingBarsRow = -1;

Field &Of(DataSet &Set, const char *Name)
{
    return *Set.FieldByName(QLatin1String(Name));
}

int IntOf(DataSet &Set, const char *Name)
{
    return Of(Set, Name).AsInteger();
}

// The row of the plan for this order, position and addition number.
bool LocatePlanned(DataSet &List, int OrderID, int PositionID, int No)
{
    return List.Locate(QStringLiteral("OID;CID;NO"), QVariantList{OrderID, PositionID, No});
}

void AppendPlanned(DataSet &List, const std::function<void()> &Fill)
{
    AppendRecord(List, Fill);
}

} // namespace

AdditionsChange::AdditionsChange(TDM &DM)
    : FDM(DM)
{
}

void AdditionsChange::CreateLists()
{
    for (DataSet *list : {FDM.changekompl, FDM.addkompl}) {
        // An open list that has NOOffer already has the structure built below, so emptying it is
        // enough.
        if (list->Active() && list->FindField(QStringLiteral("NOOffer"))) {
            EmptyClientDataSet(*list);
            continue;
        }
        list->Close();
        FieldDefList &defs = list->FieldDefs();
        defs.Clear();
        for (const auto &field : FDM.curkompl->Fields()) {
            // Only data fields are copied; fields of other kinds have no stored value to carry
            // into the plan.
            if (field->Kind() == FieldKind::Data)
                defs.Add(field->FieldName(), field->DataType(), field->Size());
        }
        // curkompl may already have a field of one of these names, and a second definition must
        // not be added.
        for (const char *name : {"OID", "CID", "OK", "CH"}) {
            if (defs.IndexOf(QLatin1String(name)) < 0)
                defs.Add(QLatin1String(name), FieldType::Integer);
        }
        defs.Add(QStringLiteral("NOOffer"), FieldType::WideString, 100);
        list->CreateDataSet();
    }
}

// Runs Work with the cursors on each position in turn. Returning early from Work skips only that
// position. Work must leave the positions cursor where it found it, because Next continues from
// there.
void AdditionsChange::ForEachSelectedPosition(const std::function<void()> &Work)
{
    DataSet &positions = *FDM.constructions;
    FDM.CollectSelectedOfferIds();
    const QStringList selected = FDM.SelectedOffers;
    for (int i = 0; i < selected.size(); ++i) {
        // The copy is put back before each step so that index i still means the same order if Work
        // or a processed event has changed the data module's selection.
        FDM.SelectedOffers = selected;
        FDM.LocateSelectedOffer(i);
        QCoreApplication::processEvents();
        for (positions.First(); !positions.Eof(); positions.Next())
            Work();
    }
}

// Label of the current order and position: order "125" with position "3" gives "125 - 3".
QString AdditionsChange::NOOffer() const
{
    return FDM.offers->FieldByName(QStringLiteral("No"))->AsString() + QStringLiteral(" - ") +
           FDM.constructions->FieldByName(QStringLiteral("POS"))->AsString();
}

void AdditionsChange::LoadQuietly()
{
    ScopedMode<CalcState, Calc> stored(&CalcState::StoredRecalculation);
    LoadCurrentPosition();
}

void AdditionsChange::ReadStoredModel(TECXMLParser &Model) const
{
    ReadModelDocument(FDM.constructions->FieldByName(QStringLiteral("MODEL"))->AsBytes(), Model);
}

// The reference points into Model's tree, so the parser must outlive its use.
TXMLItem &AdditionsChange::Construct(TECXMLParser &Model)
{
    return *Model.Root()
                ->NamedItem(QStringLiteral("ImgParam"))
                ->NamedItem(QStringLiteral("ModelParam"))
                ->NamedItem(QStringLiteral("XMLConstruct"));
}

void AdditionsChange::ListSelected()
{
    DataSet &list = *FDM.changekompl;
    DataSet &additions = *FDM.curkompl;
    ForEachSelectedPosition([&] {
        // The keys and the label are read before the load, so the rows below do not depend on
        // where it leaves the cursors.
        const int orderID = IntOf(*FDM.offers, "ID");
        const int positionID = IntOf(*FDM.constructions, "ID");
        const QString no = NOOffer();
        LoadQuietly();
        for (additions.First(); !additions.Eof(); additions.Next()) {
            AppendPlanned(list, [&] {
                Of(list, "OID").SetAsInteger(orderID);
                Of(list, "CID").SetAsInteger(positionID);
                Of(list, "NOOffer").SetAsString(no);
                CopySameNamedFields(list, additions);
                // Set after the copy, which would otherwise overwrite the zeros if curkompl has
                // fields of these names.
                Of(list, "OK").SetAsInteger(0);
                Of(list, "CH").SetAsInteger(0);
            });
        }
        TECXMLParser model;
        ReadStoredModel(model);
        const QString bars = AdditionSpread::GlazingBarNames(Construct(model));
        // Without a bar row ApplyPlan leaves the position's glazing bars alone.
        if (bars.isEmpty())
            return;
        AppendPlanned(list, [&] {
            Of(list, "NO").SetAsInteger(GlazingBarsRow);
            Of(list, "OID").SetAsInteger(orderID);
            Of(list, "CID").SetAsInteger(positionID);
            Of(list, "NOOffer").SetAsString(no);
            Of(list, "NAME").SetAsString(bars);
            Of(list, "OK").SetAsInteger(0);
            Of(list, "CH").SetAsInteger(0);
        });
    });
}

void AdditionsChange::SpreadLastAddition()
{
    DataSet &additions = *FDM.curkompl;
    DataSet &plan = *FDM.addkompl;
    // the shown position's frame and the new addition as posted
    DataSet added;
    added.SetName(QStringLiteral("AddedKompl"));
    // Set up before the cursors move, so the starting position is loaded again on every way out,
    // including the early return below and the exception Spread raises for an unsupported kind.
    const auto reload = qScopeGuard([this] { LoadPosition(OID, CID); });
    additions.Last();
    for (const auto &field : additions.Fields()) {
        if (field->Kind() == FieldKind::Data)
            added.FieldDefs().Add(field->FieldName(), field->DataType(), field->Size());
    }
    added.CreateDataSet();
    // The plan rows are filled from this private copy, so they do not depend on curkompl's current
    // row during the walk.
    AppendRecord(added, [&] { CopySameNamedFields(added, additions); });
    const double length = Of(added, "PAR1").AsFloat();
    // Stays 0 when the starting position is not found; linear rows then get the plain opening
    // widths.
    int delta = 0;
    if (FDM.constructions->Locate(QStringLiteral("ID"), CID)) {
        TECXMLParser shown;
        ReadStoredModel(shown);
        delta = AdditionSpread::LengthDelta(length, Construct(shown));
    }
    const QVariant kind = FDM.kompl->Lookup(QStringLiteral("ID"), Of(added, "KID").AsInteger(), QStringLiteral("TIP"));
    // With no kind from the catalogue there is no rule to spread by, so nothing is planned.
    if (kind.isNull())
        return;
    const QString codes =
        FDM.kompl->Lookup(QStringLiteral("ID"), Of(added, "KID").AsInteger(), QStringLiteral("SCodes")).toString();

    ForEachSelectedPosition([&] {
        const int orderID = IntOf(*FDM.offers, "ID");
        const int positionID = IntOf(*FDM.constructions, "ID");
        TECXMLParser model;
        ReadStoredModel(model);
        const AdditionSpread::Rows rows = AdditionSpread::Spread(kind.toInt(), Construct(model), codes, delta);
        for (const double par1 : rows.Par1) {
            AppendPlanned(plan, [&] {
                CopySameNamedFields(plan, added);
                // One addition can give many rows, so each gets a number from the plan's row count
                // instead of the copied NO.
                Of(plan, "NO").SetAsInteger(plan.RecordCount() + 1);
                // A sash or pane number goes into both fields, for example PAR1 -2 and UQTY "-2".
                // With KeepPar1 both keep the values copied from the addition.
                if (!rows.KeepPar1) {
                    Of(plan, "PAR1").SetAsFloat(par1);
                    Of(plan, "UQTY").SetAsString(FloatToStr(par1));
                }
                Of(plan, "OID").SetAsInteger(orderID);
                Of(plan, "CID").SetAsInteger(positionID);
                // ApplyPlan adds only rows whose OK is 1, so new rows start out accepted.
                Of(plan, "OK").SetAsInteger(1);
                Of(plan, "NOOffer").SetAsString(NOOffer());
            });
        }
    });
}

// Relies on changekompl still standing on the row whose addition is being edited. Fields that
// curkompl lacks keep their values, and CH 1 makes ApplyPlan replace the stored addition.
void AdditionsChange::TakeChangedAddition()
{
    DataSet &list = *FDM.changekompl;
    list.Edit();
    try {
        CopySameNamedFields(list, *FDM.curkompl);
        Of(list, "CH").SetAsInteger(1);
        list.Post();
    } catch (...) {
        // Leaves edit mode with the planned row as it was before the error goes on to the caller.
        list.Cancel();
        throw;
    }
}

// What OK means depends on the list: 1 marks a row of changekompl for deletion and a row of
// addkompl for adding. The cursor is left at the end of the list.
void AdditionsChange::SetDel(DataSet &List, int Value)
{
    for (List.First(); !List.Eof(); List.Next()) {
        List.Edit();
        List.FieldByName(QStringLiteral("OK"))->SetAsInteger(Value);
        List.Post();
    }
}

// Changes only the model in memory and returns whether anything was changed, which WriteBack uses
// to decide on storing it.
bool AdditionsChange::ApplyPlan(TECXMLParser &Model, int OrderID, int PositionID)
{
    DataSet &changes = *FDM.changekompl;
    DataSet &adds = *FDM.addkompl;
    TXMLItem *kompl = Model.Root()->NamedItem(QStringLiteral("KOMPL"));
    bool changed = false;
    // Goes backwards because Delete shifts the items after i, which have been handled by then.
    for (int i = kompl->Count() - 1; i >= 0; --i) {
        TXMLItem *addition = kompl->SubItems(i);
        if (!LocatePlanned(changes, OrderID, PositionID, addition->NamedItem(QStringLiteral("NO"))->AsInteger()))
            continue;
        // a row both edited and marked for deletion is replaced
        if (IntOf(changes, "CH") == 1) {
            LoadRecordFromDataSet(*addition, changes);
            changed = true;
        } else if (IntOf(changes, "OK") == 1) {
            kompl->Delete(i);
            changed = true;
        }
    }
    if (LocatePlanned(changes, OrderID, PositionID, GlazingBarsRow) && IntOf(changes, "OK") == 1) {
        AdditionSpread::ClearGlazingBars(Construct(Model));
        changed = true;
    }
    // New additions come last so that the loop above cannot match them by NO against rows meant
    // for the additions already stored.
    for (adds.First(); !adds.Eof(); adds.Next()) {
        if (IntOf(adds, "OID") != OrderID || IntOf(adds, "CID") != PositionID || IntOf(adds, "OK") != 1)
            continue;
        LoadRecordFromDataSet(*kompl->New(QStringLiteral("R") + QString::number(kompl->Count() + 1)), adds);
        changed = true;
    }
    return changed;
}

void AdditionsChange::WriteBack()
{
    // Must come first: the recalculations below may post to curkompl, and routed posts would
    // change the plan while it is being applied.
    StopRouting();
    DataSet &positions = *FDM.constructions;
    ForEachSelectedPosition([&] {
        const int orderID = IntOf(*FDM.offers, "ID");
        const int positionID = IntOf(positions, "ID");
        TECXMLParser model;
        ReadStoredModel(model);
        // Positions the plan does not touch are neither stored nor recalculated.
        if (!ApplyPlan(model, orderID, positionID))
            return;
        EditRecord(positions, [&] {
            SaveToBlob(model, Of(positions, "MODEL"), 0, 0, 0);
            Of(positions, "CRCModel").SetAsInteger(0);
            Of(positions, "UnCheckCRC").SetAsInteger(0);
        });
        ApplyOrRaise(FDM, positions);
        // Applying may move the cursor, and LoadCurrentPosition works on the current record. If
        // the position is no longer found, its recalculation is skipped.
        if (!positions.Locate(QStringLiteral("ID"), positionID))
            return;
        // recalculated from the new model and saved, the list keeping its place
        ScopedRecalcMode silent(&RecalcSession::SilentRecalc);
        ScopedRecalcMode save(&RecalcSession::ConstructionChanged);
        ScopedMode<CalcState, Calc> stored(&CalcState::StoredRecalculation);
        LoadCurrentPosition();
    });
}

// Only moves the cursors; unlike LoadPosition it does not load the position.
void AdditionsChange::RestoreCurrent()
{
    StopRouting();
    if (FDM.offers->Locate(QStringLiteral("ID"), OID))
        FDM.constructions->Locate(QStringLiteral("ID"), CID);
}

void AdditionsChange::LoadPosition(int OrderID, int PositionID)
{
    DataSetNotifyEvent routed = FDM.curkompl->Events().AfterPost;
    // Posts made by the load must not count as the user's edits. With routing on, the data set's
    // own handler runs meanwhile; with routing off, none does. The guard then puts back the
    // handler found on entry.
    FDM.curkompl->Events().AfterPost = FOwnKept ? FOwnAfterPost : DataSetNotifyEvent();
    const auto route = qScopeGuard([this, routed] { FDM.curkompl->Events().AfterPost = routed; });
    if (FDM.offers->Locate(QStringLiteral("ID"), OrderID) &&
        FDM.constructions->Locate(QStringLiteral("ID"), PositionID))
        LoadQuietly();
}

void AdditionsChange::RouteToSpread()
{
    // Saved only on the first call; a repeated call would otherwise keep the routing lambda as the
    // data set's own handler.
    if (!FOwnKept) {
        FOwnAfterPost = FDM.curkompl->Events().AfterPost;
        FOwnKept = true;
    }
    // The hooks and the handler capture this, so StopRouting has to run before the object is
    // destroyed.
    TDM::Hooks().AccessoryLastKompl = [this] { SpreadLastAddition(); };
    FDM.curkompl->Events().AfterPost = [this](DataSet &Set) { FDM.CurkomplDoLastKompl(Set); };
}

void AdditionsChange::RouteToChange()
{
    // Saves the data set's own handler if that is still to be done. The spread hook stays set;
    // only AfterPost is switched below.
    RouteToSpread();
    TDM::Hooks().AccessoryChangeKompl = [this] { TakeChangedAddition(); };
    FDM.curkompl->Events().AfterPost = [this](DataSet &Set) { FDM.CurkomplDoChangeKompl(Set); };
}

void AdditionsChange::StopRouting()
{
    // Without this check a call with routing off would replace the live handler with a stale or
    // empty one.
    if (!FOwnKept)
        return;
    FDM.curkompl->Events().AfterPost = FOwnAfterPost;
    TDM::Hooks().AccessoryLastKompl = nullptr;
    TDM::Hooks().AccessoryChangeKompl = nullptr;
    FOwnKept = false;
}
