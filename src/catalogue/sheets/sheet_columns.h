#pragma once

#include <QList>
#include <QString>

class CatalogueSheet;
class DataSet;

// How a fixed column of a catalogue sheet writes its field.
enum class ColumnCell {
    Text,    // the field's text; none gives an empty text
    Double,  // the field's value; none gives 0
    Integer, // the field's whole value; none gives 0
    Rounded, // the value rounded to the nearest whole number, halves to even
    Hex,     // a blob as two upper-case hexadecimal digits a byte
    Literal, // the header's text itself
};

struct FixedColumn {
    const char *Header;
    const char *Field;
    ColumnCell Cell;
};

// The columns' headers in order.
QStringList FixedHeaders(const QList<FixedColumn> &Columns);
// Writes the current record's fields into the row from column 0; a field
// the data set lacks writes as an empty one. The cells get thin borders.
void WriteFixedRow(CatalogueSheet &Sheet, int Row, const DataSet &Data, const QList<FixedColumn> &Columns);
