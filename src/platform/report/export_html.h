#pragma once

#include "platform/report/export_filter.h"

// Pages as one UTF-8 web page: a block a page in its paper size, objects
// placed absolutely in millimetres, text kept as text, pictures inside the
// page as data URIs. Lines, shapes and barcodes go in as the pictures the
// painter draws of them.
class HtmlExport : public ReportExportFilter {
public:
    QString Name() const override { return QStringLiteral("HTML"); }
    QString Extension() const override { return QStringLiteral(".html"); }

protected:
    void ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title) override;
};
