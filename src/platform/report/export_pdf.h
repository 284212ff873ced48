#pragma once

#include "platform/report/export_filter.h"

// Pages as a PDF document with its fonts embedded; text stays text.
class PdfExportFilter : public ReportExportFilter {
public:
    QString Name() const override { return QStringLiteral("PDF"); }
    QString Extension() const override { return QStringLiteral(".pdf"); }

protected:
    void ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title) override;
};
