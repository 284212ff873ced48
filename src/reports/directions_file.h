#pragma once

#include <QString>

class TDM;

// The delivery directions of the orders database as a file the user keeps
// or passes on: an XML record list (see foundation/dataset/xml_data_set.h)
// under the root "Directions", a record "R" + number a direction, with its
// ID, NAME, CODE, DSC and REGION_ID, each empty when it has none.

// Writes every direction in ID order; the file is replaced only when whole.
void SaveDirectionsFile(TDM &DM, const QString &FileName);

// Reads such a file back into the directions: each record's direction is
// written by its ID, changed or added; directions the file does not name
// stay. The whole file is checked first: a file that is no directions file,
// or a record without a whole positive ID, with an ID the ID generator
// cannot go on from, with an ID twice, a text longer than the column or a
// region that is no whole number, raises, naming the record, and nothing
// changes. The records are written in one transaction.
void LoadDirectionsFile(TDM &DM, const QString &FileName);
