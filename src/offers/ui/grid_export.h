#pragma once

#include <QString>

class DBGrid;

// Writes what the grid shows (its visible columns in their order under
// their captions, its rows in their order, with the texts the grid shows)
// into a spreadsheet file through the office suite; ".xls" files in the
// Excel 97 format, others in the office's own. Failures of the office raise.
void ExportGridToSpreadsheet(const DBGrid &Grid, const QString &FileName);
