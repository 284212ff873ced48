// The catalogue window's price commands and the fittings price grid on
// embedded databases.
#include "config_window_support.h"

#include "data/dmc/dmc.h"
#include "foundation/ui/v_db_grid.h"
#include "foundation/utils/stored_values.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Currency 1 buys and sells at 1, margin 1 doubles.
class PricingCommandsTest : public ConfigWindowTest {
protected:
    void SetUp() override
    {
        ConfigWindowTest::SetUp();
        Exec(dbPrices, QStringLiteral("insert into currency (id, name, c1, c2, c3, o1, o2, o3) values (1, 'Курс', ?, ?, ?, ?, ?, ?)"),
             {EncodeStoredValue(1), EncodeStoredValue(1), EncodeStoredValue(1), EncodeStoredValue(1),
              EncodeStoredValue(1), EncodeStoredValue(1)});
        Exec(dbPrices, QStringLiteral("insert into margins (id, name, zvalue) values (1, 'Двойная', ?)"),
             {EncodeStoredValue(2)});
    }

    // PriceID names the object whose price this one takes; 0 leaves it on its own. No price row is
    // added, so a test that needs one calls AddPrice as well.
    void AddObject(int ID, const QString &Name, int PriceID = 0)
    {
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, pid, mat_name, mat_type, price_id) values (?, 0, ?, 1, ?)"),
             {ID, Name, PriceID});
    }
    // The defaults point at the currency and margin SetUp inserts, so a price of 5 sells for 5 * 1
    // * 2 = 10. Only p_in1 is filled; p_in stays null until a recalculation or a test sets it.
    void AddPrice(int ID, double FirstCurrency, int Currency = 1, int Margin = 1)
    {
        Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id, p_in1) values (?, ?, ?, ?)"),
             {ID, Currency, Margin, EncodeStoredValue(FirstCurrency)});
    }
    // Kind 0 puts Member into the content of Owner; kind 1 makes Owner a substitution owner of
    // Member, from which the price commands take their values.
    void AddLink(int ID, int Owner, int Member, int Kind)
    {
        Exec(dbCatalogue, QStringLiteral("insert into links (id, g_pid, g_id, ztype) values (?, ?, ?, ?)"),
             {ID, Owner, Member, Kind});
    }

    TConfigF &OpenAll()
    {
        Open();
        window->FilterCheckBox->setChecked(true);
        return *window;
    }
    // Drops the panels, the window and the data module, then opens again, so that what the new
    // window shows has to come from the databases and not from old widgets.
    void Reopen()
    {
        panels.reset();
        window.reset();
        delete DMC;
        DMC = nullptr;
        OpenAll();
    }
    // Replaces the selection. Each bookmark is taken while the dataset stands on the row Locate
    // found, so the cursor ends on the last ID of the list.
    void Select(const QList<int> &IDs)
    {
        DataSet &goods = Data("ds_goods");
        window->VDBGrid1->ClearSelectedRows();
        for (const int id : IDs) {
            ASSERT_TRUE(goods.Locate(QStringLiteral("ID"), id)) << id;
            window->VDBGrid1->SelectBookmark(goods.GetBookmark(), true);
        }
    }

    // The column name is joined into the statement because SQL takes no parameter there. The value
    // comes back as stored, so prices still need DecodeStoredValue.
    QVariant Price(int ID, const char *Column)
    {
        return Committed(dbPrices, QStringLiteral("select ") + QString::fromLatin1(Column) +
                                       QStringLiteral(" from matprices where id = ?"),
                         {ID});
    }
    // The sale price is compared as a plain number, unlike p_in and p_in1, which hold encoded
    // values.
    QVariant Sale(int ID) { return Stored(QStringLiteral("select goodp_o5 from goods where id = ?"), {ID}); }

    // A fittings grid of two width and one height limit: the fittings
    // "Старая", the limit objects w10..h11 with price rows, and the cells
    // a0101 (priced 12.50), a0102 and a0201 in the content of "Фурнитура".
    void AddFittingsGrid()
    {
        Exec(dbCatalogue, QStringLiteral("insert into furn (id, furn) values (1, 'Старая')"));
        // The increment comes before use, so the limits get the IDs 101 to 105 in list order and
        // w11 is 102. Their zero prices stand for limits not yet set.
        int id = 100;
        for (const char *limit : {"w10", "w11", "w12", "h10", "h11"}) {
            AddObject(++id, QString::fromLatin1(limit));
            AddPrice(id, 0);
        }
        AddObject(200, QStringLiteral("Фурнитура"));
        AddObject(201, QStringLiteral("a0101"));
        AddPrice(201, 0);
        // AddPrice leaves p_in null, so the price the cell's button shows is set here. a0102 and
        // a0201 get no price row at all.
        Exec(dbPrices, QStringLiteral("update matprices set p_in = ? where id = 201"), {EncodeStoredValue(12.5)});
        AddObject(202, QStringLiteral("a0102"));
        AddObject(203, QStringLiteral("a0201"));
        AddLink(1, 200, 201, 0);
        AddLink(2, 200, 202, 0);
        AddLink(3, 200, 203, 0);
    }
    // The spin boxes carry the same names as the limit objects in the catalogue.
    QSpinBox *Limit(const char *Name) { return window->findChild<QSpinBox *>(QString::fromLatin1(Name)); }
    // Looks the link up by its member alone, which is enough because each cell of the grid has one
    // link. A null condition comes back as an empty string.
    QString Condition(int Member)
    {
        return Stored(QStringLiteral("select confexpr from links where g_id = ?"), {Member}).toString();
    }
};

} // namespace

