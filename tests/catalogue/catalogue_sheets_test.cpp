/*
 * Checks how catalogue data is written to and read from spreadsheets. The first tests run without
 * an office: the block-wise reader works on a generated sheet, and the name-list functions on
 * in-memory data sets. The fixture tests insert records, select them in a grid or load them into
 * the object editor, trigger an export, and read the resulting document back through Written().
 * That call expects one unread document, so it has to follow an export before the next one starts.
 * Import tests go the other way, from a saved sheet file handed over by the chooser into the
 * editor's links or a data set.
 */
#include "sheet_window_support.h"

#include "../foundation_office/office_test_support.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/object_sheet.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/edit_object_f.h"
#include "data/dmc/dmc.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/utils/stored_values.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/message_dialog.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QAction>
#include <QCheckBox>
#include <QFile>

#include <algorithm>
#include <memory>

using namespace css;

namespace {

// An in-memory data set of the given fields, opened empty.
std::unique_ptr<DataSet> MemoryDataSet(const QList<QPair<const char *, FieldType>> &Fields)
{
    auto data = std::make_unique<DataSet>();
    // Non-blob fields are declared with size 60, numbers included, while blobs get 0. Text used in
    // these tests has to fit that size.
    for (const auto &[name, type] : Fields)
        data->FieldDefs().Add(QString::fromLatin1(name), type, IsBlobType(type) ? 0 : 60);
    // The field definitions have to be complete by now, as the data set is created from them.
    data->CreateDataSet();
    return data;
}

// Objects by ID and name, links by ID, owner and member.
struct ObjectTables {
    std::unique_ptr<DataSet> Goods =
        MemoryDataSet({{"ID", FieldType::Integer}, {"MAT_NAME", FieldType::WideString}});
    std::unique_ptr<DataSet> Links =
        MemoryDataSet({{"ID", FieldType::Integer}, {"G_PID", FieldType::Integer}, {"G_ID", FieldType::Integer}});

    // ID is not checked for uniqueness here, so a test has to pick distinct ones itself.
    void Object(int ID, const QString &Name)
    {
        Goods->Append();
        Goods->FieldByName(QStringLiteral("ID"))->SetAsInteger(ID);
        Goods->FieldByName(QStringLiteral("MAT_NAME"))->SetAsString(Name);
        Goods->Post();
    }
    // Neither end is looked up in Goods, which lets a test add a link to an object that does not
    // exist.
    void Link(int ID, int Owner, int Member)
    {
        Links->Append();
        Links->FieldByName(QStringLiteral("ID"))->SetAsInteger(ID);
        Links->FieldByName(QStringLiteral("G_PID"))->SetAsInteger(Owner);
        Links->FieldByName(QStringLiteral("G_ID"))->SetAsInteger(Member);
        Links->Post();
    }
};

// A sheet whose every cell holds its own name ("C3R7"), telling how many
// cells the blocks asked of it held.
class NamedCellsSheet : public SheetReader {
public:
    // Both arguments are the last zero-based indexes, not counts: (299, 9999) means 300 columns by
    // 10000 rows, which is 3000000 cells.
    NamedCellsSheet(int LastColumn, int LastRow) : SheetReader(LastColumn, LastRow) {}

    // Bounds are inclusive, the outer sequence holds rows and the inner one columns, both counted
    // from the block's own corner. Block(1, 4, 2, 6) gives three rows of two values, and its first
    // value is "C1R4".
    uno::Sequence<uno::Sequence<uno::Any>> Block(int FirstColumn, int FirstRow, int LastColumn,
                                                 int LastRow) const override
    {
        // One factor is widened first, so the product is computed in 64 bits and a huge request is
        // counted rather than overflowing an int.
        const qint64 cells = qint64(LastColumn - FirstColumn + 1) * (LastRow - FirstRow + 1);
        Largest = std::max(Largest, cells);
        Asked += cells;
        uno::Sequence<uno::Sequence<uno::Any>> block(LastRow - FirstRow + 1);
        for (int row = FirstRow; row <= LastRow; ++row) {
            // The row is taken by reference and resized in place; filling a copy would leave the
            // returned block empty.
            uno::Sequence<uno::Any> &values = block.getArray()[row - FirstRow];
            values.realloc(LastColumn - FirstColumn + 1);
            for (int column = FirstColumn; column <= LastColumn; ++column)
                values.getArray()[column - FirstColumn] <<= ToOUString(Name(column, row));
        }
        return block;
    }
    // Formulas and display texts come back empty here, yet the tests below expect the cell names.
    // The text of a string cell therefore has to come from the value in its block.
    uno::Sequence<uno::Sequence<rtl::OUString>> Formulas(int, int, int, int) const override { return {}; }
    QString Text(const uno::Any &, int, int) const override { return {}; }

    // Serves both as cell content and as the expected value in the tests. The column comes first,
    // so a reader that swaps the two indexes is caught.
    static QString Name(int Column, int Row) { return QStringLiteral("C%1R%2").arg(Column).arg(Row); }

    // Both counters are mutable because Block() is const; the tests read them through the shared
    // pointer they keep beside the reader.
    mutable qint64 Largest = 0;
    mutable qint64 Asked = 0;
};

} // namespace

// --- the catalogue sheet reader, without an office -------------------------------

TEST(CatalogueSheetReaderTest, AStrayCellFarOutReadsWithoutTheWholeUsedArea)
{
    // Three million cells: held whole they would take some hundred megabytes.
    const auto cells = std::make_shared<NamedCellsSheet>(299, 9999);
    // The reader shares ownership of the sheet, so the test can still look at the counters after
    // the reads.
    const CatalogueSheetReader sheet(cells);
    EXPECT_EQ(sheet.Text(0, 0), NamedCellsSheet::Name(0, 0));
    EXPECT_EQ(sheet.Text(299, 9999), NamedCellsSheet::Name(299, 9999));
    EXPECT_EQ(sheet.Text(7, 5000), NamedCellsSheet::Name(7, 5000));
    // A single request must stay within the block limit, however large the used area is.
    EXPECT_LE(cells->Largest, CatalogueSheetReader::CellsPerBlock);
    // Three cells were read, so the total may be at most one block for each of them.
    EXPECT_LE(cells->Asked, 3 * CatalogueSheetReader::CellsPerBlock);
}

