#pragma once

#include "platform/report/export_filter.h"

#include <com/sun/star/lang/XComponent.hpp>

// Report pages as office documents, built in a hidden document of the office
// suite and stored in the filter's format. The target folder is checked
// before the office starts; the office stores under a temporary name beside
// the target, which is renamed when the document is whole. Failures of the
// office raise EOfficeError, an office that does not start its start error.
class OfficeReportExport : public ReportExportFilter {
public:
    QString Name() const override { return FName; }
    QString Extension() const override { return FExtension; }

protected:
    OfficeReportExport(QString name, QString extension, QString storeFilter);

    void ExportToFile(const QString &fileName, const PreparedReport &pages, const QString &title) override;
    // Through a temporary file, as the office writes only files.
    void ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title) override;

    // The hidden document holding the pages; the caller closes it.
    virtual css::uno::Reference<css::lang::XComponent> BuildDocument(const PreparedReport &pages,
                                                                     const QString &title) = 0;

private:
    void Store(const css::uno::Reference<css::lang::XComponent> &document, const QString &fileName) const;

    QString FName;
    QString FExtension;
    QString FStoreFilter;
};

// A spreadsheet: the left edges of the objects of all pages make the
// columns, the top edges of a page's objects its rows, the pages one below
// the other. A memo reaching over further column edges is merged across
// them; bold and size are kept. Each page goes in with one call.
class SheetReportExport : public OfficeReportExport {
protected:
    using OfficeReportExport::OfficeReportExport;
    css::uno::Reference<css::lang::XComponent> BuildDocument(const PreparedReport &pages,
                                                             const QString &title) override;
};

class XlsExport : public SheetReportExport {
public:
    XlsExport();
};

class OdsExport : public SheetReportExport {
public:
    OdsExport();
};

// A text document: each object a frame on its page at its exact place, with
// its text, font, fill and frame; pictures, lines, shapes and barcodes as
// embedded pictures.
class TextReportExport : public OfficeReportExport {
protected:
    using OfficeReportExport::OfficeReportExport;
    css::uno::Reference<css::lang::XComponent> BuildDocument(const PreparedReport &pages,
                                                             const QString &title) override;
};

class OdtExport : public TextReportExport {
public:
    OdtExport();
};

class RtfExport : public TextReportExport {
public:
    RtfExport();
};

// Adds the four filters to the preview's export menu.
void RegisterOfficeReportExports();
