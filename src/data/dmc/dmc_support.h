#pragma once

// Internal to the catalogue data module: its log and the few field helpers
// that its topic files share.

#include "platform/dataset/field_type.h"

#include <QLoggingCategory>
#include <QString>
#include <QVariant>

class DataSet;
class Field;

Q_DECLARE_LOGGING_CATEGORY(lcDMC)

namespace dmc {

// Adds a calculated field (the data set is closed and gets persistent fields).
Field &AddCalculated(DataSet &DS, const QString &Name, FieldType Type, int Size = 0);
// Adds a lookup field with its cache: ResultField of the LookupDataSet record
// whose ID equals KeyField.
Field &AddLookup(DataSet &DS, const QString &Name, DataSet &LookupDataSet, const QString &ResultField,
                 const QString &KeyField);
// Sets a field the data set has; a missing one is left alone.
void SetIfPresent(DataSet &DS, const QString &Name, const QVariant &Value);
// Whether the field exists and is not null.
bool HasValue(const DataSet &DS, const QString &Name);
// The stored form of a double as text, exact to the last bit.
QString ExactText(double Value);

} // namespace dmc