// The sheet has 3 columns and 100000 rows. Reads jump between distant rows, so a reader that
// counted on rising row numbers, or mixed up its kept blocks, would return the name of another
// cell.
TEST(CatalogueSheetReaderTest, CellsReadInAnyOrderComeFromTheirPlacesAndTheKeptBlocksAreNotAskedAgain)
{
    const auto cells = std::make_shared<NamedCellsSheet>(2, 99999);
    const CatalogueSheetReader sheet(cells);
    struct Cell {
        int Column;
        int Row;
    };
    // The list covers the first and last rows and neighbouring pairs such as 4095 with 4096 and
    // 50000 with 50001, where a wrong block offset would show as a name that is one row off.
    const Cell inside[] = {{0, 0}, {2, 50000}, {1, 4095}, {1, 4096}, {0, 99999}, {2, 1}, {0, 50001}};
    for (const Cell &cell : inside)
        EXPECT_EQ(sheet.Text(cell.Column, cell.Row), NamedCellsSheet::Name(cell.Column, cell.Row))
            << cell.Column << " " << cell.Row;
    // Taken after the scattered reads, so any later growth means a new request. Row 99998 lies
    // next to row 99999, which was just read, and has to come from the same kept block.
    const qint64 asked = cells->Asked;
    EXPECT_EQ(sheet.Text(1, 99998), NamedCellsSheet::Name(1, 99998)) << "a kept block";
    EXPECT_EQ(cells->Asked, asked);
    // One step past each edge: the valid columns are 0 to 2 and the valid rows 0 to 99999. Such
    // cells read as empty text instead of failing.
    const Cell outside[] = {{-1, 0}, {3, 0}, {0, -1}, {0, 100000}};
    for (const Cell &cell : outside)
        EXPECT_TRUE(sheet.Text(cell.Column, cell.Row).isEmpty()) << cell.Column << " " << cell.Row;
    EXPECT_EQ(cells->Asked, asked) << "nothing outside the used area is asked for";
}

// --- the list of object names, without an office -------------------------------

TEST(ObjectNameListTest, ACycleIsWalkedOnceAndEachCallAddsTheCompanionOfEveryEntry)
{
    ObjectTables tables;
    tables.Object(1, QStringLiteral("Рама"));
    tables.Object(2, QStringLiteral("Импост"));
    tables.Object(3, QStringLiteral("Рама_f"));
    tables.Link(11, 1, 2);
    // Closes the cycle: 1 holds 2 through link 11, and 2 holds 1 again through this one.
    tables.Link(10, 2, 1);
    tables.Link(12, 2, 99); // a member that does not exist
    const ObjectCatalogue objects(*tables.Goods, *tables.Links);

    // Spelled differently from the table's "Рама" on purpose. The object must still be found, and
    // the list must keep its own spelling.
    QStringList names = {QStringLiteral("РАМА")};
    AddSubObjects(names, objects);
    // From РАМА the walk reaches Импост, whose members are РАМА again, already listed, and 99,
    // which has no object. Then "_f" is appended to both names. No object Импост_f exists, so
    // companions are added without looking them up, and РАМА_f keeps the list's spelling rather
    // than the table's.
    EXPECT_EQ(names, QStringList({QStringLiteral("РАМА"), QStringLiteral("Импост"), QStringLiteral("РАМА_f"),
                                  QStringLiteral("Импост_f")}));
    AddSubObjects(names, objects);
    // A second call is not neutral. The companions of the first two entries are already there, but
    // РАМА_f and Импост_f now get companions of their own, so the list grows from four names to
    // six.
    EXPECT_EQ(names, QStringList({QStringLiteral("РАМА"), QStringLiteral("Импост"), QStringLiteral("РАМА_f"),
                                  QStringLiteral("Импост_f"), QStringLiteral("РАМА_f_f"),
                                  QStringLiteral("Импост_f_f")}));
}

TEST(ObjectNameListTest, SortingUpperCasesDropsEmptyAndRepeatedNamesAndOrdersByCodeUnits)
{
    QStringList names = {QStringLiteral("ёж"), QString(), QStringLiteral("аист"), QStringLiteral("Zebra"),
                         QStringLiteral("АИСТ"), QStringLiteral("b")};
    // Six entries become four: the null string goes, and "аист" and "АИСТ" turn into the same name
    // once upper-cased.
    SortObjectList(names);
    // Ё is U+0401 and А is U+0410, so ЁЖ comes before АИСТ. Alphabetical sorting by locale would
    // put them the other way round.
    EXPECT_EQ(names, QStringList({QStringLiteral("B"), QStringLiteral("ZEBRA"), QStringLiteral("ЁЖ"),
                                  QStringLiteral("АИСТ")}));
}

// --- sheets written through the office -------------------------------------------

// The catalogue window on embedded databases with an office without windows;
// every export's document is read back, then closed.
class CatalogueSheetsTest : public CatalogueSheetWindowTest {
protected:
    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // tested here before anything is registered on a window environment that may not be ready.
    void SetUp() override
    {
        CatalogueSheetWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterObjectEditor();
        RegisterRecordEditors();
        RegisterCatalogueSheets();
    }
    // The order matters. The editor was built on the window, so it goes before the base teardown,
    // and the document references are released before the office they belong to shuts down.
    // Options, keyboard modifiers and chooser are process-wide settings that would otherwise carry
    // over into the next test. The process count comes last, when nothing should be running any
    // more.
    void TearDown() override
    {
        editor.reset();
        read.clear();
        // The office without windows ends with whatever a failed test left open.
        ShutdownOffice();
        SetOfficeOptions(OfficeOptions());
        SetKeyboardModifiersForTests(std::nullopt);
        SetCatalogueSheetChooser({});
        ConfigWindowTest::TearDown();
        EXPECT_EQ(OfficeProcessesLeft(), 0);
    }

