/*
 * Turns a failed bounds check into an ERangeError that carries the index and both bounds.
 */
#include "production/range_list.h"

#include "platform/errors.h"

void RaiseRangeError(int index, int low, int high)
{
    throw ERangeError(QStringLiteral("{Индекс %d вне границ %d..%d}"),
                      {QString::number(index), QString::number(low), QString::number(high)});
}
