/*
 * Drives the catalogue window's sheet imports end to end and checks what reaches the database and
 * which messages are shown. A sheet is either built cell by cell with the helpers below or
 * exported by the window itself, saved as a file, and then handed to the import through a replaced
 * file chooser. Results are read back with SQL and, for regions, through the window's datasets as
 * well. Rows are mostly inserted before the window first opens, and after rows are deleted behind
 * its back the window is built anew. The final test needs no office: it only shows the additions
 * page and takes a screenshot.
 */
#include "sheet_window_support.h"

#include "common/widget_support.h"
#include "fixture_databases.h"

#include "../foundation_office/office_test_support.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_slots.h"
#include "data/dmc/dmc.h"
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
#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QToolButton>
#include <QLineEdit>

using namespace css;

namespace {

// The row of a record sheet (0-based) from A on: texts, and numbers where
// a cell holds a double.
using Cells = QList<QVariant>;

// Writes the values from Column rightwards, one cell each. An empty QString() still takes up its
// column, so the values after it stay under their headers.
void PutRow(CatalogueSheet &Sheet, int Row, const Cells &Values, int Column = 0)
{
    for (const QVariant &value : Values) {
        // The type of the QVariant picks the kind of cell: 24.0 becomes a number,
        // QStringLiteral("24") a text. The tests use this to feed the imports numbers written
        // either way.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int)
            Sheet.SetNumber(Column, Row, value.toDouble());
        else
            Sheet.SetText(Column, Row, value.toString());
        ++Column;
    }
}

// A sheet of the kind with its header row 3 and one record a row from row 4.
CatalogueSheet RecordSheet(const QString &Kind, const QStringList &Headers, const QList<Cells> &Rows)
{
    // Row indices start at 0, so header index 2 is sheet row 3 and record i lands in sheet row i +
    // 4. The second record is therefore in row 5, which is the row named by the cell addresses
    // expected in the bad input test.
    CatalogueSheet sheet;
    sheet.SetKind(Kind);
    sheet.SetHeaders(0, 2, Headers);
    for (int i = 0; i < Rows.size(); ++i)
        PutRow(sheet, 3 + i, Rows.at(i));
    return sheet;
}

CatalogueSheet FurnSheet(const QList<Cells> &Rows)
{
    // An object is referred to by its name in column B, not by an ID, since IDs differ between
    // catalogues.
    return RecordSheet(QStringLiteral("FURNSYS"), {QStringLiteral("NAME"), QStringLiteral("ORNAME")}, Rows);
}

CatalogueSheet PanesSheet(const QList<Cells> &Rows)
{
    // The order of the headers fixes the columns the rows have to follow: NAME is A, W is B, QS is
    // C, and the object's name goes into F. A row may stop early when its last cells are not
    // needed.
    return RecordSheet(QStringLiteral("PANETYPES"),
                       {QStringLiteral("NAME"), QStringLiteral("W"), QStringLiteral("QS"), QStringLiteral("GROUP"),
                        QStringLiteral("REM"), QStringLiteral("ORNAME"), QStringLiteral("PID")},
                       Rows);
}

// An additions sheet: the cells of a row are given by column index.
CatalogueSheet KomplSheet(const QList<QList<QPair<int, QVariant>>> &Rows)
{
    // Just column A gets a header here. The other cells are placed by their index alone, so a test
    // must give the exact column of the value it wants to set.
    CatalogueSheet sheet;
    sheet.SetKind(QStringLiteral("KOMPL"));
    sheet.SetHeaders(0, 2, {QStringLiteral("NAME")});
    for (int i = 0; i < Rows.size(); ++i) {
        for (const auto &[column, value] : Rows.at(i))
            PutRow(sheet, 3 + i, {value}, column);
    }
    return sheet;
}

// A sheet with names in row 4 and records from row 5 (lamination types, regions).
CatalogueSheet NamedSheet(const QString &Kind, const QStringList &Names, const QList<Cells> &Rows)
{
    // Everything sits one row lower than in RecordSheet: names at index 3, record i at index 4 +
    // i. Mixing up the two builders would shift the header and the first record by a row.
    CatalogueSheet sheet;
    sheet.SetKind(Kind);
    sheet.SetHeaders(0, 3, Names);
    for (int i = 0; i < Rows.size(); ++i)
        PutRow(sheet, 4 + i, Rows.at(i));
    return sheet;
}

} // namespace