    // New objects go under parent 1. MatType defaults to 1; the objects that own links in these
    // tests are given 0.
    void AddObject(int ID, const QString &Name, int MatType = 1)
    {
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, mat_type) values (?, 1, ?, ?)"),
             {ID, Name, MatType});
    }
    // Type lands in ztype: 0 is used for ordinary content, 1 for the substitution links and the
    // editor's LinksA records.
    void AddLink(int ID, int Owner, int Member, int Type = 0, const QString &Params = QString())
    {
        Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype, params) values (?, ?, ?, ?, ?)"),
             {ID, Owner, Member, Type, Params});
    }
    // Opens the window and selects the records of those IDs in the grid.
    void Select(const char *Grid, const char *Source, const QList<int> &IDs)
    {
        // The window opens on the first call and is kept afterwards, so the tests insert their
        // records before it. Later calls merely change the selection.
        if (!window) {
            Open();
            window->FilterCheckBox->setChecked(true);
            window->FilterCheckBoxK->setChecked(true);
        }
        auto *grid = window->findChild<TvDBGrid *>(QString::fromLatin1(Grid));
        // A failed ASSERT leaves this helper but not the test that called it, so the export would
        // still be triggered afterwards.
        ASSERT_NE(grid, nullptr) << Grid;
        grid->ClearSelectedRows();
        DataSet &data = Data(Source);
        for (const int id : IDs) {
            // Locate makes the record current, and the bookmark is taken from the current record.
            // An empty ID list skips the loop and leaves the selection cleared.
            ASSERT_TRUE(data.Locate(QStringLiteral("ID"), id)) << Source << " " << id;
            grid->SelectBookmark(data.GetBookmark(), true);
        }
    }

    static std::vector<uno::Reference<lang::XComponent>> Documents()
    {
        std::vector<uno::Reference<lang::XComponent>> documents;
        const uno::Reference<container::XEnumeration> all =
            frame::Desktop::create(OfficeContext(true))->getComponents()->createEnumeration();
        while (all->hasMoreElements()) {
            // The desktop may list components other than spreadsheets. UNO_QUERY yields an empty
            // reference for those instead of throwing, and the check below drops them.
            const uno::Reference<sheet::XSpreadsheetDocument> document(all->nextElement(), uno::UNO_QUERY);
            if (document.is())
                documents.emplace_back(document, uno::UNO_QUERY);
        }
        return documents;
    }
    // The one document the export left open, read whole.
    std::unique_ptr<CatalogueSheetReader> Written()
    {
        auto documents = Documents();
        // Documents read earlier in the same test are still open, so they are filtered out. This
        // is what allows a test to export several times.
        std::erase_if(documents, [this](const uno::Reference<lang::XComponent> &document) {
            return std::find(read.begin(), read.end(), document) != read.end();
        });
        // EXPECT is used because ASSERT cannot return from a function with a result. The collected
        // messages go into the failure text, since a dialog often tells why no document appeared.
        EXPECT_EQ(documents.size(), 1u) << Messages.join(QLatin1Char('|')).toStdString();
        // Callers have to test the result with ASSERT_TRUE before using it, as null is returned
        // when nothing was exported.
        if (documents.empty())
            return nullptr;
        auto sheet = std::make_unique<CatalogueSheetReader>(documents.back());
        // Colours describe the latest document alone, so a test has to check them before it calls
        // Written() again.
        colours.clear();
        for (int row = 0; row <= sheet->LastRow(); ++row) {
            // The office also reports -1 for a cell without a background, so -1 in the list means
            // no fill.
            qint32 colour = -1;
            uno::Reference<beans::XPropertySet>(FirstSheet(documents.back())->getCellByPosition(0, row),
                                                uno::UNO_QUERY_THROW)
                    ->getPropertyValue("CellBackColor") >>= colour;
            colours << colour;
        }
        // Without this entry the next call would count this document as unread too and fail its
        // size check.
        read.push_back(documents.back());
        return sheet;
    }
    // First and Last are both included: Row(sheet, 2, 0, 5) returns six texts.
    static QStringList Row(const CatalogueSheetReader &Sheet, int Row, int First, int Last)
    {
        QStringList texts;
        for (int column = First; column <= Last; ++column)
            texts << Sheet.Text(column, Row);
        return texts;
    }
    // Looks at the type of the stored value, not at its appearance, so the text "1" is told apart
    // from the number 1. An empty cell counts as text as well, as the check on the zero currency
    // rate relies on.
    static bool IsText(const CatalogueSheetReader &Sheet, int Column, int Row)
    {
        return Sheet.Value(Column, Row).getValueTypeClass() == uno::TypeClass_STRING;
    }
    // The returned reference is valid until the next Edit() or TearDown, which destroy the editor.
    // The object and its links have to be in the database before the call, because LoadGood reads
    // them here.
    TEditObjectF &Edit(int ID)
    {
        if (!window)
            Open();
        editor = std::make_unique<TEditObjectF>(*module, window.get());
        editor->LoadGood(ID);
        return *editor;
    }

    // The documents read so far, open until the office ends.
    std::vector<uno::Reference<lang::XComponent>> read;
    // The background of column A of each row of the last sheet read.
    QList<qint32> colours;
    std::unique_ptr<TEditObjectF> editor;
};

