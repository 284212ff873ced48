#pragma once

#include <QString>

// Copies the remnant stock of the workshop (and the offcuts of profiles
// whose remnants all workshops share) into a new stock history record named
// Name; the record's ID is the negated reserved ID. Runs on the session's
// data module, with ostprofiles open. A refusal of the entry or of any of
// its rows raises and leaves no entry.
void SaveStockToHistory(const QString &Name, int WorkshopID, int OptProfile);
