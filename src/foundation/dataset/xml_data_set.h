#pragma once

// Data-set rows as XML record lists and back: a record list is an element
// whose children are records "R" + row number, each with one child per field.
// Free functions taking the element first rather than methods of TXMLItem,
// so that the XML tree does not depend on the data-set layer.

#include <QString>

class DataSet;
class TXMLItem;

// Appends one record "R" + RecNo for every row from the first; the data set
// is left after its last row.
void LoadFromDataSet(TXMLItem &item, DataSet &DS);
// Writes the current row into the element, one child per field (an existing
// child of the same name is overwritten): blobs other than wide memos as
// hexadecimal text plus a child name + "_blob" in Base64; float and integer
// fields as numbers (NULL as 0); date and time fields as their display text
// with a child "datetime" holding the serial value (days since 30 December
// 1899); any other field as its text.
void LoadRecordFromDataSet(TXMLItem &item, DataSet &DS);
// Writes the record's children into the data fields of the same names of the
// row being edited or appended: blobs from hexadecimal text, floats as
// numbers (0 as NULL), anything else from its text.
void AssignToDataSet(TXMLItem &item, DataSet &DS);
// Appends and posts a row for every record, emptying the data set first when asked.
void AppendToDataSet(TXMLItem &item, DataSet &DS, bool ClearDataSet);
// Rebuilds the data set's structure from the records (a column is a blob, a
// float, a date or a wide string by its values; the columns named in
// StringFields, separated by ";", are strings) and fills it.
void StoreToDataSet(TXMLItem &item, DataSet &DS, const QString &StringFields);
