/*
 * Checks how bars are taken from a material list into the cutting tables. ExtractProfiles walks
 * the rows, asks a CutSource for catalogue and construction data, marks each row it takes with
 * extr = 1, adds a record to the profiles data set and puts the bar into a workspace entry with
 * its own table. The workspace, the data set and the marks in the list all outlive a call, so a
 * repeated call builds on what the earlier ones left. Tests that need a clean start make a new
 * workspace or a new list.
 */
#include "offers/profile_extraction.h"

#include "data/dm_memory_sets.h"
#include "foundation/lang/translation.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>
#include <map>
#include <set>

namespace {

// A catalogue of bars 100.. cut for profiles "3" (OptL 6000), goods 200
// without a bar length; component 4 is left out of production.
class TestSource : public CutSource {
public:
    TestSource()
    {
        FConstruction.OrderID = 7;
        FConstruction.OrderNo = QStringLiteral("N7");
        FConstruction.ClientName = QStringLiteral("Иванов");
        FConstruction.PositionID = 71;
        FConstruction.Position = QStringLiteral("2");
        FConstruction.Copies = 2;
        FConstruction.LamColorName = QStringLiteral("Дуб");
        FConstruction.LamColor = 2;
        FConstruction.LamSide = 1;
        FConstruction.LamSideSecond = 2;
        FConstruction.ColorMode = 1;
        FConstruction.ProfileSystem = QStringLiteral("S70");
    }
    // IDs below 100 are missing from the catalogue, and 200 is found but has the bar length 0.
    // These are two separate reasons for a row to be refused.
    bool Goods(int ID, CutGoods &Goods) override
    {
        if (ID < 100)
            return false;
        Goods.OptL = ID == 200 ? 0 : 6000;
        // Empty unless a test sets NPS; the row's own OptNPS list counts then.
        Goods.OptNPS = NPS;
        Goods.Header[0] = Goods.OptL;
        Goods.OptUC = 12;
        Goods.OptCode = QStringLiteral("K%1").arg(ID);
        return true;
    }
    bool ComponentExcluded(int Nok) override { return Nok == 4; }
    const CutConstruction &Construction() override { return FConstruction; }
    // Only sash 1, the one Bar() refers to, has values; others get a default CutSash.
    CutSash Sash(int Nos) override { return Nos == 1 ? CutSash{5, 1} : CutSash{}; }
    QString RackCell(int Nor) override { return QStringLiteral("C%1").arg(Nor); }
    // Accepts IDs that start with e and strips that letter: e1 gives 1 and name1. Any other ID
    // fails, which lets a test put an unknown element into a list.
    bool Element(const QString &ID, CutElement &Element) override
    {
        if (!ID.startsWith(u'e'))
            return false;
        Element = {ID.mid(1), QStringLiteral("name") + ID.mid(1)};
        return true;
    }
    QString GroupSummary(const QString &Group, int Nor, int Nos) override
    {
        return QStringLiteral("%1:%2:%3").arg(Group).arg(Nor).arg(Nos);
    }

    QString NPS;
    // Public so that a test can change the order or the colour between two extractions.
    CutConstruction FConstruction;
};

// A row that passes each check for profile 3, so a test changes just the field it is about. Its 4
// pieces of 1500 make 6000 in total, and ver = 1 makes it a plain bar without lamination.
matlist Bar(const char *Article = "P1", int ID = 100)
{
    matlist row;
    row.prof = QString::fromUtf8(Article);
    row.id = ID;
    row.qty = 4;
    row.znach = 1500;
    row.mat_type = 1000;
    row.OptNPS = QStringLiteral("3");
    row.a1 = 90;
    row.a2 = 45;
    row.vh = QStringLiteral("-");
    row.nor = 1;
    row.nos = 1;
    row.ver = 1;
    return row;
}

class ProfileExtractionTest : public ::testing::Test {
protected:
    ProfileExtractionTest()
    {
        profiles.FieldDefs() = MemoryDataSetFields(QStringLiteral("profiles"));
        profiles.CreateDataSet();
    }

    // Passes the index of the last row, not the number of rows. Calls within a test share one
    // workspace and one data set.
    bool Extract(arrayofmatlist &List, int Profile = 3, int Group = 1)
    {
        return workspace.ExtractProfiles(int(List.size()) - 1, List, Profile, Group, source, profiles, Today);
    }
    QVariant Profile(int Record, const char *Name)
    {
        profiles.SetRecNo(Record);
        return profiles.FieldByName(QLatin1String(Name))->Value();
    }

