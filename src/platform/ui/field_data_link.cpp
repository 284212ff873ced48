/*
 * Reports changes of the source, the field name and the read-only flag through one DataChanged
 * signal, and carries edits the other way through Write. The field is looked up by name at each
 * use, so closing the data set between two uses simply makes GetField give nullptr. FWriting is
 * set during a write and holds back the source's notifications.
 */
#include "platform/ui/field_data_link.h"

#include "platform/dataset/data_set.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/ui/data_source.h"

FieldDataLink::FieldDataLink(QObject *owner)
    : QObject(owner)
{
}

void FieldDataLink::SetDataSource(DataSource *source)
{
    if (FSource)
        disconnect(FSource, nullptr, this, nullptr);
    FSource = source;
    if (source)
        connect(source, &DataSource::DataChange, this, [this](Field *field) {
            // A null field means a change not tied to one field, so it passes like a change of the
            // bound one.
            if (!FWriting && (!field || field == GetField()))
                Q_EMIT DataChanged();
        });
    Q_EMIT DataChanged();
}

void FieldDataLink::SetFieldName(const QString &fieldName)
{
    FFieldName = fieldName;
    Q_EMIT DataChanged();
}

void FieldDataLink::SetReadOnly(bool readOnly)
{
    FReadOnly = readOnly;
    Q_EMIT DataChanged();
}

DataSet *FieldDataLink::GetDataSet() const
{
    DataSet *dataSet = FSource && FSource->Enabled() ? FSource->GetDataSet() : nullptr;
    return dataSet && dataSet->Active() ? dataSet : nullptr;
}

Field *FieldDataLink::GetField() const
{
    const DataSet *dataSet = GetDataSet();
    return dataSet && !FFieldName.isEmpty() ? dataSet->FindField(FFieldName) : nullptr;
}

bool FieldDataLink::CanModify() const
{
    const Field *field = GetField();
    return field && !FReadOnly && !field->ReadOnly() && field->Kind() == FieldKind::Data;
}

bool FieldDataLink::Write(const std::function<void(Field &)> &write)
{
    Field *field = GetField();
    if (!CanModify())
        return false;
    FWriting = true;
    try {
        // Edit runs inside the try, so its failure is shown like one of the write itself.
        field->Owner()->Edit();
        write(*field);
        FWriting = false;
        return true;
    } catch (const Exception &error) {
        FWriting = false;
        ShowError(error);
        Q_EMIT DataChanged();
        return false;
    }
}
