// The built-in reports: their value handlers over what the callers hand
// over, the profile requirement's walk, the drawing pictures and the saving
// of prepared pages.

#include "report_test_support.h"

#include "data/dm/dm_f.h"
#include "data/matlist.h"
#include "foundation/dataset/data_set_helpers.h"
#include "foundation/lang/translation.h"
#include "offers/pane_lists.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report.h"
#include "pricing/offer/offer_report_vars.h"
#include "pricing/offer/offer_text_table.h"
#include "reports/legacy_reports.h"
#include "reports/report_start.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Fixture that holds one LegacyReports and collects the texts of message dialogs in messages, so a
// test can check what the user would have been told. Tests hand their data over through
// legacy.Data, place the record with MoveTo and then ask a component for names through Value.
class LegacyReportsTest : public ::testing::Test {
protected:
    LegacyReportsTest()
    {
        // Answers mrOk at once, so no dialog waits for a user. The lambda captures this, so it
        // must be replaced before the fixture goes away, which the destructor does.
        FPrevious = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            messages << Text;
            return mrOk;
        });
    }
    ~LegacyReportsTest() override
    {
        // The dialog handler, the report variables, the start hooks and the result lists hook all
        // live outside the fixture. Left in place they would reach the next test, and some of the
        // hooks capture locals of a test body that has already ended.
        SetMessageDialogHandler(FPrevious);
        ReportVars().Clear();
        ReportStartHooks() = {};
        TDM::Hooks().ExtOfferResultLists = nullptr;
    }

    // The value a component's handlers give; null when they leave it.
    QVariant Value(const char *Component, const QString &Name)
    {
        // Invalid means that no handler answered. A handler that answers with an empty text still
        // gives a valid QVariant, so the tests tell the two apart with isValid() or by comparing
        // with QString().
        return legacy.Component(QLatin1String(Component)).UnknownName(Name).value_or(QVariant());
    }
    // Record counts from zero: MoveTo(name, 5, 3) sets five records and ends on the fourth. The
    // walk goes through First and Next, so whatever a source does on each move happens for the
    // records on the way too.
    void MoveTo(const char *DataSet, int Count, int Record)
    {
        UserDataSource &source = *legacy.DataSource(QLatin1String(DataSet));
        source.SetRecordCount(Count);
        source.First();
        for (int i = 0; i < Record; ++i)
            source.Next();
    }

    // Declared before legacy because the lambda given to legacy returns its address. Members are
    // destroyed in reverse order, so the table outlives the object that reaches for it.
    DataSet logo;
    LegacyReports legacy{[this] { return &logo; }};
    QStringList messages;

private:
    MessageDialogHandler FPrevious;
};

// Columns 1 … of each row, checked or not, with a text and values made of
// the row, column and value number.
class FakeProfReq : public ProfReqSource {
public:
    // Key is the row counted from zero, and the vector holds its columns, with index 0 for column
    // 1. A row missing from the map has no columns, but asking ColumnChecked or ColumnText's
    // neighbours about it is different: ColumnChecked throws through at().
    std::map<int, std::vector<bool>> Checked;
    int ColumnCount(int Row) const override { return Checked.count(Row) ? int(Checked.at(Row).size()) : 0; }
    bool ColumnChecked(int Row, int Column) const override { return Checked.at(Row).at(size_t(Column - 1)); }
    QString ColumnText(int Row, int Column) const override { return QStringLiteral("P%1.%2").arg(Row).arg(Column); }
    // The brackets and inner spaces are there to be taken off: the tests expect NoOffers to give
    // "order 1" for row 1.
    QString RowCaption(int Row) const override { return QStringLiteral("[ order %1 ]").arg(Row); }
    // Each argument stays readable in the result: row 1, column 2, number 2 gives 100 + 2 + 0.2 =
    // 102.2.
    double Value(int Row, int Column, int Number) const override { return Row * 100 + Column + Number / 10.0; }
    QString Description() const override { return QStringLiteral("batch 7"); }
};

} // namespace

