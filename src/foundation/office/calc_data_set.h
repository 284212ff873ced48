#pragma once

#include "platform/dataset/data_set.h"

#include <com/sun/star/lang/XComponent.hpp>

#include <QList>
#include <QString>

#include <functional>

class SheetReader;

// A data set exchanged with a spreadsheet of the office suite: a header row
// of display labels above one row per record.

// Writes the data set into the active sheet of a new, shown spreadsheet and
// returns the document, which stays open for the user. Only the visible
// fields, or all with allFields; only the records of the bookmarks when
// the list is not empty. Numbers go in as numbers, binary blobs as Base64
// text, everything else as its text; a field without a value leaves its cell
// empty. The data set keeps its current record.
css::uno::Reference<css::lang::XComponent> ExportDataSetToCalc(DataSet &DS, const QList<Bookmark> &bookmarks,
                                                               bool allFields);

// Asks the user for the spreadsheet file to import; an empty text when the
// user cancels. The user interface installs it; without it an import does
// nothing.
using CalcImportFileDialog = std::function<QString()>;
// Installs the dialog; returns the previous one.
CalcImportFileDialog SetCalcImportFileDialog(CalcImportFileDialog dialog);

// Appends the rows of the first sheet of the file the user chooses (emptying
// the data set first when asked). Each column whose header equals a field's
// display label (the first such field) fills that field; a lookup field sets
// its key field to the key of the lookup record whose result equals the
// text, ignoring case. Rows are read from the second on, up to the first row
// whose first cell is empty. The whole sheet is read and converted before
// the data set changes: a sheet without a matching header or with a value
// that does not convert raises and leaves the data set as it was.
void ImportCalcSheetToDataSet(DataSet &DS, bool emptyFirst);
// The same from a sheet already open.
void ImportSheetToDataSet(const SheetReader &reader, DataSet &DS, bool emptyFirst);