// The catalogue window on embedded databases with an office without
// windows; sheets are saved as files and read back by the window's imports.
class RecordImportTest : public CatalogueSheetWindowTest {
protected:
    // The registrations come before any window is opened, because the tests open it later, on
    // their own or through Import and Select. The two categories let a test tell the selected one
    // from the other.
    void SetUp() override
    {
        CatalogueSheetWindowTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be asked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterObjectEditor();
        RegisterRecordEditors();
        RegisterCatalogueSheets();
        RegisterRecordImports();
        Exec(dbCatalogue, QStringLiteral("insert into komlcat (id, pid, name) values (1, 0, 'Подоконники')"));
        Exec(dbCatalogue, QStringLiteral("insert into komlcat (id, pid, name) values (2, 0, 'Отливы')"));
    }
    void TearDown() override
    {
        // The office is shut down before the closing check, which expects that no office process
        // is left. The options, keyboard modifiers and file chooser are global and are put back so
        // that the next test starts from the defaults.
        ShutdownOffice();
        SetOfficeOptions(OfficeOptions());
        SetKeyboardModifiersForTests(std::nullopt);
        SetCatalogueSheetChooser({});
        ConfigWindowTest::TearDown();
        EXPECT_EQ(OfficeProcessesLeft(), 0);
    }

    // Just the ID and the name vary; the parent and the type are fixed at 1. The tests give the ID
    // themselves so that they can compare references with it.
    void AddObject(int ID, const QString &Name)
    {
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, mat_type) values (?, 1, ?, 1)"),
             {ID, Name});
    }
    // The table name is joined into the statement because SQL takes no bound parameter in that
    // place. Pass fixed names only.
    int Count(const char *Table)
    {
        return Stored(QStringLiteral("select count(*) from ") + QString::fromLatin1(Table)).toInt();
    }
    // Saves the document an export left open into a file and closes it.
    QString SaveExported(const QString &Name)
    {
        // The first spreadsheet among the open components is taken, so no other one may be open at
        // this point, or the wrong document could be saved. Call this right after each export.
        const uno::Reference<container::XEnumeration> all =
            frame::Desktop::create(OfficeContext(true))->getComponents()->createEnumeration();
        while (all->hasMoreElements()) {
            // The query gives an empty reference for a component that is not a spreadsheet, and
            // the loop then moves on to the next.
            const uno::Reference<sheet::XSpreadsheetDocument> document(all->nextElement(), uno::UNO_QUERY);
            if (document.is())
                return StoreSpreadsheet(uno::Reference<lang::XComponent>(document, uno::UNO_QUERY), files.filePath(Name));
        }
        // This marks the test as failed without ending it; the caller goes on with an empty file
        // name.
        ADD_FAILURE() << "no document left open by the export";
        return QString();
    }
    // Runs the window's import of the file; the messages it showed.
    QStringList Import(const char *Action, const QString &File)
    {
        // The window opens at the first import, so rows a test inserted before that are already in
        // the database when it loads.
        if (!window)
            Open();
        // The file name is captured by value because the chooser stays installed after this
        // function returns, until the next import or TearDown replaces it.
        SetCatalogueSheetChooser([File] { return File; });
        // Clearing first makes the returned list hold the messages of this import alone. An empty
        // list means that the import showed nothing, which is how a successful region import ends.
        Messages.clear();
        Trigger(Action);
        return Messages;
    }
    // Marks the records with these IDs in the grid, in place of the user, for an export to pick
    // up. A failed ASSERT leaves only this helper; the calling test runs on.
    void Select(const char *Grid, const char *Source, const QList<int> &IDs)
    {
        if (!window)
            Open();
        auto *grid = window->findChild<TvDBGrid *>(QString::fromLatin1(Grid));
        ASSERT_NE(grid, nullptr) << Grid;
        grid->ClearSelectedRows();
        DataSet &data = Data(Source);
        for (const int id : IDs) {
            ASSERT_TRUE(data.Locate(QStringLiteral("ID"), id)) << Source << " " << id;
            // The bookmark is that of the current record, so it must be taken after Locate has
            // moved there.
            grid->SelectBookmark(data.GetBookmark(), true);
        }
    }
    void Reopen()
    {
        // The panels go before the window and the window before DMC, the reverse of how they
        // depend on each other. DMC is set to null so that no dangling pointer is left when Open
        // builds everything again.
        panels.reset();
        window.reset();
        delete DMC;
        DMC = nullptr;
        Open();
    }
};

