/*
 * Shows the records of a data source's active data set as a Qt table, reading cells from the data
 * set when a view asks instead of keeping copies. Reset takes a snapshot of the fields, the row
 * count and the filtered records, and tells the views how it differs from the last one. RecordOf
 * and RowOf translate between rows and zero-based records, and the other methods rely on them once
 * a row filter hides records. An edit moves the data set to the row, then changes and posts that
 * record at once.
 */
#include "platform/ui/data_set_model.h"

#include "platform/dataset/field_value.h"
#include "platform/dataset/number_mask.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"

#include <algorithm>

namespace {

// A Boolean field shows as a check box, without text.
bool IsCheckBoxField(const Field &field)
{
    return field.DataType() == FieldType::Boolean;
}

} // namespace

DataSetModel::DataSetModel(QObject *owner)
    : QAbstractTableModel(owner)
{
}

void DataSetModel::SetSource(DataSource *source)
{
    // Drops the lambda connection too, since this is its context object. Without it a former
    // source would go on resetting the model, and setting the same source twice would deliver each
    // signal twice.
    if (FSource)
        disconnect(FSource, nullptr, this, nullptr);
    FSource = source;
    if (source) {
        connect(source, &DataSource::DataSetChanged, this, &DataSetModel::Reset);
        connect(source, &DataSource::RecordChanged, this, &DataSetModel::RecordChanged);
        // Entering or leaving the Edit state changes where Value reads the current record from, so
        // its cells are announced again.
        connect(source, &DataSource::StateChanged, this, &DataSetModel::RecordChanged);
        // Scrolling changes no cell, so the new current row is passed on without a dataChanged.
        connect(source, &DataSource::DataSetScrolled, this, [this] { Q_EMIT CurrentRowChanged(CurrentRow()); });
    }
    Reset();
}

// A missing source, a disabled one and a closed data set all give nullptr, which the callers treat
// as an empty table.
DataSet *DataSetModel::GetDataSet() const
{
    DataSet *dataSet = FSource && FSource->Enabled() ? FSource->GetDataSet() : nullptr;
    return dataSet && dataSet->Active() ? dataSet : nullptr;
}

// The column is checked against the last snapshot and against the live field count, because the
// two can differ until Reset has run. An invalid index has column -1 and gives nullptr.
Field *DataSetModel::FieldAt(int column) const
{
    const DataSet *dataSet = GetDataSet();
    return dataSet && column >= 0 && column < int(FFields.size()) && column < dataSet->FieldCount()
               ? dataSet->Fields().At(column)
               : nullptr;
}

int DataSetModel::ColumnOf(const QString &fieldName) const
{
    const DataSet *dataSet = GetDataSet();
    const Field *field = dataSet ? dataSet->FindField(fieldName) : nullptr;
    return field ? field->Index() : -1;
}

void DataSetModel::SetRowFilter(RowFilter filter)
{
    FRowFilter = std::move(filter);
    ApplyRowFilter();
}

// The filter is evaluated in Reset alone, so call this when something the filter depends on has
// changed.
void DataSetModel::ApplyRowFilter()
{
    Reset();
}

