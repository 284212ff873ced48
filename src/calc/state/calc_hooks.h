#pragma once

#include "data/matlist.h"

#include <QString>

#include <functional>

class DataSet;

// The calls of the calculation into the layers above it: the orders window,
// the report host, the main data module and the progress window. The working
// session fills them as those arrive; a slot left empty does nothing, except
// where said.
struct CalcHooks {
    // The orders window's collector of calculation warnings (it may show,
    // log or, in the order server's strict mode, raise). Empty: the warning
    // only joins CalcMessageList; see AddCalcWarning.
    std::function<void(const QString &Text)> AddCalcWarning;
    // The orders window collects the panes of CalcPanes into its pane lists.
    std::function<void()> StoreCalcPanes;
    // The report host loads the current material lists into a report data set.
    std::function<void(DataSet &Set)> LoadCurrSpisokInCU;
    // The main data module renumbers the frame, sash and pane numbers of rows
    // 0..Last through the numbering maps of the calculation document.
    std::function<void(arrayofmatlist &List, int Last)> RecalRSPK;
    // The progress window ("{Расчет}"): shown, moved to a position 0..100, hidden.
    std::function<void(const QString &Caption)> ShowProgress;
    std::function<void(int Position)> SetProgress;
    std::function<void()> HideProgress;
    // The main data module reloads the calculation catalogue when its update
    // marker changed since it was loaded.
    std::function<void()> RefreshCalcBase;
};

// Hands a calculation warning (untranslated) to the orders window, or, while
// its slot is empty, adds it to CalcMessageList.
void AddCalcWarning(const QString &Text);
