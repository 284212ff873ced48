/*
 * Prepares reports from templates and checks the resulting pages, mostly as text dumps against
 * goldens. The sources hold no data: a move hook stores the current row in the fixture, and a
 * value hook computes the fields from it. MasterDetail covers a detail that follows its master,
 * repeated and failing preparations, and bands that are kept together or grow; its tests often
 * copy the loaded template, change a band and set it again before preparing. Preparation runs a
 * table of fixtures, and the last two tests build their templates in code to check name lookup and
 * label columns.
 */
#include "page_dump.h"

#include "common/test_support.h"
#include "platform/report/report.h"
#include "platform/report/report_data_source.h"
#include "platform/report/report_errors.h"
#include "platform/report/report_measure.h"
#include "platform/script/script_engine.h"

#include <gtest/gtest.h>

namespace {

// Orders 101 and 102 with 2 and 3 items, the detail following the master.
class MasterDetail : public testing::Test {
protected:
    void SetUp() override
    {
        orders.SetRecordCount(2);
        // Moving the master resizes the detail, so the details must be read after the move: record
        // 0 gives 2 items and record 1 gives 3.
        orders.SetOnMove([this](int record) {
            order = record;
            items.SetRecordCount(record + 2);
        });
        // The field name is ignored: whatever the template asks of Orders, it gets 101 or 102.
        orders.SetOnValue([this](const QString &) { return QVariant(101 + order); });
        items.SetOnMove([this](int record) { item = record; });
        items.SetOnValue([this](const QString &field) {
            return field == QLatin1String("NAME") ? QVariant(QStringLiteral("Окно %1.%2").arg(order + 1).arg(item + 1))
                                                  : QVariant(item + 1);
        });
        report.AddDataSource(&orders);
        report.AddDataSource(&items);
        report.LoadTemplate(ReadFixture(QStringLiteral("reports/master_detail.fr3")));
    }

    UserDataSource orders{QStringLiteral("Orders")};
    UserDataSource items{QStringLiteral("Items")};
    // Both row numbers are written by the move hooks and read by the value hooks; an item's name
    // needs both, so item 2 of order 1 is "Окно 2.3".
    int order = 0;
    int item = 0;
    Report report;
};

TEST_F(MasterDetail, PreparesPagesOfMastersAndDetails)
{
    report.PrepareReport();
    ExpectGolden(QStringLiteral("master_detail.txt"), DumpPages(report.Prepared()));
    // The script variable is true only once the script has run, as the test of loading shows from
    // the other side.
    EXPECT_EQ(report.ScriptVariable(QStringLiteral("HideReport")), QVariant(true));
}

// With false a preparation adds its pages after those already there, with true it replaces them.
// The last count also shows that nothing of the doubled pages stays.
TEST_F(MasterDetail, KeepsEarlierPagesUnlessCleared)
{
    report.PrepareReport();
    const int pages = report.Prepared().PageCount();
    report.PrepareReport(false);
    EXPECT_EQ(report.Prepared().PageCount(), 2 * pages);
    report.PrepareReport(true);
    EXPECT_EQ(report.Prepared().PageCount(), pages);
}

// Without orders the master band must be missing, yet the total is still printed, on a single
// page.
TEST_F(MasterDetail, EmptySourcePrintsNoDataBands)
{
    orders.SetRecordCount(0);
    report.PrepareReport();
    const QString dump = DumpPages(report.Prepared());
    EXPECT_FALSE(dump.contains(QStringLiteral("MasterData1"))) << dump.toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("\"Итого\"")));
    EXPECT_EQ(report.Prepared().PageCount(), 1);
}