    // A fixed day, since the table header contains the date.
    const QDate Today{2026, 3, 14};
    TestSource source;
    CuttingWorkspace workspace;
    DataSet profiles;
};

} // namespace

// The list 1,13 must not match profile 3 by its digit, while 1,3,13 must. A list in the catalogue
// overrules the row's own, and the row's uOptProfile is used when its list is empty. Profile -3
// selects the same bars as 3.
TEST_F(ProfileExtractionTest, TakesOnlyUntakenBarsOfTheProfile)
{
    const struct {
        const char *What;
        std::function<void(matlist &)> Change;
        int Profile;
        const char *CatalogueNPS;
        bool Taken;
    } cases[] = {
        {"a bar of the profile", [](matlist &) {}, 3, "", true},
        {"a negative profile number", [](matlist &) {}, -3, "", true},
        {"no pieces", [](matlist &row) { row.qty = 0; }, 3, "", false},
        {"another kind of material", [](matlist &row) { row.mat_type = 1; }, 3, "", false},
        {"taken before", [](matlist &row) { row.extr = 1; }, 3, "", false},
        {"kept from optimisation", [](matlist &row) { row.notopt = true; }, 3, "", false},
        {"a list of other profiles", [](matlist &row) { row.OptNPS = QStringLiteral("1,13"); }, 3, "", false},
        {"one of a list", [](matlist &row) { row.OptNPS = QStringLiteral("1,3,13"); }, 3, "", true},
        {"the catalogue's list wins", [](matlist &) {}, 3, "1,13", false},
        {"the row's own profile", [](matlist &row) { row.OptNPS.clear(); row.uOptProfile = 3; }, 3, "", true},
        {"missing from the catalogue", [](matlist &row) { row.id = 5; }, 3, "", false},
        {"without a bar length", [](matlist &row) { row.id = 200; }, 3, "", false},
        {"a component left out", [](matlist &row) { row.nok = 4; }, 3, "", false},
        {"another component", [](matlist &row) { row.nok = 2; }, 3, "", true},
    };
    for (const auto &c : cases) {
        // A new workspace and an emptied data set let the counts below speak for one case alone.
        CuttingWorkspace fresh;
        profiles.EmptyDataSet();
        source.NPS = QString::fromLatin1(c.CatalogueNPS);
        arrayofmatlist list = {Bar()};
        c.Change(list[0]);
        // Kept because one case starts with 1: a refused row has to keep its mark as it was,
        // whatever it was.
        const int extr = list[0].extr;
        EXPECT_EQ(fresh.ExtractProfiles(0, list, c.Profile, 1, source, profiles, Today), c.Taken) << c.What;
        EXPECT_EQ(profiles.RecordCount(), c.Taken ? 1 : 0) << c.What;
        EXPECT_EQ(list[0].extr, c.Taken ? 1 : extr) << c.What;
    }
}

// The marks set by the first call make the second find nothing and return false, with no further
// records. P1 and P2 go into separate entries, so the first entry holds one bar.
TEST_F(ProfileExtractionTest, ASecondCallTakesNothing)
{
    arrayofmatlist list = {Bar(), Bar("P2", 101)};
    EXPECT_TRUE(Extract(list));
    EXPECT_FALSE(Extract(list));
    EXPECT_EQ(profiles.RecordCount(), 2);
    EXPECT_EQ(workspace.Entry(0).Bars, 1);
    // A last index of -1 stands for an empty list and takes nothing.
    EXPECT_FALSE(workspace.ExtractProfiles(-1, list, 3, 1, source, profiles, Today));
}

// Cuts of 90 and 45 are standard in either order. An angle of 30 is not, unless vh is one of the
// signs tried here, and a row already marked stays non-standard even with two cuts of 90.
TEST_F(ProfileExtractionTest, NonStandardAngles)
{
    const struct {
        double A1;
        double A2;
        const char *VH;
        bool Marked;
        int NonStandard;
    } cases[] = {
        {90, 45, "", false, 0}, {45, 90, "", false, 0}, {90, 30, "", false, 1},
        {90, 30, "^", false, 0}, {30, 90, "$", false, 0}, {90, 90, "", true, 1},
    };
    arrayofmatlist list;
    for (const auto &c : cases) {
        matlist row = Bar();
        row.a1 = c.A1;
        row.a2 = c.A2;
        row.vh = QString::fromLatin1(c.VH);
        row.IsNonStandart = c.Marked;
        list.push_back(row);
    }
    // All rows go in one call, so record i + 1 belongs to case i.
    ASSERT_TRUE(Extract(list));
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(Profile(i + 1, "NonStandart").toInt(), cases[i].NonStandard) << i;
}

