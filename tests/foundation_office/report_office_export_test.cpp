/*
 * Lays out prepared reports as sheets and exports them through a real office to spreadsheets, text
 * documents and a stream, then examines the results. Several tests share one three-page table and
 * the rows expected from it. Helpers open a written file again and return its cells, the text of
 * its printed pages or its line shapes, so the checks see what the office took in. The layout
 * tests need no office. The failure test replaces the office options of the process and restores
 * them at its end.
 */
#include "foundation/office/calc_helpers.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/report_office_export.h"
#include "foundation/office/report_sheet_layout.h"
#include "foundation/office/uno_support.h"

#include "common/test_support.h"
#include "office_test_support.h"
#include "platform/errors.h"
#include "platform/report/export_registry.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_measure.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/util/XMergeable.hpp>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLine>
#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

using namespace css;

namespace {

// Builds a framed memo from millimetres. The height is fixed at 6 mm, so memos placed 6 mm apart
// touch like rows of a table. The style is obtained from the given report, so pass the report
// whose page will take the memo.
PreparedObject Memo(PreparedReport &report, double leftMm, double topMm, double widthMm, const QString &text,
                    bool bold = false)
{
    PreparedStyle style;
    style.Font.Bold = bold;
    // Bold text is also larger, which lets the tests recognise the title by weight and by size.
    style.Font.Size = bold ? 12 : 10;
    style.Frame.Sides = FrameAll;
    PreparedObject memo;
    memo.Rect = QRectF(QPointF(leftMm, topMm) * UnitsPerMillimetre, QSizeF(widthMm, 6) * UnitsPerMillimetre);
    memo.Text = text;
    memo.Style = report.Style(style);
    return memo;
}

// Three pages of one table: a bold title over the whole width, a header, and
// two rows of three columns a page. The last page's note spans two columns.
PreparedReport ThreePageTable()
{
    PreparedReport report;
    for (int p = 1; p <= 3; ++p) {
        PreparedPage page;
        page.Size = QSizeF(210, 297) * UnitsPerMillimetre;
        page.Objects.append(Memo(report, 10, 10, 150, QStringLiteral("Заказ 12/5, лист %1").arg(p), true));
        page.Objects.append(Memo(report, 10, 20, 30, QStringLiteral("Изделие")));
        page.Objects.append(Memo(report, 40, 20, 20, QStringLiteral("Кол.")));
        // This left edge misses the 60 mm of the rows below by 0.2 mm. Taken literally, the edges
        // 10, 40, 60 and 60.2 would make four columns; the layout has to join the last two.
        page.Objects.append(Memo(report, 60.2, 20, 30, QStringLiteral("Сумма")));
        for (int r = 0; r < 2; ++r) {
            // Numbers the rows through all pages: page 3, second row gives 2 * 2 + 1 + 1 = 6. The
            // amounts then run from 1000 to 6000 and add up to the 21000 of the last note.
            const int n = (p - 1) * 2 + r + 1;
            page.Objects.append(Memo(report, 10, 26 + 6 * r, 30, QStringLiteral("Окно %1").arg(n)));
            page.Objects.append(Memo(report, 40, 26 + 6 * r, 20, QString::number(n)));
            page.Objects.append(Memo(report, 60, 26 + 6 * r, 30, QString::number(n * 1000)));
        }
        // From 10 mm with a width of 50 the note ends at 60 mm, where the third column begins, so
        // it covers two columns.
        if (p == 3)
            page.Objects.append(Memo(report, 10, 40, 50, QStringLiteral("Итого 21000")));
        report.AddPage(page);
    }
    return report;
}

// Each page's rows in the sheet, cells left to right.
const QList<QStringList> ExpectedSheet{
    {"Заказ 12/5, лист 1", "", ""}, {"Изделие", "Кол.", "Сумма"}, {"Окно 1", "1", "1000"}, {"Окно 2", "2", "2000"},
    {"Заказ 12/5, лист 2", "", ""}, {"Изделие", "Кол.", "Сумма"}, {"Окно 3", "3", "3000"}, {"Окно 4", "4", "4000"},
    {"Заказ 12/5, лист 3", "", ""}, {"Изделие", "Кол.", "Сумма"}, {"Окно 5", "5", "5000"}, {"Окно 6", "6", "6000"},
    {"Итого 21000", "", ""},
};

TEST(ReportSheetLayout, ClustersEdgesIntoColumnsAndRowsAndMergesWideMemos)
{
    const SheetLayout layout = LayOutSheet(ThreePageTable());
    ASSERT_EQ(layout.ColumnCount(), 3); // 60 and 60.2 mm are one edge
    EXPECT_NEAR(layout.ColumnWidths[0], 30 * UnitsPerMillimetre, 0.01);
    // The header reaches from 60.2 to 90.2 mm, which makes 30.2 from the joined edge at 60. The
    // title runs on to 160 mm but must not widen the last column.
    EXPECT_NEAR(layout.ColumnWidths[2], 30.2 * UnitsPerMillimetre, 0.01); // from the edge to the far end
    ASSERT_EQ(layout.Pages.size(), 3);
    // Rows are counted through the whole sheet: four on each of the first two pages, so the third
    // starts at 8 and has five with its note, 13 in all. The 2 mm gap above the note gets no row
    // of its own.
    EXPECT_EQ(layout.Pages[2].FirstRow, 8);
    EXPECT_EQ(layout.Pages[2].RowCount, 5);
    EXPECT_EQ(layout.RowHeights.size(), 13);
    const SheetCell &title = layout.Pages[0].Cells[0];
    EXPECT_EQ(title.ColumnSpan, 3);
    EXPECT_TRUE(title.Bold);
    EXPECT_EQ(title.Size, 12);
    EXPECT_EQ(layout.Pages[2].Cells.last().ColumnSpan, 2);
    EXPECT_EQ(layout.Pages[0].Cells[1].ColumnSpan, 1);
}

TEST(ReportSheetLayout, AMergeStopsBeforeTheNextTextOfItsRow)
{
    // The first memo runs from 10 to 110 mm and would cover all three columns, but another text
    // stands at 40 mm in its row, so it keeps one. The memo at 70 mm lies in a lower row and only
    // adds the third column. The last memo is 0.2 mm off the first row and shares the 40 mm edge,
    // so its text joins that cell on a new line and four memos give three cells.
    PreparedReport report;
    PreparedPage page;
    page.Size = QSizeF(210, 297) * UnitsPerMillimetre;
    page.Objects.append(Memo(report, 10, 10, 100, QStringLiteral("длинный")));
    page.Objects.append(Memo(report, 40, 10, 20, QStringLiteral("поверх")));
    page.Objects.append(Memo(report, 70, 20, 20, QStringLiteral("ниже")));
    page.Objects.append(Memo(report, 40, 10.2, 20, QStringLiteral("второй")));
    report.AddPage(page);
    const SheetLayout layout = LayOutSheet(report);
    ASSERT_EQ(layout.ColumnCount(), 3);
    const QList<SheetCell> &cells = layout.Pages[0].Cells;
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0].ColumnSpan, 1);
    EXPECT_EQ(cells[1].Text, QStringLiteral("поверх\nвторой"));
}