// Loading a template runs nothing: the script's assignment is not made.
TEST_F(MasterDetail, LoadingReadsVariablesOnly)
{
    EXPECT_EQ(report.Variable(QStringLiteral("ReportName")), QVariant(QStringLiteral("Заказы")));
    EXPECT_FALSE(report.ScriptVariable(QStringLiteral("HideReport")).toBool());

    // The template is copied before a load that fails on XML cut off in the middle. The comparison
    // shows that a failed load leaves the earlier template whole, not half replaced.
    const ReportTemplate before = report.Template();
    EXPECT_THROW(report.LoadTemplate("<BrelmoxReport version=\"1\"><Page>"), EReportTemplateError);
    EXPECT_EQ(report.Template(), before);

    // A script that records its run: loading leaves it unrun, preparing runs it once.
    int runs = 0;
    // The function stays registered in the report's engine and counts through a reference to a
    // local, so the report must not be prepared again after this test's body has ended.
    report.Engine().AddFunction(QStringLiteral("procedure RecordRun;"), [&](const QString &, std::vector<ScriptValue> &) {
        ++runs;
        return ScriptValue();
    });
    report.LoadTemplate(R"(<BrelmoxReport version="1"><Variables><Variable name="ReportName" value="Метки"/></Variables>
<Script>begin RecordRun; end.</Script></BrelmoxReport>)");
    EXPECT_EQ(report.Variable(QStringLiteral("ReportName")), QVariant(QStringLiteral("Метки")));
    EXPECT_EQ(runs, 0);
    report.PrepareReport();
    EXPECT_EQ(runs, 1);
}

TEST_F(MasterDetail, FailureNamesTheObjectAndAddsNoPage)
{
    // A good preparation comes first so that there are pages to lose. The failing ones pass false
    // to keep them, and the final comparison of dumps shows that no page was added, changed or
    // dropped.
    report.PrepareReport();
    const QString before = DumpPages(report.Prepared());
    ReportTemplate broken = report.Template();
    // The bracket holds an unfinished expression, so the error comes up while the pages are being
    // prepared and has to name the memo, Total.
    broken.Pages[0].Bands[3].Objects[0].Text = QStringLiteral("Итого [1 +]");
    report.SetTemplate(broken);
    try {
        report.PrepareReport(false);
        FAIL() << "prepared";
    } catch (const EReportError &error) {
        EXPECT_EQ(error.Arguments().value(0), QStringLiteral("Total"));
        EXPECT_EQ(error.Arguments().value(1), QStringLiteral("8"));
    }
    // The second failure comes from a script that does not parse, and it must leave the pages
    // alone as well.
    broken.Script = QStringLiteral("begin\n  X := ;\nend.");
    report.SetTemplate(broken);
    EXPECT_THROW(report.PrepareReport(false), EReportError);
    EXPECT_EQ(DumpPages(report.Prepared()), before);
}

// Kept together, order 102 leaves page 1 for page 2 with its items.
TEST_F(MasterDetail, KeepTogetherMovesARecordWithItsDetails)
{
    // Template() is copied, changed and set again; changing the copy alone has no effect on the
    // report.
    ReportTemplate kept = report.Template();
    kept.Pages[0].Bands[2].KeepTogether = true;
    report.SetTemplate(kept);
    report.PrepareReport();
    ExpectGolden(QStringLiteral("master_detail_kept.txt"), DumpPages(report.Prepared()));
}

// The page a kept record leaves for the next one is numbered as itself.
TEST_F(MasterDetail, KeptRecordLeavesItsPageNumberBehind)
{
    ReportTemplate kept = report.Template();
    kept.Pages[0].Bands[2].KeepTogether = true;
    ReportObject number;
    number.Name = QStringLiteral("Number");
    number.Rect = QRectF(0, 0, 80, 4);
    number.Text = QStringLiteral("[PageNo]");
    // The band must print once on each page for this to work: the test expects exactly two
    // numbers, so a second print or a page left unnumbered would fail it.
    kept.Pages[0].Bands[4].Objects.append(number);
    report.SetTemplate(kept);
    report.PrepareReport();
    QStringList numbers;
    for (const PreparedPage &page : report.Prepared().Pages())
        for (const PreparedObject &object : page.Objects)
            if (object.Name == QLatin1String("Number"))
                numbers << object.Text;
    EXPECT_EQ(numbers, QStringList({QStringLiteral("1"), QStringLiteral("2")}));
}