TEST_F(CatalogueSheetsTest, LamTypesGoOutWithLabelsAndNamesAndRegionsWithTheirVisibleFieldsAndCoefficients)
{
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code, pid) values (31, 'Дуб', 12, '')"));
    Exec(dbCatalogue, QStringLiteral("insert into regions (id, name, dsc) values (4, 'Юг', 'ЮГ')"));
    Select("TabSheet10Grid", "ds_lamtypes", {31});
    Trigger("ExportLamTypesA");
    auto sheet = Written();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(Row(*sheet, 0, 0, 1), QStringList({QStringLiteral("EXPORTNAME"), QStringLiteral("LAMTYPES")}));
    DataSet &lamTypes = Data("ds_lamtypes");
    // A field's index is its column. Row 2 carries the labels, row 3 the field names, and the
    // records start at row 4.
    for (const auto &field : lamTypes.Fields()) {
        EXPECT_EQ(sheet->Text(field->Index(), 2), field->DisplayLabel());
        EXPECT_EQ(sheet->Text(field->Index(), 3), field->FieldName());
    }
    const int c = lamTypes.FieldByName(QStringLiteral("C"))->Index();
    const int psn = lamTypes.FieldByName(QStringLiteral("PSN"))->Index();
    EXPECT_TRUE(IsText(*sheet, c, 4));
    EXPECT_TRUE(IsText(*sheet, psn, 4));
    EXPECT_EQ(sheet->Text(lamTypes.FieldByName(QStringLiteral("NAME"))->Index(), 4), QStringLiteral("Дуб"));
    EXPECT_EQ(sheet->Number(lamTypes.FieldByName(QStringLiteral("CODE"))->Index(), 4), 12);
    // Colours are 0xRRGGBB: grey behind the marker row, light blue behind the first record.
    EXPECT_EQ(colours.at(0), 0x808080);
    EXPECT_EQ(colours.at(4), 0xA6CAF0);

    // No grid selection is made for the regions before this export.
    Trigger("ExportRegionsA");
    sheet = Written();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Kind(), QStringLiteral("REGIONS"));
    // Compared in upper case, so the check does not depend on how the database spells the field
    // names.
    EXPECT_EQ(Row(*sheet, 3, 0, 2).join(u'|').toUpper(), QStringLiteral("ID|NAME|DSC"));
    // The coefficients follow, each a number (0 where the region has none).
    EXPECT_EQ(sheet->Text(3, 3), QStringLiteral("II_1"));
    EXPECT_EQ(sheet->Number(3, 4), 0);
    EXPECT_EQ(sheet->Text(1, 2), QStringLiteral("Наименование"));
    EXPECT_EQ(sheet->Number(0, 4), 4);
    EXPECT_EQ(Row(*sheet, 4, 1, 2), QStringList({QStringLiteral("Юг"), QStringLiteral("ЮГ")}));
}

TEST_F(CatalogueSheetsTest, KomplKeepsItsFixedEncodingsAndEndsWithItsObjects)
{
    // The name is that of the addition "Подоконник" plus "_Объект", which is how the export finds
    // it. "Отлив" has no such object and adds nothing to the object block.
    AddObject(10, QStringLiteral("Подоконник_Объект"), 0);
    AddObject(11, QStringLiteral("Заглушка"));
    AddLink(100, 10, 11);
    // The price is set so that its empty cell at the end of the test proves it was left out, not
    // that there was none.
    Exec(dbCatalogue, QStringLiteral("update goods set price_1 = 7, params = 'L' where id = 10"));
    Exec(dbCatalogue, QStringLiteral("insert into komlcat (id, pid, name) values (1, 0, 'Подоконники')"));
    Exec(dbCatalogue,
         QStringLiteral("insert into kompl (id, pid, name, maxl, maxw, img, kuparams, gp6) values (1, 1, 'Подоконник', "
                        "12.5, 13.5, ?, ?, 6)"),
         {QByteArray("\x0a\x1b", 2), QByteArray("\xff", 1)});
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, pid, name) values (2, 1, 'Отлив')"));
    Select("VDBGridKompl", "ds_kompl", {1, 2});
    Trigger("ExportKomplA");
    auto sheet = Written();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Kind(), QStringLiteral("KOMPL"));
    EXPECT_EQ(Row(*sheet, 2, 0, 5), QStringList({QStringLiteral("NAME"), QStringLiteral("DSC"), QStringLiteral("OPT"),
                                                 QStringLiteral("TIP"), QStringLiteral("MAXL"), QStringLiteral("MAXW")}));
    // The fixed columns run up to 43, and the generic block of the data set's own fields starts at
    // 44.
    EXPECT_EQ(Row(*sheet, 2, 38, 39), QStringList({QStringLiteral("IMG"), QStringLiteral("UPARAMS")}));
    EXPECT_EQ(sheet->Text(43, 2), QStringLiteral("ML"));
    EXPECT_EQ(sheet->Text(44, 2), Data("ds_kompl").Fields().At(0)->FieldName());
    // Halves round to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Rounding halves up
    // would give 13 for the first.
    EXPECT_EQ(sheet->Number(4, 3), 12);
    EXPECT_EQ(sheet->Number(5, 3), 14);
    // Blobs are written as upper-case hexadecimal, two digits a byte, so the bytes 0A 1B become
    // "0A1B".
    EXPECT_EQ(Row(*sheet, 3, 38, 39), QStringList({QStringLiteral("0A1B"), QStringLiteral("FF")}));
    EXPECT_EQ(sheet->Number(20, 3), 6); // GP6
    // Numbers without a value go out as 0.
    EXPECT_FALSE(IsText(*sheet, 6, 4));
    EXPECT_EQ(sheet->Number(6, 4), 0);
    EXPECT_EQ(sheet->Text(0, 4), QStringLiteral("Отлив"));

    // The object block two rows below: the addition's object and its member.
    EXPECT_EQ(sheet->Text(0, 6), QStringLiteral("NAME"));
    EXPECT_EQ(sheet->Text(1, 7), QStringLiteral("OBJECT"));
    EXPECT_EQ(sheet->Text(0, 8), QStringLiteral("Заглушка"));
    EXPECT_EQ(sheet->Text(0, 9), QStringLiteral("Подоконник_Объект"));
    EXPECT_EQ(sheet->Text(1, 10), QStringLiteral("Заглушка"));
    // A price field keeps its column, under its name, empty.
    int price = 48;
    // The object block's fixed columns end at 47, so the search starts after them. It stops at the
    // last column, and the ASSERT below then reports a missing field.
    while (price <= sheet->LastColumn() && sheet->Text(price, 6).toUpper() != QLatin1String("PRICE_1"))
        ++price;
    ASSERT_LE(price, sheet->LastColumn());
    EXPECT_EQ(sheet->Text(price, 9), QString());
}