using ReportOfficeExportTest = OfficeTest;

// Reads the used area of the first sheet as strings. It also checks the title's format in A1, so
// it suits only files exported from the three-page table.
QList<QStringList> SheetRows(const QString &fileName)
{
    OfficeParams params;
    params.FileName = fileName;
    params.Hidden = true;
    OO_RunCalc(params);
    // Closes the document on every way out, also when a UNO call below throws.
    DocumentCloser closer(params.Calc);
    const uno::Reference<sheet::XSpreadsheet> sheet = ::FirstSheet(params.Calc);
    const table::CellRangeAddress used = UsedArea(sheet);
    // The end column and row are inclusive, and the range starts at A1 even if the used area
    // begins later, so positions match the expected rows.
    const uno::Sequence<uno::Sequence<uno::Any>> data =
        uno::Reference<sheet::XCellRangeData>(sheet->getCellRangeByPosition(0, 0, used.EndColumn, used.EndRow),
                                              uno::UNO_QUERY_THROW)
            ->getDataArray();
    QList<QStringList> rows;
    for (const uno::Sequence<uno::Any> &row : data) {
        QStringList cells;
        for (const uno::Any &cell : row) {
            rtl::OUString text;
            double number = 0;
            // Text is tried first, then a number, and a cell with neither gives an empty string.
            // QString::number turns 1000.0 into "1000", so a cell matches whether the office keeps
            // the amount as text or as a number.
            cells.append((cell >>= text) ? ToQString(text) : (cell >>= number) ? QString::number(number) : QString());
        }
        rows.append(cells);
    }
    // The weight 150 is the office's value for bold, and the merged range A1 to C1 is the title's
    // span of three columns.
    const uno::Reference<beans::XPropertySet> title(sheet->getCellByPosition(0, 0), uno::UNO_QUERY_THROW);
    EXPECT_EQ(title->getPropertyValue("CharWeight").get<float>(), 150.0f);
    EXPECT_EQ(title->getPropertyValue("CharHeight").get<float>(), 12.0f);
    EXPECT_TRUE(uno::Reference<util::XMergeable>(sheet->getCellRangeByPosition(0, 0, 2, 0), uno::UNO_QUERY_THROW)
                    ->getIsMerged());
    return rows;
}

