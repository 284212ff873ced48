/*
 * Exports a prepared three-page report through the PDF, JPEG, PNG, TIFF and HTML filters and reads
 * the results back to compare them with goldens or with the prepared pages. OfferPainting feeds
 * two hook-driven sources into a template and prepares it before each of its tests; the filters
 * then read the prepared pages and write to a temporary folder or a stream. Failing targets, the
 * order of dialog, hook and progress calls, and the filter registry are checked too. The tests
 * without the fixture build what they need by hand, down to painting one barcode and counting its
 * dark pixels.
 */
#include "pdf_golden.h"

#include "common/test_support.h"
#include "platform/errors.h"
#include "platform/report/export_html.h"
#include "platform/report/export_image.h"
#include "platform/report/export_pdf.h"
#include "platform/report/export_tiff.h"
#include "platform/report/export_registry.h"
#include "platform/report/report.h"
#include "platform/report/report_barcode.h"
#include "platform/report/report_data_source.h"
#include "platform/report/report_fonts.h"
#include "platform/report/report_measure.h"
#include "platform/report/report_painter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace {

// The EXPECT marks the test as failed when the file does not open but lets the caller go on, then
// with empty bytes.
QByteArray FileBytes(const QString &fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

// One order of 80 window rows: a title with a picture, a turned memo, shapes
// and one barcode of each kind, framed rows, a summary, on three pages.
class OfferPainting : public testing::Test {
protected:
    // The values depend only on the field and the current row, so each preparation gives the
    // goldens the same pages. Row 5, the sixth, is named 950×1400 with 3 sashes, has QTY 2 and
    // answers any other field with 2 * (12000 + 750) = 25500.
    void SetUp() override
    {
        orders.SetRecordCount(1);
        orders.SetOnValue([](const QString &field) {
            if (field == QLatin1String("CLIENT"))
                return QVariant(QStringLiteral("ООО «Светлый дом»"));
            return field == QLatin1String("LABEL") ? QVariant(QStringLiteral("A1Z31")) : QVariant(101);
        });
        items.SetRecordCount(80);
        // The source announces a row here and asks for its values in separate calls, so the row
        // number has to be kept in between.
        items.SetOnMove([this](int record) { item = record; });
        items.SetOnValue([this](const QString &field) {
            if (field == QLatin1String("NAME"))
                return QVariant(QStringLiteral("Окно ПВХ %1×1400, %2 створки").arg(900 + 10 * item).arg(1 + item % 3));
            if (field == QLatin1String("QTY"))
                return QVariant(1 + item % 4);
            return QVariant((1 + item % 4) * (12000 + 150 * item));
        });
        report.AddDataSource(&orders);
        report.AddDataSource(&items);
        report.LoadTemplate(ReadFixture(QStringLiteral("reports/offer_paint.fr3")));
        report.PrepareReport();
    }

    QString Target(const QString &name) const { return dir.filePath(name); }

    // Each test gets a new fixture and with it an empty folder, removed at the end. Tests that
    // compare the folder's whole contents rely on this.
    QTemporaryDir dir;
    UserDataSource orders{QStringLiteral("Orders")};
    UserDataSource items{QStringLiteral("Items")};
    int item = 0;
    // Declared last and so destroyed first, while the sources whose addresses it was given, and
    // the row number their hooks read, still exist.
    Report report;
};

// Exports twice with one filter, first to a file and then to a stream. The second result is
// compared by its extracted text, so a difference in metadata between the two runs would not fail
// the test.
TEST_F(OfferPainting, PdfReadsBackAsItsGoldensWithTheReportNameAsTitle)
{
    ASSERT_EQ(report.Prepared().PageCount(), 3);
    PdfExportFilter pdf;
    pdf.SetShowDialog(false);
    pdf.SetFileName(Target(QStringLiteral("offer.pdf")));
    ASSERT_TRUE(pdf.Export(report));
    const QByteArray bytes = FileBytes(pdf.FileName());
    ExpectPdfTextGolden(QStringLiteral("offer_paint.txt"), bytes);
    ExpectPdfPageGoldens(QStringLiteral("offer_paint"), bytes);
    EXPECT_EQ(PdfInfo(bytes, QStringLiteral("Title")).toStdString(), "Коммерческое предложение");
    EXPECT_EQ(PdfInfo(bytes, QStringLiteral("Pages")).toStdString(), "3");

    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // The file name set earlier stays in the filter; the stream takes the output of this second
    // export.
    pdf.SetStream(&buffer);
    ASSERT_TRUE(pdf.Export(report));
    EXPECT_EQ(PdfText(buffer.data()), PdfText(bytes));
}

TEST_F(OfferPainting, ImageFiltersWriteAFileAPageNumberedFromOne)
{
    // The page number goes before the last suffix only: offer.v2.png becomes offer.v2_1.png,
    // keeping the inner dot. The second name also carries a folder, which is resolved against the
    // default path.
    const struct {
        const char *Filter;
        const char *FileName;
        QStringList Written;
    } cases[] = {
        {"JPEG", "offer.jpg", {"offer_1.jpg", "offer_2.jpg", "offer_3.jpg"}},
        {"PNG", "sub/offer.v2.png", {"offer.v2_1.png", "offer.v2_2.png", "offer.v2_3.png"}},
    };
    // The folder has to be there beforehand, because a filter does not create a missing one but
    // throws.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Filter);
        const auto filter = CreateReportExportFilter(QString::fromLatin1(c.Filter));
        ASSERT_TRUE(filter);
        filter->SetShowDialog(false);
        filter->SetDefaultPath(dir.path());
        filter->SetFileName(QString::fromLatin1(c.FileName));
        ASSERT_TRUE(filter->Export(report));
        const QDir folder = QFileInfo(filter->TargetFileName()).dir();
        // Only files are listed, so the folder "sub" does not disturb the JPEG case, which writes
        // beside it. The comparison is of the whole list, so a stray file would fail it.
        EXPECT_EQ(folder.entryList(QDir::Files, QDir::Name), c.Written);
        const QImage first(folder.filePath(c.Written.first()));
        // One page unit becomes one pixel, with the page size rounded to whole pixels.
        EXPECT_EQ(first.size(), report.Prepared().Page(0).Size.toSize());
        // A pixel near the corner shows that the sheet was filled with opaque white before
        // anything was painted on it.
        EXPECT_EQ(first.pixelColor(2, 2), QColor(Qt::white));

        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        filter->SetStream(&buffer);
        ASSERT_TRUE(filter->Export(report));
        // The stream is decoded as a single image, so this checks the size of one page and says
        // nothing of the others.
        EXPECT_EQ(QImage::fromData(buffer.data()).size(), first.size());
    }
}

