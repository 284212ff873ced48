#include "sheet_window_support.h"

#include "../foundation_office/office_test_support.h"
#include "price_sheet_support.h"
#include "catalogue/sheets/profsys_import.h"
#include "catalogue/ui/catalogue_pickers.h"
#include "catalogue/ui/config_slots.h"
#include "data/dmc/dmc.h"
#include "foundation/connection_values.h"
#include "foundation/office/office_suite.h"
#include "foundation/office/oo_run_calc.h"
#include "foundation/office/uno_support.h"
#include "foundation/ui/v_db_grid.h"
#include "platform/dataset/data_set.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QSet>
#include <QTemporaryDir>

// --- the blocks and the system IDs, without an office --------------------------

namespace {

// Column A filled on the rows given (0-based).
ProfSysBlocks BlocksOf(const QSet<int> &FilledRows)
{
    return FindProfSysBlocks([&](int Row) { return FilledRows.contains(Row); });
}

} // namespace

TEST(ProfSysBlocksTest, EachBlockEndsAtItsFirstEmptyRowAndTheNextStartsTwoBelow)
{
    // Systems on rows 3..4, main profiles (names row 6) on 7..8, special
    // profiles on 11, expanders on 14..15; the row between blocks is not read.
    const ProfSysBlocks blocks = BlocksOf({3, 4, 6, 7, 8, 10, 11, 13, 14, 15});
    EXPECT_EQ(blocks.E1, 5);
    EXPECT_EQ(blocks.ProfileNames(), 6);
    EXPECT_EQ(blocks.ProfilesFirst(), 7);
    EXPECT_EQ(blocks.E2, 9);
    EXPECT_EQ(blocks.SpecialsFirst(), 11);
    EXPECT_EQ(blocks.E3, 12);
    EXPECT_EQ(blocks.ExpandersFirst(), 14);
    EXPECT_EQ(blocks.E4, 16);
    EXPECT_EQ(blocks.FirstObjectRow(), 19);
}

TEST(ProfSysBlocksTest, EmptyBlocksEndWhereTheyStart)
{
    // No main profile: the second row after e1 is empty and is e2; the
    // special profiles follow from the second row after it.
    const ProfSysBlocks noProfiles = BlocksOf({3, 5, 7, 8, 10});
    EXPECT_EQ(noProfiles.E1, 4);
    EXPECT_EQ(noProfiles.E2, 6);
    EXPECT_EQ(noProfiles.SpecialsFirst(), 8);
    EXPECT_EQ(noProfiles.E3, 9);
    EXPECT_EQ(noProfiles.E4, 11);

    // A sheet of headers only.
    const ProfSysBlocks empty = BlocksOf({});
    EXPECT_EQ(empty.E1, 3);
    EXPECT_EQ(empty.E2, 5);
    EXPECT_EQ(empty.E3, 7);
    EXPECT_EQ(empty.E4, 9);
    EXPECT_EQ(empty.FirstObjectRow(), 12);
}

TEST(SystemIdMapTest, ListsTranslateToTheNewIDsInTheSheetsOrder)
{
    SystemIdMap map;
    map.Add(QStringLiteral("3"), 101);
    map.Add(QStringLiteral("7"), 102);
    map.Add(QStringLiteral("12"), 103);

    const struct {
        const char *List;
        const char *Translated;
    } cases[] = {
        {"7,3", "101,102"},     // the systems' order, not the list's
        {"3", "101"},
        {"7,3,7", "101,102"},   // each system once
        {"1,2", ""},            // systems not in this sheet drop
        {"5,12", "103"},
        {"1", ""},              // "1" is not "12"
        {"7, 3", "102"},        // an ID after a blank does not match
        {"", ""},
    };
    for (const auto &item : cases)
        EXPECT_EQ(map.Translate(QString::fromLatin1(item.List)), QString::fromLatin1(item.Translated)) << item.List;

    EXPECT_EQ(SystemIdMap().Translate(QStringLiteral("3,7")), QString());
}

// --- sheets read through the office --------------------------------------------