// A full round trip: export one record of each of four kinds, empty the tables, import the files
// and compare the fields.
TEST_F(RecordImportTest, RecordsOfEveryKindComeBackAsTheyWentOutBlobsByteForByte)
{
    AddObject(10, QStringLiteral("Фурн_объект"));
    AddObject(11, QStringLiteral("Доп_объект"));
    AddObject(12, QStringLiteral("Пакет_объект"));
    // The length is given because the data begins with a zero byte; without it QByteArray would
    // stop there and be empty, and the comparison at the end would prove nothing about blobs.
    const QByteArray image("\x00\x0a\x1b\xff", 4);
    const QByteArray params("\x7f\x80", 2);
    Exec(dbCatalogue, QStringLiteral("insert into furn (id, furn, or_id) values (1, 'F1', 10)"));
    // The addition starts in category 1, while the import below runs with category 2 selected, so
    // the pid tells whether the sheet or the selection decides.
    Exec(dbCatalogue,
         QStringLiteral("insert into kompl (id, pid, name, zdesc, maxl, demont, cup1, gp6, mqty, or_id, img, kuparams, "
                        "mont, textdsc) values (1, 1, 'Подоконник', 'Белый', 1200, 2.5, ?, 6, 1.5, 11, ?, ?, 3, 'длинный')"),
         {QStringLiteral("верх\r\nниз"), image, params});
    Exec(dbCatalogue,
         QStringLiteral("insert into panetypes (id, name, w, qs, zgroup, or_id, pid, dsc) "
                        "values (1, '4-16-4', 24, 2, 'Двойные', 12, '1,2', 'энергосберегающий')"));
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code, pid, devname) values (31, 'Дуб', 12, '', 'D')"));
    // One entry drives both halves of the test. The files are collected in the same order, so
    // sheets.at(i) belongs to kinds[i].
    const struct {
        const char *Grid, *Source, *Action, *Import;
        int ID;
    } kinds[] = {
        {"VDBGrid6", "ds_furn", "ExportFurnA", "ImportFurnA", 1},
        {"VDBGridKompl", "ds_kompl", "ExportKomplA", "ImportKomplA", 1},
        {"VDBGridPanes", "ds_panetypes", "ExportPanesA", "ImportPanesA", 1},
        {"TabSheet10Grid", "ds_lamtypes", "ExportLamTypesA", "ImportLamTypesA", 31},
    };
    QStringList sheets;
    for (const auto &kind : kinds) {
        Select(kind.Grid, kind.Source, {kind.ID});
        Trigger(kind.Action);
        sheets << SaveExported(QString::fromLatin1(kind.Source) + QStringLiteral(".ods"));
    }

    // A second catalogue: none of the records, none of their objects.
    for (const char *table : {"furn", "kompl", "panetypes", "lamtypes", "goods"})
        Exec(dbCatalogue, QStringLiteral("delete from ") + QString::fromLatin1(table));
    // The deletes went straight to the database, past the window's datasets, so the window is
    // rebuilt to start from the empty tables.
    Reopen();
    ASSERT_TRUE(Data("ds_komplcat").Locate(QStringLiteral("ID"), 2));
    for (int i = 0; i < sheets.size(); ++i) {
        const QStringList shown = Import(kinds[i].Import, sheets.at(i));
        ASSERT_FALSE(shown.isEmpty()) << kinds[i].Import;
        // The last message carries the number of imported records, here one for each kind.
        EXPECT_TRUE(shown.last().contains(QStringLiteral(": 1"))) << shown.last().toStdString();
    }

    // The references name the objects the sheets brought, under their new IDs.
    const QString referenced = QStringLiteral("select g.mat_name from %1 r join goods g on g.id = r.or_id");
    EXPECT_EQ(Stored(referenced.arg(QStringLiteral("furn"))), QStringLiteral("Фурн_объект"));
    EXPECT_EQ(Stored(referenced.arg(QStringLiteral("kompl"))), QStringLiteral("Доп_объект"));
    EXPECT_EQ(Stored(referenced.arg(QStringLiteral("panetypes"))), QStringLiteral("Пакет_объект"));
    const QVariantList kompl = {
        Stored(QStringLiteral("select pid from kompl")), Stored(QStringLiteral("select zdesc from kompl")),
        Stored(QStringLiteral("select maxl from kompl")), Stored(QStringLiteral("select demont from kompl")),
        Stored(QStringLiteral("select cup1 from kompl")), Stored(QStringLiteral("select gp6 from kompl")),
        Stored(QStringLiteral("select mqty from kompl")), Stored(QStringLiteral("select mont from kompl")), Stored(QStringLiteral("select textdsc from kompl"))};
    // The pid is 2, the category selected at import, not the 1 it was exported with. The line
    // break in cup1 has to survive as a CR LF pair, and 2.5 and 1.5 must keep their fractions.
    EXPECT_EQ(kompl, QVariantList({2, QStringLiteral("Белый"), 1200.0, 2.5, QStringLiteral("верх\r\nниз"), 6, 1.5, 3.0,
                                   QStringLiteral("длинный")}));
    EXPECT_EQ(Stored(QStringLiteral("select img from kompl")).toByteArray(), image);
    EXPECT_EQ(Stored(QStringLiteral("select kuparams from kompl")).toByteArray(), params);
    EXPECT_NE(Stored(QStringLiteral("select id from kompl")).toInt(), 0);
    const QVariantList pane = {Stored(QStringLiteral("select w from panetypes")),
                               Stored(QStringLiteral("select qs from panetypes")),
                               Stored(QStringLiteral("select zgroup from panetypes")),
                               Stored(QStringLiteral("select pid from panetypes")),
                               Stored(QStringLiteral("select dsc from panetypes"))};
    EXPECT_EQ(pane, QVariantList({24, 2, QStringLiteral("Двойные"), QStringLiteral("1,2"),
                                  QStringLiteral("энергосберегающий")}));
    // Lamination types are looked up by ID 31 because this kind keeps the ID from its sheet.
    EXPECT_EQ(Stored(QStringLiteral("select name from lamtypes where id = 31")), QStringLiteral("Дуб"));
    EXPECT_EQ(Stored(QStringLiteral("select devname from lamtypes where id = 31")), QStringLiteral("D"));
    EXPECT_GT(window->WriteCount(), 0);
}

