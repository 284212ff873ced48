// The data set's structure, opening and closing, value access, calculated
// fields and notifications.

#include "platform/dataset/data_set.h"

#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field_value.h"
#include "platform/dataset/graphic_support.h"
#include "platform/dataset/filter_expression.h"
#include "platform/errors.h"

#include <QScopeGuard>

namespace {

// Fields of these types take each other's values without loss.
FieldType Family(FieldType type)
{
    // Types that map to the same result may be bound to each other in BindFields: a Date field
    // accepts a DateTime column, since both give DateTime, while a String field does not accept a
    // Memo column.
    switch (type) {
    case FieldType::WideString: return FieldType::String;
    case FieldType::WideMemo: return FieldType::Memo;
    case FieldType::SmallInt: return FieldType::Integer;
    case FieldType::Graphic: return FieldType::Blob;
    case FieldType::Date:
    case FieldType::Time: return FieldType::DateTime;
    default: return type;
    }
}

} // namespace

std::unique_ptr<Field> NewFieldOf(const FieldDef &def)
{
    std::unique_ptr<Field> field;
    if (def.DataType == FieldType::Graphic)
        field = std::make_unique<TEnhBlobField>(def.Name);
    else if (IsBlobType(def.DataType))
        field = std::make_unique<BlobField>(def.Name, def.DataType);
    else
        field = std::make_unique<Field>(def.Name, def.DataType, def.Size);
    field->SetRequired(def.Required);
    return field;
}

DataSet::DataSet(QObject *owner)
    : QObject(owner)
    , FFields(*this)
{
}

DataSet::~DataSet() = default;

// Only while closed, because stored rows hold their values by field index. The first field added
// also discards the default fields that an earlier open made, so the two sorts never mix.
Field *DataSet::AddField(std::unique_ptr<Field> field)
{
    if (Active())
        throw EDatabaseError(QStringLiteral("{Нельзя добавить поле %s в открытый набор данных %s}"),
                             {field->FieldName(), Name()});
    if (FDefaultFields) {
        FFields.Clear();
        FDefaultFields = false;
    }
    Field *added = FFields.Add(std::move(field));
    FHasCalcFields = FHasCalcFields || added->Kind() != FieldKind::Data;
    return added;
}

// The command text and parameters are read after BeforeOpen, so that handler can still set them.
// If the provider raises, nothing has been replaced yet and the data set stays closed.
void DataSet::Open()
{
    if (Active())
        return;
    Fire(FEvents.BeforeOpen);
    DataPacket packet = CheckProvider().GetRecords(FCommandText, FParams);
    OpenFromPacket(std::move(packet));
    Fire(FEvents.AfterOpen);
}

// Close fires its events here when the data set was open, but BeforeOpen and AfterOpen are not
// fired. The packet carries no table name, so UpdateTable becomes empty.
void DataSet::CreateDataSet()
{
    Close();
    DataPacket packet;
    packet.Defs = FFieldDefs;
    // Without definitions, the persistent data fields supply them. Calculated and lookup fields
    // are left out, as no column feeds them.
    if (packet.Defs.Count() == 0 && !FDefaultFields)
        for (const auto &field : FFields)
            if (field->Kind() == FieldKind::Data)
                packet.Defs.Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
    if (packet.Defs.Count() == 0)
        throw EDatabaseError(QStringLiteral("{У набора данных %s нет определений полей}"), {Name()});
    OpenFromPacket(std::move(packet));
}

// The steps that check the structure come first, while the state is still Inactive. Rows are
// installed only once the fields are bound, because their values are arranged by field index, and
// the state turns to Browse only when the rows are in.
void DataSet::OpenFromPacket(DataPacket packet)
{
    FFieldDefs = packet.Defs;
    FUpdateTable = packet.UpdateTable;
    BindFields(FFieldDefs);
    CompileOrClear();
    FRows.Clear();
    FChanges.Clear();
    InstallRows(std::move(packet.Rows), FFieldDefs);
    SetState(DataSetState::Browse);
    RebuildView(0);
    FCursor.MoveTo(0);
    FCursor.SetBof(true);
    NotifyDataSetChanged();
}

// A filter or index that names a field the new structure lacks raises; the
// data set stays closed.
void DataSet::CompileOrClear()
{
    // The filter may already be compiled when the index raises, so both are dropped together.
    try {
        CompileFilter();
        CompileIndex();
    } catch (...) {
        FFilterExpression.reset();
        FOrder.SetKeys({});
        throw;
    }
}

