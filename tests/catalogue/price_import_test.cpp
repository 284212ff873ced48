// The supplier price import from the catalogue editor's objects page, on a
// headless office and sheets the tests write; the options are set through
// the dialog's controls.

#include "config_window_support.h"
#include "price_sheet_support.h"

#include "catalogue/catalogue_hooks.h"
#include "catalogue/ui/config_slots.h"
#include "catalogue/ui/import_prices_f.h"
#include "data/brsrv.h"
#include "foundation/office/office_suite.h"
#include "foundation/ui/progress_f.h"
#include "foundation/utils/keyboard_state.h"
#include "foundation/utils/registry.h"
#include "foundation/utils/stored_values.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

#include "common/widget_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

using Choices = std::function<void(TImportPricesF &Dialog)>;

// Sets a column number of the dialog. Columns count from 1, so 4 reads column D, and 0 means that
// no column feeds the value.
void Spin(TImportPricesF &Dialog, const char *Name, int Value)
{
    auto *spin = Dialog.findChild<QSpinBox *>(QString::fromLatin1(Name));
    // A failed assertion leaves only this helper; the calling lambda and the test go on.
    ASSERT_NE(spin, nullptr) << Name;
    spin->setValue(Value);
}

// The radio buttons are found by the group's name, an underscore and the item counted from 0, such
// as RadioGroup2_3 for the fourth search mode.
void Choose(TImportPricesF &Dialog, const char *Group, int Item)
{
    auto *button = Dialog.findChild<QRadioButton *>(QString::fromLatin1(Group) + QLatin1Char('_') + QString::number(Item));
    ASSERT_NE(button, nullptr) << Group << Item;
    button->setChecked(true);
}

// Runs the import as a user would, through the window's action and its modal dialog, and then
// reads the results back from the databases. Tests prepare rows with Exec, call Import and compare
// Price, Margin and Priced. The window and DMC live on between imports of one test, so Reopen is
// needed where a test must start from freshly loaded data.
class PriceImportTest : public ConfigWindowTest {
protected:
    // The office starts before any database is attached, so that it holds
    // none of the engine's files.
    static void SetUpTestSuite()
    {
        OfficeOptions options;
        options.HeadlessOnly = true;
        SetOfficeOptions(options);
        // Without the office nothing is started here, and SetUp skips each test.
        if (OfficeInstalled())
            OfficeContext(true);
    }
    static void TearDownTestSuite() { ShutdownOffice(); }

    void SetUp() override
    {
        // The base set-up runs before the skip, because TearDown is called for a skipped test too.
        ConfigWindowTest::SetUp();
        if (!OfficeInstalled())
            GTEST_SKIP() << "soffice is not installed; the price import needs LibreOffice Calc";
        // The names and articles overlap: "Рама 60" begins "Рама 600" and R60 begins R600, so a
        // search that is too loose or takes the wrong first hit prices the wrong object. Петля has
        // type 0 where the others have 1000, and the closing list of unpriced objects does not
        // name it.
        AddObject(1, "Рама 60", "R60", 1000);
        AddObject(2, "Рама 600", "R600", 1000);
        AddObject(3, "Петля", "P1", 0);
        AddObject(4, "Импост", "I80", 1000);
        // The hook reads the member when it is called, so a test may still change Client after
        // SetUp.
        CatalogueSessionHooks().ClientID = [this] { return Client; };
        RegisterPriceImport();
    }

