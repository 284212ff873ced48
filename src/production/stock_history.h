#pragma once

#include <QString>

// Copies the remnant stock of a workshop (and of every shared profile) into
// the stock history as a new entry named Name.
void SaveStockToHistory(const QString &name, int workshopId, int optProfile);