struct TiffPage {
    QSize Size;
    int Inked = 0; // pixels darker than light grey
};

// Collects size and ink of each directory in the file, one directory being one page. A file that
// cannot be opened is reported and gives an empty list, which the caller's check of the page count
// then stops at.
QList<TiffPage> ReadTiff(const QString &fileName)
{
    QList<TiffPage> pages;
    TIFF *tiff = TIFFOpen(fileName.toLocal8Bit().constData(), "r");
    if (!tiff) {
        ADD_FAILURE() << "not a TIFF: " << fileName.toStdString();
        return pages;
    }
    // TIFFOpen has already read the first directory, so the body runs before TIFFReadDirectory
    // moves on; a plain while loop would skip page 1. The call returns 0 after the last directory.
    do {
        uint32_t width = 0;
        uint32_t height = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
        // The cast comes before the multiplication, so the product is formed in size_t and not in
        // 32 bits. TIFFReadRGBAImage fills one 32-bit value for each pixel.
        std::vector<uint32_t> raster(size_t(width) * height);
        EXPECT_TRUE(TIFFReadRGBAImage(tiff, width, height, raster.data(), 0));
        TiffPage page{QSize(int(width), int(height))};
        // Only the red channel is looked at: black text with red 0 counts, white paper with red
        // 255 does not. The raster starts at the bottom row, which makes no difference to a count.
        for (uint32_t pixel : raster)
            page.Inked += TIFFGetR(pixel) < 160 ? 1 : 0;
        pages.append(page);
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    return pages;
}

// Unlike the PDF test, this one wants the file and the stream to be equal byte for byte.
TEST_F(OfferPainting, TiffHoldsEveryPageInItsSizeInOneFile)
{
    TiffExport tiff;
    tiff.SetShowDialog(false);
    tiff.SetFileName(Target(QStringLiteral("offer.tif")));
    ASSERT_TRUE(tiff.Export(report));
    const QList<TiffPage> pages = ReadTiff(tiff.FileName());
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pages[i].Size, report.Prepared().Page(i).Size.toSize());
        EXPECT_GT(pages[i].Inked, 1000); // the page's text and rules, not a blank sheet
    }
    QFile stream(Target(QStringLiteral("stream.tif")));
    ASSERT_TRUE(stream.open(QIODevice::WriteOnly));
    tiff.SetStream(&stream);
    ASSERT_TRUE(tiff.Export(report));
    // Closing flushes what QFile still buffers; FileBytes opens the file a second time and could
    // otherwise read a shortened one.
    stream.close();
    EXPECT_EQ(FileBytes(stream.fileName()), FileBytes(tiff.FileName()));
}

