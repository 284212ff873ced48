/*
 * Exports a prepared report by having the office build a document from it and store that with a
 * given filter. ExportToFile is the path that both files and streams take: it opens a temporary
 * file beside the target, calls BuildDocument, stores the document into that file and renames it.
 * The sheet exports fill a new spreadsheet page by page, while the text exports load a flat ODF
 * file made by FlatOdfText. BuildDocument hands over an open document, which its caller then has
 * to close.
 */
#include "foundation/office/report_office_export.h"

#include "foundation/office/calc_helpers.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/report_odf_text.h"
#include "foundation/office/report_sheet_layout.h"
#include "foundation/office/uno_support.h"
#include "platform/report/export_registry.h"
#include "platform/report/report_measure.h"
#include "platform/whole_file.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/util/XMergeable.hpp>

#include <QFile>
#include <QHash>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace css;

namespace {

// Sizes in the office: hundredths of a millimetre.
sal_Int32 OfficeLength(double units)
{
    // Rounds to the office's whole units: a width of 12.346 millimetres gives 1235.
    return sal_Int32(qRound(units / UnitsPerMillimetre * 100));
}

// A hidden document opened from an address: a new one of a kind, or a file.
uno::Reference<lang::XComponent> OpenHidden(const QString &url, const QString &filterName = {})
{
    const uno::Reference<uno::XComponentContext> context = OfficeContext(true);
    return OfficeCall([&] {
        std::vector<beans::PropertyValue> properties{MakeCalcPropertyValue(QStringLiteral("Hidden"), uno::Any(true))};
        if (!filterName.isEmpty())
            properties.push_back(MakeCalcPropertyValue(QStringLiteral("FilterName"), uno::Any(ToOUString(filterName))));
        const uno::Reference<lang::XComponent> document = frame::Desktop::create(context)->loadComponentFromURL(
            ToOUString(url), "_blank", 0,
            uno::Sequence<beans::PropertyValue>(properties.data(), sal_Int32(properties.size())));
        if (!document.is())
            throw EOfficeError(QStringLiteral("{Не удалось открыть файл %s}"), {url});
        return document;
    });
}

// Lines of equal size take one call together.
void SetSizes(const uno::Reference<sheet::XSpreadsheet> &sheet, bool columns, const QList<double> &sizes)
{
    // Sizes are compared after rounding, in office units. Widths of 20, 20 and 35 millimetres give
    // one call for columns 0 to 1 and one for column 2; last is inclusive, so the next run starts
    // at last + 1. An empty list makes no calls.
    for (int first = 0; first < sizes.size();) {
        const sal_Int32 size = OfficeLength(sizes[first]);
        int last = first;
        while (last + 1 < sizes.size() && OfficeLength(sizes[last + 1]) == size)
            ++last;
        const uno::Reference<table::XColumnRowRange> range(
            columns ? sheet->getCellRangeByPosition(first, 0, last, 0) : sheet->getCellRangeByPosition(0, first, 0, last),
            uno::UNO_QUERY_THROW);
        uno::Reference<beans::XPropertySet>(columns ? uno::Reference<uno::XInterface>(range->getColumns())
                                                    : uno::Reference<uno::XInterface>(range->getRows()),
                                            uno::UNO_QUERY_THROW)
            ->setPropertyValue(columns ? rtl::OUString("Width") : rtl::OUString("Height"), uno::Any(size));
        first = last + 1;
    }
}

void SetFont(const uno::Reference<beans::XPropertySet> &properties, bool bold, double size)
{
    properties->setPropertyValue("CharWeight", uno::Any(float(bold ? 150 : 100))); // awt::FontWeight
    properties->setPropertyValue("CharHeight", uno::Any(float(size)));
}

// Sends the texts of a page in one setDataArray call, which needs an array of exactly the range's
// shape, and then adds fonts, wrapping and merges. Cells carry their row in the sheet, not in the
// page, so FirstRow is subtracted for the array but not for the calls on the sheet.
void WriteSheetPage(const uno::Reference<sheet::XSpreadsheet> &sheet, const SheetPage &page, int columnCount)
{
    // An empty page would otherwise ask for a range that ends before it begins.
    if (page.RowCount == 0 || columnCount == 0)
        return;
    uno::Sequence<uno::Sequence<uno::Any>> rows(page.RowCount);
    uno::Sequence<uno::Any> emptyRow(columnCount);
    for (int c = 0; c < columnCount; ++c)
        emptyRow.getArray()[c] <<= rtl::OUString();
    // The rows share emptyRow's data at first; getArray makes a private copy before writing, so a
    // text set in one row does not show up in the others.
    for (int r = 0; r < page.RowCount; ++r)
        rows.getArray()[r] = emptyRow;
    // With FirstRow 40, a cell in sheet row 42 lands in rows[2]; cells must lie within the page's
    // rows and columnCount.
    for (const SheetCell &cell : page.Cells)
        rows.getArray()[cell.Row - page.FirstRow].getArray()[cell.Column] <<= ToOUString(cell.Text);
    const uno::Reference<table::XCellRange> pageRange =
        sheet->getCellRangeByPosition(0, page.FirstRow, columnCount - 1, page.FirstRow + page.RowCount - 1);
    // Strings set this way stay text: "007" does not become a number, nor "=A1" a formula.
    uno::Reference<sheet::XCellRangeData>(pageRange, uno::UNO_QUERY_THROW)->setDataArray(rows);
    // The page takes its most common font in one call; only the cells that
    // differ from it take calls of their own.
    QHash<QPair<bool, double>, int> fonts;
    for (const SheetCell &cell : page.Cells)
        ++fonts[qMakePair(cell.Bold, cell.Size)];
    // Any entry will do as the start, since the loop moves on to larger counts. With 30 plain
    // cells of size 9 and 4 bold ones, the range gets plain 9 and only the 4 set their own font. A
    // page without cells falls back to plain size 10.
    QPair<bool, double> common = fonts.isEmpty() ? qMakePair(false, 10.0) : fonts.constBegin().key();
    for (auto font = fonts.constBegin(); font != fonts.constEnd(); ++font)
        if (font.value() > fonts.value(common))
            common = font.key();
    SetFont(uno::Reference<beans::XPropertySet>(pageRange, uno::UNO_QUERY_THROW), common.first, common.second);
    for (const SheetCell &cell : page.Cells) {
        const bool wrapped = cell.Text.contains(QLatin1Char('\n'));
        if (qMakePair(cell.Bold, cell.Size) != common || wrapped) {
            const uno::Reference<beans::XPropertySet> properties(sheet->getCellByPosition(cell.Column, cell.Row),
                                                                 uno::UNO_QUERY_THROW);
            if (qMakePair(cell.Bold, cell.Size) != common)
                SetFont(properties, cell.Bold, cell.Size);
            if (wrapped)
                properties->setPropertyValue("IsTextWrapped", uno::Any(true));
        }
        // The end column is inclusive: column 2 with a span of 3 merges columns 2 to 4, within one
        // row.
        if (cell.ColumnSpan > 1)
            uno::Reference<util::XMergeable>(sheet->getCellRangeByPosition(cell.Column, cell.Row,
                                                                           cell.Column + cell.ColumnSpan - 1, cell.Row),
                                             uno::UNO_QUERY_THROW)
                ->merge(true);
    }
}

} // namespace

