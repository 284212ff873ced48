// Objects and their links read from OBJECT sheets into the catalogue window,
// on embedded databases with an office without windows; and the frame every
// sheet import shares: reading modes, and writes that land whole or not at all.

#include "config_window_support.h"

#include "../foundation_office/office_test_support.h"
#include "catalogue/sheets/catalogue_sheet.h"
#include "catalogue/sheets/object_import.h"
#include "catalogue/sheets/sheet_import.h"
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

#include <QTemporaryDir>

#include <algorithm>

using namespace css;

namespace {

struct SheetLink {
    QString Member;
    QString Params;
};

struct SheetObject {
    QString Name;
    QString Category;
    QString Articul;
    QList<SheetLink> Links;
};

// An OBJECT sheet as the export lays it out, without the by-name block:
// the kind in B1, the headers in rows 3 and 4, object rows from row 5, each
// followed by its link rows.
CatalogueSheet ObjectSheet(const QList<SheetObject> &Objects, const QString &Kind = QStringLiteral("OBJECT"))
{
    CatalogueSheet sheet;
    sheet.SetKind(Kind);
    sheet.SetHeaders(0, 2, {QStringLiteral("NAME"), QStringLiteral("ARTICUL")});
    sheet.SetHeaders(1, 3, {QStringLiteral("OBJECT"), QStringLiteral("PARAMS")});
    int row = 3;
    for (const SheetObject &object : Objects) {
        sheet.SetText(0, ++row, object.Name);
        sheet.SetText(1, row, object.Articul);
        sheet.SetNumber(4, row, 1);
        sheet.SetText(37, row, object.Category);
        for (const SheetLink &link : object.Links) {
            sheet.SetText(1, ++row, link.Member);
            sheet.SetText(2, row, link.Params);
            sheet.SetNumber(5, row, 0);
        }
    }
    return sheet;
}

} // namespace

class ObjectImportTest : public ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        OfficeOptions options;
        options.HeadlessOnly = true;
        SetOfficeOptions(options);
        if (!OfficeInstalled())
            GTEST_SKIP() << "soffice is not installed; the sheet imports need LibreOffice Calc";
        ASSERT_TRUE(files.isValid());
        RegisterCatalogueSheets();
        RegisterObjectImport();
        Exec(dbCatalogue, QStringLiteral("insert into goodcat (id, pid, name) values (1, 0, 'Профили')"));
    }
    void TearDown() override
    {
        ShutdownOffice();
        SetOfficeOptions(OfficeOptions());
        SetKeyboardModifiersForTests(std::nullopt);
        SetCatalogueSheetChooser({});
        ConfigWindowTest::TearDown();
        EXPECT_EQ(OfficeProcessesLeft(), 0);
    }

    void AddObject(int ID, const QString &Name, const QString &Articul = QString())
    {
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, articul, mat_type) values (?, 1, ?, ?, 1)"),
             {ID, Name, Articul});
    }
    void AddLink(int ID, int Owner, int Member, const QString &Params = QString())
    {
        Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype, params) values (?, ?, ?, 0, ?)"),
             {ID, Owner, Member, Params});
    }

    // Saves the cells as a spreadsheet file of the test's folder.
    QString Save(const CatalogueSheet &Sheet, const QString &Name = QStringLiteral("objects.ods"))
    {
        OfficeParams params;
        params.Hidden = true;
        OO_RunCalc(params);
        Sheet.WriteTo(params.Calc, FirstSheet(params.Calc));
        return Store(params.Calc, Name);
    }
    QString Store(const uno::Reference<lang::XComponent> &Document, const QString &Name)
    {
        const QString path = files.filePath(Name);
        uno::Sequence<beans::PropertyValue> properties(1);
        properties.getArray()[0].Name = "FilterName";
        properties.getArray()[0].Value <<= rtl::OUString("calc8");
        uno::Reference<frame::XStorable>(Document, uno::UNO_QUERY_THROW)->storeToURL(ToOUString(OfficeFileUrl(path)), properties);
        uno::Reference<util::XCloseable>(Document, uno::UNO_QUERY_THROW)->close(true);
        return path;
    }

    // Runs the window's object import on the file; with Shift held the
    // update question gets Answer.
    void Import(const QString &File, bool Shift = false)
    {
        if (!window)
            Open();
        SetCatalogueSheetChooser([File] { return File; });
        SetKeyboardModifiersForTests(Shift ? Qt::ShiftModifier : Qt::NoModifier);
        Messages.clear();
        Trigger("ImportObjectA");
    }

    // Every object as "name|articul|category|parent of the category", by name.
    QStringList Objects()
    {
        return Rows(QStringLiteral("select g.mat_name || '|' || coalesce(g.articul, '') || '|' || c.name || '|' || "
                                   "coalesce(p.name, '-') as r from goods g left join goodcat c on c.id = g.pid "
                                   "left join goodcat p on p.id = c.pid"));
    }
    // Every link as "owner>member:params", sorted.
    QStringList Links()
    {
        return Rows(QStringLiteral("select o.mat_name || '>' || m.mat_name || ':' || coalesce(l.params, '') as r "
                                   "from links l join goods o on o.id = l.g_pid join goods m on m.id = l.g_id"));
    }
    QStringList Categories()
    {
        return Rows(QStringLiteral("select name as r from goodcat"));
    }
    // The column r of the statement's rows, sorted.
    QStringList Rows(const QString &Sql)
    {
        const QString all =
            Stored(QStringLiteral("select list(r, ascii_char(10)) from (") + Sql + QStringLiteral(")")).toString();
        QStringList rows = all.isEmpty() ? QStringList() : all.split(QLatin1Char('\n'));
        rows.sort();
        return rows;
    }

    QTemporaryDir files;
};