// The text of each page of a text document, as the office prints it to PDF.
QStringList PageTexts(const QString &fileName, const QString &folder)
{
    const uno::Reference<frame::XDesktop2> desktop = frame::Desktop::create(OfficeContext(true));
    const beans::PropertyValue hidden = MakeCalcPropertyValue(QStringLiteral("Hidden"), uno::Any(true));
    const uno::Reference<lang::XComponent> document =
        desktop->loadComponentFromURL(ToOUString(OfficeFileUrl(fileName)), "_blank", 0, {&hidden, 1});
    DocumentCloser closer(document);
    // Each call prints to the same name, so the texts are read out before the function returns.
    const QString pdf = QDir(folder).filePath(QStringLiteral("printed.pdf"));
    const beans::PropertyValue asPdf =
        MakeCalcPropertyValue(QStringLiteral("FilterName"), uno::Any(rtl::OUString("writer_pdf_Export")));
    uno::Reference<frame::XStorable>(document, uno::UNO_QUERY_THROW)->storeToURL(ToOUString(OfficeFileUrl(pdf)), {&asPdf, 1});
    QStringList pages;
    // The number of pages is not known beforehand: pdftotext is asked for one page at a time and
    // fails on the first page past the end, which finishes the list. If the tool cannot be run at
    // all, the list is empty and the caller's page count check fails.
    for (int page = 1;; ++page) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                 QString::number(page), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        if (!text.waitForFinished() || text.exitCode() != 0)
            return pages;
        pages.append(QString::fromUtf8(text.readAllStandardOutput()));
    }
}

TEST_F(ReportOfficeExportTest, SpreadsheetsHoldThePagesTextsInTheirCells)
{
    // The filters are created by name below, which works only once they are registered.
    RegisterOfficeReportExports();
    const PreparedReport report = ThreePageTable();
    for (const char *name : {"XLS", "ODS"}) {
        SCOPED_TRACE(name);
        const auto filter = CreateReportExportFilter(QString::fromLatin1(name));
        ASSERT_TRUE(filter);
        filter->SetShowDialog(false);
        filter->SetDefaultPath(folder.path());
        // The name has no folder; the file must land in the default path set just before.
        filter->SetFileName(QStringLiteral("12_5") + filter->Extension());
        QList<int> progress;
        // Collects the page numbers reported, which must come once for each page and in order.
        filter->SetProgress([&](int page, int) { progress.append(page); });
        ASSERT_TRUE(filter->Export(report));
        EXPECT_EQ(progress, QList<int>({1, 2, 3}));
        const QString written = folder.filePath(QStringLiteral("12_5") + filter->Extension());
        EXPECT_EQ(SheetRows(written), ExpectedSheet);
    }
    // Hidden entries are listed too, so a temporary or lock file left behind would fail the test.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("12_5.ods"), QStringLiteral("12_5.xls")}));
}