// The memos of each page block of the web page: their text with the place it
// stands at, in millimetres.
QList<QStringList> HtmlMemos(const QString &html)
{
    QList<QStringList> pages;
    // The lazy match ends a page at the first closing div that stands at the start of a line. The
    // memos' own closing tags must therefore not start a line, or the block would be cut short.
    static const QRegularExpression block(QStringLiteral("<div class=\"page\"[^>]*>(.*?)\n</div>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Captures left, top and text. The style has to begin with left and then top, both in
    // millimetres, for a memo to be found at all.
    static const QRegularExpression memo(
        QStringLiteral("<div class=\"memo\" style=\"left:([0-9.]+)mm;top:([0-9.]+)mm;[^\"]*\"><span>(.*?)</span>"),
        QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch &page : block.globalMatch(html)) {
        QStringList memos;
        for (const QRegularExpressionMatch &m : memo.globalMatch(page.captured(1)))
            memos.append(m.captured(3) + QStringLiteral(" @") + m.captured(1) + QLatin1Char(',') + m.captured(2));
        // A page without memos still adds its empty list, so the index in the result stays the
        // page's index.
        pages.append(memos);
    }
    return pages;
}

// The expected lists are built from the prepared pages in the same form as HtmlMemos returns,
// "text @left,top", so one comparison covers text, place, order and the split into pages.
TEST_F(OfferPainting, HtmlHoldsEachPagesTextsInOrderAtTheirPlaces)
{
    HtmlExport html;
    html.SetShowDialog(false);
    html.SetFileName(Target(QStringLiteral("offer.html")));
    ASSERT_TRUE(html.Export(report));
    const QString written = QString::fromUtf8(FileBytes(html.FileName()));
    EXPECT_TRUE(written.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_TRUE(written.contains(QStringLiteral("<title>Коммерческое предложение</title>")));

    QList<QStringList> expected;
    int pictures = 0;
    for (const PreparedPage &page : report.Prepared().Pages()) {
        QStringList memos;
        for (const PreparedObject &object : page.Objects) {
            pictures += object.Kind == ReportObjectKind::Memo ? 0 : 1;
            // The text is escaped as in the page source, so & is compared as &amp;. Positions go
            // from units to millimetres with two decimals, 10 mm giving "10.00"; the comparison is
            // of strings, so the number of decimals must match too.
            if (object.Kind == ReportObjectKind::Memo)
                memos.append(object.Text.toHtmlEscaped() + QStringLiteral(" @") +
                             QString::number(object.Rect.left() / UnitsPerMillimetre, 'f', 2) + QLatin1Char(',') +
                             QString::number(object.Rect.top() / UnitsPerMillimetre, 'f', 2));
        }
        expected.append(memos);
    }
    EXPECT_EQ(HtmlMemos(written), expected);
    // Guards against two equally empty sides: the client's name must really be among the first
    // page's memos.
    EXPECT_TRUE(expected.first().join(QLatin1Char('\n')).contains(QStringLiteral("ООО «Светлый дом»")));
    // The logo, the shapes and the barcodes come inside the page.
    EXPECT_EQ(written.count(QStringLiteral("src=\"data:image/")), pictures);
}

// Runs five filters against two bad targets each: a folder that does not exist, and a path that
// uses a plain file as its folder. The last check finds just that plain file, so neither a partial
// export nor a new folder is left behind.
TEST_F(OfferPainting, AnUnwritableTargetGivesAnErrorAndNoFile)
{
    QFile blocker(Target(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const char *name : {"PDF", "JPEG", "PNG", "TIFF", "HTML"}) {
        for (const QString &target :
             {Target(QStringLiteral("missing/offer.out")), Target(QStringLiteral("file/offer.out"))}) {
            SCOPED_TRACE(std::string(name) + " " + target.toStdString());
            const auto filter = CreateReportExportFilter(QString::fromLatin1(name));
            filter->SetShowDialog(false);
            filter->SetFileName(target);
            try {
                filter->Export(report);
                ADD_FAILURE() << "exported";
            } catch (const EFileError &error) {
                EXPECT_TRUE(error.Summary().startsWith(QStringLiteral("{Не удалось записать файл")));
                EXPECT_TRUE(error.Summary().contains(QStringLiteral("offer")));
            }
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("file")});
}

// Page 1 is written before page 2 meets the folder of the same name and throws. Only that folder
// may remain: offer_1.png has to be removed again, and offer_3.png must not appear.
TEST_F(OfferPainting, AnImageExportFailingMidwayTakesBackItsEarlierPages)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("offer_2.png"))); // page 2's name taken by a folder
    ImageExportFilter png(ImageExportFilter::Format::Png);
    png.SetShowDialog(false);
    png.SetFileName(Target(QStringLiteral("offer.png")));
    EXPECT_THROW(png.Export(report), EFileError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("offer_2.png")});
}

