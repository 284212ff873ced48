// Saving a data set to bytes and loading it back.

#include "platform/dataset/data_set.h"

#include "platform/dataset/data_set_format.h"
#include "platform/errors.h"

#include <QIODevice>

#include <algorithm>

// Turns a data set into bytes and rebuilds it from them, pending changes included. Saving covers
// data fields only and collects their definitions and row slots in one pass, so that both lists
// pair up by position. Loading replaces the definitions, the update table and the rows, and ends
// in browse state. The stream methods wrap the byte methods, so the whole image is held in memory.
QByteArray DataSet::SaveToBytes()
{
    CheckActive();
    CheckBrowseMode();
    FieldDefList defs;
    std::vector<int> slots;
    for (const auto &field : FFields) {
        if (field->Kind() != FieldKind::Data)
            continue;
        FieldDef def;
        def.Name = field->FieldName();
        def.DataType = field->DataType();
        def.Size = field->Size();
        def.Required = field->Required();
        def.Origin = field->Origin();
        def.Flags = field->Flags();
        defs.Add(def);
        slots.push_back(field->Index());
    }
    StoredDataSetWriter writer(defs, FUpdateTable, FRows.Count());
    for (int i = 0; i < FRows.Count(); ++i)
        writer.AddRow(*FRows.At(i), slots);
    return writer.Finish();
}

void DataSet::SaveToStream(QIODevice &stream)
{
    const QByteArray bytes = SaveToBytes();
    // A device may take fewer bytes than offered or return -1; both differ from the size and
    // raise.
    if (stream.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("{Не удалось записать набор данных %s}"), {Name()});
}

void DataSet::LoadFromBytes(const QByteArray &bytes)
{
    StoredDataSetReader reader(bytes, FFieldDefs);
    // The old rows go before the new ones are built, so that these take the
    // memory the old ones leave instead of the heap growing and shrinking
    // with every load.
    Close();
    FFieldDefs = reader.Defs();
    FUpdateTable = reader.UpdateTable();
    BindFields(FFieldDefs);
    CompileOrClear();
    std::vector<std::pair<int, DataRow *>> logged;
    FRows.Reserve(reader.RowCount());
    reader.ReadRows(FieldSlots(FFieldDefs), FFields.Count(), [&](StoredRow &&entry) {
        DataRow *row = FRows.Add(std::move(entry.Values), entry.Status);
        row->Original = std::move(entry.Original);
        if (entry.LogPosition >= 0)
            logged.emplace_back(entry.LogPosition, row);
    });
    // Rows arrive in storage order, while the log has its own: positions 2, -1, 0 restore the
    // third row, then the first, and leave the second unlogged.
    std::stable_sort(logged.begin(), logged.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : logged)
        FChanges.Restore(entry.second);
    // Only data fields were saved, so the other values are worked out before the view is built.
    CalculateAll();
    SetState(DataSetState::Browse);
    RebuildView(0);
    ScrollTo(0, true, false);
    NotifyDataSetChanged();
}

void DataSet::LoadFromStream(QIODevice &stream)
{
    LoadFromBytes(stream.readAll());
}