// A memo that grows past the page's end takes its band to the next page.
TEST_F(MasterDetail, GrowingMemoMovesItsBandOn)
{
    ReportTemplate growing = report.Template();
    // A reference into the copy, so the changes below land in growing; they have to be made before
    // SetTemplate hands it over.
    ReportBand &summary = growing.Pages[0].Bands[3];
    summary.CanGrow = true;
    summary.Objects[0].Text = QStringLiteral("Итого\nпо\nвсем\nзаказам\nвсего\nвместе");
    report.SetTemplate(growing);
    report.PrepareReport();
    const PreparedReport &pages = report.Prepared();
    ASSERT_EQ(pages.PageCount(), 3);
    const PreparedPage &last = pages.Page(pages.PageCount() - 1);
    const auto total = std::find_if(last.Objects.begin(), last.Objects.end(),
                                    [](const PreparedObject &object) { return object.Name == QLatin1String("Total"); });
    ASSERT_NE(total, last.Objects.end());
    // Six lines of text have to make the memo taller than 5 * 4 = 20 mm.
    EXPECT_GT(total->Rect.height(), 5 * UnitsPerMillimetre * 4);
    // Moving on is not enough: the grown memo must also end above the bottom margin of its new
    // page.
    EXPECT_LE(total->Rect.bottom(), last.Size.height() - last.Margins.bottom());
}

} // namespace

namespace {

// Items of customers A (1, 2) and B (3, 4, 5, ...), as many as the case counts.
struct PreparationCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits only.
    const char *name;
    const char *fixture;
    int items;
    const char *golden;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes; it must stay in the same namespace as the struct.
void PrintTo(const PreparationCase &row, std::ostream *os)
{
    *os << row.name;
}

// Sets up only what the cases share. The template and the number of rows differ by case, so the
// test itself supplies them before it prepares.
class Preparation : public testing::TestWithParam<PreparationCase> {
protected:
    void SetUp() override
    {
        items.SetOnMove([this](int record) { item = record; });
        items.SetOnValue([this](const QString &field) {
            // Rows of one customer follow each other, so with three rows group A has two and group
            // B has one.
            return field == QLatin1String("CUST") ? QVariant(item < 2 ? QStringLiteral("A") : QStringLiteral("B"))
                                                  : QVariant(item + 1);
        });
        report.AddDataSource(&items);
    }

    UserDataSource items{QStringLiteral("Items")};
    int item = 0;
    Report report;
};

TEST_P(Preparation, GivesTheGoldenPages)
{
    const PreparationCase &row = GetParam();
    report.LoadTemplate(ReadFixture(QStringLiteral("reports/") + QLatin1StringView(row.fixture)));
    items.SetRecordCount(row.items);
    report.PrepareReport();
    ExpectGolden(QLatin1StringView(row.golden), DumpPages(report.Prepared()));
}

// A new row here is a new test; it needs its template among the fixtures and a golden to compare
// with.
const PreparationCase PreparationCases[] = {
    // Footers sum their group; "Страница 2 из 3" needs the second pass.
    {"GroupsOfFive", "groups.fr3", 5, "groups.txt"},
    {"GroupsOfThree", "groups.fr3", 3, "groups_three.txt"},
    // No data rows and a summary of 0.
    {"GroupsEmpty", "groups.fr3", 0, "groups_empty.txt"},
    // Each customer on pages of its own, though both would fit on one.
    {"GroupsOnPagesOfTheirOwn", "groups_new_page.fr3", 3, "groups_new_page.txt"},
    // 3 columns × 8 rows a page: 30 labels fill one page and part of the next.
    {"Labels", "labels.fr3", 30, "labels.txt"},
    // The summary grows past the page's end and moves to the next page whole.
    {"GrowingSummary", "growing.fr3", 4, "growing.txt"},
};

// The function names the tests after their cases, for example
// Table/Preparation.GivesTheGoldenPages/Labels, where the default would be a number.
INSTANTIATE_TEST_SUITE_P(Table, Preparation, testing::ValuesIn(PreparationCases),
                         [](const testing::TestParamInfo<PreparationCase> &info) { return info.param.name; });

} // namespace