// Unlike the other imports, this one replaces the whole table: regions 1 to 3 are gone afterwards
// and 7 and 9 take their place. A refused sheet must leave the old three as they were.
TEST_F(RecordImportTest, RegionsOfASheetReplaceEveryRegionWithTheirCoefficients)
{
    for (const int id : {1, 2, 3})
        Exec(dbCatalogue, QStringLiteral("insert into regions (id, name, dsc) values (?, ?, '')"),
             {id, QStringLiteral("Регион %1").arg(id)});
    // The XYZ column names no field and has to be passed over without shifting the ones after it.
    // The lower-case dsc header still has to fill its field, and the 0 under II_1 in the second
    // row tests how a zero coefficient is treated.
    const QString twoRegions = SaveSheet(
        NamedSheet(QStringLiteral("REGIONS"), {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("XYZ"),
                                               QStringLiteral("II_1"), QStringLiteral("dsc")},
                   {{7.0, QStringLiteral("Север"), QStringLiteral("не поле"), 1.5, QStringLiteral("С")},
                    {9.0, QStringLiteral("Юг"), QString(), 0.0, QStringLiteral("Ю")}}),
        QStringLiteral("regions.ods"));
    // A sheet without a region row would leave no region, and one the
    // database refuses (an ID twice) none of the old ones: both refused.
    const struct {
        QString File;
        QString Says;
    } refusals[] = {
        {SaveSheet(NamedSheet(QStringLiteral("REGIONS"), {QStringLiteral("ID")}, {}), QStringLiteral("none.ods")),
         QStringLiteral("нет ни одного региона")},
        {SaveSheet(NamedSheet(QStringLiteral("REGIONS"), {QStringLiteral("ID"), QStringLiteral("NAME")},
                              {{5.0, QStringLiteral("Запад")}, {5.0, QStringLiteral("Восток")}}),
                   QStringLiteral("twice.ods")),
         QStringLiteral("ничего не записано")},
    };
    for (const auto &refusal : refusals) {
        const QStringList shown = Import("ImportRegionsA", refusal.File);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().contains(refusal.Says)) << shown.first().toStdString();
        // Checked twice: here in the database, and below in the dataset, which must still show the
        // old regions after the refusal.
        EXPECT_EQ(Stored(QStringLiteral("select list(id) from (select id from regions order by id)")),
                  QStringLiteral("1,2,3"));
        EXPECT_EQ(Data("ds_regions").RecordCount(), 3);
    }

    // Success is silent for regions, so the whole list of messages is compared with an empty one.
    EXPECT_EQ(Import("ImportRegionsA", twoRegions), QStringList());
    EXPECT_EQ(Stored(QStringLiteral("select list(id || ':' || name || ':' || dsc, ';') from (select * from regions order by id)")),
              QStringLiteral("7:Север:С;9:Юг:Ю"));
    DataSet &regions = Data("ds_regions");
    ASSERT_TRUE(regions.Locate(QStringLiteral("ID"), 7));
    EXPECT_EQ(regions.FieldByName(QStringLiteral("II_1"))->AsFloat(), 1.5);
    ASSERT_TRUE(regions.Locate(QStringLiteral("ID"), 9));
    // The sheet held 0 for region 9, and the field reads back as null: a zero coefficient counts
    // as none, while 1.5 for region 7 is kept.
    EXPECT_TRUE(regions.FieldByName(QStringLiteral("II_1"))->IsNull());

    // What the export writes comes back the same.
    Trigger("ExportRegionsA");
    const QString exported = SaveExported(QStringLiteral("exported.ods"));
    // With the table emptied, the regions compared below can only have come from the exported
    // file.
    Exec(dbCatalogue, QStringLiteral("delete from regions"));
    Reopen();
    EXPECT_EQ(Import("ImportRegionsA", exported), QStringList());
    EXPECT_EQ(Stored(QStringLiteral("select list(id || ':' || name || ':' || dsc, ';') from (select * from regions order by id)")),
              QStringLiteral("7:Север:С;9:Юг:Ю"));
}

