#pragma once

#include <com/sun/star/lang/XComponent.hpp>

#include <QString>

class DataSet;

// The user's own accessories exchanged with a spreadsheet. The first sheet
// holds "EXPORTNAME" and "USER_KOMPL" in A1 and B1, the fields' display
// labels in row 3 and their names in row 4, and one record a row from row 5
// on.

// Writes every field of every record into a new, shown spreadsheet, which
// stays open for the user to save, and returns it. Numbers go in as numbers,
// everything else as its text; a field without a value leaves its cell
// empty.
css::uno::Reference<css::lang::XComponent> ExportUserKomplSheet(DataSet &DS);

// Replaces the records of the data set with those of the sheet in the file,
// which is opened hidden and closed again. Each column named in row 4, up to
// the first empty name, fills the data field of that name: a number cell a
// numeric field as it is, any other field takes the cell's text. Rows are
// read down to the first whose first cell is empty, and all of them before
// the data set changes, so a value that does not convert leaves it as it
// was. A sheet whose B1 is not "USER_KOMPL" is refused: false, and the data
// set is left as it was.
bool ImportUserKomplSheet(DataSet &DS, const QString &FileName);
