#pragma once

#include <QList>
#include <QString>

#include <functional>

class TDM;

// One entry of a report menu: a separator, or report Report.
struct ReportMenuEntry {
    bool Separator = false;
    int Report = 0;
    bool operator==(const ReportMenuEntry &) const = default;
};

// The entries of a report menu list: comma-separated, "-" a separator, -N
// report N. Positive numbers, texts that are no number and reports that
// Allowed refuses are left out.
QList<ReportMenuEntry> ParseReportMenuList(const QString &List, const std::function<bool(int Report)> &Allowed);

// The list of report menu slot Slot (1 to 6): the catalogue's setting
// 10090 + Slot, then, when this installation is a client listed in the
// clients' configuration, a comma and that client's "Rep<Slot>".
QString ReportMenuListText(TDM &DM, int Slot);

// True unless report R is in the report list with groups that leave the
// user out.
bool ReportAllowedForUser(TDM &DM, int R);