// Every coefficient goes out with its region and comes back, although no
// list column shows them.
TEST_F(RecordImportTest, ARegionSheetRoundTripKeepsEveryCoefficient)
{
    // The system is added before Import opens the window, and its ID 4 is the number at the end of
    // the PS_4 column used below.
    Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname, dsc) values (4, 'P', 'Система 4')"));
    // These values are exact in binary, so the doubles can be compared with EXPECT_EQ after two
    // trips through a file.
    const QList<QPair<QString, double>> coefficients = {
        {QStringLiteral("II_1"), 1.5}, {QStringLiteral("II_3"), 0.25}, {QStringLiteral("PS_4"), 0.125}};
    QStringList names = {QStringLiteral("ID"), QStringLiteral("NAME")};
    Cells row = {7.0, QStringLiteral("Север")};
    // Names and values grow together, so each coefficient stands under its own header: II_1 in C,
    // II_3 in D and PS_4 in E.
    for (const auto &[name, value] : coefficients) {
        names << name;
        row << value;
    }
    ASSERT_EQ(Import("ImportRegionsA", SaveSheet(NamedSheet(QStringLiteral("REGIONS"), names, {row}),
                                                 QStringLiteral("coefficients.ods"))),
              QStringList());

    Trigger("ExportRegionsA");
    const QString exported = SaveExported(QStringLiteral("exported.ods"));
    Exec(dbCatalogue, QStringLiteral("delete from regions"));
    Reopen();
    ASSERT_EQ(Import("ImportRegionsA", exported), QStringList());
    DataSet &back = Data("ds_regions");
    ASSERT_TRUE(back.Locate(QStringLiteral("ID"), 7));
    for (const auto &[name, value] : coefficients)
        EXPECT_EQ(back.FieldByName(name)->AsFloat(), value) << name.toStdString();
}