TEST_F(CatalogueSheetsTest, FittingsGoOutWithTheObjectsTheirEditorNamesAndTheirReference)
{
    AddObject(10, QStringLiteral("Фурн"), 0);
    // Found through its name, the fitting's "F1" plus "_СтворкаВСборе". Object 10 is found through
    // or_id instead, and its name also fills ORNAME.
    AddObject(11, QStringLiteral("F1_СтворкаВСборе"), 0);
    AddObject(12, QStringLiteral("Петля"));
    AddLink(100, 11, 12);
    Exec(dbCatalogue, QStringLiteral("insert into furn (id, furn, or_id) values (1, 'F1', 10)"));
    Select("VDBGrid6", "ds_furn", {1});
    Trigger("ExportFurnA");
    auto sheet = Written();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(Row(*sheet, 2, 0, 1), QStringList({QStringLiteral("NAME"), QStringLiteral("ORNAME")}));
    EXPECT_EQ(Row(*sheet, 3, 0, 1), QStringList({QStringLiteral("F1"), QStringLiteral("Фурн")}));
    QStringList written;
    // Each entry reads "object/member". A row has either an object in column 0 or a member in
    // column 1, so the position of the slash shows which kind it is.
    for (int row = 7; row <= sheet->LastRow(); ++row)
        written << sheet->Text(0, row) + QLatin1Char('/') + sheet->Text(1, row);
    // The Latin F sorts before the Cyrillic names. Петля appears twice: as a member of the first
    // object and as an object of its own.
    EXPECT_EQ(written, QStringList({QStringLiteral("F1_СтворкаВСборе/"), QStringLiteral("/Петля"),
                                    QStringLiteral("Петля/"), QStringLiteral("Фурн/")}));
    // The export must not leave the fitting's record in an edit state.
    EXPECT_EQ(Data("ds_furn").State(), DataSetState::Browse);
}

TEST_F(CatalogueSheetsTest, PanesAndProfileSystemsCarryTheirBlocksAndFieldsDataMarkers)
{
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, name, w, qs, pid) values (1, '4-16-4', 24, 2, '')"));
    for (const int id : {1, 2, 7, 12})
        Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname) values (?, ?)"), {id, QStringLiteral("S%1").arg(id)});
    // The profile belongs to systems 12 and 7. The digits of "12" are also the IDs of systems 1
    // and 2, so comparing by substring instead of by whole list entry would match those wrongly.
    Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parentid) values (60, 'R60', '12,7')"));
    Select("VDBGridPanes", "ds_panetypes", {1});
    Trigger("ExportPanesA");
    auto sheet = Written();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(Row(*sheet, 2, 6, 7), QStringList({QStringLiteral("PID"), QStringLiteral("FIELDS_DATA")}));
    // The marker stands in the header and again in the record's row, and the generic field block
    // begins in the next column, 8.
    EXPECT_EQ(sheet->Text(7, 3), QStringLiteral("FIELDS_DATA"));
    EXPECT_EQ(sheet->Number(1, 3), 24);
    EXPECT_EQ(sheet->Text(8, 2), Data("ds_panetypes").Fields().At(0)->FieldName());

    Select("VDBGrid8", "ds_profsys", {1, 2});
    Trigger("ExportProfA");
    sheet = Written();
    ASSERT_TRUE(sheet);
    // Two systems take rows 3 and 4, which puts the profile header at row 6. With a single system,
    // as in the next export, it moves up to row 5.
    EXPECT_EQ(sheet->Text(0, 6), QStringLiteral("NAME"));
    EXPECT_EQ(sheet->Text(0, 7), QString()) << "a profile of systems 12 and 7 is none of 1 and 2";

    Select("VDBGrid8", "ds_profsys", {7});
    Trigger("ExportProfA");
    sheet = Written();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(Row(*sheet, 3, 0, 1), QStringList({QStringLiteral("7"), QStringLiteral("S7")}));
    EXPECT_EQ(Row(*sheet, 5, 0, 1), QStringList({QStringLiteral("NAME"), QStringLiteral("PID")}));
    EXPECT_EQ(Row(*sheet, 6, 0, 1), QStringList({QStringLiteral("R60"), QStringLiteral("12,7")}));
    EXPECT_EQ(Row(*sheet, 5, 17, 17), QStringList({QStringLiteral("FIELDS_DATA")}));
    EXPECT_EQ(sheet->Text(17, 6), QStringLiteral("FIELDS_DATA"));
    // Blocks without records still write their headers, here at rows 8 and 10, so the object
    // header always finds its place two rows further down, at 12 and 13.
    EXPECT_EQ(Row(*sheet, 8, 0, 2), QStringList({QStringLiteral("NAME"), QStringLiteral("PID"), QStringLiteral("IR")}));
    EXPECT_EQ(sheet->Text(2, 10), QStringLiteral("IR"));
    EXPECT_EQ(sheet->Text(0, 12), QStringLiteral("NAME"));
    EXPECT_EQ(sheet->Text(1, 13), QStringLiteral("OBJECT"));
}