void DataSetModel::Reset()
{
    const DataSet *dataSet = GetDataSet();
    // The new state is gathered in locals first, because views must still see the old row count
    // when a change is announced.
    std::vector<const Field *> fields;
    std::vector<int> records;
    int count = 0;
    if (dataSet) {
        for (const auto &field : dataSet->Fields())
            fields.push_back(field.get());
        if (FRowFilter) {
            // Records are visited in ascending order, which keeps the list sorted for the binary
            // search in RowOf.
            for (int record = 0; record < dataSet->RecordCount(); ++record)
                if (FRowFilter(*dataSet, record))
                    records.push_back(record);
            count = int(records.size());
        } else {
            count = dataSet->RecordCount();
        }
    }
    const bool filtering = FRowFilter && dataSet;
    // Runs between a begin and its matching end call when the shape changes, so that rowCount
    // switches at the moment Qt expects.
    auto install = [&] {
        FRecords = std::move(records);
        FRowCount = count;
        FFiltering = filtering;
    };
    // Views may react to the signals below by selecting another row. While this is set MoveTo
    // refuses, so such a reaction cannot move the data set.
    FChanging = true;
    // Fields are compared by pointer, so a data set that has rebuilt its fields causes a full
    // reset even when their names are the same.
    if (fields != FFields) {
        beginResetModel();
        FFields = std::move(fields);
        install();
        endResetModel();
    } else {
        // With the same fields, only the difference in count is announced, at the end of the
        // table: going from 5 rows to 3 removes rows 3 and 4, whichever records really went. Views
        // keep their state better than after a model reset, and the dataChanged below refreshes
        // the rows whose contents shifted.
        const int before = FRowCount;
        if (count < before) {
            beginRemoveRows({}, count, before - 1);
            install();
            endRemoveRows();
        } else if (count > before) {
            beginInsertRows({}, before, count - 1);
            install();
            endInsertRows();
        } else {
            install();
        }
        // Without rows or columns the corner indexes would be invalid.
        if (count > 0 && !FFields.empty()) {
            Q_EMIT dataChanged(index(0, 0), index(count - 1, int(FFields.size()) - 1));
            Q_EMIT headerDataChanged(Qt::Vertical, 0, count - 1);
        }
    }
    // Cleared before the last two signals, so their receivers can use MoveTo.
    FChanging = false;
    Q_EMIT RecordsChanged();
    Q_EMIT CurrentRowChanged(CurrentRow());
}

void DataSetModel::RecordChanged()
{
    // The row is -1 when the filter hides the current record, and then no shown cell has changed.
    const int row = CurrentRow();
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DataSetModel::RecordOf(int row) const
{
    if (row < 0 || row >= FRowCount)
        return -1;
    // While filtering, FRowCount equals the size of FRecords, so the range check above covers this
    // access.
    return FFiltering ? FRecords[size_t(row)] : row;
}

int DataSetModel::RowOf(int record) const
{
    if (record < 0 || !GetDataSet())
        return -1;
    if (!FFiltering)
        return record < FRowCount ? record : -1;
    // lower_bound finds the first record not below the wanted one, so equality still has to be
    // tested. With records 1, 4 and 7 shown, record 4 is row 1, while record 5 lands on 7 and
    // gives -1.
    const auto at = std::lower_bound(FRecords.begin(), FRecords.end(), record);
    return at != FRecords.end() && *at == record ? int(at - FRecords.begin()) : -1;
}

Bookmark DataSetModel::BookmarkOf(int row) const
{
    const DataSet *dataSet = GetDataSet();
    return dataSet ? dataSet->BookmarkAt(RecordOf(row)) : 0;
}

int DataSetModel::CurrentRow() const
{
    const DataSet *dataSet = GetDataSet();
    // RecNo counts from 1 and records from 0. A RecNo of 0 becomes -1, which RowOf answers with
    // -1.
    return dataSet ? RowOf(dataSet->RecNo() - 1) : -1;
}

bool DataSetModel::MoveTo(int row)
{
    DataSet *dataSet = GetDataSet();
    const int record = RecordOf(row);
    if (FChanging || !dataSet || record < 0)
        return false;
    // Nothing is asked of the data set when it already stands on the record, so a further edit of
    // the same row does not go through SetRecNo.
    if (record == dataSet->RecNo() - 1)
        return true;
    try {
        dataSet->SetRecNo(record + 1);
        return true;
    } catch (const Exception &error) {
        // The error is shown here and reported as false, so setData stops before it starts an
        // edit.
        ShowError(error);
        return false;
    }
}

namespace {

// One rule serves all models; the function-local static is built on first use.
DataSetModel::ShownTextRule &ShownText()
{
    static DataSetModel::ShownTextRule rule;
    return rule;
}

} // namespace

void DataSetModel::SetShownTextRule(ShownTextRule rule)
{
    // No model is notified, so views that are already open show the new texts when they next ask
    // for the data.
    ShownText() = std::move(rule);
}

QString DataSetModel::DisplayText(const Field &field, const QVariant &value)
{
    // A number formatted by its mask bypasses the shown text rule. A null or a number without a
    // mask goes on to EditText and then through the rule, if one is set.
    if (IsNumberType(field.DataType()) && !field.DisplayFormat().isEmpty() && !IsNullValue(value))
        return FormatNumberMask(field.DisplayFormat(), value.toDouble(), FieldFormats().DecimalSeparator,
                                FieldFormats().ThousandSeparator);
    const QString text = EditText(field, value);
    return ShownText() ? ShownText()(field, text) : text;
}

QString DataSetModel::EditText(const Field &field, const QVariant &value)
{
    switch (field.DataType()) {
    case FieldType::Memo:
    case FieldType::WideMemo: return QStringLiteral("(MEMO)");
    case FieldType::Graphic: return QStringLiteral("(GRAPHIC)");
    case FieldType::Blob: return QStringLiteral("(BLOB)");
    default: return FieldValueToText(field.DataType(), value);
    }
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : FRowCount;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FFields.size());
}

