/*
 * Checks reading and writing of report templates from three sides. One fixture is read and
 * compared field by field with known values, then written and read again, and a table of malformed
 * texts must each be refused with an error that names the line. The first check carries the round
 * trips, since a mistake shared by reader and writer would survive a round trip but not the
 * comparison with fixed values. The last test covers the number parsers alone.
 */
#include "platform/report/prepared_report.h"
#include "platform/report/report_errors.h"
#include "platform/report/report_template.h"
#include "platform/report/report_xml.h"

#include "common/test_support.h"

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Parses the fixture afresh on each call, so a test may change its copy without touching another
// test's.
ReportTemplate EveryObject()
{
    return ReadReportTemplate(ReadFixture(QStringLiteral("reports/every_object.fr3")));
}

TEST(ReportTemplate, ReadsTypedVariablesScriptAndPage)
{
    const ReportTemplate report = EveryObject();
    // Stops the test on a wrong count, because a missing variable makes FindVariable return null
    // and the lines below dereference its result.
    ASSERT_EQ(report.Variables.size(), 6);
    EXPECT_EQ(report.FindVariable(QStringLiteral("reportname"))->Value.toString(),
              QStringLiteral("Коммерческое предложение"));
    EXPECT_EQ(report.FindVariable(QStringLiteral("ImageIndex"))->Value, QVariant(qint64(12)));
    // 1.25 is exact in binary, so comparing for equality is sound here.
    EXPECT_EQ(report.FindVariable(QStringLiteral("Rate"))->Value, QVariant(1.25));
    EXPECT_EQ(report.FindVariable(QStringLiteral("Draft"))->Value, QVariant(true));
    EXPECT_EQ(report.FindVariable(QStringLiteral("Since"))->Value, QVariant(QDate(2026, 3, 1)));
    EXPECT_EQ(report.FindVariable(QStringLiteral("Missing")), nullptr);
    // A bare '<' is not allowed in XML text, so this shows that the script comes back as plain
    // Pascal, with its line break kept.
    EXPECT_TRUE(report.Script.contains(QStringLiteral("Memo1.Text := 'x < y';\nend;")));

    ASSERT_EQ(report.Pages.size(), 1);
    const ReportPage &page = report.Pages[0];
    EXPECT_EQ(page.Orientation, ReportOrientation::Landscape);
    // The size is held as the page lies: with Landscape the width is already the long side, so
    // nothing has to swap the two.
    EXPECT_EQ(page.PaperSize, QSizeF(297, 210));
    // QMarginsF takes left, top, right, bottom, so the top margin is 12.5 and the right one 8.
    EXPECT_EQ(page.Margins, QMarginsF(15, 12.5, 8, 9));
    EXPECT_EQ(page.Columns, 2);
    ASSERT_EQ(page.Bands.size(), 5);

    const ReportObject &memo = page.Bands[0].Objects[0];
    // The bracketed expression stays as typed, since reading a template evaluates nothing.
    EXPECT_EQ(memo.Text, QStringLiteral("{Заказ} № [Orders.\"NO\"]"));
    EXPECT_EQ(memo.Rect, QRectF(5, 2.5, 120, 8));
    // The extra parentheses are needed: the preprocessor would take the commas inside the braces
    // as further macro arguments.
    EXPECT_EQ(memo.Font, (ReportFont{QStringLiteral("DejaVu Sans"), 12, true, true, true, QColor(0x80, 0, 0)}));
    EXPECT_EQ(memo.Alignment, Qt::AlignHCenter | Qt::AlignBottom);
    EXPECT_FALSE(memo.WordWrap);
    EXPECT_TRUE(memo.AutoWidth);
    EXPECT_EQ(memo.Rotation, 90);
    EXPECT_EQ(memo.Frame, (ReportFrame{FrameLeft | FrameRight, 0.5, QColor(0, 0, 255)}));
    EXPECT_EQ(memo.Fill, QColor(0xff, 0xff, 0xe0));
    // The picture arrives as decoded bytes. The QByteArray is built up to the first zero byte,
    // which works because these eight bytes hold none.
    EXPECT_EQ(page.Bands[0].Objects[1].Image, QByteArray("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(page.Bands[0].Objects[2].PictureSource, ReportPictureSource::Field);
    EXPECT_EQ(page.Bands[0].Objects[3].FileName, QStringLiteral("stamp.png"));
    EXPECT_EQ(page.Bands[1].Objects[1].Shape, ReportShapeKind::Ellipse);
    EXPECT_FALSE(page.Bands[1].PrintOnFirstPage);

    // Bands nest: this one sits directly on the page and has five bands of its own, checked below.
    const ReportBand &master = page.Bands[2];
    EXPECT_TRUE(master.StartNewPage && master.CanGrow && master.CanShrink && master.KeepTogether);
    EXPECT_EQ(master.Columns, 3);
    EXPECT_EQ(master.Objects[0].Kind, ReportObjectKind::Barcode);
    EXPECT_EQ(master.Objects[0].BarcodeKind, QStringLiteral("EAN13"));
    ASSERT_EQ(master.Bands.size(), 5);
    EXPECT_EQ(master.Bands[1].Condition, QStringLiteral("Orders.\"CUSTOMER\""));
    EXPECT_EQ(master.Bands[2].DataSet, QStringLiteral("Items"));
}

// What the writer makes reads back to the same template, and writes the same bytes again.
TEST(ReportTemplate, WritesWhatItReads)
{
    const ReportTemplate report = EveryObject();
    // The bytes are compared with a second writing and not with the fixture, whose spelling may
    // differ from the writer's.
    const QByteArray written = WriteReportTemplate(report);
    EXPECT_EQ(ReadReportTemplate(written), report);
    EXPECT_EQ(WriteReportTemplate(ReadReportTemplate(written)), written);

    // The folder and its files are removed when this goes out of scope. The Cyrillic file name
    // shows that the path is not narrowed on the way.
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("Отчет.fr3"));
    SaveReportTemplateFile(report, fileName);
    EXPECT_EQ(LoadReportTemplateFile(fileName), report);
    // A file that is not there raises a file error, not the template error that bad content gives.
    EXPECT_THROW(LoadReportTemplateFile(folder.filePath(QStringLiteral("none.fr3"))), EFileError);
}

// Control characters that XML cannot hold (a pasted manual line break, a form
// feed, U+0001) come back from a saved template and from prepared pages.
TEST(ReportTemplate, KeepsControlCharactersThroughTheFile)
{
    // A hex escape swallows all hex digits after it, so what follows \x01 matters: here the
    // backslash of \f ends it.
    const QString text = QStringLiteral("Строка 1\vСтрока 2\x01\fконец");
    ReportTemplate report = EveryObject();
    report.Pages[0].Bands[0].Objects[0].Text = text;
    report.Script = QStringLiteral("begin\v ShowMessage('\x01'); end.");
    // Replaces the whole variable in the order name, type, value, so that a string value is tested
    // as well as element text.
    report.Variables[0] = {QStringLiteral("Note"), ReportVariableType::String, text};
    const ReportTemplate read = ReadReportTemplate(WriteReportTemplate(report));
    EXPECT_EQ(read.Pages[0].Bands[0].Objects[0].Text, text);
    EXPECT_EQ(read.Script, report.Script);
    EXPECT_EQ(read.Variables[0].Value, QVariant(text));

    // Prepared pages have a writer and a reader of their own, so the same text is sent through
    // them separately.
    PreparedReport pages;
    PreparedPage page;
    PreparedObject memo;
    memo.Text = text;
    page.Objects.append(memo);
    pages.AddPage(page);
    PreparedReport loaded;
    loaded.FromBytes(pages.ToFileBytes());
    EXPECT_EQ(loaded.Page(0).Objects[0].Text, text);
}

// One refused input. The name becomes part of the test name, so it must be unique and made of
// letters, digits or underscores. Lines count from 1.
struct BadTemplate {
    const char *name;
    const char *text;
    qint64 line;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadTemplate. Without it a failure would print the bytes of the struct.
void PrintTo(const BadTemplate &row, std::ostream *os)
{
    *os << row.name;
}

class ReportTemplateRefusal : public testing::TestWithParam<BadTemplate> {};

// Anything but our own template is refused with the line it stopped at.
TEST_P(ReportTemplateRefusal, NamesThePlace)
{
    const BadTemplate &row = GetParam();
    try {
        ReadReportTemplate(QByteArray(row.text));
        // Reached when the reader accepted the text, which is a failure for every row.
        FAIL() << "read";
    } catch (const EReportTemplateError &error) {
        // The main message is the same for all rows. What differs is kept apart in the line, the
        // column and the detail.
        EXPECT_EQ(error.RawMessage(), QString::fromUtf8(ReportTemplateMessage));
        EXPECT_EQ(error.Line(), row.line) << error.Detail().toStdString();
        EXPECT_GT(error.Column(), 0);
    }
}

const BadTemplate BadTemplates[] = {
    {"Empty", "", 1},
    {"NotXml", "begin end.", 1},
    {"ForeignRoot", "<?xml version=\"1.0\"?>\n<TfrxReport Version=\"6.0\">\n</TfrxReport>", 2},
    {"NoVersion", "<BrelmoxReport>\n</BrelmoxReport>", 1},
    {"FutureVersion", "<BrelmoxReport version=\"2\"/>", 1},
    {"CutShort", "<BrelmoxReport version=\"1\">\n<Page>\n<Band kind=\"Title\">", 3},
    {"BadNumber", "<BrelmoxReport version=\"1\">\n<Page>\n<Band kind=\"Title\" height=\"1,5\"/></Page></BrelmoxReport>", 3},
    {"NumberWithUnit", "<BrelmoxReport version=\"1\">\n<Page width=\"210mm\"/></BrelmoxReport>", 2},
    {"NumberPastDouble", "<BrelmoxReport version=\"1\">\n<Page width=\"1e400\"/></BrelmoxReport>", 2},
    {"NotANumber", "<BrelmoxReport version=\"1\">\n<Page width=\"nan\"/></BrelmoxReport>", 2},
    {"EmptyNumber", "<BrelmoxReport version=\"1\">\n<Page width=\"\"/></BrelmoxReport>", 2},
    {"FractionalColumns", "<BrelmoxReport version=\"1\">\n<Page columns=\"2.5\"/></BrelmoxReport>", 2},
    {"ColumnsPastInt", "<BrelmoxReport version=\"1\">\n<Page columns=\"4294967296\"/></BrelmoxReport>", 2},
    {"UnknownBand", "<BrelmoxReport version=\"1\">\n<Page>\n\n<Band kind=\"Header\"/></Page></BrelmoxReport>", 4},
    {"GroupOutsideData", "<BrelmoxReport version=\"1\"><Page>\n<Band kind=\"GroupHeader\"/></Page></BrelmoxReport>", 2},
    {"BandInsideTitle", "<BrelmoxReport version=\"1\"><Page><Band kind=\"Title\">\n<Band kind=\"Data\"/></Band></Page></BrelmoxReport>", 2},
    {"UnknownObject", "<BrelmoxReport version=\"1\"><Page><Band kind=\"Title\">\n<Chart/></Band></Page></BrelmoxReport>", 2},
    {"BadRotation", "<BrelmoxReport version=\"1\"><Page><Band kind=\"Title\">\n<Memo rotation=\"45\"/></Band></Page></BrelmoxReport>", 2},
    {"BadColour", "<BrelmoxReport version=\"1\"><Page><Band kind=\"Title\">\n<Memo fill=\"mauvish\"/></Band></Page></BrelmoxReport>", 2},
    {"BadImage", "<BrelmoxReport version=\"1\"><Page><Band kind=\"Title\">\n<Picture image=\"*\"/></Band></Page></BrelmoxReport>", 2},
    {"BadDate", "<BrelmoxReport version=\"1\"><Variables>\n<Variable name=\"D\" type=\"Date\" value=\"31.02\"/></Variables></BrelmoxReport>", 2},
    {"ElementInScript", "<BrelmoxReport version=\"1\"><Script>\nbegin <b/> end.</Script></BrelmoxReport>", 2},
    {"TrailingJunk", "<BrelmoxReport version=\"1\"/>\n<x>", 2},
};

// Numbers read as the writer spells them, blanks around them allowed.
TEST(ReportNumbers, ReadAsWritten)
{
    EXPECT_EQ(ParseReportNumber(u" 12.5 "), 12.5);
    EXPECT_EQ(ParseReportNumber(u"-0.25"), -0.25);
    EXPECT_EQ(ParseReportNumber(u"1e-3"), 0.001);
    // Has to be the same double the compiler makes of 0.1, as EXPECT_EQ allows no tolerance.
    EXPECT_EQ(ParseReportNumber(u"0.1"), 0.1);
    // These are Arabic-Indic digits: being a digit in Unicode is not enough.
    EXPECT_EQ(ParseReportNumber(u"١٢"), std::nullopt);
    EXPECT_EQ(ParseReportInteger(u"-7"), -7);
    // No prefix selects another base, and the leading 0 is not taken as a number with junk behind
    // it.
    EXPECT_EQ(ParseReportInteger(u"0x10"), std::nullopt);
}

// The lambda names each case after its row, as in Table/ReportTemplateRefusal.NamesThePlace/Empty,
// so that one row can be run by a filter.
INSTANTIATE_TEST_SUITE_P(Table, ReportTemplateRefusal, testing::ValuesIn(BadTemplates),
                         [](const testing::TestParamInfo<BadTemplate> &info) { return info.param.name; });

} // namespace
