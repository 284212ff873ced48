/*
 * Converts data set fields to variants, choosing the variant type from the field's declared type
 * rather than from its content.
 */
#include "server/ole_fields.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/script/script_value.h"

QVariant OleFieldValue(const Field &F)
{
    switch (F.DataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
        return F.AsInteger();
    case FieldType::LargeInt:
        return QVariant::fromValue(qint64(F.AsLargeInt()));
    case FieldType::Float:
        return F.AsFloat();
    case FieldType::Boolean:
        return F.AsBoolean();
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime:
        // A NULL date has no moment to convert and goes as 0.0, the same number as midnight on 30
        // December 1899.
        return F.IsNull() ? QVariant(0.0) : QVariant(ScriptDateFromQDateTime(F.AsDateTime()));
    default:
        return F.AsString();
    }
}

QVariant OleFieldValue(const DataSet &DS, const QString &Name)
{
    return OleFieldValue(*DS.FieldByName(Name));
}