    void AddObject(int ID, const char *Name, const char *Articul, int Type)
    {
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, articul, mat_type) values (?, 0, ?, ?, ?)"),
             {ID, QString::fromUtf8(Name), QString::fromUtf8(Articul), Type});
    }

    // Opens the window afresh (the earlier one and its module go first).
    void Reopen()
    {
        // The panels go before the window and the window before DMC. On the first call there is
        // nothing to release, and deleting a null DMC does nothing.
        panels.reset();
        window.reset();
        delete DMC;
        DMC = nullptr;
        Open();
        window->FilterCheckBox->setChecked(true);
        // With the filter switched on all four objects must be loaded, or a search could miss one
        // for a reason that has nothing to do with the import.
        ASSERT_EQ(Data("ds_goods").RecordCount(), 4);
    }

    // Imports the sheets through the window with the dialog's defaults (as
    // it opens without PressDefaults) and then the choices; the window is
    // opened when it is not.
    void Import(const QList<SheetCells> &Sheets, const Choices &Choose = {}, bool Accept = true)
    {
        // An open window is kept, so a test can call Reopen itself, change the window or its data
        // sets, and still have those changes in force during the import.
        if (!window)
            Reopen();
        // The counter gives each import a file of its own, prices1.ods and then prices2.ods, so a
        // second run never writes over the first sheet.
        const QString path = files.filePath(QStringLiteral("prices%1.ods").arg(++FFiles));
        WritePriceSheets(path, Sheets);
        // This must follow Reopen, which deletes DMC and any file answer set on it.
        DMC->OpenDialog2 = [path] { return path; };
        // The handler is armed before the action is triggered, since the modal dialog holds up
        // Trigger until something closes it. Choose is the parameter here and hides the helper
        // function of the same name.
        WhenModal([this, Choose, Accept](QWidget *modal) {
            auto *dialog = qobject_cast<TImportPricesF *>(modal);
            ASSERT_NE(dialog, nullptr);
            // The defaults go in before the test's own choices; pressed afterwards, the button
            // would overwrite them.
            if (PressDefaults)
                dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
            if (Choose)
                Choose(*dialog);
            // BitBtn1 confirms the dialog and BitBtn2 cancels it. One of them has to be clicked,
            // or the dialog would stay open and the test would hang.
            dialog->findChild<QPushButton *>(QString::fromLatin1(Accept ? "BitBtn1" : "BitBtn2"))->click();
        });
        Trigger("ImportPricesFromXLSA");
    }

    // A price column of the price row as stored, decoded; nullopt when empty.
    std::optional<double> Price(int ID, const char *Column)
    {
        // A column name cannot be a bound parameter, so it is joined into the statement, while the
        // id is bound.
        const QVariant stored = Committed(dbPrices, QStringLiteral("select ") + QString::fromLatin1(Column) +
                                                        QStringLiteral(" from matprices where id = ?"),
                                          {ID});
        // No value and a null value both give nullopt, so this does not tell a missing price row
        // from an empty price; Priced answers that.
        if (!stored.isValid() || stored.isNull())
            return std::nullopt;
        return DecodeStoredValue(stored.toDouble());
    }

    // The name and the decoded value of the margin a price row names.
    std::pair<QString, double> Margin(int ID)
    {
        // The inner join yields no row when m_id is null, so tests that expect no margin query
        // m_id directly.
        const QString join = QStringLiteral(" from matprices p join margins m on m.id = p.m_id where p.id = ?");
        return {Committed(dbPrices, QStringLiteral("select m.name") + join, {ID}).toString(),
                DecodeStoredValue(Committed(dbPrices, QStringLiteral("select m.zvalue") + join, {ID}).toDouble())};
    }

    // Lists the objects that have a price row, whatever it holds. Rows a test inserted beforehand
    // count too, so this shows what an import found only when the table started empty.
    QList<int> Priced()
    {
        QList<int> ids;
        for (int id = 1; id <= 4; ++id)
            if (Committed(dbPrices, QStringLiteral("select count(*) from matprices where id = ?"), {id}).toInt() > 0)
                ids << id;
        return ids;
    }

    // A client number other than zero is the usual state; one test sets 0 to reach the other
    // column rules.
    int Client = 8601;
    // When false, the dialog keeps the values it opened with, which come from the registry.
    bool PressDefaults = true;
    // The directory and the sheets in it are removed with the fixture, after each test.
    QTemporaryDir files;

private:
    int FFiles = 0;
};

} // namespace