TEST_F(OfferPainting, TheDialogAnswersBeforeTheBeginHookAndProgressFollowsThePages)
{
    PdfExportFilter pdf;
    QStringList calls;
    pdf.SetOnBeginExport([&](ReportExportFilter &filter) { calls.append(filter.Name()); });
    pdf.SetProgress([&](int page, int count) { calls.append(QStringLiteral("%1/%2").arg(page).arg(count)); });
    // The refusal must come first. After the accepted round chosen.pdf exists, and the check that
    // a refused export leaves no file could not hold.
    for (bool accept : {false, true}) {
        // accept is captured by value because the filter keeps this function after the loop
        // variable is gone.
        pdf.SetDialog([&, accept](ReportExportFilter &filter) {
            calls.append(QStringLiteral("dialog"));
            filter.SetFileName(Target(QStringLiteral("chosen.pdf")));
            return accept;
        });
        EXPECT_EQ(pdf.Export(report), accept);
        EXPECT_EQ(QFile::exists(Target(QStringLiteral("chosen.pdf"))), accept);
    }
    pdf.SetShowDialog(false);
    pdf.SetShowProgress(false);
    pdf.SetFileName(Target(QStringLiteral("quiet.pdf")));
    EXPECT_TRUE(pdf.Export(report));
    // The refused round adds only its "dialog"; the accepted one adds the dialog, the hook and
    // three progress steps. With dialog and progress off, the last export still calls the begin
    // hook.
    EXPECT_EQ(calls, QStringList({QStringLiteral("dialog"), QStringLiteral("dialog"), QStringLiteral("PDF"),
                                  QStringLiteral("1/3"), QStringLiteral("2/3"), QStringLiteral("3/3"),
                                  QStringLiteral("PDF")}));
}