TEST_F(PricingCommandsTest, RecalculationFollowsThePriceSourcesAndWarnsOfLoops)
{
    // 1 and 2 take their prices from each other, so following the sources never reaches a price. 8
    // below names an object that does not exist and is warned of in the same way.
    AddObject(1, QStringLiteral("Петля А"), 2);
    AddObject(2, QStringLiteral("Петля Б"), 1);
    AddObject(3, QStringLiteral("База"));
    AddPrice(3, 5);
    // 4 takes its price from 3, earlier in ID order; 6 from 7, later.
    AddObject(4, QStringLiteral("Производный"), 3);
    // The zero here must give way to the price of 3: p_in becomes 5 and the sale price 5 * 2 = 10.
    AddPrice(4, 0);
    // A single pass in ID order would reach 6 before its source has been worked out; the expected
    // 6 is 3 * 2 from object 7.
    AddObject(6, QStringLiteral("Ранний"), 7);
    AddPrice(6, 0);
    AddObject(7, QStringLiteral("Поздний"));
    AddPrice(7, 3);
    AddObject(8, QStringLiteral("Сирота"), 99);
    OpenAll();
    Trigger("RecalcGoodsA");
    EXPECT_EQ(Messages.value(0), QStringLiteral("Пересчитать себестоимость и продажные цены объектов?"));
    EXPECT_EQ(Messages.mid(1, 3), (QStringList{QStringLiteral("Внимание! Объект \"Петля А\" не был пересчитан!"),
                                               QStringLiteral("Внимание! Объект \"Петля Б\" не был пересчитан!"),
                                               QStringLiteral("Внимание! Объект \"Сирота\" не был пересчитан!")}));
    // The message ends in the time taken, so only the part up to the minutes is compared.
    EXPECT_TRUE(Messages.value(4).startsWith(QStringLiteral("Операция завершена.\n\n00:00:"))) << Messages.value(4).toStdString();
    EXPECT_EQ(Sale(3).toDouble(), 10);
    EXPECT_EQ(DecodeStoredValue(Price(4, "p_in").toDouble()), 5);
    EXPECT_EQ(Sale(4).toDouble(), 10);
    EXPECT_EQ(Sale(6).toDouble(), 6);
    EXPECT_TRUE(Sale(1).isNull());
    EXPECT_GT(window->WriteCount(), 0);
}