TEST_F(PriceImportTest, EachSearchModeAndMatchFieldFindsTheFirstObjectItShouldAndOnlyThat)
{
    // Mode 0 looks for the object's text in the cell, mode 1 for the cell's text in the object,
    // mode 2 for either, and mode 3 wants both equal. In mode 2 "Рама 600 мм" holds the names of
    // objects 1 and 2, and object 1 wins by coming first, although object 2 is the closer match.
    const struct {
        int Fields; // Наименование, Артикул, Наименование + Артикул
        int Mode;   // Поиск в файле, Поиск в базе, Поиск везде, Точное совпадение
        const char *Cell;
        QList<int> Priced;
    } cases[] = {
        {0, 3, "Рама 60 ", {1}},                 // trailing blanks go before the search
        {0, 3, "Рама 6", {}},
        {0, 3, "рама 60", {}},                   // case counts
        {0, 0, "Профиль  Рама60   белый", {1}},  // the name inside, with other blanks
        {0, 1, "Рама6", {1}},                    // both names hold it: the first only
        {0, 2, "Рама 600 мм", {1}},              // the first object holding either way
        {1, 3, "R600", {2}},
        {1, 3, "Рама 60", {}},                   // names take no part
        {1, 1, "R6", {1}},
        {2, 3, "Рама 600", {2}},
        {2, 3, "I80", {4}},
        {2, 1, "600", {2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Cell);
        // The price rows are deleted before the window opens, so that it loads an empty table and
        // Priced shows this case alone.
        Exec(dbPrices, QStringLiteral("delete from matprices"));
        Reopen();
        Import({{{QStringLiteral("C2"), QString::fromUtf8(c.Cell)}, {QStringLiteral("H2"), 100.0}}},
               [&c](TImportPricesF &Dialog) {
                   Choose(Dialog, "RadioGroup1", c.Fields);
                   Choose(Dialog, "RadioGroup2", c.Mode);
               });
        EXPECT_EQ(Priced(), c.Priced);
        for (const int id : c.Priced)
            EXPECT_EQ(Price(id, "P_IN1"), 100.0);
        // Only the start is compared, because a list of the objects left without a price follows.
        // A search that finds nothing also ends in success.
        EXPECT_TRUE(Messages.constLast().startsWith(QStringLiteral("Импорт успешно завершен!")))
            << Messages.join(u'|').toStdString();
    }
}

TEST_F(PriceImportTest, PricesTakeTheExtraMarginAndAnUnfedOrZeroOrTextPriceIsEmpty)
{
    // The stored prices 5, 6 and 7 make it visible whether the import empties a column or leaves
    // it alone.
    Exec(dbPrices, QStringLiteral("insert into matprices (id, p_in1, p_in2, p_in3, c_id, m_id) values (1, ?, ?, ?, 1, 1)"),
         {EncodeStoredValue(5), EncodeStoredValue(6), EncodeStoredValue(7)});
    // Row 2 gives 100 plus 10 percent, 110, as the first price. Its zero in I2 empties the second,
    // and the third is emptied because SE5 is 0. In row 3 the text "сто" empties the first price,
    // and 50 becomes 55 in the second.
    Import({{{QStringLiteral("C2"), QStringLiteral("Рама 60")},
             {QStringLiteral("D2"), QStringLiteral("R60-N")},
             {QStringLiteral("G2"), 3.0},
             {QStringLiteral("H2"), 100.0},
             {QStringLiteral("I2"), 0.0},
             {QStringLiteral("N2"), 2.5},
             {QStringLiteral("C3"), QStringLiteral("Рама 600")},
             {QStringLiteral("H3"), QStringLiteral("сто")},
             {QStringLiteral("I3"), 50.0}}},
           [](TImportPricesF &Dialog) {
               Spin(Dialog, "SE5", 0);
               Spin(Dialog, "SE6", 4);
               Dialog.EditK->setText(QStringLiteral("10"));
           });
    EXPECT_DOUBLE_EQ(Price(1, "P_IN1").value_or(0), 110);
    EXPECT_EQ(Price(1, "P_IN2"), std::nullopt);
    EXPECT_EQ(Price(1, "P_IN3"), std::nullopt);
    EXPECT_EQ(Price(2, "P_IN1"), std::nullopt);
    EXPECT_DOUBLE_EQ(Price(2, "P_IN2").value_or(0), 55);
    EXPECT_EQ(Stored(QStringLiteral("select articul from goods where id = 1")).toString(), QStringLiteral("R60-N"));
    // The margin applies to prices only: the weight 2.5 and the waste share 3 arrive unchanged.
    EXPECT_EQ(Stored(QStringLiteral("select mat_weight from goods where id = 1")).toDouble(), 2.5);
    EXPECT_EQ(Stored(QStringLiteral("select mat_recyclers from goods where id = 1")).toDouble(), 3.0);
    // D3 is blank, and a blank cell does not wipe the stored article.
    EXPECT_EQ(Stored(QStringLiteral("select articul from goods where id = 2")).toString(), QStringLiteral("R600"));
    // The import has applied its edits itself; none waits for the Apply button.
    EXPECT_EQ(Data("ds_goods").ChangeCount(), 0);
}

// The weight and waste columns are not kept between runs: a run whose
// dialog is only confirmed (the other columns as the last run left them)
// prices the object and leaves its weight and waste share alone, though the
// list has numbers where "По умолчанию" would read them.
TEST_F(PriceImportTest, AConfirmedDialogWritesNoWeightAndNoWasteShare)
{
    // These values differ from the 6 and 12 in the sheet, so a write from either column would
    // show.
    Exec(dbCatalogue, QStringLiteral("update goods set mat_weight = 1.5, mat_recyclers = 4 where id = 1"));
    // The last run read names from column C and prices from column H, from row 2.
    DeleteRegistryKey(RegistryCurrentUser, TImportPricesF::RegistryKey());
    // The key was deleted first, so these three values are all the dialog finds; nothing stored by
    // an earlier run can supply a weight or waste column.
    SaveStringsToRegistry(RegistryCurrentUser, TImportPricesF::RegistryKey(),
                          {{QStringLiteral("FP1"), QStringLiteral("2")},
                           {QStringLiteral("FP2"), QStringLiteral("3")},
                           {QStringLiteral("FP3"), QStringLiteral("8")}});
    // Pressing Button1 would select the default weight and waste columns, which is what this run
    // must go without.
    PressDefaults = false;
    Import({{{QStringLiteral("C2"), QStringLiteral("Рама 60")},
             {QStringLiteral("G2"), 12.0},
             {QStringLiteral("H2"), 100.0},
             {QStringLiteral("N2"), 6.0}}});
    EXPECT_EQ(Price(1, "P_IN1"), 100.0);
    EXPECT_EQ(Stored(QStringLiteral("select mat_weight from goods where id = 1")).toDouble(), 1.5);
    EXPECT_EQ(Stored(QStringLiteral("select mat_recyclers from goods where id = 1")).toDouble(), 4.0);
}

// With one price column switched off its price is emptied, as the extra margin test shows; with
// all three off the price row is left alone. The article is still written, which proves that the
// row was found.
TEST_F(PriceImportTest, WithoutPriceColumnsTheStoredPricesStayAsTheyWere)
{
    Exec(dbPrices, QStringLiteral("insert into matprices (id, p_in1, p_in2, p_in3, c_id, m_id) values (1, ?, ?, ?, 1, 1)"),
         {EncodeStoredValue(5), EncodeStoredValue(6), EncodeStoredValue(7)});
    Import({{{QStringLiteral("C2"), QStringLiteral("Рама 60")}, {QStringLiteral("D2"), QStringLiteral("R60-N")}}},
           [](TImportPricesF &Dialog) {
               for (const char *column : {"SE3", "SE4", "SE5"})
                   Spin(Dialog, column, 0);
               Spin(Dialog, "SE6", 4);
           });
    EXPECT_EQ(Stored(QStringLiteral("select articul from goods where id = 1")).toString(), QStringLiteral("R60-N"));
    EXPECT_EQ(Price(1, "P_IN1"), 5.0);
    EXPECT_EQ(Price(1, "P_IN2"), 6.0);
    EXPECT_EQ(Price(1, "P_IN3"), 7.0);
}

// Row 2 finds object 2 as R600 and renames it. Row 4 can find it only by the new article, and its
// price 3 is the one that remains. Row 3 still asks for R600 and must not price another object,
// such as R60.
TEST_F(PriceImportTest, AnArticulARowWritesIsTheOneLaterRowsFind)
{
    Import({{{QStringLiteral("C2"), QStringLiteral("R600")},
             {QStringLiteral("D2"), QStringLiteral("R600-N")},
             {QStringLiteral("H2"), 1.0},
             {QStringLiteral("C3"), QStringLiteral("R600")},
             {QStringLiteral("H3"), 2.0},
             {QStringLiteral("C4"), QStringLiteral("R600-N")},
             {QStringLiteral("H4"), 3.0}}},
           [](TImportPricesF &Dialog) {
               Choose(Dialog, "RadioGroup1", 1);
               Spin(Dialog, "SE6", 4);
           });
    EXPECT_EQ(Priced(), QList<int>{2});
    EXPECT_EQ(Price(2, "P_IN1"), 3.0);
    EXPECT_EQ(Stored(QStringLiteral("select articul from goods where id = 2")).toString(), QStringLiteral("R600-N"));
}

TEST_F(PriceImportTest, WithoutAClientNumberAnUnpricedRowTakesTheColumnsAfterThePrices)
{
    // Set before the import, which reads the number through the hook.
    Client = 0;
    // Row 2 has nothing in H to J, so K2 becomes the third price, 7 plus 10 percent, and L2 the
    // sale price, 20 plus 10 percent. Row 3 has a price in I3, so K3 is ignored, but L3 still
    // gives a sale price of 33.
    Import({{{QStringLiteral("C2"), QStringLiteral("Рама 60")},
             {QStringLiteral("K2"), 7.0},
             {QStringLiteral("L2"), 20.0},
             {QStringLiteral("C3"), QStringLiteral("Рама 600")},
             {QStringLiteral("I3"), 9.0},
             {QStringLiteral("K3"), 8.0},
             {QStringLiteral("L3"), 30.0}}},
           [](TImportPricesF &Dialog) { Dialog.EditK->setText(QStringLiteral("10")); });
    EXPECT_DOUBLE_EQ(Price(1, "P_IN3").value_or(0), 7.7);
    EXPECT_EQ(Price(1, "P_IN1"), std::nullopt);
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("select goodp_o5 from goods where id = 1")).toDouble(), 22);
    // A row with a price keeps its prices; the sale price is written all the same.
    EXPECT_DOUBLE_EQ(Price(2, "P_IN2").value_or(0), 9.9);
    EXPECT_EQ(Price(2, "P_IN3"), std::nullopt);
    EXPECT_DOUBLE_EQ(Stored(QStringLiteral("select goodp_o5 from goods where id = 2")).toDouble(), 33);
}

