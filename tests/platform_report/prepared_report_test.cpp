/*
 * Exercises PreparedReport as a container of pages and as a file format. SamplePage builds a page
 * whose style and picture entries belong to a given report, and Sample repeats it with rising page
 * numbers, so Numbers can tell from the header texts which pages survived an operation. File tests
 * compare reports through DumpPages, and the parameterized test feeds damaged bytes to a report
 * that already holds pages.
 */
#include "page_dump.h"

#include "common/test_support.h"
#include "platform/report/report_errors.h"
#include "platform/report/report_xml.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Only the PNG signature followed by text, not a picture that can be decoded; the tests compare it
// as bytes.
const QByteArray Png("\x89PNG\r\n\x1a\n-logo-");

// Leaves the style and the image unset, and names the band after its kind with a 1 behind it.
PreparedObject Object(ReportObjectKind kind, ReportBandKind band, int bandIndex, const QString &name, QRectF rect,
                      const QString &text = {})
{
    PreparedObject object;
    object.Kind = kind;
    object.Name = name;
    object.BandKind = band;
    object.BandName = QLatin1StringView(BandKindNames()[std::size_t(band)]) + QLatin1Char('1');
    object.BandIndex = bandIndex;
    object.Rect = rect;
    object.Text = text;
    return object;
}

// A page of an A4 offer: its number in the header, a picture, a framed row and a line.
PreparedPage SamplePage(PreparedReport &report, int number)
{
    PreparedStyle framed;
    framed.Font.Family = QStringLiteral("DejaVu Sans");
    framed.Frame.Sides = FrameAll;
    PreparedPage page;
    page.Size = QSizeF(793.7, 1122.5);
    page.Margins = QMarginsF(37.8, 37.8, 37.8, 37.8);
    page.Objects = {
        Object(ReportObjectKind::Memo, ReportBandKind::PageHeader, 0, QStringLiteral("Number"), {0, 0, 200, 18.9},
               QStringLiteral("Страница %1").arg(number)),
        Object(ReportObjectKind::Picture, ReportBandKind::PageHeader, 0, QStringLiteral("Logo"), {600, 0, 100, 50}),
        Object(ReportObjectKind::Memo, ReportBandKind::Data, 1, QStringLiteral("Row"), {0, 60, 718.1, 18.9},
               QStringLiteral("Окно ПВХ\n1200 × 1400")),
        Object(ReportObjectKind::Line, ReportBandKind::PageFooter, 2, QStringLiteral("Rule"), {0, 1000, 718.1, 0}),
    };
    // Tests address these objects by position: 0 is the number, 1 the logo, 2 the row and 3 the
    // line. Style and image entries come from the report passed in, which is why Sample adds the
    // page to that same report.
    page.Objects[0].Style = report.Style({});
    page.Objects[1].Image = report.Image(Png);
    page.Objects[2].Style = report.Style(framed);
    return page;
}

// The second argument is the number of the first page, so Sample(2, 4) holds pages 4 and 5.
PreparedReport Sample(int pages, int first = 1)
{
    PreparedReport report;
    for (int i = 0; i < pages; ++i)
        report.AddPage(SamplePage(report, first + i));
    return report;
}

// The header texts of the pages, in order.
QStringList Numbers(const PreparedReport &report)
{
    // The number is whatever follows the first space of the first object's text, so that object
    // must remain the header memo.
    QStringList numbers;
    for (const PreparedPage &page : report.Pages())
        numbers.append(page.Objects[0].Text.section(QLatin1Char(' '), 1));
    return numbers;
}

TEST(PreparedReport, DeletesAppendsAndCopiesPages)
{
    PreparedReport report = Sample(5);
    report.DeleteFirstPages(2);
    EXPECT_EQ(Numbers(report), (QStringList{"3", "4", "5"}));

    PreparedReport copies;
    // Page indexes count from zero, so 0 and 2 pick the pages numbered 1 and 3.
    copies.CopyPages(Sample(4), {0, 2});
    EXPECT_EQ(Numbers(copies), (QStringList{"1", "3"}));
    // The source has three pages, so index 3 is one past its end. The refused copy leaves the two
    // pages already held.
    EXPECT_THROW(copies.CopyPages(report, {3}), ERangeError);
    EXPECT_EQ(copies.PageCount(), 2);

    report.AppendPages(copies);
    // Appending a report to itself must take the pages present at the start: five pages become
    // ten.
    report.AppendPages(report);
    EXPECT_EQ(Numbers(report), (QStringList{"3", "4", "5", "1", "3", "3", "4", "5", "1", "3"}));

    // Asking for more pages than there are empties the report and does not throw.
    report.DeleteFirstPages(100);
    EXPECT_EQ(report.PageCount(), 0);
}

