#pragma once

#include <QList>

#include <functional>

// The orders window's job list runs the reports of stored cut jobs again on
// the session's data module and orders window.
void RunStoredCutJobReports(const QList<int> &JobIDs, const QList<int> &ReportIDs,
                            const std::function<void()> &JobDone);
