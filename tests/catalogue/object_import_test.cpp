// Objects and their links read from OBJECT sheets into the catalogue window,
// on embedded databases with an office without windows; and the frame every
// sheet import shares: reading modes, and writes that land whole or not at all.

#include "sheet_window_support.h"

#include "../foundation_office/office_test_support.h"
#include "calc/state/calc_state.h"
#include "calc_fixture.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/object_import.h"
#include "catalogue/sheets/sheet_import.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_slots.h"
#include "data/dmc/dmc.h"
#include "data/settings/settings_values.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

using namespace css;

namespace {

// One link row to be written under an object. Cond has a default, so a case can give just the
// member and its params, as in {"Винт", "1"}.
struct SheetLink {
    QString Member;
    QString Params;
    QString Cond = QString();
};

// One object row together with its link rows. The cases fill it by position, so the order of the
// fields matters: a new field belongs at the end with a default, as Type has, or the existing
// initializers shift.
struct SheetObject {
    QString Name;
    QString Category;
    QString Articul;
    QList<SheetLink> Links;
    double Type = 1;
};

// An OBJECT sheet as the export lays it out, without the by-name block:
// the kind in B1, the headers in rows 3 and 4, object rows from row 5, each
// followed by its link rows.
CatalogueSheet ObjectSheet(const QList<SheetObject> &Objects, const QString &Kind = QStringLiteral("OBJECT"))
{
    // Columns and rows are counted from 0 in these calls, so the header rows 2 and 3 are the
    // sheet's rows 3 and 4.
    CatalogueSheet sheet;
    sheet.SetKind(Kind);
    sheet.SetHeaders(0, 2, {QStringLiteral("NAME"), QStringLiteral("ARTICUL")});
    sheet.SetHeaders(1, 3, {QStringLiteral("OBJECT"), QStringLiteral("PARAMS")});
    // Starts on the last header row, because row is advanced just before a row's first cell is
    // written. An object with two links takes indexes 4, 5 and 6, and the next object starts at 7.
    int row = 3;
    for (const SheetObject &object : Objects) {
        // The increment sits in the first call for the row, and the calls below reuse the result.
        // A cell moved above this one would land in the preceding row.
        sheet.SetText(0, ++row, object.Name);
        sheet.SetText(1, row, object.Articul);
        sheet.SetNumber(4, row, object.Type);
        // Column 37 is AL, counted from A as 0.
        sheet.SetText(37, row, object.Category);
        for (const SheetLink &link : object.Links) {
            // A link row leaves column A empty and puts the member's name in B, the column that
            // holds the articul on an object row.
            sheet.SetText(1, ++row, link.Member);
            sheet.SetText(2, row, link.Params);
            sheet.SetText(3, row, link.Cond);
            sheet.SetNumber(5, row, 0);
        }
    }
    return sheet;
}

} // namespace

// Fixture for running the window's object import on a sheet built in the test. A test fills the
// tables, saves a sheet, calls Import, and then compares sorted text pictures of the tables, which
// do not depend on the ids or the time stamp an import gives.
class ObjectImportTest : public CatalogueSheetWindowTest {
protected:
    void SetUp() override
    {
        CatalogueSheetWindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends just that function, so it has to be
        // checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterCatalogueSheets();
        RegisterObjectImport();
    }
    void TearDown() override
    {
        ShutdownOffice();
        SetOfficeOptions(OfficeOptions());
        // The modifier override and the chooser set by Import outlive the window, so they are
        // cleared here or the next test would inherit them.
        SetKeyboardModifiersForTests(std::nullopt);
        SetCatalogueSheetChooser({});
        ConfigWindowTest::TearDown();
        // Counted after the shutdown above: a test that leaves an office process running fails
        // here rather than disturbing a later one.
        EXPECT_EQ(OfficeProcessesLeft(), 0);
    }