// Covers what makes a record count as existing: the name for furniture and additions, ignoring
// case, and the ID for lamination types. An existing record is left untouched and listed, while
// new ones in the same sheet are still added.
TEST_F(RecordImportTest, ExistingRecordsAreRefusedAndListedAsStoredTheOthersAdded)
{
    AddObject(10, QStringLiteral("Фурн_объект"));
    Exec(dbCatalogue, QStringLiteral("insert into furn (id, furn) values (1, 'Maco')"));
    Exec(dbCatalogue, QStringLiteral("insert into lamtypes (id, name, code, pid) values (31, 'Дуб', 12, '')"));
    Exec(dbCatalogue, QStringLiteral("insert into kompl (id, pid, name) values (1, 2, 'Отлив 100')"));
    // MACO meets the stored Maco and is refused, and the message has to give the stored spelling.
    // Roto is new, and its object name must find object 10 although the case differs, in Cyrillic
    // letters too.
    const QString furn = SaveSheet(FurnSheet({{QStringLiteral("MACO"), QStringLiteral("фурн_ОБЪЕКТ")},
                                              {QStringLiteral("Roto"), QStringLiteral("фурн_ОБЪЕКТ")}}),
                                   QStringLiteral("furn.ods"));
    // ID 31 is taken, so the row is refused even though its name differs from the stored one. ID
    // 40 is new and comes with code 0.
    const QString lamTypes = SaveSheet(
        NamedSheet(QStringLiteral("LAMTYPES"), {QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("CODE")},
                   {{31.0, QStringLiteral("Орех"), 5.0}, {40.0, QStringLiteral("Вишня"), 0.0}}),
        QStringLiteral("lamtypes.ods"));
    const QString kompl = SaveSheet(KomplSheet({{{0, QStringLiteral("отлив 100")}}}), QStringLiteral("kompl.ods"));

    const struct {
        const char *Action;
        QString File;
        QString Message;
    } cases[] = {
        {"ImportFurnA", furn,
         QStringLiteral("Импорт завершен. Импортировано фурнитур: 1\n\nВнимание! При импорте не были импортированы "
                        "следующие фурнитуры:\nMaco")},
        {"ImportLamTypesA", lamTypes,
         QStringLiteral("Импорт завершен. Импортировано записей: 1\n\nВнимание! При импорте не были импортированы "
                        "следующие записи:\n31")},
        {"ImportKomplA", kompl,
         QStringLiteral("Импорт завершен. Импортировано комплектующих: 0\n\nВнимание! При импорте не были "
                        "импортированы следующие комплектующие:\nОтлив 100")},
    };
    for (const auto &kind : cases) {
        const QStringList shown = Import(kind.Action, kind.File);
        ASSERT_FALSE(shown.isEmpty()) << kind.Action;
        // Only the start of the message is compared, so text after the listed records does not
        // matter.
        EXPECT_TRUE(shown.last().startsWith(kind.Message)) << shown.last().toStdString();
    }
    // Maco:0 shows that the refused row did not even fill in the empty reference to the object it
    // named; Roto:10 shows that the added one was linked.
    EXPECT_EQ(Stored(QStringLiteral("select list(furn || ':' || coalesce(or_id, 0), ';') from (select * from furn order by id)")),
              QStringLiteral("Maco:0;Roto:10"));
    EXPECT_EQ(Stored(QStringLiteral("select name from lamtypes where id = 31")), QStringLiteral("Дуб"));
    EXPECT_EQ(Stored(QStringLiteral("select name from lamtypes where id = 40")), QStringLiteral("Вишня"));
    // The sheet gave 0 as the code, and the stored record must still have one of at least 1.
    EXPECT_GE(Stored(QStringLiteral("select code from lamtypes where id = 40")).toInt(), 1);
    EXPECT_EQ(Count("kompl"), 1);
}

