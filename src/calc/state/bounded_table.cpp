/*
 * Keeps the throw outside the BoundedTable template, so every instantiation shares this one
 * function.
 */
#include "calc/state/bounded_table.h"

#include "platform/errors.h"

void RaiseTableIndexError(const char *Table, int Index)
{
    throw ERangeError(QStringLiteral("{Индекс %d вне границ таблицы %s}"),
                      {QString::number(Index), QString::fromLatin1(Table)});
}