    // Puts the object straight into category 1, which the pictures below show as "Профили" without
    // a parent. An articul left out is read back as an empty part by Objects.
    void AddObject(int ID, const QString &Name, const QString &Articul = QString())
    {
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, articul, mat_type) values (?, 1, ?, ?, 1)"),
             {ID, Name, Articul});
    }
    // Owner is the object that holds the link and Member the one it points to. Both must be in
    // goods already for Links to show the row, since it joins on both.
    void AddLink(int ID, int Owner, int Member, const QString &Params = QString())
    {
        Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype, params) values (?, ?, ?, 0, ?)"),
             {ID, Owner, Member, Params});
    }

    QString Save(const CatalogueSheet &Sheet, const QString &Name = QStringLiteral("objects.ods"))
    {
        return SaveSheet(Sheet, Name);
    }

    // Runs the window's object import on the file; with Shift held the
    // update question gets Answer.
    void Import(const QString &File, bool Shift = false)
    {
        // The window is opened on the first import and kept for later ones, so a test can check
        // that a window still works after a failed import. Rows added with Exec before the first
        // call are in the tables when it opens.
        if (!window)
            Open();
        SetCatalogueSheetChooser([File] { return File; });
        // The unshifted case is set explicitly too, so that the real keyboard has no say in the
        // result.
        SetKeyboardModifiersForTests(Shift ? Qt::ShiftModifier : Qt::NoModifier);
        // Cleared for each run, so the counts and Messages.last() in the tests speak of the latest
        // import alone.
        Messages.clear();
        Trigger("ImportObjectA");
    }

    // Every object as "name|articul|category|parent of the category"; an
    // import category shows as "Импорт".
    QStringList Objects()
    {
        // The parts are joined in SQL, where one null makes the whole text null and list would
        // drop the row; coalesce keeps objects without an articul and categories without a parent.
        // The time stamp in an import category's name is cut away because it differs from run to
        // run.
        return Rows(QStringLiteral("select g.mat_name || '|' || coalesce(g.articul, '') || '|' || c.name || '|' || "
                                   "iif(p.name starting with 'Импорт ', 'Импорт', coalesce(p.name, '-')) as r "
                                   "from goods g left join goodcat c on c.id = g.pid left join goodcat p on p.id = c.pid"));
    }
    // Every link as "owner>member:params", sorted.
    QStringList Links()
    {
        // Inner joins: a link whose owner or member is not in goods does not appear.
        return Rows(QStringLiteral("select o.mat_name || '>' || m.mat_name || ':' || coalesce(l.params, '') as r "
                                   "from links l join goods o on o.id = l.g_pid join goods m on m.id = l.g_id"));
    }
    QStringList Categories()
    {
        return Rows(QStringLiteral("select iif(name starting with 'Импорт ', 'Импорт', name) as r from goodcat"));
    }
    // The column r of the statement's rows, sorted.
    QStringList Rows(const QString &Sql)
    {
        // The rows come back as one text joined by line feeds, so a value holding a line feed
        // would be split into two rows.
        const QString all =
            Stored(QStringLiteral("select list(r, ascii_char(10)) from (") + Sql + QStringLiteral(")")).toString();
        // An empty result must become an empty list: splitting an empty string gives a list with
        // one empty entry. Sorting afterwards frees the tests from the order in which the database
        // returns rows.
        QStringList rows = all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
        rows.sort();
        return rows;
    }
};

// --- the frame's reading modes ---------------------------------------------------

