/*
 * Decides whether an update changed a field: two nulls count as equal, null against a value as
 * changed.
 */
#include "platform/dataset/data_packet.h"

#include "platform/dataset/field_value.h"

bool ValueChanged(const QVariant &oldValue, const QVariant &newValue)
{
    const bool oldNull = IsNullValue(oldValue);
    const bool newNull = IsNullValue(newValue);
    if (oldNull || newNull)
        return oldNull != newNull;
    return oldValue != newValue;
}