TEST_F(PriceImportTest, EmptyRowsUpToTheToleranceArePassedAndTheEndListsWhatNoRowPriced)
{
    // Rows 3 to 13 are the 11 blank ones, so row 14 is read. Rows 15 to 26 are the 12 that end the
    // sheet, so "Импост" in row 27 stays unpriced.
    const SheetCells first = {{QStringLiteral("C2"), QStringLiteral("Рама 60")},  {QStringLiteral("H2"), 1.0},
                              // 11 empty rows, then a row that is read
                              {QStringLiteral("C14"), QStringLiteral("Рама 600")}, {QStringLiteral("H14"), 2.0},
                              // 12 empty rows end the sheet
                              {QStringLiteral("C27"), QStringLiteral("Импост")},  {QStringLiteral("H27"), 3.0}};
    const SheetCells second = {{QStringLiteral("C2"), QStringLiteral("Импост")}, {QStringLiteral("H2"), 4.0}};
    Import({first, second});
    EXPECT_EQ(Priced(), (QList<int>{1, 2}));
    // The maximum is the number of sheets to be read: the second one is left out until CheckBox2
    // is set.
    EXPECT_EQ(window->ProGressFF->Pr1->maximum(), 1);
    EXPECT_EQ(Messages.constLast(), QStringLiteral("Импорт успешно завершен!\n\n"
                                                   "Внимание! Не были импортированы цены на следующие объекты:\nИмпост"));

    // Object 4 now gets 4 from the second sheet, not 3 from row 27 of the first. The closing
    // message has no list any more, although Петля still has no price.
    Import({first, second}, [](TImportPricesF &Dialog) { Dialog.CheckBox2->setChecked(true); });
    EXPECT_EQ(Priced(), (QList<int>{1, 2, 4}));
    EXPECT_EQ(Price(4, "P_IN1"), 4.0);
    EXPECT_EQ(window->ProGressFF->Pr1->maximum(), 2);
    EXPECT_EQ(Messages.constLast(), QStringLiteral("Импорт успешно завершен!"));
}