TEST_F(RecordImportTest, AdditionsGoIntoTheSelectedCategoryWithTheirLinesAndRoundings)
{
    // Columns 4 and 5 hold halves on purpose: 12.5 has to become 12 and 13.5 become 14, as halves
    // round to the even neighbour. Rounding up would give 13 for the first, cutting off 13 for the
    // second. Column 6 keeps its 2.5, and the text in column 35 has a bare line feed.
    const QString file = SaveSheet(KomplSheet({{{0, QStringLiteral("Подоконник")},
                                                {4, 12.5},
                                                {5, 13.5},
                                                {6, 2.5},
                                                {35, QStringLiteral("верх\nниз")}}}),
                                   QStringLiteral("kompl.ods"));
    // The window is opened by hand because the category must be selected before the import starts.
    Open();
    ASSERT_TRUE(Data("ds_komplcat").Locate(QStringLiteral("ID"), 2));
    Import("ImportKomplA", file);
    const QVariantList stored = {Stored(QStringLiteral("select pid from kompl")), Stored(QStringLiteral("select maxl from kompl")),
                                 Stored(QStringLiteral("select maxw from kompl")),
                                 Stored(QStringLiteral("select demont from kompl")),
                                 Stored(QStringLiteral("select cup1 from kompl"))};
    // The category is the selected 2, and the single line feed of the cell has become CR LF.
    EXPECT_EQ(stored, QVariantList({2, 12.0, 14.0, 2.5, QStringLiteral("верх\r\nниз")}));
}

// The search for existing records must look at the whole table, not at the filtered rows the page
// shows; otherwise 4-16-4 would be stored a second time.
TEST_F(RecordImportTest, AGlassUnitHiddenByThePagesFilterIsNotInsertedTwice)
{
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, name, w, qs, pid) values (1, '4-16-4', 24, 2, '')"));
    // This object has nothing to do with the sheet except that it shares ID 12 with the OR_ID cell
    // below. Taking that number over would link the glass unit to the wrong object.
    AddObject(12, QStringLiteral("Стороннее"));
    // The by-name block after the marker carries the other catalogue's ID of
    // an object this one lacks: the reference stays empty all the same.
    CatalogueSheet sheet = PanesSheet({{QStringLiteral("4-16-4"), QStringLiteral("24"), QStringLiteral("2")},
                                       {QStringLiteral("6-10-6"), QStringLiteral("22"), QStringLiteral("2"), QString(),
                                        QString(), QStringLiteral("Пакет_объект")}});
    // The marker is in column H, right after the seven fixed columns, and the field names follow
    // it in the same header row.
    sheet.SetHeaders(7, 2, {QStringLiteral("FIELDS_DATA"), QStringLiteral("OR_ID"), QStringLiteral("DSC")});
    // Row index 4 is the second record, 6-10-6. The first record has no such block.
    PutRow(sheet, 4, {QStringLiteral("FIELDS_DATA"), 12.0, QStringLiteral("тройной")}, 7);
    const QString file = SaveSheet(sheet, QStringLiteral("panes.ods"));
    Open();
    window->EditPanesFilter->setText(QStringLiteral("6-10"));
    // The filter text hides the one stored glass unit, which proves that the page's dataset could
    // not reveal the duplicate.
    ASSERT_EQ(Data("ds_panetypes").RecordCount(), 0);
    const QStringList shown = Import("ImportPanesA", file);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.last().contains(QStringLiteral("стеклопакеты:\n4-16-4"))) << shown.last().toStdString();
    EXPECT_EQ(Stored(QStringLiteral("select count(*) from panetypes where name = '4-16-4'")).toInt(), 1);
    EXPECT_EQ(Stored(QStringLiteral("select w from panetypes where name = '6-10-6'")).toInt(), 22);
    EXPECT_EQ(Stored(QStringLiteral("select dsc from panetypes where name = '6-10-6'")), QStringLiteral("тройной"));
    // The object named in the sheet does not exist here, so the reference has to be null and not
    // 12.
    EXPECT_TRUE(Stored(QStringLiteral("select or_id from panetypes where name = '6-10-6'")).isNull());
}

