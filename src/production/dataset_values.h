#pragma once

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QLatin1String>
#include <QString>

// The current record's value of a named field, for the production classes
// that read many fields of one row.
inline int IntOf(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsInteger();
}

inline QString TextOf(const DataSet &Set, const char *Name)
{
    return Set.FieldByName(QLatin1String(Name))->AsString();
}