// The calculation component could answer c51 itself with the line's prof, so getting "global"
// shows that the report variables are asked first. The imagegroup component shows that they reach
// other components as well.
TEST_F(LegacyReportsTest, ReportGlobalsComeFirstWithoutRegardToCase)
{
    MaterialList lines;
    lines.Rows.resize(1);
    lines.Rows[0].prof = QStringLiteral("Рама");
    lines.Last = 0;
    // Data keeps a plain pointer. The lines are a local of the test, so they are gone before
    // legacy is destroyed and must not be read after the body ends.
    legacy.Data.Calculation = &lines;
    MoveTo("calculation_u1", 1, 0);
    ReportVars().Add(QStringLiteral("C51"), QStringLiteral("global"));
    ReportVars().Add(QStringLiteral("Anything"), QStringLiteral("given"));
    EXPECT_EQ(Value("calculation", QStringLiteral("c51")), QStringLiteral("global"));
    EXPECT_EQ(Value("imagegroup", QStringLiteral("ANYTHING")), QStringLiteral("given"));
    // A name that merely begins like a variable is not a match.
    EXPECT_FALSE(Value("imagegroup", QStringLiteral("c51x")).isValid());
}

TEST_F(LegacyReportsTest, CalculationReadsTheCurrentLineAndLeavesOtherNames)
{
    MaterialList lines;
    // Last is an index, not a count: with Last = 1 two of the three rows are in use, and record 1
    // of two reads Rows[1].
    lines.Rows.resize(3);
    matlist &line = lines.Rows[1];
    line.prof = QStringLiteral("Импост");
    line.recyclers = 10;
    // With recyclers at 10, c52 is expected to be znach plus ten percent: 2 + 0.2 = 2.2.
    line.znach = 2;
    line.id = 42;
    line.edizm = QStringLiteral("м");
    line.matgroup = QStringLiteral("Профиль");
    line.articul = QStringLiteral("A-1");
    lines.Last = 1;
    legacy.Data.Calculation = &lines;
    MoveTo("calculation_u1", 2, 1);

    const std::pair<const char *, QVariant> cases[] = {
        {"c51", QStringLiteral("Импост")}, {"c52", 2.2},          {"c53", 42},
        {"c54", QStringLiteral("м")},      {"c55", QStringLiteral("Профиль")}, {"c56", QStringLiteral("A-1")}};
    for (const auto &[name, expected] : cases) {
        const QVariant value = Value("calculation", QLatin1String(name));
        // The computed c52 may differ from the literal 2.2 in its last bits, so doubles are
        // compared with a tolerance and the other types exactly.
        if (expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(value.toDouble(), expected.toDouble()) << name;
        else
            EXPECT_EQ(value, expected) << name;
    }
    // Both neighbours of the range c51 to c56, a shortened name and a plain word must stay
    // unanswered, so that something else can still supply them.
    for (const char *untouched : {"c57", "c50", "c5", "Name"})
        EXPECT_FALSE(Value("calculation", QLatin1String(untouched)).isValid()) << untouched;
}

TEST_F(LegacyReportsTest, PanesReadEntryAfterTheRecordAndNameAnUnknownEntry)
{
    PaneList panes;
    TPaneSize &first = panes.Append();
    first.name = QStringLiteral("4-16-4");
    // A pane with u90 set prints its bare name. The second pane does not set it, and its name
    // comes out with the suffix "-нестандарт".
    first.u90 = true;
    TPaneSize &second = panes.Append();
    second.name = QStringLiteral("4-10-4");
    // Two halves that show the rounding goes to the even neighbour: 700.5 prints as 700, while
    // 501.5 prints as 502.
    second.w = 700.5;
    second.h = 501.5;
    second.qtyp = 3;
    second.shpros = QStringLiteral("шпрос");
    second.nopos = QStringLiteral("2");
    legacy.Data.Panes = &panes;
    MoveTo("panes_u1", 2, 1);

    const std::pair<const char *, QVariant> cases[] = {
        {"c1", 2}, {"c2", QStringLiteral("4-10-4-нестандарт")}, {"c3", QStringLiteral("700")},
        {"c4", QStringLiteral("502")}, {"c5", 3}, {"c6", QStringLiteral("шпрос")}, {"c7", QStringLiteral("2")}};
    for (const auto &[name, expected] : cases)
        EXPECT_EQ(Value("Panes", QLatin1String(name)), expected) << name;
    MoveTo("panes_u1", 2, 0);
    EXPECT_EQ(Value("Panes", QStringLiteral("c2")), QStringLiteral("4-16-4"));
    EXPECT_TRUE(messages.isEmpty());

    // Five records over two panes put record 3 past the end of the list. The value is then an
    // empty text, and the message names the asked field and the record counted from zero, "c2 3".
    MoveTo("panes_u1", 5, 3);
    EXPECT_EQ(Value("Panes", QStringLiteral("c2")), QString());
    EXPECT_EQ(messages, QStringList{QStringLiteral("c2 3")});
}

TEST_F(LegacyReportsTest, OfferReadsItsTextTableByNameAndRecord)
{
    OfferTextTable table;
    for (int row = 0; row < 8; ++row) {
        OfferTextTable::Row cells;
        // Each cell spells its own place as column:row, so an expected "1:2" means column 1 of row
        // 2.
        for (int column = 0; column < OfferTextTable::RowCells; ++column)
            cells[size_t(column)] = QStringLiteral("%1:%2").arg(column).arg(row);
        table.AddRow(cells);
    }
    legacy.Data.OfferText = &table;
    MoveTo("offer_u1", 3, 1);
    // GPAR takes its row number as it stands, whereas CPAR adds its number to the row count. The
    // same pair 1_2 therefore finds a cell here and runs past the rows below, at 8 + 2 = 10. The
    // case of the prefix does not matter.
    EXPECT_EQ(Value("offer", QStringLiteral("GPAR_1_2")), QStringLiteral("1:2"));
    EXPECT_EQ(Value("offer", QStringLiteral("cpar_1_-6")), QStringLiteral("1:2")); // 8 rows + (-6)
    EXPECT_EQ(Value("offer", QStringLiteral("CPAR_1_2")), QString());             // past the rows
    EXPECT_EQ(Value("offer", QStringLiteral("x3")), QStringLiteral("3:6"));       // record 1 + 5
    EXPECT_EQ(Value("offer", QStringLiteral("x10")), QString());                  // a list without rows
    EXPECT_FALSE(Value("offer", QStringLiteral("Date")).isValid());
}

TEST_F(LegacyReportsTest, TotalsReadTheSharedListsAtEachGroupsRecord)
{
    // Has to run before the hook is set: without one the name is still recognised, and the answer
    // is an empty text rather than an invalid value.
    EXPECT_EQ(Value("totnakl", QStringLiteral("c11")), QString()); // no lists handed over
    TDM::Hooks().ExtOfferResultLists = [](int Group, int List, int Entry) {
        return QStringLiteral("%1/%2/%3").arg(Group).arg(List).arg(Entry);
    };
    // Only the second group's source is moved. In c23 the digits are group 2 and list 3, read at
    // entry 4, while c55 still reads entry 0 because each group follows its own source.
    MoveTo("totnakl_u2", 5, 4);
    EXPECT_EQ(Value("totnakl", QStringLiteral("c23")), QStringLiteral("2/3/4"));
    EXPECT_EQ(Value("totnakl", QStringLiteral("c55")), QStringLiteral("5/5/0"));
    // A sixth list, a sixth group, one digit too few, one too many and a wrong letter are all left
    // unanswered.
    for (const char *untouched : {"c16", "c61", "c1", "c123", "d11"})
        EXPECT_FALSE(Value("totnakl", QLatin1String(untouched)).isValid()) << untouched;
}

TEST_F(LegacyReportsTest, ProfileRequirementSkipsRowsWithoutCheckedColumnsAndWalksTheChecked)
{
    FakeProfReq source;
    // Rows 0 and 2 have nothing checked, one with unchecked columns and one with no columns at
    // all. Both must be passed over, leaving rows 1 and 3.
    source.Checked[0] = {false, false};
    source.Checked[1] = {false, true, false, true};
    source.Checked[2] = {};
    source.Checked[3] = {true};
    legacy.Data.ProfReq = &source;
    UserDataSource &rows = *legacy.DataSource(QStringLiteral("profreq_u1"));
    UserDataSource &columns = *legacy.DataSource(QStringLiteral("profreq_u2"));
    rows.SetRecordCount(4);

    // First has to move on from row 0 to row 1. RecNo keeps the number of the source row, and the
    // column source counts only the checked columns, here 2 and 4.
    rows.First();
    ASSERT_EQ(rows.RecNo(), 1);
    ASSERT_EQ(columns.RecordCount(), 2);
    columns.First();
    EXPECT_EQ(Value("ProfReq", QStringLiteral("c1")), QStringLiteral("P1.2"));
    // The number in the name is one above the value number: c3 asks for value 2, giving 102.2, and
    // c9 below asks for value 8, giving 104.8.
    EXPECT_DOUBLE_EQ(Value("ProfReq", QStringLiteral("c3")).toDouble(), 102.2);
    EXPECT_EQ(Value("ProfReq", QStringLiteral("NoOffers")), QStringLiteral("order 1"));
    EXPECT_EQ(Value("ProfReq", QStringLiteral("LDSC")), QStringLiteral("batch 7"));
    columns.Next();
    EXPECT_EQ(Value("ProfReq", QStringLiteral("c1")), QStringLiteral("P1.4"));
    EXPECT_DOUBLE_EQ(Value("ProfReq", QStringLiteral("c9")).toDouble(), 104.8);

    // The step passes over the empty row 2, and the column count is taken anew for row 3. The next
    // step finds no further row and ends the walk.
    rows.Next();
    EXPECT_EQ(rows.RecNo(), 3);
    EXPECT_EQ(columns.RecordCount(), 1);
    rows.Next();
    EXPECT_TRUE(rows.Eof());
}

TEST_F(LegacyReportsTest, DrawingPicturesGoIntoTheLogoTable)
{
    logo.FieldDefs().Add(QStringLiteral("i2"), FieldType::Blob);
    logo.FieldDefs().Add(QStringLiteral("i4"), FieldType::Blob);
    logo.CreateDataSet();
    QList<int> asked;
    ReportStartHooks().DrawingImage = [&asked](int Index) {
        asked << Index;
        // The width tells which picture was stored: index 3 gives an image 4 pixels wide.
        QImage picture(Index + 1, 1, QImage::Format_RGB32);
        picture.fill(Qt::white);
        return picture;
    };
    ReportStartHooks().DrawingObjectImage = [](int Index) {
        return Index == 0 ? QImage(5, 5, QImage::Format_RGB32) : QImage();
    };
    MoveTo("drawing_u5", 3, 2);
    // First asks for index 0 and the two steps ask for 2 and 3, so index 1 is passed over. Field
    // i2 holds the last picture asked for, hence the width of 4.
    EXPECT_EQ(asked, (QList<int>{0, 2, 3}));
    EXPECT_EQ(QImage::fromData(logo.FieldByName(QStringLiteral("i2"))->AsBytes()).width(), 4);

    // A null image does not clear the field, so i4 keeps the first object's picture, 5 pixels
    // wide.
    MoveTo("drawing_u6", 2, 1); // the second object has no picture
    EXPECT_EQ(QImage::fromData(logo.FieldByName(QStringLiteral("i4"))->AsBytes()).width(), 5);
}

TEST_F(LegacyReportsTest, EndOfDocumentSavesThePagesOnlyWhenTheScriptAsks)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("saved.fp3"));
    for (const char *name : {"totnakl", "constrlabels"}) {
        for (const bool save : {false, true}) {
            // The file of the previous round has to go first, or its presence would be taken for a
            // save made by this one.
            QFile::remove(file);
            Report &report = legacy.Component(QLatin1String(name));
            // The script sets the two variables while the report is prepared: %1 becomes True or
            // False and %2 the path. The path is filled in either way, so only SaveReport decides.
            report.LoadTemplate(TemplateBytes(QStringLiteral("R"),
                                              QStringLiteral("var SaveReport: Boolean; SaveReportFileName: string; "
                                                             "begin SaveReport := %1; SaveReportFileName := '%2'; end.")
                                                  .arg(save ? QStringLiteral("True") : QStringLiteral("False"), file)));
            report.PrepareReport();
            EXPECT_EQ(QFile::exists(file), save) << name;
        }
    }
    // a file that cannot be written leaves the pages as they are
    Report &report = legacy.Component(QStringLiteral("totnakl"));
    // The folder "missing" is never created, so the file cannot be opened for writing. Preparing
    // must neither throw nor lose the finished page.
    report.LoadTemplate(TemplateBytes(QStringLiteral("R"),
                                      QStringLiteral("var SaveReport: Boolean; SaveReportFileName: string; "
                                                     "begin SaveReport := True; SaveReportFileName := '%1'; end.")
                                          .arg(folder.filePath(QStringLiteral("missing/x.fp3")))));
    EXPECT_NO_THROW(report.PrepareReport());
    EXPECT_EQ(report.Prepared().PageCount(), 1);
}

