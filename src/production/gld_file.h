#pragma once

#include "production/cut_input.h"
#include "production/cut_settings.h"

#include <QByteArray>
#include <QString>

class DataSet;

// The text data file of the sheet-cutting window (".gld"): one value a line
// in the ANSI code page, lines ended by CR LF: the settings, the sheet list,
// the part list, the material and the stock (every row of store, its filter
// off) or, without store, two lines 0. Nothing reads it back.
QByteArray GldFileText(const CutInput &input, const CutSettings &settings, DataSet *store);