namespace {

using namespace css;

// The one spreadsheet the office holds, stored as a file and closed.
QString StoreOpenDocument(const QString &Path)
{
    const uno::Reference<container::XEnumeration> all =
        frame::Desktop::create(OfficeContext(true))->getComponents()->createEnumeration();
    uno::Reference<lang::XComponent> found;
    while (all->hasMoreElements()) {
        const uno::Reference<sheet::XSpreadsheetDocument> document(all->nextElement(), uno::UNO_QUERY);
        if (document.is())
            found.set(document, uno::UNO_QUERY);
    }
    EXPECT_TRUE(found.is());
    if (!found.is())
        return QString();
    return StoreSpreadsheet(found, Path);
}

} // namespace

// The catalogue window on embedded databases with an office without
// windows; sheets are chosen as files of the test's folder.
class ProfSysImportTest : public CatalogueSheetWindowTest {
protected:
    void SetUp() override
    {
        CatalogueSheetWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterRecordEditors();
        RegisterCatalogueSheets();
        RegisterObjectImport();
        RegisterProfSysImport();
    }
    void TearDown() override
    {
        ShutdownOffice();
        SetOfficeOptions(OfficeOptions());
        SetCatalogueSheetChooser({});
        ConfigWindowTest::TearDown();
        EXPECT_EQ(OfficeProcessesLeft(), 0);
    }

    // A catalogue of three objects, two systems and profiles of them (an
    // expander naming its systems with a blank after the comma) and a main
    // profile of another system.
    void FillSource()
    {
        for (const auto &[id, name] : QList<QPair<int, QString>>{
                 {10, QStringLiteral("Рама профиля")}, {11, QStringLiteral("Створка")}, {12, QStringLiteral("Штульп")}})
            Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, mat_type) values (?, 1, ?, 1)"), {id, name});
        Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype, params) values (100, 11, 10, 0, 'Кво=2')"));
        Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname, dsc, vcutoff, sv, minr, or1_id, ffh) "
                                         "values (3, 'Система 3', 'C3', 1.5, 2, 300, 10, 4.5)"));
        Exec(dbCatalogue, QStringLiteral("insert into profsys (id, profname, or2_id) values (7, 'Система 7', 12)"));
        Exec(dbCatalogue, QStringLiteral(
                              "insert into articuls (id, articul, parentid, parenttip, parent1, parent2, par1, par2, par6, "
                              "orderid, or1_id, or2_id, constrtypes_id, utypes_id, colors_id, wr, kuparamsstr) values "
                              "(20, 'R60', '7,3', 7, 'P1', 'P2', 5, 6, 2.5, 4, 11, 12, '1,2', '5', '9', 12.5, 'k=1')"));
        Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parentid, orderid) values (21, 'R70', '12,7', 5)"));
        Exec(dbCatalogue, QStringLiteral("insert into articuls (id, articul, parentid) values (22, 'X1', '1')"));
        Exec(dbCatalogue, QStringLiteral("insert into pricl (id, name, pid, rassh, w, opisanie, zres, zdsc, ndef, or_id) "
                                         "values (30, 'Спец', '3', 1, 20, 'О', 1.5, 'Д', 2, 12)"));
        Exec(dbCatalogue, QStringLiteral("insert into rassh (id, name, pid, allign, w, zdsc, or_id) "
                                         "values (40, 'Расш', '7, 3', 1, 30, 'Р', 10)"));
    }
    // Exports the systems 3 and 7 into a file.
    QString ExportSource()
    {
        FillSource();
        Open();
        auto *grid = window->findChild<TvDBGrid *>(QStringLiteral("VDBGrid8"));
        DataSet &systems = Data("ds_profsys");
        for (const int id : {3, 7}) {
            EXPECT_TRUE(systems.Locate(QStringLiteral("ID"), id));
            grid->SelectBookmark(systems.GetBookmark(), true);
        }
        Trigger("ExportProfA");
        EXPECT_EQ(Messages, QStringList({QStringLiteral("Экспортировать профильные системы?")}));
        const QString path = StoreOpenDocument(files.filePath(QStringLiteral("profsys.ods")));
        window.reset();
        panels.reset();
        delete DMC;
        DMC = nullptr;
        return path;
    }
    // Imports the file through the systems page; the messages shown are kept.
    void Import(const QString &Path)
    {
        if (!window)
            Open();
        Messages.clear();
        SetCatalogueSheetChooser([Path] { return Path; });
        Trigger("ImportProfA");
    }
    QVariant StoredOf(const char *Sql, const QVariantList &Params = {})
    {
        return Stored(QString::fromUtf8(Sql), Params);
    }
    // The first row's values as another attachment sees them.
    QVariantList StoredRow(const char *Sql, const QVariantList &Params = {})
    {
        FbConnection other;
        other.SetDatabaseName(folder.Path(QStringLiteral("BRGLOBAL.FDB")));
        other.SetUserName(Connection().DatabaseUser);
        other.SetPassword(Connection().DatabasePassword);
        FbStatement select(other.DefaultTransaction(), QString::fromUtf8(Sql));
        for (int i = 0; i < Params.size(); ++i)
            select.SetParam(i, Params.at(i));
        select.Execute();
        QVariantList values;
        if (select.Fetch()) {
            for (int i = 0; i < select.ColumnCount(); ++i)
                values << select.Value(i);
        }
        return values;
    }
    int Count(const char *Table)
    {
        return Stored(QStringLiteral("select count(*) from ") + QString::fromLatin1(Table)).toInt();
    }
    int SystemID(const char *Name)
    {
        return StoredOf("select id from profsys where profname = ?", {QString::fromUtf8(Name)}).toInt();
    }
    int ObjectID(const char *Name)
    {
        return StoredOf("select id from goods where mat_name = ?", {QString::fromUtf8(Name)}).toInt();
    }

    QTemporaryDir files;
};