TEST_F(PriceImportTest, WithShiftTheFormulasMakeCurrenciesAndMarginsOncePerRun)
{
    // Shift has to be down before the action runs, since it switches the import to reading
    // formulas.
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    // The formula in K names one absolute cell for each of the three prices, and these cells hold
    // the rates 1, 40 and 45 of a single currency. The one in L names the margin cell, which holds
    // 1.3. Both rows use the same cells and must share one currency and one margin.
    const SheetCells sheet = {
        {QStringLiteral("X1"), 1.0},
        {QStringLiteral("Y1"), 40.0},
        {QStringLiteral("Z1"), 45.0},
        {QStringLiteral("AA1"), 1.3},
        {QStringLiteral("C2"), QStringLiteral("Рама 60")},
        {QStringLiteral("H2"), 10.0},
        {QStringLiteral("K2"), QStringLiteral("=H2*$X$1+I2*$Y$1+J2*$Z$1")},
        {QStringLiteral("L2"), QStringLiteral("=K2*$AA$1")},
        {QStringLiteral("C3"), QStringLiteral("Рама 600")},
        {QStringLiteral("I3"), 2.0},
        {QStringLiteral("K3"), QStringLiteral("=H3*$X$1+I3*$Y$1+J3*$Z$1")},
        {QStringLiteral("L3"), QStringLiteral("=K3*$AA$1")},
        // Formulas of other forms: the value as the first price, no margin.
        {QStringLiteral("C4"), QStringLiteral("Импост")},
        {QStringLiteral("K4"), QStringLiteral("=50+5")},
        {QStringLiteral("L4"), QStringLiteral("=K4+1")},
    };
    // Object 4 starts with margin 1, so the null expected later shows that the import cleared it.
    Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id) values (4, 1, 1)"));
    Import({sheet});
    EXPECT_TRUE(Messages.contains(QStringLiteral("Режим импорта курсов и наценок!")));
    // The currency is named after its rate cells, joined by slashes; the margin takes the name of
    // its cell.
    const QString key = QStringLiteral("$X$1/$Y$1/$Z$1");
    // The highest id is the row made last; the count below shows that two sheet rows made only
    // one.
    const int currency = Committed(dbPrices, QStringLiteral("select max(id) from currency where name = ?"), {key}).toInt();
    EXPECT_EQ(Committed(dbPrices, QStringLiteral("select count(*) from currency where name = ?"), {key}).toInt(), 1);
    for (const auto &[column, rate] : {std::pair{"C1", 1.0}, std::pair{"C2", 40.0}, std::pair{"C3", 45.0}})
        EXPECT_DOUBLE_EQ(DecodeStoredValue(Committed(dbPrices, QStringLiteral("select ") + QString::fromLatin1(column) +
                                                                   QStringLiteral(" from currency where id = ?"),
                                                     {currency})
                                               .toDouble()),
                         rate)
            << column;
    const int margin =
        Committed(dbPrices, QStringLiteral("select max(id) from margins where name = '$AA$1'")).toInt();
    EXPECT_DOUBLE_EQ(
        DecodeStoredValue(Committed(dbPrices, QStringLiteral("select zvalue from margins where id = ?"), {margin}).toDouble()),
        1.3);
    for (const int id : {1, 2}) {
        EXPECT_EQ(Committed(dbPrices, QStringLiteral("select c_id from matprices where id = ?"), {id}).toInt(), currency);
        EXPECT_EQ(Committed(dbPrices, QStringLiteral("select m_id from matprices where id = ?"), {id}).toInt(), margin);
    }
    // "=50+5" names no rate cell, so its value 55 is stored as a plain price.
    EXPECT_EQ(Price(4, "P_IN1"), 55.0);
    EXPECT_TRUE(Committed(dbPrices, QStringLiteral("select m_id from matprices where id = 4")).isNull());

    // Rows are shared within a run but not between runs: the same sheet adds a second currency and
    // a second margin under the same names.
    Import({sheet});
    EXPECT_EQ(Committed(dbPrices, QStringLiteral("select count(*) from currency where name = ?"), {key}).toInt(), 2);
    EXPECT_EQ(Committed(dbPrices, QStringLiteral("select count(*) from margins where name = '$AA$1'")).toInt(), 2);
}