TEST_F(ObjectImportTest, CellsReadInEachModeAndATextThatIsNoNumberNamesItsCell)
{
    // One cell per situation: digits as text, plain text, two halves for rounding, a decimal
    // comma, and a number too large for an integer. Column 28, row 6 checks a two-letter name: 28
    // is 26 + 2, so AC, and the row counts from 1, so AC7.
    CatalogueSheet cells;
    cells.SetText(0, 0, QStringLiteral("12"));
    cells.SetText(1, 0, QStringLiteral("abc"));
    cells.SetNumber(2, 0, 12.5);
    cells.SetNumber(3, 0, 13.5);
    cells.SetText(4, 0, QStringLiteral("2,5"));
    cells.SetText(28, 6, QStringLiteral("x"));
    cells.SetNumber(5, 0, 1e22);
    const ImportDocument document(Save(cells));
    const CatalogueSheetReader &sheet = document.Sheet();

    struct Case {
        int Column;
        int Row;
        CellRead Read;
        QVariant Expected;
    };
    // The halves show rounding to the even neighbour: 12.5 gives 12 and 13.5 gives 14. The plain
    // modes are lenient, so "abc" reads as 0 and the empty cell J10 as 0 or an empty text; the
    // FromText modes accept "12" and "2,5".
    const Case cases[] = {
        {0, 0, CellRead::Text, QStringLiteral("12")},  {0, 0, CellRead::IntegerFromText, 12},
        {2, 0, CellRead::Integer, 12},                 {3, 0, CellRead::Integer, 14},
        {2, 0, CellRead::Number, 12.5},                {1, 0, CellRead::Number, 0.0},
        {4, 0, CellRead::NumberFromText, 2.5},         {9, 9, CellRead::Integer, 0},
        {9, 9, CellRead::Text, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadCell(sheet, c.Column, c.Row, c.Read), c.Expected) << CellName(c.Column, c.Row).toStdString();

    // Reads that must throw. An empty cell fails in IntegerFromText although Integer gives 0 for
    // it, 12.5 is no integer text, and 1e22 lies beyond even a 64-bit integer, whose limit is
    // about 9.2e18.
    const struct {
        int Column;
        int Row;
        CellRead Read;
        const char *Named;
    } failures[] = {
        {1, 0, CellRead::IntegerFromText, "B1"},
        {9, 9, CellRead::IntegerFromText, "J10"},
        {28, 6, CellRead::NumberFromText, "AC7"},
        {2, 0, CellRead::IntegerFromText, "C1"},
        {5, 0, CellRead::Integer, "F1"},
    };
    for (const auto &failure : failures) {
        try {
            ReadCell(sheet, failure.Column, failure.Row, failure.Read);
            // Reached when nothing was thrown; without it a read that wrongly succeeds would pass
            // unnoticed.
            ADD_FAILURE() << failure.Named << " converted";
        } catch (const EConvertError &error) {
            EXPECT_TRUE(error.Message().contains(QLatin1String(failure.Named))) << error.Message().toStdString();
        }
    }
}

// Two ways to be turned away: a file that is no spreadsheet, and a real sheet whose kind is
// "object" in small letters, which shows that the kind is compared with regard to case.
TEST_F(ObjectImportTest, AFileThatIsNoSpreadsheetOrOfAnotherKindChangesNothing)
{
    QFile text(files.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("не таблица\n");
    text.close();
    const QStringList before = Categories();

    Import(text.fileName());
    ASSERT_EQ(Messages.size(), 1);
    Import(Save(ObjectSheet({{QStringLiteral("Рама"), {}, {}, {}}}, QStringLiteral("object"))));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Файл не является файлом экспорта объектов!")});
    // Not even the import category may appear. A sheet of the right kind makes one although it has
    // no object rows, so this tells a refused file from an empty import.
    EXPECT_EQ(Categories(), before);
    EXPECT_TRUE(Objects().isEmpty());
}

// --- writes in one transaction ---------------------------------------------------

TEST_F(ObjectImportTest, ARecordTheDatabaseRefusesWritesNothingOfTheImport)
{
    AddObject(10, QStringLiteral("Винт"));
    // The database refuses one object of the sheet.
    Exec(dbCatalogue, QStringLiteral("create exception e_refused 'refused'"));
    // The trigger refuses the second object of the sheet, so the first, with its own category and
    // a link to "Винт", is there to be lost with it.
    Exec(dbCatalogue, QStringLiteral("create trigger goods_refuse for goods before insert as begin "
                                     "if (new.mat_name = 'Отказ') then exception e_refused; end"));
    const QString file = Save(ObjectSheet({{QStringLiteral("Рама"), QStringLiteral("Окна"), {}, {{QStringLiteral("Винт"), {}}}},
                                           {QStringLiteral("Отказ"), {}, {}, {}}}));
    const QStringList categories = Categories();
    const QStringList objects = Objects();

    Import(file);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(QLatin1String("refused"))) << Messages.first().toStdString();
    EXPECT_EQ(Categories(), categories);
    EXPECT_EQ(Objects(), objects);
    EXPECT_TRUE(Links().isEmpty());
    // The counters that tell others of a change must stay at 0 as well, or they would announce
    // writes that were rolled back.
    EXPECT_EQ(window->WriteCount(), 0);
    EXPECT_EQ(DMC->goods->ChangeCount(), 0);

    // Without the refused row the same window imports the rest.
    Import(Save(ObjectSheet({{QStringLiteral("Рама"), QStringLiteral("Окна"), {}, {{QStringLiteral("Винт"), {}}}}})));
    EXPECT_EQ(Links(), QStringList{QStringLiteral("Рама>Винт:")});
    EXPECT_GT(window->WriteCount(), 0);
}

// --- the object block, case by case ----------------------------------------------

namespace {

const QString Done = QStringLiteral("Импорт завершен. Импортировано объектов: ");
// Followed by one "\r" and a name for each object left out because its name was taken, in the
// catalogue or further up in the sheet.
const QString LeftOut = QStringLiteral("\r\rВнимание! При импорте не были импортированы следующие объекты:\r");
const QString NotFound = QStringLiteral("\r\rВнимание! При импорте не были найдены следующие объекты:\r");
// Longer than the 80 characters that are kept of a name.
const QString Long = QString(90, QChar(u'Я'));

// The catalogue every case starts from: "Рама" holds "Винт" by 1.
const QStringList Catalogue = {QStringLiteral("Винт|V|Профили|-"), QStringLiteral("Рама|R0|Профили|-"),
                               QStringLiteral("Шуруп|S|Профили|-")};
// Has to match the link that the parameterized test adds before each import.
const QString OldLink = QStringLiteral("Рама>Винт:1");

// One sheet and what the catalogue must look like after it. NewObjects and ChangedObjects are
// differences from Catalogue, while Links is the complete list, so a case in which the old link
// survives names OldLink itself.
struct ImportCase {
    const char *Name;
    QList<SheetObject> Sheet;
    // Stands for both halves of an update: Shift held during the import and "yes" to the question
    // it brings up.
    bool Update;
    // Beside the catalogue's own.
    QStringList NewObjects;
    // The objects of the catalogue that the import changes.
    QStringList ChangedObjects;
    QStringList Links;
    // Beside "Профили" and the import category, which the test adds to each case.
    QStringList Categories;
    QString Message;
};

// Googletest finds this by the argument's type and prints the case's name in a failure instead of
// the bytes of the struct.
void PrintTo(const ImportCase &Case, std::ostream *Out)
{
    *Out << Case.Name;
}

// Takes its list by value, so the constants passed in stay as they are.
QStringList Sorted(QStringList List)
{
    List.sort();
    return List;
}

// Names match without regard to case. Of "Окно" and "ОКНО" without update, the second is reported
// as left out and the count is 1, yet its link joins the first object's; with update the second
// row renames the object, the count is 2 and both links stay. An object already in the catalogue
// loses its old links to the sheet's, unless none of the sheet's members is found. Names of 90 and
// 85 letters are both cut to 80 and so collide. The table is built from the constants above and
// must stay below them, since initialization follows the order of definition.
const ImportCase Cases[] = {
    {"TwoRowsOfOneNameWithoutUpdate",
     {{QStringLiteral("Окно"), {}, QStringLiteral("A1"), {{QStringLiteral("Винт"), QStringLiteral("1")}}},
      {QStringLiteral("ОКНО"), {}, QStringLiteral("A2"), {{QStringLiteral("Шуруп"), QStringLiteral("2")}}}},
     false,
     {QStringLiteral("Окно|A1|-без имени-|Импорт")},
     {},
     {OldLink, QStringLiteral("Окно>Винт:1"), QStringLiteral("Окно>Шуруп:2")},
     {QStringLiteral("-без имени-")},
     Done + QStringLiteral("1") + LeftOut + QStringLiteral("\rОКНО")},
    {"TwoRowsOfOneNameWithUpdate",
     {{QStringLiteral("Окно"), {}, QStringLiteral("A1"), {{QStringLiteral("Винт"), QStringLiteral("1")}}},
      {QStringLiteral("ОКНО"), {}, QStringLiteral("A2"), {{QStringLiteral("Шуруп"), QStringLiteral("2")}}}},
     true,
     {QStringLiteral("ОКНО|A2|-без имени-|Импорт")},
     {},
     {OldLink, QStringLiteral("ОКНО>Винт:1"), QStringLiteral("ОКНО>Шуруп:2")},
     {QStringLiteral("-без имени-")},
     Done + QStringLiteral("2")},
    {"EmptyCategoriesShareOne",
     {{QStringLiteral("А"), {}, {}, {}}, {QStringLiteral("Б"), {}, {}, {}}},
     false,
     {QStringLiteral("А||-без имени-|Импорт"), QStringLiteral("Б||-без имени-|Импорт")},
     {},
     {OldLink},
     {QStringLiteral("-без имени-")},
     Done + QStringLiteral("2")},
    {"CategoriesDifferingInCaseShareTheFirst",
     {{QStringLiteral("А"), QStringLiteral("Фурнитура"), {}, {}}, {QStringLiteral("Б"), QStringLiteral("ФУРНИТУРА"), {}, {}}},
     false,
     {QStringLiteral("А||Фурнитура|Импорт"), QStringLiteral("Б||Фурнитура|Импорт")},
     {},
     {OldLink},
     {QStringLiteral("Фурнитура")},
     Done + QStringLiteral("2")},
    {"AMemberFurtherDownIsLinked",
     {{QStringLiteral("А"), {}, {}, {{QStringLiteral("б"), QStringLiteral("3")}}}, {QStringLiteral("Б"), {}, {}, {}}},
     false,
     {QStringLiteral("А||-без имени-|Импорт"), QStringLiteral("Б||-без имени-|Импорт")},
     {},
     {OldLink, QStringLiteral("А>Б:3")},
     {QStringLiteral("-без имени-")},
     Done + QStringLiteral("2")},
    {"AMissingMemberIsListedAndTheOtherLinksKept",
     {{QStringLiteral("А"), {}, {}, {{QStringLiteral("Нет"), {}}, {QStringLiteral("винт"), QStringLiteral("4")}}}},
     false,
     {QStringLiteral("А||-без имени-|Импорт")},
     {},
     {OldLink, QStringLiteral("А>Винт:4")},
     {QStringLiteral("-без имени-")},
     Done + QStringLiteral("1") + NotFound + QStringLiteral("\rНет")},
    {"AnUpdatedObjectWhoseMembersAreAllMissingKeepsItsLinks",
     {{QStringLiteral("Рама"), QStringLiteral("Окна"), QStringLiteral("R1"), {{QStringLiteral("Нет"), {}}}},
      {QStringLiteral("Шуруп"), QStringLiteral("Окна"), QStringLiteral("S1"), {}}},
     true,
     {},
     {QStringLiteral("Рама|R1|Окна|Импорт"), QStringLiteral("Шуруп|S1|Окна|Импорт")},
     {OldLink},
     {QStringLiteral("Окна")},
     Done + QStringLiteral("2") + NotFound + QStringLiteral("\rНет")},
    {"AnUpdatedObjectTakesTheSheetsLinksInPlaceOfItsOwn",
     {{QStringLiteral("рама"), {}, QStringLiteral("R1"), {{QStringLiteral("Шуруп"), QStringLiteral("5")}}}},
     true,
     {},
     {QStringLiteral("рама|R1|-без имени-|Импорт")},
     {QStringLiteral("рама>Шуруп:5")},
     {QStringLiteral("-без имени-")},
     Done + QStringLiteral("1")},
    {"AnExistingObjectWithoutUpdateStaysAsItWas",
     {{QStringLiteral("РАМА"), {}, QStringLiteral("R1"), {{QStringLiteral("Шуруп"), QStringLiteral("5")}}}},
     false,
     {},
     {},
     {OldLink},
     {},
     Done + QStringLiteral("0") + LeftOut + QStringLiteral("\rРАМА")},
    {"ANameOfNinetyCharactersIsStoredAsItsFirstEighty",
     {{Long, {}, {}, {}}, {Long.left(85), {}, {}, {}}},
     false,
     {Long.left(80) + QStringLiteral("||-без имени-|Импорт")},
     {},
     {OldLink},
     {QStringLiteral("-без имени-")},
     Done + QStringLiteral("1") + LeftOut + QStringLiteral("\r") + Long.left(80)},
    {"ASheetWithoutObjectRowsStillMakesTheImportCategory", {}, false, {}, {}, {OldLink}, {}, Done + QStringLiteral("0")},
};

} // namespace

class ObjectImportCases : public ObjectImportTest, public ::testing::WithParamInterface<ImportCase> {};

// Starts each case from the same three objects and one link, runs one import, and compares the
// tables and the messages with the case.
TEST_P(ObjectImportCases, ObjectsLinksCategoriesAndMessageAreAsTheSheetSays)
{
    const ImportCase &c = GetParam();
    // These rows must agree with Catalogue and OldLink, from which the expected state is worked
    // out.
    AddObject(10, QStringLiteral("Винт"), QStringLiteral("V"));
    AddObject(11, QStringLiteral("Шуруп"), QStringLiteral("S"));
    AddObject(12, QStringLiteral("Рама"), QStringLiteral("R0"));
    AddLink(100, 12, 10, QStringLiteral("1"));
    // With mrNo the question is not expected at all; the message count at the end would show it.
    Answer = c.Update ? mrYes : mrNo;

    Import(Save(ObjectSheet(c.Sheet)), c.Update);

    // The expected objects are the catalogue without those that changed, plus the changed and new
    // ones. Changed rows are matched by the upper-cased name, so "рама|R1|-без имени-|Импорт"
    // takes the place of "Рама|R0|Профили|-".
    QStringList objects = Catalogue;
    for (const QString &changed : c.ChangedObjects)
        objects.removeIf([&](const QString &row) { return row.section(QLatin1Char('|'), 0, 0).toUpper() ==
                                                          changed.section(QLatin1Char('|'), 0, 0).toUpper(); });
    EXPECT_EQ(Objects(), Sorted(objects + c.NewObjects + c.ChangedObjects));
    EXPECT_EQ(Links(), Sorted(c.Links));
    EXPECT_EQ(Categories(), Sorted(QStringList{QStringLiteral("Профили"), QStringLiteral("Импорт")} + c.Categories));
    ASSERT_FALSE(Messages.isEmpty());
    // The result is the last message; with Shift the update question comes before it.
    EXPECT_EQ(Messages.last(), c.Message);
    // The update question comes only with Shift held.
    EXPECT_EQ(Messages.size(), c.Update ? 2 : 1);
}

// The case's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Sheets, ObjectImportCases, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ImportCase> &Info) { return std::string(Info.param.Name); });

// --- export and import -------------------------------------------------------------

TEST_F(ObjectImportTest, ExportedObjectsComeBackWithTheirFieldsLinksAndFolderIntoAnEmptyCatalogue)
{
    // The length is given because the first byte is zero and would end a C string at once: 3
    // escaped bytes and the 7 letters of "picture" make 10.
    const QByteArray picture("\x00\x01\xFFpicture", 10);
    Exec(dbCatalogue,
         QStringLiteral("insert into goods (id, pid, mat_name, articul, mat_type, zgroup, mat_weight, edizm, mat_expr, "
                        "params, optl, optrs, sp1, sp9, ocname, demands, optminx, img) "
                        "values (10, 1, 'Рама', 'R60', 2, 3, 1.5, 'м', '[Длина]/1000', 'Длина', 6000, 2, 'красный', "
                        "'девять', 'OC', 'по запросу', 200, ?)"),
         {picture});
    Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, mat_type) values (11, 1, 'Винт', 0)"));
    // Two links join the same owner and member and differ in ztype and params, so an import that
    // took the pair for a link's identity would lose one.
    Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, params, confexpr, zrem, ztype, colors_id) "
                                     "values (100, 10, 11, 'Кво=4', '[Цвет]=1', 'на метр', 0, 7)"));
    Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, params, ztype) values (101, 10, 11, 'Кво=1', 1)"));
    // Used before and after the round trip, so both texts are made alike. The id is left out
    // because the import gives new ones. There is no coalesce here, so a single field lost on the
    // way makes the text null and the row vanish.
    const QString fields = QStringLiteral(
        "mat_name || '|' || articul || '|' || mat_type || '|' || zgroup || '|' || mat_weight || '|' || edizm || '|' || "
        "mat_expr || '|' || params || '|' || optl || '|' || optrs || '|' || sp1 || '|' || sp9 || '|' || ocname || '|' || "
        "demands || '|' || optminx as r from goods where mat_name = 'Рама'");
    const QStringList object = Rows(QStringLiteral("select ") + fields);
    const QStringList links = Rows(QStringLiteral(
        "select o.mat_name || '>' || m.mat_name || '|' || l.params || '|' || coalesce(l.confexpr, '') || '|' || "
        "coalesce(l.zrem, '') || '|' || l.ztype || '|' || coalesce(l.colors_id, 0) as r "
        "from links l join goods o on o.id = l.g_pid join goods m on m.id = l.g_id"));
    // Without these checks two empty lists would compare equal later and the test would prove
    // nothing.
    ASSERT_EQ(object.size(), 1);
    ASSERT_EQ(links.size(), 2);

    Open();
    window->FilterCheckBox->setChecked(true);
    DataSet &goods = Data("ds_goods");
    window->VDBGrid1->ClearSelectedRows();
    for (const int id : {10, 11}) {
        // Locate moves the data set to the object, and the bookmark is then taken from that
        // position; each bookmark is added to the selection the export works on.
        ASSERT_TRUE(goods.Locate(QStringLiteral("ID"), id));
        window->VDBGrid1->SelectBookmark(goods.GetBookmark(), true);
    }
    Trigger("ExportObjectA");
    uno::Reference<lang::XComponent> exported;
    // The export leaves its document open in the office, so the test fetches it from the desktop's
    // list of open components and stores it to a file itself.
    const uno::Reference<container::XEnumeration> documents =
        frame::Desktop::create(OfficeContext(true))->getComponents()->createEnumeration();
    while (documents->hasMoreElements() && !exported.is())
        exported.set(documents->nextElement(), uno::UNO_QUERY);
    ASSERT_TRUE(exported.is());
    const QString file = StoreSpreadsheet(exported, files.filePath(QStringLiteral("exported.ods")));

    // A catalogue without these objects, links and folders.
    window.reset();
    panels.reset();
    delete DMC;
    DMC = nullptr;
    // Links refer to goods and goods to goodcat, so the rows are deleted from the referring table
    // to the one referred to.
    Exec(dbCatalogue, QStringLiteral("delete from links"));
    Exec(dbCatalogue, QStringLiteral("delete from goods"));
    Exec(dbCatalogue, QStringLiteral("delete from goodcat"));

    Import(file);
    EXPECT_EQ(Messages.last(), QStringLiteral("Импорт завершен. Импортировано объектов: 2"));
    EXPECT_EQ(Rows(QStringLiteral("select ") + fields), object);
    EXPECT_EQ(Links(), (QStringList{QStringLiteral("Рама>Винт:Кво=1"), QStringLiteral("Рама>Винт:Кво=4")}));
    EXPECT_EQ(Rows(QStringLiteral(
                  "select o.mat_name || '>' || m.mat_name || '|' || l.params || '|' || coalesce(l.confexpr, '') || '|' || "
                  "coalesce(l.zrem, '') || '|' || l.ztype || '|' || coalesce(l.colors_id, 0) as r "
                  "from links l join goods o on o.id = l.g_pid join goods m on m.id = l.g_id")),
              links);
    EXPECT_EQ(Stored(QStringLiteral("select img from goods where mat_name = 'Рама'")).toByteArray(), picture);
    // The objects were created anew under other ids, so the links compared above were joined by
    // name and not by the old numbers.
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from goods where id in (10, 11)")).toInt(), 0);
    // Both in the folder they came from, under the run's import category.
    EXPECT_EQ(Objects(), (QStringList{QStringLiteral("Винт||Профили|Импорт"), QStringLiteral("Рама|R60|Профили|Импорт")}));
    // The import category is the one at the top level, with pid 0; its name carries the date and
    // time that the other checks cut away.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Импорт \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(Stored(QStringLiteral("select name from goodcat where pid = 0")).toString())
                    .hasMatch());
    EXPECT_EQ(window->ObjectNameList, (QStringList{QStringLiteral("Винт"), QStringLiteral("Рама")}));
}