TEST_F(PricingCommandsTest, ABaseRateThatIsNoFormulaChangesNoPrice)
{
    AddObject(3, QStringLiteral("База"));
    AddPrice(3, 5);
    OpenAll();
    window->EditBaseC->setText(QStringLiteral("2 руб"));
    Trigger("RecalcGoodsA");
    // The confirmation and one refusal, with no closing message.
    ASSERT_EQ(Messages.size(), 2);
    EXPECT_FALSE(Messages.value(1).startsWith(QStringLiteral("Операция"))) << Messages.value(1).toStdString();
    EXPECT_TRUE(Sale(3).isNull());
    EXPECT_TRUE(Price(3, "p_in").isNull());
    // A minus stands for a divisor: 1 / 0.5 = 2.
    window->EditBaseC->setText(QStringLiteral("-0.5"));
    Trigger("RecalcGoodsA");
    // The 5 at currency rate 1 times the base rate's 2. The margin enters the sale price only, not
    // p_in.
    EXPECT_EQ(DecodeStoredValue(Price(3, "p_in").toDouble()), 10);
}

TEST_F(PricingCommandsTest, CurrencyAndMarginComeFromTheSubstitutedOwner)
{
    // Only the IDs are checked in this test, so these rows carry no rates.
    Exec(dbPrices, QStringLiteral("insert into currency (id, name) values (4, 'Евро')"));
    Exec(dbPrices, QStringLiteral("insert into margins (id, name) values (5, 'Опт')"));
    AddObject(20, QStringLiteral("Владелец 1"));
    AddPrice(20, 1, 4, 5);
    AddObject(21, QStringLiteral("Владелец 2"));
    AddObject(22, QStringLiteral("Владелец без цены"));
    AddObject(10, QStringLiteral("Подмена двух"));
    AddObject(11, QStringLiteral("Подмена одного"));
    AddPrice(11, 7, 1, 1);
    AddObject(12, QStringLiteral("Без подмены"));
    // 10 gets two owners, of which only 20 has a price row; 11 gets one owner without a price row;
    // 12 gets none.
    AddLink(1, 20, 10, 1);
    AddLink(2, 21, 10, 1);
    AddLink(3, 22, 11, 1);
    OpenAll();
    Select({10, 11, 12});
    Trigger("SetCurrIDExA");
    EXPECT_EQ(Messages, (QStringList{QStringLiteral("Внимание! Несколько значений подмены для объектов: \n\nПодмена двух"),
                                     QStringLiteral("Операция выполнена")}));
    // 10 had no price row of its own, so the command has to add one to hold the values of owner
    // 20.
    EXPECT_EQ(Price(10, "c_id").toInt(), 4);
    EXPECT_EQ(Price(10, "m_id").toInt(), 5);
    // The owner has no price row: currency and margin 0.
    EXPECT_EQ(Price(11, "c_id").toInt(), 0);
    // The currency and margin 1 that 11 started with are overwritten, not kept.
    EXPECT_EQ(Price(11, "m_id").toInt(), 0);
    EXPECT_TRUE(Price(12, "c_id").isNull());

    Messages.clear();
    // Works on the same selection. Here the owner's ID itself is stored, so 11 gets 22 although
    // that owner has no price row.
    Trigger("SetPriceidExA");
    EXPECT_EQ(Stored(QStringLiteral("select price_id from goods where id = 10")).toInt(), 20);
    EXPECT_EQ(Stored(QStringLiteral("select price_id from goods where id = 11")).toInt(), 22);
    EXPECT_EQ(Stored(QStringLiteral("select price_id from goods where id = 12")).toInt(), 0);
    // The selection has to survive the command, since ClearPriceIDA below acts on it.
    EXPECT_EQ(window->VDBGrid1->SelectedRows().size(), 3);

    Trigger("ClearPriceIDA");
    EXPECT_EQ(Stored(QStringLiteral("select price_id from goods where id = 10")).toInt(), 0);
}