namespace {

// Names the script does not know come from the global lists first, then from the value hook.
TEST(ReportNames, GlobalListWinsOverTheValueHook)
{
    UserDataSource rows(QStringLiteral("Rows"));
    rows.SetRecordCount(2);
    Report report;
    report.AddDataSource(&rows);
    ReportTemplate text;
    ReportBand data;
    data.DataSet = QStringLiteral("Rows");
    data.Height = 5;
    ReportObject memo;
    memo.Name = QStringLiteral("Names");
    memo.Rect = QRectF(0, 0, 80, 5);
    // One memo asks for three kinds of name: a global, one only the hook knows, used in a sum, and
    // the report's own row number.
    memo.Text = QStringLiteral("[Client] [Dealer + 1] [RowNo]");
    data.Objects = {memo};
    text.Pages = {ReportPage{}};
    text.Pages[0].Bands = {data};
    report.SetTemplate(text);

    QStringList asked;
    // Each question is recorded before it is answered. Returning false means the name is unknown,
    // even though a value has been filled in.
    report.SetOnGetValue([&](const QString &name, QVariant &value) {
        asked.append(name);
        value = name == QLatin1String("Client") ? QVariant(QStringLiteral("из обработчика")) : QVariant(41);
        return name != QLatin1String("Unknown");
    });
    // Set as CLIENT but asked for as Client, so the lookup must ignore case. The hook has another
    // answer ready, which would show in the text if it were asked first.
    report.SetGlobal(QStringLiteral("CLIENT"), QStringLiteral("Иванов"));
    report.PrepareReport();
    const PreparedPage &page = report.Prepared().Page(0);
    ASSERT_EQ(page.Objects.size(), 2);
    // 42 is the hook's 41 plus 1, so its value enters the expression as a number and is not joined
    // on as text.
    EXPECT_EQ(page.Objects[0].Text, QStringLiteral("Иванов 42 1"));
    EXPECT_EQ(page.Objects[1].Text, QStringLiteral("Иванов 42 2"));
    EXPECT_FALSE(asked.contains(QStringLiteral("Client")));

    text.Pages[0].Bands[0].Objects[0].Text = QStringLiteral("[Unknown]");
    report.SetTemplate(text);
    // With no global and a refusal from the hook, the name stops the preparation instead of
    // printing as empty.
    EXPECT_THROW(report.PrepareReport(), EReportError);
}

} // namespace

namespace {

// Labels of 3 columns × 8 rows a page: 30 labels fill one page and part of the next.
TEST(ReportColumns, LabelsFillRowsOfColumns)
{
    UserDataSource labels(QStringLiteral("Labels"));
    labels.SetRecordCount(30);
    Report report;
    report.AddDataSource(&labels);
    ReportBand data;
    data.DataSet = QStringLiteral("Labels");
    data.Height = 30;
    data.Columns = 3;
    data.ColumnWidth = 60;
    data.ColumnGap = 5;
    ReportObject memo;
    memo.Name = QStringLiteral("Label");
    memo.Rect = QRectF(0, 0, 60, 30);
    memo.Text = QStringLiteral("[RowNo]");
    data.Objects = {memo};
    ReportTemplate labelsTemplate;
    labelsTemplate.Pages = {ReportPage{}};
    // Each row is 30 mm high, and 240 / 30 = 8.
    labelsTemplate.Pages[0].Margins = QMarginsF(10, 10, 10, 47); // 240 mm: 8 rows
    labelsTemplate.Pages[0].Bands = {data};
    report.SetTemplate(labelsTemplate);
    report.PrepareReport();

    ASSERT_EQ(report.Prepared().PageCount(), 2);
    const PreparedPage &first = report.Prepared().Page(0);
    ASSERT_EQ(first.Objects.size(), 24);
    QSet<int> lefts;
    QSet<int> tops;
    for (const PreparedObject &label : first.Objects) {
        // Rounding to whole millimetres keeps tiny floating-point differences from adding extra
        // values to the sets.
        lefts.insert(qRound(label.Rect.left() / UnitsPerMillimetre));
        tops.insert(qRound(label.Rect.top() / UnitsPerMillimetre));
    }
    // Columns start at the left margin plus a multiple of width and gap: 10, 10 + 65 = 75 and 10 +
    // 130 = 140.
    EXPECT_EQ(lefts, (QSet<int>{10, 75, 140}));
    EXPECT_EQ(tops.size(), 8);
    EXPECT_EQ(first.Objects[4].Text, QStringLiteral("5"));
    // Labels fill a row before going down. Index 4 is row 4 / 3 = 1 and column 4 % 3 = 1, so it
    // stands at 75 and 10 + 30 = 40.
    EXPECT_EQ(first.Objects[4].Rect.topLeft() / UnitsPerMillimetre, QPointF(75, 40));
    const PreparedPage &second = report.Prepared().Page(1);
    ASSERT_EQ(second.Objects.size(), 6);
    // The row number runs on over the page break: 24 labels on page 1 and 6 here make 30.
    EXPECT_EQ(second.Objects[5].Text, QStringLiteral("30"));
    EXPECT_EQ(second.Objects[5].Rect.topLeft() / UnitsPerMillimetre, QPointF(140, 40));
}

} // namespace