TEST_F(CatalogueSheetsTest, ShiftAndCancelLeaveEverySubstitutionLinkOutWithAWarningEach)
{
    AddObject(10, QStringLiteral("S_Конструкция"), 0);
    AddObject(11, QStringLiteral("Рама"));
    AddObject(12, QStringLiteral("Рама белая"));
    AddLink(100, 10, 11);
    AddLink(101, 10, 12, 1);
    AddLink(102, 10, 11, 1);
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname, or1_id) values (1, 'S', 10)"));
    // Answers Cancel to the question about substitutions and OK to everything else, while still
    // collecting the texts for the checks below.
    const MessageDialogHandler previous = SetMessageDialogHandler([this](const QString &Text, TMsgDlgType, TMsgDlgButtons) {
        Messages << Text;
        return Text.contains(QStringLiteral("подмены")) ? mrCancel : mrOk;
    });
    // Has to be set before the trigger, as the export reacts to Shift being held. TearDown clears
    // it.
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    Select("VDBGrid8", "ds_profsys", {1});
    Trigger("ExportProfA");
    SetMessageDialogHandler(previous);
    auto sheet = Written();
    ASSERT_TRUE(sheet);
    const QString warning = QStringLiteral("Внимание! В содержимом объекта \"S_Конструкция\" есть несущесвующий объект!");
    // One warning for each of the links 101 and 102, the two of type 1.
    EXPECT_EQ(Messages.count(warning), 2) << Messages.join(QLatin1Char('|')).toStdString();
    // Header rows 11 and 12; the system's object first, then its one content link.
    QStringList written;
    for (int row = 13; row <= sheet->LastRow(); ++row)
        written << sheet->Text(0, row) + QLatin1Char('/') + sheet->Text(1, row);
    // "Рама белая" is still written as an object although its link is left out: cancelling drops
    // the link rows, not the objects they lead to.
    EXPECT_EQ(written, QStringList({QStringLiteral("S_Конструкция/"), QStringLiteral("/Рама"),
                                    QStringLiteral("Рама/"), QStringLiteral("Рама белая/")}));
}

TEST_F(CatalogueSheetsTest, ObjectSheetWritesEachObjectOnceInNameOrderWithItsLinksAndColour)
{
    AddObject(10, QStringLiteral("Рама"));
    // Differs from object 10 in case alone, so the two count as one name, and the sheet shows the
    // first spelling.
    AddObject(11, QStringLiteral("РАМА"));
    AddObject(20, QStringLiteral("Петля"), 0);
    AddObject(21, QStringLiteral("Винт"));
    AddObject(22, QStringLiteral("Петля_f"));
    AddLink(100, 20, 21, 0, QStringLiteral("Кво=2"));
    // With nothing selected the export still writes a sheet, made of the header rows 0 to 3 and no
    // objects.
    Select("VDBGrid1", "ds_goods", {});
    Trigger("ExportObjectA");
    auto sheet = Written();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(Row(*sheet, 0, 0, 1), QStringList({QStringLiteral("EXPORTNAME"), QStringLiteral("OBJECT")}));
    EXPECT_EQ(sheet->LastRow(), 3);
    EXPECT_EQ(Row(*sheet, 2, 0, 4), QStringList({QStringLiteral("NAME"), QStringLiteral("ARTICUL"),
                                                 QStringLiteral("PARAMS"), QStringLiteral("EXPR"), QStringLiteral("TYPE")}));
    EXPECT_EQ(sheet->Text(47, 2), QStringLiteral("SP9"));
    EXPECT_EQ(Row(*sheet, 3, 0, 6), QStringList({QString(), QStringLiteral("OBJECT"), QStringLiteral("PARAMS"),
                                                 QStringLiteral("COND"), QStringLiteral("REM"), QStringLiteral("TYPE"),
                                                 QStringLiteral("COLOR")}));

    // Object 22 is not selected. "Петля_f" gets into the sheet as the companion of "Петля".
    Select("VDBGrid1", "ds_goods", {10, 11, 20, 21});
    Trigger("ExportObjectA");
    sheet = Written();
    ASSERT_TRUE(sheet);
    QStringList written;
    for (int row = 4; row <= sheet->LastRow(); ++row)
        written << sheet->Text(0, row) + QLatin1Char('/') + sheet->Text(1, row) + QLatin1Char('/') + sheet->Text(2, row);
    EXPECT_EQ(written, QStringList({QStringLiteral("Винт//"), QStringLiteral("Петля//"),
                                    QStringLiteral("/Винт/Кво=2"), QStringLiteral("Петля_f//"),
                                    QStringLiteral("Рама//")}));
    // Starts at row 4, the first object. Objects of type 1 are green, Петля with type 0 is red,
    // and its link row has no fill.
    EXPECT_EQ(colours.mid(4), QList<qint32>({0x008000, 0xFF0000, -1, 0x008000, 0x008000}));
    EXPECT_EQ(sheet->Number(4, 5), 0); // TYPE of Петля
}