// Pages gathered from several reports still hold each look and picture once.
TEST(PreparedReport, SharesStylesAndImages)
{
    PreparedReport report = Sample(3);
    report.AppendPages(Sample(2, 4));
    // The sample uses two looks, the default one and the framed one, and the pages appended from
    // another report bring equal entries that must merge with them.
    EXPECT_EQ(report.StyleCount(), 2);
    EXPECT_EQ(report.ImageCount(), 1);
    // Compares pointers: the first page and the last appended one share the same image entry, not
    // just equal bytes.
    EXPECT_EQ(report.Page(0).Objects[1].Image, report.Page(4).Objects[1].Image);
    EXPECT_EQ(report.ToBytes().count("<Image "), 1);
    EXPECT_EQ(report.ToBytes().count("<Style"), 2);
}

TEST(PreparedReport, WalksMemosOfTheLastPageHeader)
{
    PreparedReport report = Sample(1);
    // The header also holds the logo at index 1, but only memos are listed.
    EXPECT_EQ(report.Page(0).MemosOfLastBand(ReportBandKind::PageHeader), (QList<qsizetype>{0}));
    EXPECT_TRUE(report.Page(0).MemosOfLastBand(ReportBandKind::Title).isEmpty());

    // Band index 3 makes this a second page header after the one with index 0, so its memo alone
    // is listed afterwards. The rectangle starts with width 0 and leaves the width to AddMemo.
    PreparedObject credit = Object(ReportObjectKind::Memo, ReportBandKind::PageHeader, 3, QStringLiteral("Credit"),
                                   {10, 900, 0, 15.0943}, QStringLiteral("Brelmox"));
    PreparedStyle small;
    small.Font.Size = 6;
    credit.Style = report.Style(small);
    const qsizetype index = report.AddMemo(0, credit, true);
    EXPECT_EQ(report.Page(0).MemosOfLastBand(ReportBandKind::PageHeader), (QList<qsizetype>{index}));

    // Automatic width follows the text.
    credit.Text = QStringLiteral("Brelmox Brelmox");
    const qsizetype wider = report.AddMemo(0, credit, true);
    const double narrow = report.Page(0).Objects[index].Rect.width();
    EXPECT_GT(narrow, 10);
    // The text is doubled, so the width should about double; 1.8 leaves room for rounding.
    EXPECT_GT(report.Page(0).Objects[wider].Rect.width(), 1.8 * narrow);

    // The later object goes first, because removing the earlier one would shift the index of the
    // later. Four sample objects remain, which makes index 4 the first invalid one.
    report.RemoveObject(0, wider);
    report.RemoveObject(0, index);
    EXPECT_EQ(report.Page(0).Objects.size(), 4);
    EXPECT_THROW(report.RemoveObject(0, 4), ERangeError);
    // The report has a single page, so page 1 does not exist.
    EXPECT_THROW(report.AddMemo(1, credit, false), ERangeError);
}

TEST(PreparedReportFile, RoundTripsThroughFilesStreamsAndZlib)
{
    const PreparedReport report = Sample(2);
    // The golden pins the dump itself first; the comparisons below then only need to match that
    // dump.
    ExpectGolden(QStringLiteral("sample_pages.txt"), DumpPages(report));

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("Готовый.fp3"));
    report.SaveToFile(fileName);
    PreparedReport loaded;
    loaded.LoadFromFile(fileName);
    EXPECT_EQ(DumpPages(loaded), DumpPages(report));
    EXPECT_EQ(loaded.ToBytes(), report.ToBytes());
    // The dump shows neither picture bytes nor styles, so these are checked on the loaded objects.
    EXPECT_EQ(loaded.Page(1).Objects[1].Image->Data, Png);
    EXPECT_EQ(loaded.Page(1).Objects[2].Style->Frame.Sides, FrameAll);

    QBuffer zlib;
    zlib.setData(qCompress(report.ToBytes()).mid(4)); // without Qt's length prefix
    zlib.open(QIODevice::ReadOnly);
    PreparedReport inflated;
    inflated.Load(zlib);
    EXPECT_EQ(DumpPages(inflated), DumpPages(report));
}