TEST_F(PriceImportTest, ThroughCurrencyRatesTheMarginComesFromTheOneFilledMarginColumn)
{
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id) values (4, 1, 1)"));
    // The price method belongs to the window, so the window is opened before the choice. Import
    // then finds it open and keeps the selection.
    Reopen();
    ASSERT_GT(window->PriceMethod->count(), 1);
    window->PriceMethod->setCurrentIndex(1);
    // Row 2 has no margin cell, so 10 over 8 gives 1.25 as both name and value. Row 3 names $AB$1
    // and takes its 1.5. Row 4 fills two margin columns, which clears the margin 1 inserted above.
    Import({{{QStringLiteral("AB1"), 1.5},
             {QStringLiteral("C2"), QStringLiteral("Рама 60")},
             {QStringLiteral("K2"), 8.0},
             {QStringLiteral("L2"), 10.0},
             // no absolute cell: the key is the sale price over the cost
             {QStringLiteral("AE2"), QStringLiteral("=K2*1.25")},
             {QStringLiteral("C3"), QStringLiteral("Рама 600")},
             {QStringLiteral("H3"), 4.0},
             {QStringLiteral("AF3"), QStringLiteral("=H3*$AB$1")},
             // two margins in one row: none
             {QStringLiteral("C4"), QStringLiteral("Импост")},
             {QStringLiteral("AE4"), 1.0},
             {QStringLiteral("AG4"), 2.0}}});
    EXPECT_EQ(Margin(1), std::pair(QStringLiteral("1.25"), 1.25));
    // With H to J blank, the cost in K2 becomes the first price.
    EXPECT_EQ(Price(1, "P_IN1"), 8.0);
    EXPECT_EQ(Margin(2), std::pair(QStringLiteral("$AB$1"), 1.5));
    EXPECT_TRUE(Committed(dbPrices, QStringLiteral("select m_id from matprices where id = 4")).isNull());
}