// The store filter is the office's own name for the format; Store passes it on unchanged as
// "FilterName", so it must match the office's spelling.
OfficeReportExport::OfficeReportExport(QString name, QString extension, QString storeFilter)
    : FName(std::move(name))
    , FExtension(std::move(extension))
    , FStoreFilter(std::move(storeFilter))
{
}

void OfficeReportExport::ExportToFile(const QString &fileName, const PreparedReport &pages, const QString &title)
{
    // The target's folder must take a file before the office does any work.
    const QFileInfo target(fileName);
    // Lying in the target's folder, the temporary file can be renamed without crossing file
    // systems. With the extension ".xls", "/out/bill.xls" gives the template
    // "/out/.bill-XXXXXX.xls", in which Qt replaces the X's.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.completeBaseName() +
                        QStringLiteral("-XXXXXX") + FExtension);
    if (!part.open())
        throw EFileError(QStringLiteral("{Не удалось записать файл %s}"), {fileName}, part.errorString());
    // Only the name is needed from here on: the office writes the file itself, and part still
    // removes it if a later step throws.
    part.close();
    const uno::Reference<lang::XComponent> document = BuildDocument(pages, title);
    DocumentCloser closer(document);
    Store(document, part.fileName());
    // The target is replaced only at this point, so a failed build or store leaves an earlier file
    // as it was.
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(fileName).constData()) != 0)
        throw EFileError(QStringLiteral("{Не удалось записать файл %s}"), {fileName}, QString::fromLocal8Bit(std::strerror(errno)));
    part.setAutoRemove(false); // it is the target now
}