// Points are millimetres / 25.4 * 72: 297 gives 841.9 and is shown as 842, 100 gives 283.5 and is
// shown as 283. The pages hold no objects, so the size can come only from the page.
TEST(PdfExport, EachPageKeepsItsOwnSize)
{
    const struct {
        QSizeF Millimetres;
        const char *Points;
    } cases[] = {
        {{297, 210}, "842 x 595 pts (A4)"},
        {{100, 60}, "283 x 170 pts"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Points);
        PreparedReport pages;
        PreparedPage page;
        page.Size = c.Millimetres * UnitsPerMillimetre;
        pages.AddPage(page);
        QBuffer buffer;
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        PdfExportFilter pdf;
        pdf.SetStream(&buffer);
        ASSERT_TRUE(pdf.Export(pages));
        EXPECT_EQ(PdfInfo(buffer.data(), QStringLiteral("Page size")).toStdString(), c.Points);
    }
}

TEST(ReportExportRegistry, ListsTheBuiltInFiltersAndTakesNewOnes)
{
    QStringList names;
    for (const ReportExportFilterEntry &entry : ReportExportFilters())
        names.append(entry.Name);
    // Only the first five are compared, so filters registered later by others do not break the
    // test.
    EXPECT_EQ(names.mid(0, 5), QStringList({QStringLiteral("PDF"), QStringLiteral("JPEG"), QStringLiteral("PNG"),
                                            QStringLiteral("TIFF"), QStringLiteral("HTML")}));
    EXPECT_EQ(CreateReportExportFilter(QStringLiteral("jpeg"))->Extension(), QStringLiteral(".jpg"));
    EXPECT_EQ(CreateReportExportFilter(QStringLiteral("XLS")), nullptr);

    // Registering a known name in another case replaces the entry where it stands: the new caption
    // is first in the list, and "PDF" now creates the PNG filter.
    RegisterReportExportFilter({QStringLiteral("pdf"), QStringLiteral("{Другой PDF}"),
                                [] { return std::make_unique<ImageExportFilter>(ImageExportFilter::Format::Png); }});
    EXPECT_EQ(ReportExportFilters().first().Caption, QStringLiteral("{Другой PDF}"));
    EXPECT_EQ(CreateReportExportFilter(QStringLiteral("PDF"))->Extension(), QStringLiteral(".png"));
    // The registry outlives the test, so a PDF filter is put back; later tests in the same process
    // would otherwise get PNG files under that name.
    RegisterReportExportFilter({QStringLiteral("PDF"), QStringLiteral("{Документ PDF}"),
                                [] { return std::make_unique<PdfExportFilter>(); }});
}

TEST(ReportFonts, OfficeFacesPrintWithTheLiberationFaces)
{
    const struct {
        const char *Template, *Printed;
    } faces[] = {
        {"Arial", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"DejaVu Sans", "DejaVu Sans"},
    };
    for (const auto &face : faces) {
        SCOPED_TRACE(face.Template);
        EXPECT_EQ(ReportFontFamily(QString::fromLatin1(face.Template)), QString::fromLatin1(face.Printed));
        ReportFont font;
        font.Family = QString::fromLatin1(face.Template);
        // QFontInfo tells the face really found and not the one asked for, so this line needs the
        // Liberation and DejaVu fonts installed.
        EXPECT_EQ(QFontInfo(ReportQFont(font)).family(), QString::fromLatin1(face.Printed));
    }
}