// Colour and side decide the entry. The first and last rows agree in both and share one; pt = 1
// switches to the second side and so opens another. A row with its own colour name uses that
// instead of the construction's and gets no side text.
TEST_F(ProfileExtractionTest, LaminatedAndPlainBarsInTwoEntries)
{
    matlist laminated = Bar();
    laminated.ver = 0;
    laminated.OptCT = 1;
    matlist secondKind = laminated;
    secondKind.pt = QStringLiteral("1");
    matlist ownColour = laminated;
    ownColour.color_name = QStringLiteral("Орех");
    arrayofmatlist list = {laminated, Bar(), secondKind, ownColour, laminated};
    ASSERT_TRUE(Extract(list));
    const QString outer = TranslateText(QStringLiteral("{наружная}"));
    const QString inner = TranslateText(QStringLiteral("{внутренняя}"));
    const struct {
        QString Color;
        QString Side;
        int Bars;
    } entries[] = {{QStringLiteral("Дуб"), outer, 2}, {QString(), QString(), 1}, {QStringLiteral("Дуб"), inner, 1},
                   {QStringLiteral("Орех"), QString(), 1}};
    ASSERT_EQ(workspace.EntryCount(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(workspace.Entry(k).ColorName, entries[k].Color) << k;
        EXPECT_EQ(workspace.Entry(k).SideText, entries[k].Side) << k;
        EXPECT_EQ(workspace.Entry(k).Bars, entries[k].Bars) << k;
    }
    EXPECT_EQ(Profile(1, "ColorName").toString(), QStringLiteral("Дуб ") + outer);
    EXPECT_EQ(Profile(2, "ColorName").toString(), QString());

    // White is no colour, and without lamination there is no side.
    source.FConstruction.LamColorName = QStringLiteral("Белый");
    source.FConstruction.LamColor = 1;
    CuttingWorkspace white;
    // The earlier call marked the copies in its list, not this row, so it can still be taken here.
    arrayofmatlist again = {laminated};
    ASSERT_TRUE(white.ExtractProfiles(0, again, 3, 1, source, profiles, Today));
    EXPECT_EQ(white.Entry(0).ColorName, QString());
    EXPECT_EQ(white.Entry(0).SideText, QString());
}

// The first two entries keep their places whatever their order number; those after them are sorted
// ascending. Orders 5, 9, 3, 1 therefore end as 5, 9, 1, 3.
TEST_F(ProfileExtractionTest, EntriesAfterTheFirstTwoOrderedByOptimisationOrder)
{
    arrayofmatlist list;
    const int orders[] = {5, 9, 3, 1};
    for (int k = 0; k < 4; ++k) {
        // The temporary byte array lives until the end of this statement, long enough for Bar to
        // copy the text.
        matlist row = Bar(QStringLiteral("P%1").arg(k).toUtf8().constData(), 100 + k);
        row.optorder = orders[k];
        list.push_back(row);
    }
    ASSERT_TRUE(Extract(list));
    std::vector<int> result;
    for (int k = 0; k < workspace.EntryCount(); ++k)
        result.push_back(workspace.Entry(k).OptOrder);
    EXPECT_EQ(result, (std::vector<int>{5, 9, 1, 3}));
    // Each entry's table moves with it.
    EXPECT_EQ(workspace.Table(1, 2)->Cell(1, 4).toString(), QStringLiteral("P3"));
}

// Follows one row into its record and its table. In the table, row 0 is the header and row 1 the
// first bar. The unknown x stays in the record's IDS but drops out of the element names, which
// read name1/name2.
TEST_F(ProfileExtractionTest, RowsAndTablesOfABar)
{
    matlist row = Bar();
    row.pid = QStringLiteral("e1, x, e2");
    row.cid = QStringLiteral("c1");
    row.matgroup1 = QStringLiteral("G");
    row.color_art = QStringLiteral("A-1");
    row.optorder = 4;
    arrayofmatlist list = {row};
    ASSERT_TRUE(Extract(list, 3, 5));
    const struct {
        const char *Field;
        QVariant Value;
    } fields[] = {{"ID", 1},
                  {"NAME", QStringLiteral("P1")},
                  {"GID", 100},
                  {"L", 1500},
                  {"Q", 4},
                  {"SN", 5},
                  {"OID", 7},
                  {"CID", 71},
                  {"IDS", QStringLiteral("e1, x, e2")},
                  {"CELLS", QStringLiteral("c1")},
                  {"RCELLS", QStringLiteral("C1, C1")},
                  {"TP", 5},
                  {"Shtulp", 1},
                  {"NumConstrs", QStringLiteral("1, 2")},
                  {"FOPTIONS", QStringLiteral("G:1:1/G:1:1")}};
    for (const auto &field : fields)
        EXPECT_EQ(Profile(1, field.Field).toString(), field.Value.toString()) << field.Field;

    // The first index is the group passed to the call, so the table exists under 5 and not under
    // 1.
    const CutTable *table = workspace.Table(5, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(workspace.Table(1, 0), nullptr);
    const struct {
        int Row;
        int Column;
        QVariant Value;
    } cells[] = {{0, 1, QStringLiteral("P1")}, {0, 11, 6000}, {0, 21, QString()}, {0, 24, 2},
                 {0, 27, 100},              {0, 28, QStringLiteral("A-1")},        {1, 0, 7},
                 {1, 1, 1},                 {1, 2, QStringLiteral("N7")},          {1, 3, QStringLiteral("2")},
                 {1, 5, 1500},              {1, 6, 4},                             {1, 11, QStringLiteral("Иванов")},
                 {1, 17, QStringLiteral("S70")}, {1, 21, QStringLiteral("1, 2")}, {1, 23, 12},
                 {1, 24, QStringLiteral("K100")}, {1, 25, QStringLiteral("1Z")},  {1, 26, QStringLiteral("name1/name2")},
                 {1, 30, 71},               {1, 31, 1}};
    for (const auto &cell : cells)
        EXPECT_EQ(table->Cell(cell.Row, cell.Column).toString(), cell.Value.toString())
            << cell.Row << "," << cell.Column;
    // As text an unset cell looks the same as an empty one, so this asks the value itself.
    EXPECT_FALSE(table->Cell(1, 10).isValid());
    EXPECT_EQ(workspace.Entry(0).TotalLength, 6000);
}

// Three calls add 1, 2 and 1 bars to the same entry. Its header names an order once however many
// bars it brings, and the comparison ignores case: A-2 is already there as a-2.
TEST_F(ProfileExtractionTest, HeaderListsTheOrdersOnce)
{
    arrayofmatlist first = {Bar()};
    ASSERT_TRUE(Extract(first));
    source.FConstruction.OrderNo = QStringLiteral("a-2");
    arrayofmatlist second = {Bar(), Bar()};
    ASSERT_TRUE(Extract(second));
    source.FConstruction.OrderNo = QStringLiteral("A-2");
    arrayofmatlist third = {Bar()};
    ASSERT_TRUE(Extract(third));
    EXPECT_EQ(workspace.Table(1, 0)->Cell(0, 2).toString(),
              QLocale().toString(Today, QLocale::ShortFormat) + QStringLiteral(" - N7, a-2"));
    EXPECT_EQ(workspace.Entry(0).Bars, 4);
}

// Groups 0 and 101 are refused before anything is touched, so the row stays unmarked and can be
// used for both.
TEST_F(ProfileExtractionTest, LimitsRaiseTheRangeError)
{
    arrayofmatlist list = {Bar()};
    for (int group : {0, 101})
        EXPECT_THROW(Extract(list, 3, group), ERangeError) << group;
    EXPECT_EQ(list[0].extr, 0);
    EXPECT_EQ(profiles.RecordCount(), 0);

    // The bars share one catalogue ID; different articles alone give each its own entry. What was
    // taken before the error stays in the workspace, and the last row is left unmarked.
    arrayofmatlist many;
    for (int k = 0; k < 101; ++k)
        many.push_back(Bar(QStringLiteral("P%1").arg(k).toUtf8().constData()));
    EXPECT_THROW(Extract(many), ERangeError);
    EXPECT_EQ(workspace.EntryCount(), CuttingWorkspace::MaxEntries);
    EXPECT_EQ(many[100].extr, 0);

    // Equal bars share one entry, so here the rows of a single table run out. A new workspace is
    // needed because the other has no entry left.
    CuttingWorkspace bars;
    arrayofmatlist tooMany(2001, Bar());
    EXPECT_THROW(bars.ExtractProfiles(2000, tooMany, 3, 1, source, profiles, Today), ERangeError);
    EXPECT_EQ(bars.Entry(0).Bars, CutTable::MaxRow);
}