// The office stores to an address, so the export goes through a file in a temporary folder, which
// is removed together with the file when this function ends.
void OfficeReportExport::ExportToStream(QIODevice &device, const PreparedReport &pages, const QString &title)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EFileError(QStringLiteral("{Не удалось создать временную папку}\n%s"), {folder.errorString()});
    const QString fileName = folder.filePath(QStringLiteral("report") + FExtension);
    ExportToFile(fileName, pages, title);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("{Не удалось прочитать файл %s}"), {fileName}, file.errorString());
    const QByteArray bytes = file.readAll();
    if (device.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("{Не удалось записать файл %s}"), {FileName()}, device.errorString());
}

void OfficeReportExport::Store(const uno::Reference<lang::XComponent> &document, const QString &fileName) const
{
    OfficeCall([&] {
        // "Overwrite" has to be true because ExportToFile has already created a file under this
        // name.
        uno::Reference<frame::XStorable>(document, uno::UNO_QUERY_THROW)
            ->storeToURL(ToOUString(OfficeFileUrl(fileName)),
                         PropertyList({MakeCalcPropertyValue(QStringLiteral("FilterName"), uno::Any(ToOUString(FStoreFilter))),
                                     MakeCalcPropertyValue(QStringLiteral("Overwrite"), uno::Any(true))}));
    });
}

uno::Reference<lang::XComponent> SheetReportExport::BuildDocument(const PreparedReport &pages, const QString &)
{
    const SheetLayout layout = LayOutSheet(pages);
    const uno::Reference<lang::XComponent> document = OpenHidden(QStringLiteral("private:factory/scalc"));
    try {
        OfficeCall([&] {
            const uno::Reference<sheet::XSpreadsheet> sheet = FirstSheet(document);
            SetSizes(sheet, true, layout.ColumnWidths);
            SetSizes(sheet, false, layout.RowHeights);
            for (int i = 0; i < layout.Pages.size(); ++i) {
                WriteSheetPage(sheet, layout.Pages[i], layout.ColumnCount());
                Progress(i + 1, int(layout.Pages.size()));
            }
        });
    } catch (...) {
        // The caller can close the document only once it has been returned, so a failure while
        // filling it is handled here before the error goes on.
        DocumentCloser closer(document);
        throw;
    }
    return document;
}

XlsExport::XlsExport()
    : SheetReportExport(QStringLiteral("XLS"), QStringLiteral(".xls"), QStringLiteral("MS Excel 97"))
{
}

OdsExport::OdsExport()
    : SheetReportExport(QStringLiteral("ODS"), QStringLiteral(".ods"), QStringLiteral("calc8"))
{
}

uno::Reference<lang::XComponent> TextReportExport::BuildDocument(const PreparedReport &pages, const QString &title)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        throw EFileError(QStringLiteral("{Не удалось создать временную папку}\n%s"), {folder.errorString()});
    const QString source = folder.filePath(QStringLiteral("report.fodt"));
    SaveWholeFile(source, FlatOdfText(pages, title));
    // The flat XML file disappears with its folder on return, while the loaded document lives on
    // for Store. The filter is named outright, so the office need not detect the type.
    const uno::Reference<lang::XComponent> document =
        OpenHidden(OfficeFileUrl(source), QStringLiteral("OpenDocument Text Flat XML"));
    // The pages are loaded in a single step, so progress goes straight to the last one.
    Progress(pages.PageCount(), pages.PageCount());
    return document;
}

OdtExport::OdtExport()
    : TextReportExport(QStringLiteral("ODT"), QStringLiteral(".odt"), QStringLiteral("writer8"))
{
}

RtfExport::RtfExport()
    : TextReportExport(QStringLiteral("RTF"), QStringLiteral(".rtf"), QStringLiteral("Rich Text Format"))
{
}

// Each entry carries a factory that makes a new export object per call, so exports share no state
// through it.
void RegisterOfficeReportExports()
{
    RegisterReportExportFilter({QStringLiteral("XLS"), QStringLiteral("{Таблица Excel}"),
                                [] { return std::make_unique<XlsExport>(); }});
    RegisterReportExportFilter({QStringLiteral("ODS"), QStringLiteral("{Таблица OpenDocument}"),
                                [] { return std::make_unique<OdsExport>(); }});
    RegisterReportExportFilter({QStringLiteral("RTF"), QStringLiteral("{Документ RTF}"),
                                [] { return std::make_unique<RtfExport>(); }});
    RegisterReportExportFilter({QStringLiteral("ODT"), QStringLiteral("{Текст OpenDocument}"),
                                [] { return std::make_unique<OdtExport>(); }});
}
