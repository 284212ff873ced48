/*
 * Empties, fills, copies and re-filters data sets, leaving them in a settled state when a step
 * raises. Row changes go through PostOrCancel, which AppendRecord and EditRecord enter after
 * starting the edit. Two static XML documents carry state between calls, with one item per data
 * set name: one for DictFormIDChanged and its reset, the other for CurrentIDChanged and the pair
 * SaveFilterState and RestoreFilterState.
 */
#include "foundation/dataset/data_set_helpers.h"

#include "foundation/utils/crc32.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"

namespace {

TECXMLParser &DictFormStateDoc()
{
    static TECXMLParser document;
    return document;
}

TECXMLParser &FilterStateDoc()
{
    static TECXMLParser document;
    return document;
}

bool HasLookupCache(const DataSet &DS)
{
    for (const auto &field : DS.Fields())
        if (field->Kind() == FieldKind::Lookup && field->LookupCache())
            return true;
    return false;
}

bool HasDeleteHandlers(DataSet &DS)
{
    return DS.Events().BeforeDelete || DS.Events().AfterDelete;
}

// Deletes every row; one by one when handlers watch the deletions.
void DeleteAll(DataSet &DS)
{
    // The filter goes off first, since rows it hides would otherwise be missed and stay behind.
    DS.SetFiltered(false);
    if (!HasDeleteHandlers(DS)) {
        DS.EmptyDataSet();
        return;
    }
    // Going back to the first row after each deletion avoids relying on where Delete leaves the
    // cursor. A handler that raises ends the loop with the remaining rows in place.
    for (DS.First(); !DS.IsEmpty(); DS.First())
        DS.Delete();
}

bool WithoutProvider(const DataSet &DS)
{
    return DS.ProviderName().isEmpty() && !DS.Provider();
}

bool IDChanged(TECXMLParser &document, DataSet &DS, const QString &FieldName)
{
    // Data sets that share a name share the remembered value.
    TXMLItem *remembered = document.Root()->NamedItem(DS.Name());
    const int value = DS.FieldByName(FieldName)->AsInteger();
    if (remembered->AsInteger() == value)
        return false;
    remembered->SetAsInteger(value);
    return true;
}

void PostOrCancel(DataSet &DS, DataSetState Started, const std::function<void()> &Fill)
{
    try {
        Fill();
        DS.Post();
    } catch (...) {
        // An error can also come after the row has left its edit state, for example from a handler
        // that runs once it is posted; then there is nothing to cancel.
        if (DS.State() == Started)
            DS.Cancel();
        throw;
    }
}

} // namespace

EnableControlsOnExit::~EnableControlsOnExit()
{
    FDataSet.EnableControls();
}

void AppendRecord(DataSet &DS, const std::function<void()> &Fill)
{
    DS.Append();
    PostOrCancel(DS, DataSetState::Insert, Fill);
}

void EditRecord(DataSet &DS, const std::function<void()> &Change)
{
    DS.Edit();
    PostOrCancel(DS, DataSetState::Edit, Change);
}

void EmptyClientDataSet(DataSet &DS)
{
    if (!DS.Active())
        return;
    DeleteAll(DS);
    if (WithoutProvider(DS) && !HasLookupCache(DS))
        DS.MergeChangeLog();
}

void ClearClientDataSet(DataSet &DS)
{
    if (!DS.Active())
        return;
    DeleteAll(DS);
    if (WithoutProvider(DS))
        DS.MergeChangeLog();
}

void RefilterKeepID(DataSet &DS, bool Filtered)
{
    if (!DS.Active())
        return;
    DS.DisableControls();
    // Declared right after the disabling, so a missing "ID" field that raises below still gets the
    // controls enabled again.
    const EnableControlsOnExit enable(DS);
    const int id = DS.FieldByName(QStringLiteral("ID"))->AsInteger();
    DS.SetFiltered(false);
    DS.SetFiltered(Filtered);
    // The new filter may hide the remembered row; the result is not checked, so callers cannot
    // count on being on it.
    DS.Locate(QStringLiteral("ID"), id);
}

bool DictFormIDChanged(DataSet &DS, const QString &FieldName)
{
    return IDChanged(DictFormStateDoc(), DS, FieldName);
}

void ResetDictFormID(const DataSet &DS)
{
    // After this, an ID of 5 counts as changed even if 5 was the last one seen, while an ID of 0
    // counts as unchanged.
    DictFormStateDoc().Root()->NamedItem(DS.Name())->SetAsInteger(0);
}

bool CurrentIDChanged(DataSet &DS, const QString &FieldName)
{
    // The ID is kept as the item's own value, apart from the "Filtered" and "ID" sub-items that
    // SaveFilterState writes under the same name.
    return IDChanged(FilterStateDoc(), DS, FieldName);
}

// There is one saved state per name, not a stack. A second save before the restore would record
// the filter as off, because the first save switched it off.
void SaveFilterState(DataSet &DS, bool DisableControls)
{
    // The "ID" is read first: a data set without one raises before its
    // controls are disabled.
    const int id = DS.FieldByName(QStringLiteral("ID"))->AsInteger();
    TXMLItem *state = FilterStateDoc().Root()->NamedItem(DS.Name());
    state->NamedItem(QStringLiteral("Filtered"))->SetAsBoolean(DS.Filtered());
    state->NamedItem(QStringLiteral("ID"))->SetAsInteger(id);
    if (DisableControls)
        DS.DisableControls();
    DS.SetFiltered(false);
}

void RestoreFilterState(DataSet &DS)
{
    const EnableControlsOnExit enable(DS);
    TXMLItem *state = FilterStateDoc().Root()->NamedItem(DS.Name());
    DS.SetFiltered(state->NamedItem(QStringLiteral("Filtered"))->AsBoolean());
    DS.Locate(QStringLiteral("ID"), state->NamedItem(QStringLiteral("ID"))->AsInteger());
}

void CopySameNamedFields(DataSet &Destination, DataSet &Source)
{
    for (const auto &field : Source.Fields()) {
        Field *target = Destination.FindField(field->FieldName());
        // Lookup and calculated fields get their values from elsewhere, so only data fields are
        // written.
        if (target && target->Kind() == FieldKind::Data)
            target->SetValue(field->Value());
    }
}

void AppendAllRecords(DataSet &Destination, DataSet &Source)
{
    // The source must stay on its row while the lambda reads it, so the two data sets must differ.
    // If a row fails, those appended before it remain.
    for (Source.First(); !Source.Eof(); Source.Next())
        AppendRecord(Destination, [&] { CopySameNamedFields(Destination, Source); });
}

void OpenWithPersistentFields(DataSet &DS, const std::function<void(DataSet &)> &AddFields)
{
    DS.Open();
    // The definitions are copied while the data set is open; the fields are then added while it is
    // closed.
    const FieldDefList defs = DS.FieldDefs();
    DS.Close();
    for (const FieldDef &def : defs)
        DS.AddField(NewFieldOf(def));
    AddFields(DS);
    DS.Open();
}

quint32 CRC32OfBlobField(const Field &B)
{
    return CRC32OfBuffer(B.AsBytes());
}