TEST_F(ReportOfficeExportTest, TextDocumentsHoldEachPagesTexts)
{
    const PreparedReport report = ThreePageTable();
    OdtExport odt;
    RtfExport rtf;
    // Both filters get the same report and the same checks through their common base class.
    for (ReportExportFilter *filter : std::initializer_list<ReportExportFilter *>{&odt, &rtf}) {
        SCOPED_TRACE(filter->Name().toStdString());
        filter->SetShowDialog(false);
        filter->SetFileName(folder.filePath(QStringLiteral("offer") + filter->Extension()));
        ASSERT_TRUE(filter->Export(report, QStringLiteral("Предложение")));
        const QStringList printed = PageTexts(filter->FileName(), folder.path());
        // Each report page must stay one printed page, with nothing running over onto a fourth.
        ASSERT_EQ(printed.size(), 3);
        for (int row = 0; row < ExpectedSheet.size(); ++row) {
            // Pages one and two have four rows each and the third has five: row 12 gives 12 / 4 =
            // 3, which is held to index 2.
            const QString &page = printed[std::min(row / 4, 2)];
            qsizetype at = 0;
            for (const QString &cell : ExpectedSheet[row]) {
                if (cell.isEmpty())
                    continue;
                const qsizetype found = page.indexOf(cell, at);
                EXPECT_GE(found, 0) << cell.toStdString() << " in\n" << page.toStdString();
                // The search for the next cell starts where this one was found, so the texts of a
                // row must come in their order from left to right. The maximum keeps a text that
                // was not found, at -1, from moving the start back.
                at = std::max(at, found);
            }
        }
    }
}

TEST_F(ReportOfficeExportTest, AFailureLeavesNoFile)
{
    const PreparedReport report = ThreePageTable();
    // A plain file in the place of a folder makes "file/offer.ods" impossible to write. It is also
    // the one entry that may remain at the end.
    QFile blocker(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const OfficeOptions working = CurrentOfficeOptions();
    // The unusable program is set for all cases, so a write error instead of the start error
    // proves that the check came before the office was started.
    OfficeOptions broken = working;
    broken.Program = QStringLiteral("/nonexistent/soffice");
    SetOfficeOptions(broken);
    // The folder is checked before the office starts, and so is the text the
    // office is to read (a full disk cuts it short); an office that does not
    // start gives its start error.
    const struct {
        const char *Target;
        bool FullDisk;
        const char *Message;
    } cases[] = {
        {"missing/offer.xls", false, "{Не удалось записать файл %s}"},
        {"file/offer.ods", false, "{Не удалось записать файл %s}"},
        {"offer.odt", true, "{Не удалось записать файл %s}"},
        {"offer.xls", false, "{Ошибка запуска Calc. Переустановите LibreOffice!}\n\r\n\r%s"},
        {"offer.odt", false, "{Ошибка запуска Calc. Переустановите LibreOffice!}\n\r\n\r%s"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Target);
        const QString target = QString::fromLatin1(c.Target);
        // The ending of the target selects the filter, with XLS for whatever is neither .odt nor
        // .ods.
        const auto filter = target.endsWith(QLatin1String(".odt"))   ? std::unique_ptr<ReportExportFilter>(new OdtExport)
                            : target.endsWith(QLatin1String(".ods")) ? std::unique_ptr<ReportExportFilter>(new OdsExport)
                                                                     : std::unique_ptr<ReportExportFilter>(new XlsExport);
        filter->SetShowDialog(false);
        filter->SetFileName(folder.filePath(target));
        try {
            // The limit is set only for the case that asks for it. The optional lives inside the
            // try block, so it is lifted before the handler runs, however the export ends.
            std::optional<FullDiskAt> full;
            if (c.FullDisk)
                full.emplace(4096);
            filter->Export(report);
            ADD_FAILURE() << "exported";
        } catch (const Exception &error) {
            // The raw message keeps its %s, so the comparison does not depend on the path or the
            // reason.
            EXPECT_EQ(error.RawMessage(), QString::fromUtf8(c.Message));
        }
    }
    // The options outlive the test, so the working ones return for the tests that follow. The
    // listing includes folders and hidden entries, which shows that "missing" was not created
    // either.
    SetOfficeOptions(working);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("file")});
}

