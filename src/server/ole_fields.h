#pragma once

#include <QVariant>

class DataSet;
class Field;

// A field's value as the automation interface hands it out: integers as
// int (64-bit ones as qint64), floats as double, booleans as bool, dates as
// their date value (days since 30 December 1899), everything else, NULL
// included, as text.
QVariant OleFieldValue(const Field &F);
QVariant OleFieldValue(const DataSet &DS, const QString &Name);