// --- through the calculation -----------------------------------------------------

// The calculation fixture's sash container, whose hinge sets come from an
// imported sheet, in the base window the session calculates once the
// catalogue window has closed.
class ObjectImportCalcTest : public ::testing::Test {
protected:
    // The office starts before any database is attached, so that it holds
    // none of the engine's files.
    static void SetUpTestSuite()
    {
        OfficeOptions options;
        options.HeadlessOnly = true;
        SetOfficeOptions(options);
        if (OfficeInstalled())
            OfficeContext(true);
    }
    static void TearDownTestSuite()
    {
        ShutdownOffice();
        SetOfficeOptions(OfficeOptions());
    }
    void SetUp() override
    {
        // Checked for each test, since the suite's set-up just leaves the office unstarted when it
        // is not installed.
        if (!OfficeInstalled())
            GTEST_SKIP() << "soffice is not installed; the object import needs LibreOffice Calc";
    }
    void TearDown() override
    {
        SetKeyboardModifiersForTests(std::nullopt);
        SetCatalogueSheetChooser({});
        CatalogueSlots() = {};
    }

    // The hinges of the base window, calculated afresh.
    double Hinges()
    {
        // Raises the model again on each call, so a second call sees what was written to the
        // catalogue in between.
        Run.Calculate(Fixture.RaiseModel(QStringLiteral("base_window")));
        double hinges = 0;
        const MaterialList &rows = Calc().CalcSpisok;
        // Last is the index of the last row, not a count, hence the inclusive bound.
        for (int r = 0; r <= rows.Last; ++r)
            if (rows.Rows[size_t(r)].prof == QStringLiteral("Петля"))
                hinges += rows.Rows[size_t(r)].qty * rows.Rows[size_t(r)].znach;
        return hinges;
    }