QVariant DataSetModel::Value(int row, int column) const
{
    const DataSet *dataSet = GetDataSet();
    const int record = RecordOf(row);
    // While the current record is being edited its fields hold values not yet posted, and those
    // are shown; other rows come from the stored records. The data set is used without a null
    // check, so callers must first get a field from FieldAt.
    if (dataSet->State() == DataSetState::Edit && record == dataSet->RecNo() - 1)
        return dataSet->Fields().At(column)->Value();
    return dataSet->ValueAt(record, column);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    // A field found here also means there is an active data set, which Value needs.
    const Field *field = FieldAt(index.column());
    if (!field || index.row() >= FRowCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return IsCheckBoxField(*field) ? QVariant() : QVariant(DisplayText(*field, Value(index.row(), index.column())));
    case Qt::CheckStateRole:
        if (!IsCheckBoxField(*field))
            return {};
        return Value(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole: return EditText(*field, Value(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return IsNumberType(field->DataType()) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                            : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const Field *field = FieldAt(section);
        if (!field || role != Qt::DisplayRole)
            return {};
        // Captions are kept by upper-case field name, not by column, so they outlast a Reset and
        // follow a field to another position. Without one the field's own label is used.
        return FCaptions.value(field->FieldName().toUpper(), field->DisplayLabel());
    }
    // The record indicator: the current record, and its state while edited.
    if (role != Qt::DisplayRole || section != CurrentRow())
        return {};
    const DataSet *dataSet = GetDataSet();
    return dataSet && dataSet->State() == DataSetState::Edit ? QStringLiteral("I") : QStringLiteral("\u25B6");
}

bool DataSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    const Field *field = FieldAt(section);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !field)
        return false;
    FCaptions.insert(field->FieldName().toUpper(), value.toString());
    Q_EMIT headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    const Field *field = FieldAt(index.column());
    if (!field)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A check box toggles in place; a text editor would only show "True".
    if (Writable(*field))
        flags |= IsCheckBoxField(*field) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

// Both flags and setData ask this, so what a view offers for editing matches what is accepted.
bool DataSetModel::Writable(const Field &field) const
{
    return !FReadOnly && !field.ReadOnly() && field.Kind() == FieldKind::Data && !field.IsBlob();
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    Field *field = FieldAt(index.column());
    const bool checking = role == Qt::CheckStateRole && field && IsCheckBoxField(*field);
    // MoveTo stands last because it can change the data set's position; a refused role or a
    // read-only field leaves that alone.
    if ((role != Qt::EditRole && !checking) || !field || !Writable(*field) || !MoveTo(index.row()))
        return false;
    DataSet *dataSet = GetDataSet();
    try {
        dataSet->Edit();
        // The check state arrives as a number: Qt::Checked is 2, so a partial check (1) is stored
        // as false.
        if (checking)
            field->SetAsBoolean(value.toInt() == Qt::Checked);
        else
            field->SetAsString(value.toString());
        dataSet->Post();
        return true;
    } catch (const Exception &error) {
        // Cancel comes before the message, so the failed edit is already dropped while the dialog
        // is open.
        dataSet->Cancel();
        ShowError(error);
        return false;
    }
}