TEST_F(LegacyReportsTest, LabelTemplatesFollowTheirVariants)
{
    // Gives "ID file name" for each template in the order of the list, which is what the
    // comparisons below rely on.
    const auto ids = [this](const char *Name) {
        QStringList loaded;
        for (const LegacyTemplate &source : legacy.BeginDocTemplates(QLatin1String(Name)))
            loaded << QStringLiteral("%1 %2").arg(source.ID).arg(source.FileName);
        return loaded;
    };
    EXPECT_EQ(ids("labels"), QStringList{QStringLiteral("661 labels.fr3")});
    EXPECT_EQ(ids("custdocuments"), QStringList{QStringLiteral("660 custdocuments.fr3")});
    // The two variants work differently: the label variant adds a second template after the first,
    // while the document variant replaces the single template with another ID and file name.
    legacy.LabelsVariant = 2;
    legacy.DocumentsVariant = 1;
    EXPECT_EQ(ids("labels"), (QStringList{QStringLiteral("661 labels.fr3"), QStringLiteral("852 labels2.fr3")}));
    EXPECT_EQ(ids("custdocuments"), QStringList{QStringLiteral("663 custdocuments1.fr3")});
    legacy.DocumentsVariant = 7;
    EXPECT_EQ(ids("custdocuments"), QStringList{QStringLiteral("677 custdocuments7.fr3")});
    // The tag looked up by this name is the same number as the ID of labels.fr3 above.
    EXPECT_EQ(legacy.Tag(QStringLiteral("Report_137_1")), 661);
}

