#pragma once

#include <QString>

// The face a report font prints with. Templates name the common office faces;
// they map to the metric-compatible Liberation faces, so a template measures
// and renders alike on every machine. Other families pass unchanged.
QString ReportFontFamily(const QString &family);