// Unposted edits are discarded, not posted. A BeforeClose handler that raises leaves everything as
// it was. Fields and definitions survive, which lets the next open reuse the default fields.
void DataSet::Close()
{
    if (!Active())
        return;
    CheckNotBusy();
    Fire(FEvents.BeforeClose);
    FEditBuffer.clear();
    FEditRow = nullptr;
    FModified = false;
    // The cursor and the change log are emptied before the store because they work with pointers
    // to its rows.
    FCursor.Clear();
    FChanges.Clear();
    FRows.Clear();
    FFilterExpression.reset();
    SetState(DataSetState::Inactive);
    NotifyDataSetChanged();
    Fire(FEvents.AfterClose);
}

void DataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void DataSet::SetState(DataSetState state)
{
    if (FState == state)
        return;
    FState = state;
    // While controls are disabled only the fact of a change is kept; EnableControls sends the
    // signals later.
    if (FDisableCount > 0)
        FChangedWhileDisabled = true;
    else
        Q_EMIT StateChanged();
}

void DataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("{Набор данных %s закрыт}"), {Name()});
}

void DataSet::CheckNotBusy() const
{
    if (FBusy)
        throw EDatabaseError(QStringLiteral("{Набор данных %s занят сохранением изменений}"), {Name()});
}

// Default fields follow the definitions; persistent fields are matched to
// them by name and must hold a compatible type.
void DataSet::BindFields(const FieldDefList &defs)
{
    // Default fields are kept when names, types and order all match, so Field pointers taken by
    // callers outlive a reopen. A changed size or required flag does not prevent this, as both are
    // updated below. The counts are compared first because std::equal would otherwise read past
    // the shorter list.
    const bool reuse = FDefaultFields && FFields.Count() == defs.Count() &&
                       std::equal(defs.begin(), defs.end(), FFields.begin(), [](const FieldDef &def, const auto &field) {
                           return def.Name == field->FieldName() && def.DataType == field->DataType();
                       });
    if (FFields.Count() == 0 || (FDefaultFields && !reuse)) {
        FFields.Clear();
        for (const FieldDef &def : defs)
            FFields.Add(NewFieldOf(def));
        FDefaultFields = true;
        FHasCalcFields = false;
    }
    for (const auto &field : FFields) {
        if (field->Kind() != FieldKind::Data)
            continue;
        // A data field without a column is an error, but a column without a field is allowed:
        // FieldSlots gives it -1.
        const int at = defs.IndexOf(field->FieldName());
        if (at < 0)
            throw EDatabaseError(QStringLiteral("{Поле %s не найдено в данных набора %s}"), {field->FieldName(), Name()});
        const FieldDef &def = defs.Items(at);
        if (Family(def.DataType) != Family(field->DataType()))
            throw EDatabaseError(QStringLiteral("{Тип поля %s набора данных %s не совпадает с типом данных}"),
                                 {field->FieldName(), Name()});
        // Persistent fields keep their own size and required flag. Origin and provider flags come
        // from the data for both sorts.
        if (FDefaultFields) {
            field->SetSize(def.Size);
            field->SetRequired(def.Required);
        }
        field->SetOrigin(def.Origin);
        field->SetProviderFlags(def.Flags);
    }
}

// Entry i is the field index for column i, or -1 when no data field takes it. With columns A, B, C
// and persistent fields C, A the result is 1, -1, 0.
std::vector<int> DataSet::FieldSlots(const FieldDefList &defs) const
{
    std::vector<int> slots;
    slots.reserve(size_t(defs.Count()));
    for (const FieldDef &def : defs) {
        const Field *field = FFields.FindField(def.Name);
        slots.push_back(field && field->Kind() == FieldKind::Data ? field->Index() : -1);
    }
    return slots;
}

void DataSet::InstallRows(std::vector<PackedRow> rows, const FieldDefList &defs)
{
    const std::vector<int> slots = FieldSlots(defs);
    // When every column already sits at its field's index, the rows are moved in as they are. A
    // calculated or lookup field makes the counts differ, and then Place has to rearrange each row
    // to the field count.
    bool identity = int(slots.size()) == FFields.Count();
    for (size_t i = 0; identity && i < slots.size(); ++i)
        identity = slots[i] == int(i);
    FRows.Reserve(FRows.Count() + int(rows.size()));
    for (auto &values : rows) {
        if (!identity)
            values.Place(slots, FFields.Count());
        FRows.Add(std::move(values), RowStatus::Unmodified);
    }
    CalculateAll();
}

