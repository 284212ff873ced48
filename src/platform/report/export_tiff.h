#pragma once

#include "platform/report/export_filter.h"

// All pages in one multi-page TIFF, each at 96 dots an inch in its own size,
// colour, compressed without loss.
class TiffExport : public ReportExportFilter {
public:
    QString Name() const override { return QStringLiteral("TIFF"); }
    QString Extension() const override { return QStringLiteral(".tif"); }

protected:
    void ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title) override;
};