// Each bad sheet changes nothing in the catalogue and says why.
TEST_F(RecordImportTest, BadInputChangesNothingAndSaysWhy)
{
    Exec(dbCatalogue, QStringLiteral("insert into panetypes (id, name, w, qs, pid) values (1, '4-16-4', 24, 2, '')"));
    Exec(dbCatalogue, QStringLiteral("insert into regions (id, name) values (1, 'Центр')"));
    // The file begins like a zip archive, as a real .ods does, but has no valid content, so the
    // failure comes while loading it.
    QFile broken(files.filePath(QStringLiteral("broken.ods")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("PK\x03\x04 not a spreadsheet");
    broken.close();
    const QString good = QStringLiteral("Подоконник");
    // In the damaged and the empty W sheets the first record is good and the second is bad, so a
    // record written before the error was noticed would show in the counts. The addresses follow
    // from the layout: column index 38 is AM (26 + 12), index 1 is B, and the second record is in
    // row 5.
    const struct {
        const char *Name;
        const char *Action;
        QString File;
        QString Says;
    } cases[] = {
        {"no spreadsheet", "ImportKomplA", broken.fileName(), broken.fileName()},
        {"damaged hex cell", "ImportKomplA",
         SaveSheet(KomplSheet({{{0, good}, {38, QStringLiteral("0A1B")}}, {{0, QStringLiteral("Отлив")}, {38, QStringLiteral("ZZ")}}}),
                   QStringLiteral("damaged.ods")),
         QStringLiteral("AM5")},
        {"another kind", "ImportPanesA", SaveSheet(KomplSheet({{{0, good}}}), QStringLiteral("kompl.ods")),
         QStringLiteral("Файл не является файлом экспорта стеклопакетов!")},
        {"regions from another kind", "ImportRegionsA", SaveSheet(KomplSheet({{{0, good}}}), QStringLiteral("kompl2.ods")),
         QStringLiteral("Файл не является файлом экспорта регионов!")},
        {"kind in lower case", "ImportFurnA", SaveSheet(RecordSheet(QStringLiteral("furnsys"), {}, {{QStringLiteral("Roto")}}),
                                                        QStringLiteral("lower.ods")),
         QStringLiteral("Файл не является файлом экспорта фурнитуры!")},
        {"empty W", "ImportPanesA",
         SaveSheet(PanesSheet({{QStringLiteral("6-10-6"), QStringLiteral("22"), QStringLiteral("2")},
                               {QStringLiteral("8-10-8"), QString(), QStringLiteral("2")}}),
                   QStringLiteral("empty-w.ods")),
         QStringLiteral("B5")},
    };
    for (const auto &bad : cases) {
        SCOPED_TRACE(bad.Name);
        // Counted before each import because the number depends on what the database already
        // holds; only a change matters.
        const int categories = Count("goodcat");
        const QStringList shown = Import(bad.Action, bad.File);
        // Exactly one message: the reason, with no report of a finished import after it.
        ASSERT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
        EXPECT_TRUE(shown.first().contains(bad.Says)) << shown.first().toStdString();
        EXPECT_EQ(Count("kompl"), 0);
        EXPECT_EQ(Count("panetypes"), 1);
        EXPECT_EQ(Count("furn"), 0);
        EXPECT_EQ(Count("regions"), 1);
        EXPECT_EQ(Count("goodcat"), categories);
        // A refused import must also give the window back to the user.
        EXPECT_TRUE(window->isEnabled());
    }
}

// The additions page with its import beside its export.
TEST(RecordImportScreenshots, AdditionsPage)
{
    // This test has no fixture class, so it builds its own databases and module and clears the
    // global state itself at the end.
    FixtureDatabases databases;
    const std::unique_ptr<TBRSRV> module = databases.Module();
    SettingsValues settings;
    // Registered before the window is constructed, so that the import action and its button can be
    // there when it is built.
    RegisterRecordImports();
    {
        // The inner block ends the life of the panels and then of the window before DMC is deleted
        // below. The panels call back into the window for their sources, so they are declared
        // after it and go first.
        TConfigF window(*module, settings);
        TTempConfigF panels([&window](const QString &Name) { return window.Source(Name); }, QStringList());
        window.resize(1280, 800);
        window.PageControlGlobal->setCurrentWidget(window.findChild<QWidget *>(QStringLiteral("TabSheet1")));
        window.show();
        // Lets Qt handle the pending show and layout events, so that the picture is taken of a
        // finished page.
        QApplication::processEvents();
        EXPECT_TRUE(window.Action(QStringLiteral("ImportKomplA"))->isEnabled());
        EXPECT_NE(window.findChild<QToolButton *>(QStringLiteral("ImportKomplAButton")), nullptr);
        SaveScreenshot(window, QStringLiteral("catalogue_additions_import.png"));
    }
    // Done by hand what the fixture does for the other tests: no stale DMC pointer and no filled
    // slots are left for a test that runs later.
    delete DMC;
    DMC = nullptr;
    CatalogueSlots() = {};
}