// --- the frame's reading modes ---------------------------------------------------

TEST_F(ObjectImportTest, CellsReadInEachModeAndATextThatIsNoNumberNamesItsCell)
{
    CatalogueSheet cells;
    cells.SetText(0, 0, QStringLiteral("12"));
    cells.SetText(1, 0, QStringLiteral("abc"));
    cells.SetNumber(2, 0, 12.5);
    cells.SetNumber(3, 0, 13.5);
    cells.SetText(4, 0, QStringLiteral("2,5"));
    cells.SetText(28, 6, QStringLiteral("x"));
    const ImportDocument document(Save(cells));
    const CatalogueSheetReader &sheet = document.Sheet();

    struct Case {
        int Column;
        int Row;
        CellRead Read;
        QVariant Expected;
    };
    const Case cases[] = {
        {0, 0, CellRead::Text, QStringLiteral("12")},  {0, 0, CellRead::IntegerFromText, 12},
        {2, 0, CellRead::Integer, 12},                 {3, 0, CellRead::Integer, 14},
        {2, 0, CellRead::Number, 12.5},                {1, 0, CellRead::Number, 0.0},
        {4, 0, CellRead::NumberFromText, 2.5},         {9, 9, CellRead::Integer, 0},
        {9, 9, CellRead::Text, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadCell(sheet, c.Column, c.Row, c.Read), c.Expected) << CellName(c.Column, c.Row).toStdString();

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
    };
    for (const auto &failure : failures) {
        try {
            ReadCell(sheet, failure.Column, failure.Row, failure.Read);
            ADD_FAILURE() << failure.Named << " converted";
        } catch (const EConvertError &error) {
            EXPECT_TRUE(error.Message().contains(QLatin1String(failure.Named))) << error.Message().toStdString();
        }
    }
}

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
    EXPECT_EQ(Categories(), before);
    EXPECT_TRUE(Objects().isEmpty());
}

// --- writes in one transaction ---------------------------------------------------

TEST_F(ObjectImportTest, ARecordTheDatabaseRefusesWritesNothingOfTheImport)
{
    AddObject(10, QStringLiteral("Винт"));
    // The database refuses one object of the sheet.
    Exec(dbCatalogue, QStringLiteral("create exception e_refused 'refused'"));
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
    EXPECT_EQ(window->WriteCount(), 0);
    EXPECT_EQ(DMC->goods->ChangeCount(), 0);

    // Without the refused row the same window imports the rest.
    Import(Save(ObjectSheet({{QStringLiteral("Рама"), QStringLiteral("Окна"), {}, {{QStringLiteral("Винт"), {}}}}})));
    EXPECT_EQ(Links(), QStringList{QStringLiteral("Рама>Винт:")});
    EXPECT_GT(window->WriteCount(), 0);
}