DataSet::TemporaryState::TemporaryState(DataSet &dataSet, std::vector<QVariant> *calculated)
    : TemporaryState(dataSet, DataSetState::CalcFields)
{
    // The delegated constructor has already saved the former pointer, so it is set only here, in
    // the body.
    dataSet.FTempValues = calculated;
}

DataSet::TemporaryState::TemporaryState(DataSet &dataSet, const PackedRow *filtered)
    : TemporaryState(dataSet, DataSetState::Filter)
{
    dataSet.FFilterRow = filtered;
}

DataSet::TemporaryState::TemporaryState(DataSet &dataSet, DataSetState state)
    : FDataSet(dataSet)
    , FState(dataSet.FState)
    , FValues(dataSet.FTempValues)
    , FRow(dataSet.FFilterRow)
{
    // Written directly rather than through SetState, so views get no StateChanged for a passing
    // state. The destructor restores state and pointers even when a handler raises, and nested
    // uses unwind to the state they began in.
    dataSet.FState = state;
}

DataSet::TemporaryState::~TemporaryState()
{
    FDataSet.FState = FState;
    FDataSet.FTempValues = FValues;
    FDataSet.FFilterRow = FRow;
}

// Calculated fields are reset to null and lookups filled in field order, then OnCalcFields runs.
// The handler can therefore read the lookups, and a calculated field it does not set ends up null,
// not with its former value.
void DataSet::CalculateRow(std::vector<QVariant> &values)
{
    if (!FHasCalcFields)
        return;
    const TemporaryState calculating(*this, &values);
    for (const auto &field : FFields) {
        if (field->Kind() == FieldKind::Calculated) {
            values[size_t(field->Index())] = QVariant();
        } else if (field->Kind() == FieldKind::Lookup) {
            const QStringList names = field->KeyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            QVariantList keys;
            for (const QString &name : names)
                keys << values[size_t(FFields.FieldByName(name)->Index())];
            // A single key is passed as a plain value, several as a QVariantList in the order of
            // KeyFields.
            values[size_t(field->Index())] = field->LookupValue(keys.size() == 1 ? keys.first() : QVariant(keys));
        }
    }
    Fire(FEvents.OnCalcFields);
}

void DataSet::CalculateAll()
{
    if (!FHasCalcFields)
        return;
    // A handler asking for RecNo gets the row being calculated, not the
    // cursor's; deleted rows, kept for the change log, are not counted.
    const auto reset = qScopeGuard([this] { FCalcRecNo = 0; });
    int shown = 0;
    for (int i = 0; i < FRows.Count(); ++i) {
        DataRow *row = FRows.At(i);
        if (row->Status != RowStatus::Deleted)
            ++shown;
        // With rows A, B (deleted) and C the numbers are 1, 1 and 2: a deleted row is calculated
        // too, under the number of the row before it.
        FCalcRecNo = shown;
        CalculateStored(row->Values);
    }
}

void DataSet::CalculateStored(PackedRow &values)
{
    if (!FHasCalcFields)
        return;
    std::vector<QVariant> unpacked = values.Unpacked();
    CalculateRow(unpacked);
    // Stored only after the calculation succeeds, so a handler that raises leaves the row's values
    // untouched.
    values = PackedRow(std::move(unpacked));
}

void DataSet::Fire(const DataSetNotifyEvent &event)
{
    if (event)
        event(*this);
}

void DataSet::NotifyDataSetChanged()
{
    // Raised before the signal, so a slot comparing Revision already sees the new number.
    // NotifyScrolled leaves it alone, since moving changes no record.
    ++FRevision;
    if (FDisableCount > 0)
        FChangedWhileDisabled = true;
    else
        Q_EMIT DataSetChanged();
}

void DataSet::NotifyScrolled()
{
    if (FDisableCount > 0)
        FChangedWhileDisabled = true;
    else
        Q_EMIT DataSetScrolled();
}

void DataSet::NotifyRecordChanged(Field *field)
{
    ++FRevision;
    if (FDisableCount > 0)
        FChangedWhileDisabled = true;
    else
        Q_EMIT RecordChanged(field);
}