namespace {

// The texts of a report's prepared pages, in order.
QStringList PageTexts(const Report &Target)
{
    // Objects without text add an empty entry instead of being dropped, so neighbouring positions
    // in the list match neighbouring objects on the page.
    QStringList texts;
    for (const PreparedPage &page : Target.Prepared().Pages())
        for (const PreparedObject &object : page.Objects)
            texts << object.Text;
    return texts;
}

} // namespace

TEST_F(LegacyReportsTest, BuiltInTemplatesPrintWhatTheirCallersHandOver)
{
    // The templates' own words print as the program shows them.
    InstallExceptionTranslator();
    ReportVars().Add(QStringLiteral("RekV"), QStringLiteral("ООО «Окна»"));
    ReportVars().Add(QStringLiteral("PARTNAME"), QStringLiteral("П-7"));
    // the order they are printed for, as the report start names it
    DataSet order;
    order.FieldDefs().Add(QStringLiteral("No"), FieldType::WideString, 20);
    order.FieldDefs().Add(QStringLiteral("ClientName"), FieldType::WideString, 80);
    order.CreateDataSet();
    AppendRecord(order, [&order] {
        order.FieldByName(QStringLiteral("No"))->SetAsString(QStringLiteral("15"));
        order.FieldByName(QStringLiteral("ClientName"))->SetAsString(QStringLiteral("Иванов"));
    });
    // The name is how the template finds the order. Only the Panes report gets this source, and
    // its heading "Заказ № 15   Иванов" is made from the two fields.
    DataSetSource orderSource(order, QStringLiteral("ds_offers"));

    // the first job leaves its first profile row unchecked
    FakeProfReq request;
    // Row 0 has column 1 unchecked, so P0.2 must print and P0.1 must not. Rows count from zero but
    // the printed jobs from one, so row 0 appears as "Задание 1".
    request.Checked[0] = {false, true};
    request.Checked[1] = {true};
    legacy.Data.ProfReq = &request;
    legacy.DataSource(QStringLiteral("profreq_u1"))->SetRecordCount(2);
    Report &profiles = legacy.Component(QStringLiteral("ProfReq"));
    ASSERT_TRUE(LegacyReports::LoadBuiltInTemplate(QStringLiteral("ProfReq"), profiles));
    profiles.PrepareReport();
    const QStringList printed = PageTexts(profiles);
    for (const QString &text : {QStringLiteral("ООО «Окна»"), QStringLiteral("Партия: П-7   batch 7"),
                                QStringLiteral("Задание 1   Заказы: order 0"), QStringLiteral("P0.2"),
                                QStringLiteral("Задание 2   Заказы: order 1"), QStringLiteral("P1.1")})
        EXPECT_TRUE(printed.contains(text)) << text.toStdString() << '\n' << printed.join(u'|').toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("P0.1")));
    // P0.2's metres: value 1 of row 0, column 2
    const qsizetype metres = printed.indexOf(QStringLiteral("P0.2")) + 1;
    EXPECT_TRUE(printed.value(metres) == QStringLiteral("2.10") || printed.value(metres) == QStringLiteral("2,10"))
        << printed.value(metres).toStdString();

    PaneList panes;
    // u90 is not set, so the printed name must carry the suffix here as well.
    TPaneSize &pane = panes.Append();
    pane.name = QStringLiteral("4-10-4");
    pane.w = 700;
    pane.h = 500;
    pane.qtyp = 2;
    legacy.Data.Panes = &panes;
    legacy.DataSource(QStringLiteral("panes_u1"))->SetRecordCount(panes.Count());
    Report &glass = legacy.Component(QStringLiteral("Panes"));
    glass.AddDataSource(&orderSource);
    ASSERT_TRUE(LegacyReports::LoadBuiltInTemplate(QStringLiteral("Panes"), glass));
    glass.PrepareReport();
    const QStringList units = PageTexts(glass);
    for (const QString &text : {QStringLiteral("ООО «Окна»"), QStringLiteral("Заказ № 15   Иванов"),
                                QStringLiteral("4-10-4-нестандарт"), QStringLiteral("700"), QStringLiteral("500")})
        EXPECT_TRUE(units.contains(text)) << text.toStdString() << '\n' << units.join(u'|').toStdString();

    // the label reports carry no template of their own
    EXPECT_FALSE(LegacyReports::LoadBuiltInTemplate(QStringLiteral("labels"), legacy.Component(QStringLiteral("labels"))));
}