    // Must be declared before Run, which is built from it and has to be destroyed first.
    CalcFixture Fixture;
    FixtureCalculation Run{Fixture};
};

TEST_F(ObjectImportCalcTest, AnImportedHingeQuantityReachesTheBaseWindowAfterTheWindowCloses)
{
    // Pins the quantity before the import, so that the 3 at the end can come from nothing but the
    // sheet.
    ASSERT_EQ(Hinges(), 2);
    QTemporaryDir files;
    // The closing 0 is the object's Type. The second link carries the new quantity 3 in its
    // params; as the object exists already and the import runs as an update, the sheet's links
    // replace its own.
    const QString sheet = SaveSheetFile(
        ObjectSheet({{QStringLiteral("СтворкаВСборе"), {}, {},
                      {{QStringLiteral("Ручка"), {}, QStringLiteral("[КОДОТКРЫВАНИЯ]<>16")},
                       {QStringLiteral("НаборПетель"), QStringLiteral("3")}},
                      0}}),
        files.filePath(QStringLiteral("sash.ods")));

    RegisterObjectImport();
    QStringList shown;
    // Collects the texts and answers yes, which also accepts the update question. The handler
    // refers to the local list, so the previous one has to be put back before this function ends.
    const MessageDialogHandler previous =
        SetMessageDialogHandler([&shown](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
            shown << Text;
            return mrYes;
        });
    const std::unique_ptr<TBRSRV> module = Run.Databases.Module();
    {
        // Declared before the window, which is given a reference to it, so that it is destroyed
        // after the window at the end of this block.
        SettingsValues settings;
        TConfigF window(*module, settings);
        SetCatalogueSheetChooser([sheet] { return sheet; });
        SetKeyboardModifiersForTests(Qt::ShiftModifier);
        window.Action(QStringLiteral("ImportObjectA"))->trigger();
        EXPECT_GT(window.WriteCount(), 0);
    }
    SetMessageDialogHandler(previous);
    // The window is gone by now; the pointer is cleared with the module so that nothing later
    // finds a deleted one.
    delete DMC;
    DMC = nullptr;
    // The update question and the result.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last(), QStringLiteral("Импорт завершен. Импортировано объектов: 1"));

    // The session builds its calculation base again after the window wrote.
    Run.RestartModule();
    EXPECT_EQ(Hinges(), 3);
}