TEST_F(PricingCommandsTest, TheFittingsGridStoresAndReadsBackItsLimitsAndCellConditions)
{
    AddFittingsGrid();
    OpenAll();
    QWidget *page = window->findChild<QWidget *>(QStringLiteral("TabFS"));
    // The page stays hidden after opening; it takes the call below, finding a stored grid, to show
    // it.
    EXPECT_FALSE(window->PageControlGlobal->isTabVisible(window->PageControlGlobal->indexOf(page)));
    window->ShowFittingsGridIfStored();
    ASSERT_TRUE(window->FittingsGridShown());
    EXPECT_EQ(window->LabeledEdit2->text(), QStringLiteral("Старая"));
    const auto button = [this](const char *Name) { return window->findChild<QPushButton *>(QString::fromLatin1(Name)); };
    EXPECT_EQ(button("a0101")->text(), QStringLiteral("12.50"));
    EXPECT_TRUE(button("a0101")->font().bold());
    // A cell without a price row shows a dash.
    EXPECT_EQ(button("a0102")->text(), QStringLiteral("-"));

    Limit("w11")->setValue(500);
    Limit("h11")->setValue(800);
    window->LabeledEdit2->setText(QStringLiteral("Новая"));
    window->BtnApply->click();
    // Neighbouring limits bound a band: w10 = 0 and w11 = 500 give the width part, h10 = 0 and h11
    // = 800 the height part. The lower bound is exclusive and the upper inclusive.
    EXPECT_EQ(Condition(201), QStringLiteral("[ШСФ]>0 AND [ШСФ]<=500 AND [ВСФ]>0 AND [ВСФ]<=800"));
    // Width band 2 and height band 2 have no limit: their cells never apply.
    EXPECT_EQ(Condition(202), QStringLiteral("1=0"));
    EXPECT_EQ(Condition(203), QStringLiteral("1=0"));
    EXPECT_EQ(Stored(QStringLiteral("select furn from furn where id = 1")).toString(), QStringLiteral("Новая"));

    Reopen();
    window->ShowFittingsGridIfStored();
    EXPECT_EQ(Limit("w11")->value(), 500);
    EXPECT_EQ(Limit("h11")->value(), 800);
    EXPECT_EQ(Limit("w12")->value(), 0);
    EXPECT_EQ(window->LabeledEdit2->text(), QStringLiteral("Новая"));
}

// The grid's name, limits and cells lie in the catalogue and the prices: a
// cell the database refuses stores none of them, and the user is told.
TEST_F(PricingCommandsTest, ACellTheDatabaseRefusesStoresNoneOfTheFittingsGrid)
{
    AddFittingsGrid();
    // The trigger names this exception, so it has to exist first.
    Exec(dbCatalogue, QStringLiteral("create exception e_cell_kept 'cell kept'"));
    // Refuses only the link of a0201. The other cells, the name and the limits would be accepted,
    // so their old values below show that the whole save was undone.
    Exec(dbCatalogue, QStringLiteral("create trigger links_kept for links before update as begin "
                                     "if (old.g_id = 203) then exception e_cell_kept; end"));
    OpenAll();
    window->ShowFittingsGridIfStored();
    ASSERT_TRUE(window->FittingsGridShown());
    Limit("w11")->setValue(500);
    window->LabeledEdit2->setText(QStringLiteral("Новая"));
    window->BtnApply->click();
    EXPECT_FALSE(Messages.filter(QStringLiteral("Фурнитурная сетка не сохранена")).isEmpty()) << Messages.join(u'\n').toStdString();
    EXPECT_EQ(Stored(QStringLiteral("select furn from furn where id = 1")).toString(), QStringLiteral("Старая"));
    // 102 is w11. Its limit lies in the price database, while the name and the conditions lie in
    // the catalogue, so both databases have to be left as they were.
    EXPECT_EQ(Price(102, "p_in1").toDouble(), EncodeStoredValue(0));
    EXPECT_EQ(Condition(201), QString());
}