TEST_F(ProfSysImportTest, ASheetOfAnotherCatalogueComesInWithNewIDsAndItsReferencesTranslated)
{
    const QString path = ExportSource();
    // The second catalogue holds none of them.
    for (const char *table : {"articuls", "pricl", "rassh", "profsys", "links", "goods"})
        Exec(dbCatalogue, QStringLiteral("delete from ") + QString::fromLatin1(table));

    Import(path);
    ASSERT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("Импорт завершен. Импортировано профильных систем: 2\r\r")))
        << Messages.first().toStdString();

    EXPECT_GT(window->WriteCount(), 0) << "the calculation base reloads when the window closes";
    const int s3 = SystemID("Система 3");
    const int s7 = SystemID("Система 7");
    ASSERT_GT(s3, 0);
    ASSERT_GT(s7, 0);
    EXPECT_NE(s3, s7);
    EXPECT_EQ(Count("profsys"), 2);
    const int frame = ObjectID("Рама профиля");
    const int sash = ObjectID("Створка");
    const int mullion = ObjectID("Штульп");
    EXPECT_EQ(StoredRow("select dsc, vcutoff, sv, minr, ffh, or1_id from profsys where id = ?", {s3}),
              QVariantList({QStringLiteral("C3"), 1.5, 2.0, 300.0, 4.5, frame}));
    EXPECT_EQ(StoredOf("select or2_id from profsys where id = ?", {s7}).toInt(), mullion);

    // The profiles of other systems stay behind; the lists follow the sheet's
    // order of systems and lose what follows a blank. Par1 to Par5 are never
    // taken from the sheet; the rest is, by-name fields included.
    EXPECT_EQ(Count("articuls"), 2);
    EXPECT_EQ(StoredRow("select parentid, parenttip, parent1, parent2, par1 + par2 + par3 + par4 + par5, par6, orderid, "
                        "or1_id, or2_id, constrtypes_id, utypes_id, colors_id, wr, kuparamsstr "
                        "from articuls where articul = 'R60'"),
              QVariantList({QStringLiteral("%1,%2").arg(s3).arg(s7), 7, QStringLiteral("P1"), QStringLiteral("P2"), 0.0,
                            2.5, 4, sash, mullion, QStringLiteral("1,2"), QStringLiteral("5"), QStringLiteral("9"), 12.5,
                            QStringLiteral("k=1")}));
    EXPECT_EQ(StoredOf("select parentid from articuls where articul = 'R70'").toString(), QString::number(s7));
    EXPECT_EQ(StoredRow("select pid, rassh, w, opisanie, zres, zdsc, ndef, or_id from pricl"),
              QVariantList({QString::number(s3), 1, 20.0, QStringLiteral("О"), 1.5, QStringLiteral("Д"), 2, mullion}));
    EXPECT_EQ(StoredRow("select pid, allign, w, zdsc, or_id from rassh"),
              QVariantList({QString::number(s7), 1, 30.0, QStringLiteral("Р"), frame}));

    // The objects behind them came first, with their links.
    EXPECT_EQ(StoredOf("select count(*) from links where g_pid = ? and g_id = ?", {sash, frame}).toInt(), 1);

    // Again: second copies of every system and profile, the objects refused.
    Import(path);
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().startsWith(QStringLiteral("Импорт завершен. Импортировано профильных систем: 2\r\r")));
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("Внимание! При импорте не были импортированы следующие объекты:")))
        << Messages.first().toStdString();
    EXPECT_EQ(Count("goods"), 3);
    EXPECT_EQ(Count("profsys"), 4);
    EXPECT_EQ(Count("articuls"), 4);
    EXPECT_EQ(Count("pricl"), 2);
    EXPECT_EQ(Count("rassh"), 2);
    const int copy3 = StoredOf("select max(id) from profsys where profname = 'Система 3'").toInt();
    const int copy7 = StoredOf("select max(id) from profsys where profname = 'Система 7'").toInt();
    EXPECT_NE(copy3, s3);
    EXPECT_EQ(StoredOf("select count(*) from articuls where articul = 'R60' and parentid = ? and or1_id = ?",
                       {QStringLiteral("%1,%2").arg(copy3).arg(copy7), sash})
                  .toInt(),
              1);
}