TEST_F(CatalogueSheetsTest, PricesLeaveNoGapAndDecodeAndRatesOfZeroStayEmpty)
{
    AddObject(10, QStringLiteral("Профиль"));
    AddObject(20, QStringLiteral("Связь"), 0);
    AddObject(30, QStringLiteral("Уплотнитель"));
    Exec(dbCatalogue, QStringLiteral("update goods set articul = 'A-10' where id = 10"));
    // Prices are stored encoded, while the sheet has to show the plain numbers 3.5 and 4. The
    // second price is not given, so its column 8 must stay empty between them.
    Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id, p_in1, p_in3) values (10, 0, 0, ?, ?)"),
         {EncodeStoredValue(3.5), EncodeStoredValue(4)});
    Exec(dbPrices, QStringLiteral("insert into currency (id, name, c1, c2, c3) values (1, 'Курс', ?, 0, ?)"),
         {EncodeStoredValue(2), EncodeStoredValue(40)});
    Select("VDBGrid1", "ds_goods", {10, 20, 30});
    Trigger("ExportPricesA");
    auto sheet = Written();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(Row(*sheet, 0, 0, 2), QStringList({QStringLiteral("Раздел"), QStringLiteral("Артикул"),
                                                 QStringLiteral("Наименование")}));
    EXPECT_EQ(Row(*sheet, 1, 0, 2), QStringList({QStringLiteral("Профили"), QStringLiteral("A-10"),
                                                 QStringLiteral("Профиль")}));
    EXPECT_EQ(sheet->Number(7, 1), 3.5);
    EXPECT_EQ(sheet->Text(8, 1), QString());
    EXPECT_EQ(sheet->Number(9, 1), 4);
    EXPECT_EQ(sheet->Number(12, 1), 10);
    // Object 20, of type 0, gets no price row, and object 30 follows at row 2 directly instead of
    // leaving a blank line.
    EXPECT_EQ(sheet->Text(2, 2), QStringLiteral("Уплотнитель"));
    EXPECT_EQ(sheet->LastRow(), 2);

    Trigger("ExportCurrA");
    sheet = Written();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(Row(*sheet, 0, 0, 1), QStringList({QStringLiteral("ID"), QStringLiteral("Наименование")}));
    EXPECT_TRUE(IsText(*sheet, 0, 1));
    EXPECT_EQ(Row(*sheet, 1, 0, 1), QStringList({QStringLiteral("1"), QStringLiteral("Курс")}));
    EXPECT_EQ(sheet->Number(2, 1), 2);
    // The rate c2 is 0 and goes out as an empty cell, not as the number 0.
    EXPECT_TRUE(IsText(*sheet, 3, 1));
    EXPECT_EQ(sheet->Text(3, 1), QString());
    EXPECT_EQ(sheet->Number(4, 1), 40);
}

TEST_F(CatalogueSheetsTest, LinkSheetsGoOutWithTheirHeaderAndComeBackByNameIntoTheTabShown)
{
    AddObject(10, QStringLiteral("Окно"), 0);
    AddObject(11, QStringLiteral("Винт"));
    AddObject(12, QStringLiteral("Болт"));
    TEditObjectF &form = Edit(10);
    form.ExportLinkA->trigger();
    auto sheet = Written();
    ASSERT_TRUE(sheet);
    // The object has no links yet, so the sheet ends with its header, rows 0 to 2.
    EXPECT_EQ(sheet->LastRow(), 2);
    EXPECT_EQ(Row(*sheet, 0, 0, 1), QStringList({QStringLiteral("EXPORTNAME"), QStringLiteral("LINK")}));
    EXPECT_EQ(Row(*sheet, 2, 0, 3), QStringList({QStringLiteral("OBJECT"), QStringLiteral("PARAMS"),
                                                 QStringLiteral("COND"), QStringLiteral("REM")}));

    CatalogueSheet links;
    links.SetKind(QStringLiteral("LINK"));
    // Links start at row 3 in the column order of the exported header. The name is in lower case
    // and must still find object 11.
    links.SetText(0, 3, QStringLiteral("винт"));
    links.SetText(1, 3, QStringLiteral("Кво=2"));
    links.SetText(2, 3, QStringLiteral("[Цвет]=1"));
    links.SetText(3, 3, QStringLiteral("верх"));
    // No object has this name. The row is skipped, the import goes on, and the name is listed in
    // the closing message.
    links.SetText(0, 4, QStringLiteral("Шуруп"));
    // Болт does exist, so reading past the empty row 5 would show up as a second record.
    links.SetText(0, 6, QStringLiteral("Болт")); // below the first empty row
    const QString linkFile = SaveSheet(links, QStringLiteral("links.ods"));
    QFile noSheet(files.filePath(QStringLiteral("broken.ods")));
    ASSERT_TRUE(noSheet.open(QIODevice::WriteOnly));
    // Begins with the ZIP signature, as an .ods package does, but no archive follows.
    noSheet.write("PK\x03\x04 not a spreadsheet");
    noSheet.close();

    // The tab shown decides where an import goes: here LinksA, whose records get ZTYPE 1.
    form.ShowLinksTab(true);
    // A file that is no spreadsheet: the office layer's error, nothing added.
    Messages.clear();
    SetCatalogueSheetChooser([file = noSheet.fileName()] { return file; });
    form.ImportLinkA->trigger();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(noSheet.fileName())) << Messages.first().toStdString();
    EXPECT_EQ(form.LinksA->RecordCount(), 0);

    SetCatalogueSheetChooser([linkFile] { return linkFile; });
    Messages.clear();
    form.ImportLinkA->trigger();
    ASSERT_EQ(form.LinksA->RecordCount(), 1);
    EXPECT_EQ(form.LinksA->FieldByName(QStringLiteral("G_ID"))->AsInteger(), 11);
    EXPECT_EQ(form.LinksA->FieldByName(QStringLiteral("ZTYPE"))->AsInteger(), 1);
    EXPECT_EQ(form.LinksA->FieldByName(QStringLiteral("Params"))->AsString(), QStringLiteral("Кво=2"));
    EXPECT_EQ(form.LinksA->FieldByName(QStringLiteral("ZREM"))->AsString(), QStringLiteral("верх"));
    ASSERT_FALSE(Messages.isEmpty());
    EXPECT_EQ(Messages.last(), QStringLiteral("Импорт завершен. Внимание! При импорте не были найдены следующие "
                                              "объекты:\n\nШуруп"));
}

