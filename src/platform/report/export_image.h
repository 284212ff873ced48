#pragma once

#include "platform/report/export_filter.h"

class ReportPagePainter;

// Each page as a picture of its own: "name_1.jpg", "name_2.jpg", ... Into a
// stream goes the first page, as a stream holds one picture.
class ImageExportFilter : public ReportExportFilter {
public:
    enum class Format { Jpeg, Png };

    explicit ImageExportFilter(Format format);

    QString Name() const override;
    QString Extension() const override;

    // The file of a page, counted from 1.
    QString PageFileName(const QString &fileName, int page) const;
    QStringList FilesWritten(const QString &fileName, int pageCount) const override;

protected:
    void ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title) override;
    void ExportToFile(const QString &fileName, const PreparedReport &pages, const QString &title) override;

private:
    void WritePage(QIODevice &device, ReportPagePainter &painter, const PreparedReport &pages, int index) const;

    Format FFormat;
};