void DataSet::DisableControls()
{
    ++FDisableCount;
}

// Calls nest: two DisableControls need two EnableControls, and a surplus call does nothing.
// However many changes came in between, views get one StateChanged and one DataSetChanged.
void DataSet::EnableControls()
{
    if (FDisableCount == 0)
        return;
    if (--FDisableCount == 0 && FChangedWhileDisabled) {
        // Cleared before the signals, so changes made by a slot that disables controls again are
        // noted afresh.
        FChangedWhileDisabled = false;
        Q_EMIT StateChanged();
        Q_EMIT DataSetChanged();
    }
}

// The index is not checked against the field count. While editing, the reference points into the
// edit buffer and ends when Post or Cancel clears it.
const QVariant &DataSet::ActiveValue(int fieldIndex) const
{
    static const QVariant null;
    const size_t at = size_t(fieldIndex);
    switch (FState) {
    case DataSetState::Edit:
    case DataSetState::Insert: return FEditBuffer[at];
    case DataSetState::CalcFields: return (*FTempValues)[at];
    case DataSetState::Filter: return (*FFilterRow)[at];
    case DataSetState::Browse:
        if (const DataRow *row = FCursor.CurrentRow())
            return row->Values[at];
        return null;
    case DataSetState::Inactive: break;
    }
    return null;
}

QVariant DataSet::OldValue(int fieldIndex) const
{
    // An edit stays tied to FEditRow even if the cursor stands on another row. New records have no
    // old values and give null.
    const DataRow *row = FState == DataSetState::Edit ? FEditRow : FCursor.CurrentRow();
    if (FState == DataSetState::Insert || !row || row->Status == RowStatus::Inserted)
        return {};
    return row->OldValues()[size_t(fieldIndex)];
}

void DataSet::SetFieldValue(Field &field, const QVariant &value)
{
    // Tested first because a calculation can run in the middle of an edit; the value then goes to
    // the row being calculated, without marking the record modified or notifying views.
    if (FState == DataSetState::CalcFields) {
        if (field.Kind() != FieldKind::Calculated)
            throw EDatabaseError(QStringLiteral("{Поле %s нельзя изменить при расчёте полей}"), {field.FieldName()});
        (*FTempValues)[size_t(field.Index())] = ToFieldValue(field.DataType(), value);
        return;
    }
    if (FState != DataSetState::Edit && FState != DataSetState::Insert)
        throw EDatabaseError(QStringLiteral("{Набор данных %s не в режиме редактирования}"), {Name()});
    if (field.ReadOnly() || field.Kind() != FieldKind::Data)
        throw EDatabaseError(QStringLiteral("{Поле %s нельзя изменить}"), {field.DisplayLabel()});
    QVariant normal = ToFieldValue(field.DataType(), value);
    // Text longer than the field is cut without an error: with size 5, "abcdefg" is stored as
    // "abcde". Size 0 means no limit.
    const bool cut = (field.DataType() == FieldType::String || field.DataType() == FieldType::WideString) &&
                     field.Size() > 0 && normal.toString().size() > field.Size();
    if (cut)
        normal = normal.toString().left(field.Size());
    FEditBuffer[size_t(field.Index())] = std::move(normal);
    // Set even when the new value equals the old one, so CheckBrowseMode will post such a record.
    FModified = true;
    // Inside EditFields the calculation is only marked as due, and only if there is something to
    // calculate.
    if (FFieldEdits > 0)
        FCalculationDue = FHasCalcFields;
    else
        CalculateRow(FEditBuffer);
    NotifyRecordChanged(&field);
}

// Calls may nest; only the outermost one calculates, which is why the inner block ends and lowers
// the count before it is tested. If setFields raises, the calculation stays due and Post makes up
// for it.
void DataSet::EditFields(const std::function<void()> &setFields)
{
    {
        ++FFieldEdits;
        const auto end = qScopeGuard([this] { --FFieldEdits; });
        setFields();
    }
    if (FFieldEdits == 0)
        CalculateDue();
}

void DataSet::CalculateDue()
{
    if (!FCalculationDue)
        return;
    FCalculationDue = false;
    // setFields may itself have closed the data set or ended the edit, and then there is no buffer
    // left to calculate.
    if (FState != DataSetState::Edit && FState != DataSetState::Insert)
        return;
    CalculateRow(FEditBuffer);
    NotifyRecordChanged(nullptr);
}