// The line shapes the office took in, as their ends in whole millimetres.
// A text document hands out its shapes only through interfaces marked old.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
QList<QLine> LineShapes(const QString &fileName)
{
    const uno::Reference<frame::XDesktop2> desktop = frame::Desktop::create(OfficeContext(true));
    const beans::PropertyValue hidden = MakeCalcPropertyValue(QStringLiteral("Hidden"), uno::Any(true));
    const uno::Reference<lang::XComponent> document =
        desktop->loadComponentFromURL(ToOUString(OfficeFileUrl(fileName)), "_blank", 0, {&hidden, 1});
    DocumentCloser closer(document);
    const uno::Reference<drawing::XDrawPage> page =
        uno::Reference<drawing::XDrawPageSupplier>(document, uno::UNO_QUERY_THROW)->getDrawPage();
    QList<QLine> lines;
    for (sal_Int32 i = 0; i < page->getCount(); ++i) {
        const uno::Reference<drawing::XShape> shape(page->getByIndex(i), uno::UNO_QUERY_THROW);
        // The page also holds other shapes, such as text frames, when the export makes them; only
        // lines count here.
        if (shape->getShapeType() != "com.sun.star.drawing.LineShape")
            continue;
        const awt::Point at = shape->getPosition();
        const awt::Size size = shape->getSize();
        // positions in hundredths of a millimetre
        const auto mm = [](sal_Int32 hundredths) { return qRound(hundredths / 100.0); };
        // Position and size describe a box, which is the line itself when it is horizontal or
        // vertical. A line at 2000 with a width of 10000 ends at 12000, so 120 mm; rounding
        // absorbs small losses from unit conversion.
        lines.append(QLine(mm(at.X), mm(at.Y), mm(at.X + size.Width), mm(at.Y + size.Height)));
    }
    return lines;
}
#pragma GCC diagnostic pop

TEST_F(ReportOfficeExportTest, FramesWithSomeSidesKeepThemAsLines)
{
    PreparedReport report;
    PreparedPage page;
    page.Size = QSizeF(210, 297) * UnitsPerMillimetre;
    PreparedObject memo = Memo(report, 20, 30, 100, QStringLiteral("Итого"));
    // Works on a copy of the style and asks the report for a style with the new sides, instead of
    // changing the one the memo was given.
    PreparedStyle style = *memo.Style;
    style.Frame.Sides = FrameTop | FrameBottom;
    memo.Style = report.Style(style);
    page.Objects.append(memo);
    report.AddPage(page);
    OdtExport odt;
    RtfExport rtf;
    for (ReportExportFilter *filter : std::initializer_list<ReportExportFilter *>{&odt, &rtf}) {
        SCOPED_TRACE(filter->Name().toStdString());
        filter->SetShowDialog(false);
        filter->SetFileName(folder.filePath(QStringLiteral("sides") + filter->Extension()));
        ASSERT_TRUE(filter->Export(report));
        QList<QLine> lines = LineShapes(filter->FileName());
        // The order of shapes on the page is not relied on, so the lines are sorted from top to
        // bottom. The memo starts at 20, 30 and measures 100 by 6 mm, so its top lies at 30, its
        // bottom at 36, and both run from 20 to 120. Any line for the left or right side would
        // break the equality.
        std::sort(lines.begin(), lines.end(), [](const QLine &a, const QLine &b) { return a.y1() < b.y1(); });
        EXPECT_EQ(lines, QList<QLine>({QLine(20, 30, 120, 30), QLine(20, 36, 120, 36)}));
    }
}

TEST_F(ReportOfficeExportTest, IntoAStreamGoesTheWholeDocument)
{
    OdsExport ods;
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // With a stream set, the export gets no file name; the buffer must already be open for
    // writing.
    ods.SetStream(&buffer);
    ASSERT_TRUE(ods.Export(ThreePageTable()));
    EXPECT_TRUE(buffer.data().startsWith("PK")); // a zipped OpenDocument
    // An OpenDocument package stores its type uncompressed, so the text can be found in the raw
    // bytes without unpacking.
    EXPECT_TRUE(buffer.data().contains("application/vnd.oasis.opendocument.spreadsheet"));
}

} // namespace
