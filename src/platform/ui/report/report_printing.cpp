/*
 * Sends prepared pages to paper or to whatever other output the printer is set to. One entry
 * builds its own high-resolution printer and hands over to the other, which puts the job's copies
 * and range on the printer, lets the dialog change them there and then reads them back. Painting
 * goes sheet by sheet, since the pages of one report may differ in size.
 */
#include "platform/ui/report/report_printing.h"

#include "platform/errors.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_measure.h"
#include "platform/report/report_painter.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

void SetPaper(QPrinter &printer, const PreparedPage &page)
{
    // Portrait keeps width and height as the page gives them; with landscape Qt would swap the
    // sides of a 297 by 210 mm page. ExactMatch stops Qt from snapping to a nearby standard
    // format.
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(
        QPageSize(page.Size / UnitsPerMillimetre, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
}

} // namespace

void SelectPrinter(QPrinter &printer, const QString &name)
{
    const QPrinterInfo named = name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
    printer.setPrinterName(named.isNull() ? QPrinterInfo::defaultPrinterName() : named.printerName());
}

bool PrintPreparedReport(const PreparedReport &pages, QPrinter &printer, const ReportPrintJob &job, QWidget *parent)
{
    if (pages.PageCount() == 0)
        return false;
    // Giving a QPrinter a valid name switches it to native output, so a PDF printer must skip
    // this.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        SelectPrinter(printer, job.PrinterName);
    printer.setFullPage(true);
    printer.setCopyCount(qMax(1, job.Copies));
    if (job.FromPage > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(job.FromPage, qMax(job.FromPage, job.ToPage > 0 ? job.ToPage : pages.PageCount()));
    }
    if (job.ShowDialog) {
        QPrintDialog dialog(&printer, parent);
        dialog.setObjectName(QStringLiteral("PrintDialog"));
        dialog.setMinMax(1, pages.PageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    // The printer counts pages from 1, the loop from 0: 3 to 5 of 10 becomes 2 to 4. A start of 12
    // is held to the last page, index 9.
    const bool allPages = printer.printRange() == QPrinter::AllPages || printer.fromPage() == 0;
    const int first = allPages ? 0 : qBound(0, printer.fromPage() - 1, pages.PageCount() - 1);
    const int last = allPages || printer.toPage() == 0 ? pages.PageCount() - 1
                                                       : qBound(first, printer.toPage() - 1, pages.PageCount() - 1);
    // A printer that cannot make copies itself gets the pages that many times.
    const int rounds = printer.supportsMultipleCopies() ? 1 : printer.copyCount();

    SetPaper(printer, pages.Page(first));
    QPainter painter;
    if (!painter.begin(&printer))
        throw EFileError(QStringLiteral("{Не удалось начать печать на принтере %s}"), {printer.printerName()});
    ReportPagePainter pagePainter;
    // 600 dpi gives 6.25 dots a page unit.
    const double scale = printer.resolution() / 96.0;
    bool firstSheet = true;
    for (int round = 0; round < rounds; ++round)
        for (int i = first; i <= last; ++i) {
            // Paper must be set before newPage to apply to the sheet it starts. The flag outlives
            // a round, so a further copy also begins on a new sheet.
            if (!firstSheet) {
                SetPaper(printer, pages.Page(i));
                printer.newPage();
            }
            firstSheet = false;
            pagePainter.Paint(painter, pages.Page(i), scale);
        }
    painter.end();
    if (job.OnPrinted)
        job.OnPrinted();
    return true;
}

bool PrintPreparedReport(const PreparedReport &pages, const ReportPrintJob &job, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    return PrintPreparedReport(pages, printer, job, parent);
}