TEST_F(PriceImportTest, ARefusedPostStopsTheRunAndLeavesNothingPendingButTheCurrency)
{
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    // The handler below is set on this window's data set, so the window must be open before
    // Import, which would otherwise open one without it.
    Reopen();
    DataSet &goods = Data("ds_goods");
    // The original handler is copied first, as the assignment below replaces it; the new one
    // passes the other records on to it.
    const DataSetNotifyEvent post = goods.Events().BeforePost;
    goods.Events().BeforePost = [post](DataSet &Posted) {
        if (Posted.FieldByName(QStringLiteral("MAT_NAME"))->AsString() == QStringLiteral("Рама 600"))
            throw EDatabaseError(QStringLiteral("{Запись отклонена}"));
        post(Posted);
    };
    // Row 2 goes through, renaming object 1 and creating a currency, before row 3 meets the
    // refusal. That leaves finished work for the failed run to discard.
    Import({{{QStringLiteral("X1"), 2.0},
             {QStringLiteral("C2"), QStringLiteral("Рама 60")},
             {QStringLiteral("D2"), QStringLiteral("R60-N")},
             {QStringLiteral("H2"), 10.0},
             {QStringLiteral("K2"), QStringLiteral("=H2*$X$1+I2*$X$1+J2*$X$1")},
             {QStringLiteral("C3"), QStringLiteral("Рама 600")},
             {QStringLiteral("H3"), 20.0}}},
           [](TImportPricesF &Dialog) { Spin(Dialog, "SE6", 4); });
    // The braces around the error text are gone in the message shown.
    EXPECT_EQ(Messages.constLast(), QStringLiteral("Запись отклонена"));
    // No record is left in edit, and neither data set keeps the changes of row 2.
    EXPECT_EQ(goods.State(), DataSetState::Browse);
    EXPECT_EQ(goods.ChangeCount(), 0);
    EXPECT_EQ(DMC->MatPrices->ChangeCount(), 0);
    // Nothing of the run waits for the next apply.
    window->BtnApply->click();
    // The article is still R60 after Apply, so the rename was dropped and not merely postponed.
    EXPECT_EQ(Stored(QStringLiteral("select articul from goods where id = 1")).toString(), QStringLiteral("R60"));
    // The currency is committed on its own during the run, so it outlives the refusal.
    EXPECT_EQ(Committed(dbPrices, QStringLiteral("select count(*) from currency where name = '$X$1/$X$1/$X$1'")).toInt(),
              1);
}

