#pragma once

#include "platform/report/export_filter.h"

#include <QList>

#include <memory>

// The export filters the preview's export menu lists, in menu order. PDF,
// JPEG, PNG, TIFF and HTML are there from the start; other formats register
// themselves.
struct ReportExportFilterEntry {
    QString Name;
    QString Caption; // the menu text, in braces for translation
    std::function<std::unique_ptr<ReportExportFilter>()> Create;
};

const QList<ReportExportFilterEntry> &ReportExportFilters();
// A name already held is replaced in its place.
void RegisterReportExportFilter(ReportExportFilterEntry entry);
// Null for a name nobody registered.
std::unique_ptr<ReportExportFilter> CreateReportExportFilter(const QString &name);
