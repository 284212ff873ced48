/*
 * Prints a prepared offer into PDF files and compares the result with a direct PDF export, then
 * checks the choice of printer and the window that lets a user stop a running script. The printing
 * tests send each job through one helper, which reuses a single file name and counts how often the
 * finished hook runs. The script tests run an endless loop under a guard and end it either from
 * the guard's window or by the step limit.
 */
#include "offer_report.h"

#include "platform/report/export_pdf.h"
#include "platform/ui/report/report_printing.h"
#include "platform/ui/report/script_run_guard.h"
#include "platform/script/script_engine.h"
#include "platform_report/pdf_golden.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Exports into memory, with the stream set and the dialog turned off first, so the call needs no
// file and no user.
QByteArray DirectPdf(const PreparedReport &pages)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PdfExportFilter pdf;
    pdf.SetStream(&buffer);
    pdf.SetShowDialog(false);
    pdf.Export(pages);
    return buffer.data();
}

class Printing : public testing::Test {
protected:
    void SetUp() override { pages = offer.Prepare(); }

    // Prints the job into a PDF file and gives the file back.
    QByteArray Print(ReportPrintJob job)
    {
        const QString fileName = folder.filePath(QStringLiteral("printed.pdf"));
        // The name is the same for each job, so a leftover file could pass for the output of a
        // print that failed.
        QFile::remove(fileName);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(fileName);
        job.OnPrinted = [this] { ++printed; };
        EXPECT_TRUE(PrintPreparedReport(pages, printer, job));
        QFile file(fileName);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    OfferReport offer;
    PreparedReport pages;
    QTemporaryDir folder;
    int printed = 0;
};

TEST_F(Printing, ThePrinterGetsTheTextOfTheExportAndTheHookRunsOnce)
{
    ReportPrintJob job;
    job.PrinterName = QStringLiteral("Бухгалтерия");
    const QByteArray pdf = Print(job);
    EXPECT_EQ(PdfText(pdf), PdfText(DirectPdf(pages)));
    EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
    EXPECT_EQ(printed, 1);
}

TEST_F(Printing, PageRangesAndCopiesChooseTheSheets)
{
    struct Case {
        int From, To, Copies;
        const char *Pages;
        const char *FirstText; // on the first sheet
    };
    // A bound of 0 leaves that end open: 3 to 0 prints page 3 alone, and 0 to 0 with two copies
    // gives 3 * 2 = 6 sheets. The page texts keep the numbers of the full report.
    const Case cases[] = {
        {2, 3, 1, "2", "Лист 2 из 3"},
        {3, 0, 1, "1", "Лист 3 из 3"},
        {0, 0, 2, "6", "Лист 1 из 3"},
        {2, 2, 3, "3", "Лист 2 из 3"},
    };
    for (const Case &c : cases) {
        ReportPrintJob job;
        job.FromPage = c.From;
        job.ToPage = c.To;
        job.Copies = c.Copies;
        const QByteArray pdf = Print(job);
        EXPECT_EQ(PdfInfo(pdf, QStringLiteral("Pages")), QLatin1String(c.Pages)) << c.From << "-" << c.To;
        const QString firstSheet = PdfText(pdf).section(QLatin1Char('\f'), 0, 0);
        EXPECT_TRUE(firstSheet.contains(QString::fromUtf8(c.FirstText))) << c.From << "-" << c.To;
    }
    // The count runs over the whole loop and grows by one for each job, whatever its sheets or
    // copies: 4, though 12 sheets were printed.
    EXPECT_EQ(printed, int(std::size(cases)));
}

TEST(PrinterChoice, AnUnknownNameFallsBackToTheDefaultPrinter)
{
    QPrinter printer;
    SelectPrinter(printer, QStringLiteral("Нет такого принтера"));
    EXPECT_EQ(printer.printerName(), QPrinterInfo::defaultPrinterName());
}

// A script that never ends.
const QStringList Loop = {QStringLiteral("var i: Integer;"), QStringLiteral("begin"), QStringLiteral("  i := 0;"),
                          QStringLiteral("  while True do i := i + 1;"), QStringLiteral("end.")};

TEST(ScriptGuard, TheWindowStopsALoopingScriptWithTheEnginesMessage)
{
    ScriptEngine engine;
    engine.SetLines(Loop);
    // Without a step limit only the guard can end the loop.
    engine.SetStepLimit(0);
    bool pressed = false;
    QTimer poll;
    // Runs while Execute is still busy, which works only because events are handled during the
    // run. The pressed flag keeps the button from being clicked twice.
    QObject::connect(&poll, &QTimer::timeout, [&pressed] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("ScriptRunForm") && window->isVisible() && !pressed) {
                pressed = true;
                window->findChild<QPushButton *>(QStringLiteral("AbortButton"))->click();
            }
    });
    poll.start(5);
    {
        // The enclosing block ends the guard's life before the search for leftover windows below.
        ScriptRunGuard guard(engine, 100);
        EXPECT_FALSE(engine.Execute());
        ASSERT_NE(guard.Window(), nullptr);
        EXPECT_TRUE(guard.Stopped());
    }
    EXPECT_TRUE(pressed);
    ASSERT_TRUE(engine.Error().has_value());
    EXPECT_FALSE(engine.ErrorMessage().isEmpty());
    EXPECT_EQ(engine.ErrorLine(), 4);
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), QStringLiteral("ScriptRunForm")) << "the window goes with the guard";

    // The engine is usable again without the guard.
    engine.SetLines({QStringLiteral("begin end.")});
    EXPECT_TRUE(engine.Execute());
}

TEST(ScriptGuard, AShortScriptShowsNoWindowAndTheStepLimitStillStopsALoop)
{
    ScriptEngine engine;
    engine.SetLines(Loop);
    engine.SetStepLimit(200000);
    ScriptRunGuard guard(engine);
    EXPECT_FALSE(engine.Execute());
    EXPECT_EQ(guard.Window(), nullptr);
    // Stopped tells an end by the user from one by the step limit.
    EXPECT_FALSE(guard.Stopped());
    EXPECT_FALSE(engine.ErrorMessage().isEmpty());
}

} // namespace