TEST_F(PriceImportTest, CancelAndAFileThatIsNoSpreadsheetWriteNoPrice)
{
    // The final argument clicks BitBtn2, and a cancelled import shows no message at all.
    Import({{{QStringLiteral("C2"), QStringLiteral("Рама 60")}, {QStringLiteral("H2"), 100.0}}}, {}, false);
    EXPECT_EQ(Priced(), QList<int>());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(u'|').toStdString();

    const QString text = files.filePath(QStringLiteral("notes.ods"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no spreadsheet here\n");
    // Closing the file flushes the text to disk before the import opens it.
    file.close();
    // The window from the cancelled import is still open, so only the file answer changes. No
    // dialog handler is armed, because the file fails before the dialog is needed.
    DMC->OpenDialog2 = [text] { return text; };
    Trigger("ImportPricesFromXLSA");
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.constFirst().contains(text)) << Messages.constFirst().toStdString();
    EXPECT_EQ(Priced(), QList<int>());
}

// A stray cell far off makes a used area of millions of cells: the sheet is
// refused, with its size and the bounds named, before a cell is read.
TEST_F(PriceImportTest, ASheetPastTheRowOrColumnBoundIsRefusedAndWritesNoPrice)
{
    // A1048576 stretches the used area to the last row of a Calc sheet. IW is column 257, one past
    // IV, so it tests the width with only two rows.
    for (const char *far : {"A1048576", "IW2"}) {
        SCOPED_TRACE(far);
        // Messages pile up over both passes on the same window, and the count below expects just
        // one.
        Messages.clear();
        Import({{{QStringLiteral("C2"), QStringLiteral("Рама 60")}, {QStringLiteral("H2"), 100.0},
                 {QLatin1String(far), 1.0}}});
        ASSERT_EQ(Messages.size(), 1);
        EXPECT_TRUE(Messages.constFirst().contains(QStringLiteral("Лист слишком велик")))
            << Messages.constFirst().toStdString();
        // C2 and H2 would price object 1 on their own, so an empty list shows that the whole sheet
        // was refused.
        EXPECT_EQ(Priced(), QList<int>());
    }
}
