// Saving a data set to bytes and loading it back.

#include "platform/dataset/data_set.h"

#include "platform/dataset/data_set_format.h"
#include "platform/errors.h"

#include <QIODevice>

#include <algorithm>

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
    if (stream.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("{Не удалось записать набор данных %s}"), {Name()});
}

void DataSet::LoadFromBytes(const QByteArray &bytes)
{
    StoredDataSet stored = ReadStoredDataSet(bytes);
    Close();
    FFieldDefs = stored.Defs;
    FUpdateTable = stored.UpdateTable;
    BindFields(FFieldDefs);
    CompileOrClear();
    const std::vector<int> slots = FieldSlots(FFieldDefs);
    std::vector<std::pair<int, DataRow *>> logged;
    // When the data fields come first, in their stored order, a row's values
    // keep their places and only make room for the calculated ones.
    bool inPlace = true;
    for (size_t i = 0; inPlace && i < slots.size(); ++i)
        inPlace = slots[i] == int(i);
    FRows.Reserve(int(stored.Rows.size()));
    for (StoredRow &entry : stored.Rows) {
        auto place = [&](std::vector<QVariant> &values) {
            if (inPlace) {
                values.resize(size_t(FFields.Count()));
                return std::move(values);
            }
            std::vector<QVariant> mapped(size_t(FFields.Count()));
            for (size_t i = 0; i < slots.size(); ++i)
                if (slots[i] >= 0)
                    mapped[size_t(slots[i])] = std::move(values[i]);
            return mapped;
        };
        DataRow *row = FRows.Add(place(entry.Values), entry.Status);
        if (!entry.Original.empty())
            row->Original = place(entry.Original);
        if (entry.LogPosition >= 0)
            logged.emplace_back(entry.LogPosition, row);
    }
    std::stable_sort(logged.begin(), logged.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &entry : logged)
        FChanges.Restore(entry.second);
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