TEST_F(CatalogueSheetsTest, TheUsagesGoOutAsAnObjectSheetWithAllTheyContain)
{
    AddObject(10, QStringLiteral("Винт"));
    AddObject(11, QStringLiteral("Петля"), 0);
    AddObject(12, QStringLiteral("Ось"));
    AddLink(100, 11, 12);
    AddLink(101, 11, 10);
    TEditObjectF &form = Edit(10);
    form.ExportTObjectsA->trigger();
    auto sheet = Written();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Kind(), QStringLiteral("OBJECT"));
    QStringList written;
    for (int row = 4; row <= sheet->LastRow(); ++row)
        written << sheet->Text(0, row) + QLatin1Char('/') + sheet->Text(1, row);
    // The export covers the object itself, its owner Петля and the owner's other member Ось.
    // Objects are sorted by name, but the member rows keep the order of the links: Ось (100) comes
    // before Винт (101).
    EXPECT_EQ(written, QStringList({QStringLiteral("Винт/"), QStringLiteral("Ось/"), QStringLiteral("Петля/"),
                                    QStringLiteral("/Ось"), QStringLiteral("/Винт")}));
    // The form has to be usable again once the export is over.
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(CatalogueSheetsTest, AWrongKindOfLinkSheetIsRefusedByName)
{
    AddObject(10, QStringLiteral("Окно"), 0);
    CatalogueSheet objects;
    objects.SetKind(QStringLiteral("OBJECT"));
    const QString file = SaveSheet(objects, QStringLiteral("objects.ods"));
    TEditObjectF &form = Edit(10);
    SetCatalogueSheetChooser([file] { return file; });
    form.ImportLinkA->trigger();
    // The comparison covers the whole list, so the refusal must be the single message shown.
    EXPECT_EQ(Messages, QStringList({QStringLiteral("Файл не является файлом экспорта линков!")}));
    EXPECT_EQ(form.Links->RecordCount(), 0);
}

TEST_F(CatalogueSheetsTest, WithoutAnOfficeAnExportReportsTheStartFailureAndWritesNothing)
{
    AddObject(10, QStringLiteral("Рама"));
    Select("VDBGrid1", "ds_goods", {10});
    OfficeOptions options;
    options.HeadlessOnly = true;
    // Points at a program that does not exist, so starting the office has to fail. It is set
    // before the trigger, which is when the office is needed.
    options.Program = files.filePath(QStringLiteral("no-office"));
    SetOfficeOptions(options);
    Trigger("ExportObjectA");
    ASSERT_EQ(Messages.size(), 2) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Messages.last().contains(QStringLiteral("Ошибка запуска Calc"))) << Messages.last().toStdString();
    // Window and grid must be enabled again on the failure path too, or the user would be locked
    // out after the error.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_TRUE(window->VDBGrid1->isEnabled());
}

TEST_F(CatalogueSheetsTest, TheGenericBlockReadsBackWhatItWroteBlobsIncluded)
{
    auto source = MemoryDataSet({{"ID", FieldType::Integer},
                                 {"NAME", FieldType::WideString},
                                 {"ZERO", FieldType::Float},
                                 {"IMG", FieldType::Blob},
                                 {"GOODP_IN", FieldType::Float},
                                 {"KEPT", FieldType::WideString}});
    // The explicit length keeps the leading zero byte and takes in the literal's closing one, 17
    // bytes in all. Zeros, high bytes and a line break are the values a text conversion would
    // damage.
    const QByteArray bytes("\x00\x01\xfe\xff line\r\nbreak", 17);
    source->Append();
    source->FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
    source->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Рама"));
    source->FieldByName(QStringLiteral("ZERO"))->SetAsFloat(0);
    source->FieldByName(QStringLiteral("IMG"))->SetAsBytes(bytes);
    source->FieldByName(QStringLiteral("GOODP_IN"))->SetAsFloat(9);
    source->FieldByName(QStringLiteral("KEPT"))->SetAsString(QStringLiteral("из листа"));
    source->Post();
    CatalogueSheet sheet;
    // Names go to row 0 from column 1 on, values to row 1 below them: ID in 1, NAME in 2, ZERO in
    // 3, IMG in 4, GOODP_IN in 5 and KEPT in 6.
    ExportDSFieldNames(sheet, 1, 0, *source, false);
    ExportDSFieldValues(sheet, 1, 1, *source);
    // Column 7 stays empty, so this name lies behind a gap and must not be picked up.
    sheet.SetText(8, 0, QStringLiteral("AFTERGAP"));
    const QString file = SaveSheet(sheet, QStringLiteral("generic.ods"));

    OfficeParams params;
    params.FileName = file;
    params.Hidden = true;
    OO_RunCalc(params);
    // Declared before the reader, so the reader is destroyed first and the document is closed
    // after its last use.
    const DocumentCloser closer(params.Calc);
    const CatalogueSheetReader reader(params.Calc);
    EXPECT_EQ(reader.Text(5, 1), QString()) << "a price field stays empty";
    TECXMLParser names;
    LoadFNamesToXML(reader, 1, 0, names);
    // Six names: the price field keeps its place even though its value is empty, which keeps the
    // later names aligned with their columns.
    ASSERT_EQ(names.Root()->Count(), 6);
    EXPECT_EQ(names.Root()->SubItems(3)->Name(), QStringLiteral("IMG"));

    // Has no GOODP_IN field, so loading also has to cope with a sheet column the target does not
    // know.
    auto target = MemoryDataSet({{"ID", FieldType::Integer},
                                 {"NAME", FieldType::WideString},
                                 {"ZERO", FieldType::Float},
                                 {"IMG", FieldType::Blob},
                                 {"KEPT", FieldType::WideString}});
    target->Append();
    // Filled before loading: a field that already has a value must keep it, although the sheet
    // holds "из листа" for it.
    target->FieldByName(QStringLiteral("KEPT"))->SetAsString(QStringLiteral("свое"));
    LoadFValuesToDataSet(reader, 1, 1, *target, names);
    EXPECT_EQ(target->FieldByName(QStringLiteral("ID"))->AsInteger(), 7);
    EXPECT_EQ(target->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Рама"));
    // A zero in the sheet is taken as no value, so the field stays null rather than becoming 0.
    EXPECT_TRUE(target->FieldByName(QStringLiteral("ZERO"))->IsNull());
    EXPECT_EQ(target->FieldByName(QStringLiteral("IMG"))->AsBytes(), bytes);
    EXPECT_EQ(target->FieldByName(QStringLiteral("KEPT"))->AsString(), QStringLiteral("свое"));
}
