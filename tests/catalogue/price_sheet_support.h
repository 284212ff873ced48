#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

// A sheet a test writes: cells by their A1 name. A number goes in as a
// number, a text beginning with "=" as a formula, any other text as text.
using SheetCells = QList<std::pair<QString, QVariant>>;

// Writes the sheets, in order, into a new spreadsheet file at Path (.ods)
// through the office, which must be running headless.
void WritePriceSheets(const QString &Path, const QList<SheetCells> &Sheets);
