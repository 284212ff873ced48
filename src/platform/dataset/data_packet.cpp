#include "platform/dataset/data_packet.h"

bool ValueChanged(const QVariant &oldValue, const QVariant &newValue)
{
    const bool oldNull = !oldValue.isValid() || oldValue.isNull();
    const bool newNull = !newValue.isValid() || newValue.isNull();
    if (oldNull || newNull)
        return oldNull != newNull;
    return oldValue != newValue;
}
