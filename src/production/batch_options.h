#pragma once

#include "combination_names.h"

#include <QString>

// The options of the production batch window that are kept per user and
// orders-window page; the defaults are the window's.
struct BatchOptions {
    int CellCount = 25;
    bool ParOpt = false;
    bool MarkOffers = false;
    bool UseStock = false;
    bool MakeStock = false;
    int DeltaStock = 100;
    int OptProfile = 0;
    bool SortByNo = false;
    bool DR = false;
    bool Tender = false;
    bool SkipMarked = false;
    bool OptIn1 = false;
    SplitSwitches Split{};
    bool AfterOpt = false;
    bool ARecalc = false;
};

// The user's base key of the client; a page's key appends "_" + its name.
QString BatchOptionsKey(int ClientID);

// The values under Key applied to Options; nothing when the key is missing.
// A value is applied only when it is not empty, an integer only when it is
// one; a split box is checked unless its value is exactly "1".
void LoadBatchOptions(const QString &Key, BatchOptions &Options);
// Every value written under Key, split boxes inverted.
void SaveBatchOptions(const QString &Key, const BatchOptions &Options);
// The chosen workshop under the base key, when it is a number.
void SaveBatchWorkshop(const QString &BaseKey, const QString &WorkshopID);