TEST_F(ProfSysImportTest, SmallSheetsAreReadBlockByBlockOrRefusedWithNothingWritten)
{
    // A system (ID 5 there), no main profile, a special profile and an
    // expander of it, and no object.
    const SheetCells withoutProfiles = {
        {"A1", "EXPORTNAME"}, {"B1", "PROFSYS"}, {"A3", "ID"},     {"A4", 5},        {"B4", "Система"},
        {"A6", "NAME"},       {"A8", "NAME"},    {"A9", "Спец"},   {"B9", "5"},      {"C9", 1},
        {"A11", "NAME"},      {"A12", "Расш"},   {"B12", "5"},     {"A14", "NAME"},
    };
    SheetCells lowerCase = withoutProfiles;
    lowerCase[1] = {"B1", "profsys"};
    // A main profile whose ORDERID is no number, above an object.
    const SheetCells damaged = {
        {"A1", "EXPORTNAME"}, {"B1", "PROFSYS"}, {"A4", 5},     {"A6", "NAME"}, {"A7", "R1"},  {"B7", "5"},
        {"F7", 1},            {"G7", 2},         {"H7", 3},     {"I7", 4},      {"J7", 5},     {"K7", 6},
        {"L7", "x"},          {"A9", "NAME"},    {"A11", "NAME"}, {"A13", "NAME"}, {"A15", "Объект"},
    };
    const struct {
        const char *Name;
        SheetCells Cells;
        const char *Message;
        int Systems;
        int Specials;
        int Expanders;
    } cases[] = {
        {"lower case", lowerCase, "Файл не является файлом экспорта профилей!", 0, 0, 0},
        {"damaged", damaged, "L7", 0, 0, 0},
        {"without main profiles", withoutProfiles,
         "Импорт завершен. Импортировано профильных систем: 1\r\rИмпорт завершен. Импортировано объектов: 0", 1, 1, 1},
    };
    for (const auto &item : cases) {
        SCOPED_TRACE(item.Name);
        const QString path = files.filePath(QString::fromLatin1(item.Name) + QStringLiteral(".ods"));
        WritePriceSheets(path, {item.Cells});
        const int folders = Count("goodcat");
        Import(path);
        ASSERT_EQ(Messages.size(), 1) << Messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(Messages.first().contains(QString::fromUtf8(item.Message))) << Messages.first().toStdString();
        EXPECT_EQ(Count("profsys"), item.Systems);
        EXPECT_EQ(Count("articuls"), 0);
        EXPECT_EQ(Count("pricl"), item.Specials);
        EXPECT_EQ(Count("rassh"), item.Expanders);
        EXPECT_EQ(Count("goods"), 0);
        // Only an import that ran leaves its import category.
        EXPECT_EQ(Count("goodcat"), folders + (item.Systems ? 1 : 0));
    }
    const int system = SystemID("Система");
    EXPECT_EQ(StoredRow("select p.pid, p.rassh, r.pid from pricl p, rassh r"),
              QVariantList({QString::number(system), 1, QString::number(system)}));
}