// Pages whose XML passes 64 MiB, the size of a long production run's report:
// what the writer writes, the reader reads.
TEST(PreparedReportFile, APreparedReportLargerThanSixtyFourMebibytesLoadsAgain)
{
    PreparedReport report;
    // The letter takes two bytes in UTF-8, so 524288 of them fill 1 MiB and seventy pages pass 64
    // MiB.
    const QString longText(512 * 1024, QChar(u'Ж'));
    for (int i = 0; i < 70; ++i) {
        PreparedPage page = SamplePage(report, i + 1);
        page.Objects[2].Text = longText;
        report.AddPage(page);
    }
    // Guards the test itself: with less XML the load below would prove nothing about the size.
    ASSERT_GT(report.ToBytes().size(), 64 * 1024 * 1024);

    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("Партия.fp3"));
    report.SaveToFile(fileName);
    PreparedReport loaded;
    loaded.LoadFromFile(fileName);
    ASSERT_EQ(loaded.PageCount(), 70);
    EXPECT_EQ(loaded.Page(69).Objects[2].Text, longText);
    EXPECT_EQ(Numbers(loaded), Numbers(report));
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
struct DamagedFile {
    const char *name;
    QByteArray bytes;
};

// GoogleTest finds this by argument type and prints the row's name in place of its raw bytes.
void PrintTo(const DamagedFile &row, std::ostream *os)
{
    *os << row.name;
}

class PreparedReportDamage : public testing::TestWithParam<DamagedFile> {};

// A damaged file is refused whole: the pages held before stay.
TEST_P(PreparedReportDamage, KeepsThePages)
{
    PreparedReport report = Sample(2);
    const QString before = DumpPages(report);
    // FAIL leaves the test at once, and an exception of another type escapes the catch and fails
    // the test as well.
    try {
        report.FromBytes(GetParam().bytes);
        FAIL() << "loaded";
    } catch (const EPreparedReportError &error) {
        EXPECT_EQ(error.RawMessage(), QString::fromUtf8(PreparedReportMessage));
    }
    EXPECT_EQ(DumpPages(report), before);
}

QByteArray Good()
{
    return Sample(2).ToBytes();
}

// Filled before main runs, so Good and ReadFixture are called during static initialization. Png
// must stay defined above this table, because the pages of Good use it. UnknownStyle names style 0
// where no style is listed. PastTheCap has well-formed markup around 257 pieces of 1 MiB of
// spaces, so its unpacked size is the only reason to refuse it.
const DamagedFile DamagedFiles[] = {
    {"Empty", {}},
    {"CutShort", Good().left(Good().size() / 2)},
    {"ZlibCutShort", qCompress(Good()).mid(4, 60)},
    {"BadZlib", QByteArray("\x78\x9c garbage that is no deflate stream")},
    {"WrongRoot", "<?xml version=\"1.0\"?><TfrxPreparedReport><Page/></TfrxPreparedReport>"},
    {"Template", ReadFixture(QStringLiteral("reports/every_object.fr3"))},
    {"UnknownStyle", "<PreparedReport version=\"1\"><Page><Memo style=\"0\"/></Page></PreparedReport>"},
    {"PastTheCap", DeflatedRepeat("<PreparedReport version=\"1\"><Page>", QByteArray(1 << 20, ' '), 257, "</Page></PreparedReport>")},
};

INSTANTIATE_TEST_SUITE_P(Table, PreparedReportDamage, testing::ValuesIn(DamagedFiles),
                         [](const testing::TestParamInfo<DamagedFile> &info) { return info.param.name; });

} // namespace