// Dark pixels of an object painted alone on white, inside and on its border.
struct Ink {
    int Inside = 0;
    // Also takes dark pixels beyond the object's rectangle, not just those on its edge.
    int Border = 0;
};

Ink PaintAlone(const PreparedObject &object)
{
    PreparedPage page;
    page.Size = QSizeF(120, 80);
    page.Objects = {object};
    QImage image(page.Size.toSize(), QImage::Format_RGB32);
    // A new QImage has undefined contents, so without the fill its pixels could count as ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, page, 1);
    painter.end();
    Ink ink;
    const QRect border = object.Rect.toRect();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) >= 128)
                continue;
            // The inner area starts two pixels in from each edge. For a rectangle at 10,10 of 100
            // by 60 it covers x 12 to 107 and y 12 to 67, so a frame line on the edge counts as
            // Border.
            if (border.adjusted(2, 2, -2, -2).contains(x, y))
                ++ink.Inside;
            else
                ++ink.Border;
        }
    return ink;
}

TEST(ReportBarcodes, ATextTheSymbologyCannotHoldLeavesAnEmptyFrame)
{
    // An EAN-13 text may come with or without its check digit. For 460123456789 the odd places sum
    // to 24 and the even ones to 31, and 24 + 3 * 31 = 117 needs a 3 to reach 120; so the ending 3
    // is valid and 0 is not. The kind is also accepted as "ean-13", while an unknown kind makes
    // any text invalid.
    const struct {
        const char *Kind, *Text;
        bool Valid;
    } cases[] = {
        {"Code128", "A1Z31", true},
        {"EAN13", "460123456789", true},
        {"ean-13", "4601234567893", true},
        {"EAN13", "4601234567890", false}, // wrong check digit
        {"EAN13", "46012345678A", false},
        {"QR", "Заказ 101, изделие 3", true},
        {"Code128", "", false},
        {"Aztec", "A1Z31", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Kind) + " " + c.Text);
        EXPECT_EQ(ReportBarcode(QString::fromLatin1(c.Kind), QString::fromUtf8(c.Text)).IsValid(), c.Valid);
        PreparedObject object;
        object.Kind = ReportObjectKind::Barcode;
        object.BarcodeKind = QString::fromLatin1(c.Kind);
        object.Text = QString::fromUtf8(c.Text);
        object.Rect = QRectF(10, 10, 100, 60);
        const Ink ink = PaintAlone(object);
        EXPECT_EQ(ink.Inside > 500, c.Valid) << ink.Inside;
        // a text it cannot hold leaves a frame; no text at all, no box
        if (!c.Valid) {
            // A line one pixel wide round 100 by 60 has about 320 pixels, hence the limit of 300.
            // Valid barcodes are left out, as their border ink is not fixed here.
            EXPECT_EQ(ink.Border > 300, *c.Text != '\0') << ink.Border;
        }
    }
}

TEST_F(OfferPainting, ABadBarcodeDoesNotStopTheExport)
{
    PreparedObject wrong;
    wrong.Kind = ReportObjectKind::Barcode;
    wrong.BarcodeKind = QStringLiteral("EAN13");
    wrong.Text = QStringLiteral("ABC");
    wrong.Rect = QRectF(40, 700, 150, 60);
    // The page is copied, so the bad object does not get into the fixture's prepared report.
    PreparedPage first = report.Prepared().Page(0);
    first.Objects.append(wrong);
    PreparedReport withWrong;
    withWrong.AddPage(first);
    PdfExportFilter pdf;
    pdf.SetShowDialog(false);
    pdf.SetFileName(Target(QStringLiteral("wrong.pdf")));
    ASSERT_TRUE(pdf.Export(withWrong));
    // The page's other text must still be there: the bad barcode may cost only itself.
    EXPECT_TRUE(PdfText(FileBytes(pdf.FileName())).contains(QStringLiteral("Коммерческое предложение № 101")));
}

} // namespace
