/*
 * Checks how object prices are computed, stored and shown when currencies, margins and objects are
 * edited through the catalogue data module. The fixture writes encoded rows straight into the
 * prices and catalogue databases, and each test then calls Create, so the module opens on data
 * that is already committed. Saving an object runs the price calculation, and the results are read
 * back over a separate attachment, which sees only what was committed. The configurator's values
 * are asked for again during the work, so a test can change Values after Create and the next
 * calculation follows it.
 */
#include "dmc_test_support.h"

#include "foundation/utils/keyboard_state.h"
#include "foundation/utils/stored_values.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"

namespace {

// Prices by hand, every number exact in binary. Currency 1 buys at 2, 4 and
// 0.5 and sells at 0 (so at 2), 5 and a divisor -4 (so at 0.25); margin 1 is
// 1.5; the base rate is 2. Object 20, the price base of object 10, costs 8
// in base units (q = 8 / 2 = 4) and 1, 2, 3 in the currencies. Object 10
// costs 3, 0.5, 4 with fixed amounts 1, 2, 0.25.
class DMCPrices : public DMCTest {
protected:
    void SetUp() override
    {
        // Must come first: it makes the databases and the access module that Exec works on.
        DMCTest::SetUp();
        Values.BaseRateText = QStringLiteral("2");
        Exec(dbPrices, QStringLiteral("insert into currency (id, name, c1, c2, c3, o1, o2, o3) values (1, 'Курс', ?, ?, ?, ?, ?, ?)"),
             Encoded({2, 4, 0.5, 0, 5, -4}));
        Exec(dbPrices, QStringLiteral("insert into margins (id, name, zvalue) values (1, 'Наценка', ?)"), Encoded({1.5}));
        Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id, p_in, p_in1, p_in2, p_in3) values (20, 1, 1, ?, ?, ?, ?)"),
             Encoded({8, 1, 2, 3}));
        // P_IN is left out here, so the 28 a test finds later can only come from a save. The six
        // values bind in the order of the columns: the three prices, then the three fixed amounts.
        Exec(dbPrices, QStringLiteral("insert into matprices (id, c_id, m_id, p_in1, p_in2, p_in3, p_in1k, p_in2k, p_in3k) "
                                      "values (10, 1, 1, ?, ?, ?, ?, ?, ?)"),
             Encoded({3, 0.5, 4, 1, 2, 0.25}));
        // GOODP_IN starts at 5 so that a test can see a save clear it. PRICE_ID 20 is what makes
        // the other object the price base.
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, mat_name, mat_type, price_id, goodp_in) values (10, 'Профиль', 1, 20, 5)"));
        Exec(dbCatalogue, QStringLiteral("insert into goods (id, mat_name, mat_type) values (20, 'База', 0)"));
        // Rows the program made: the generators stand at their largest IDs.
        Exec(dbPrices, QStringLiteral("set generator currency_id to 1"));
        Exec(dbPrices, QStringLiteral("set generator margins_id to 1"));
        Values.ShowAllGoods = true;
    }

    // Price columns hold encoded numbers, so rows written past the module must be encoded the same
    // way. The list binds to the question marks in order.
    static QVariantList Encoded(std::initializer_list<double> values)
    {
        QVariantList encoded;
        for (const double value : values)
            encoded << EncodeStoredValue(value);
        return encoded;
    }

    // Posts object 10 unchanged and applies it, as the object editor saves.
    void SaveObject(TDMC &module, int ID = 10)
    {
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // an object that was not saved.
        ASSERT_TRUE(module.goods->Locate(QStringLiteral("ID"), ID));
        module.goods->Edit();
        module.goods->Post();
        module.goods->ApplyUpdates(0);
    }

    // Decodes what another attachment reads from the price row, so expected values can be written
    // as plain numbers.
    double Stored(const QString &column, int ID = 10)
    {
        return DecodeStoredValue(
            Committed(dbPrices, QStringLiteral("select ") + column + QStringLiteral(" from matprices where id = ?"), {ID})
                .toDouble());
    }

    // Unlike Stored, this does not decode: the sale prices in goods are compared as plain numbers.
    QVariant Goods(const QString &column)
    {
        return Committed(dbCatalogue, QStringLiteral("select ") + column + QStringLiteral(" from goods where id = 10"));
    }
};

} // namespace

TEST_F(DMCPrices, CurrencyShowsDecodedRatesDivisorsAndSaleRates)
{
    TDMC &module = Create();
    DataSet &currency = *module.Currency;
    ASSERT_TRUE(currency.Locate(QStringLiteral("ID"), 1));
    const auto value = [&](const char *name) { return currency.FieldByName(QString::fromLatin1(name))->Value(); };
    EXPECT_EQ(value("C1C").toDouble(), 2);
    EXPECT_EQ(value("C3C").toDouble(), 0.5);
    // A sale rate of 0 sells at the purchase rate and shows no separate sale rate.
    EXPECT_EQ(value("O1C").toDouble(), 2);
    EXPECT_TRUE(value("O1CC").isNull());
    EXPECT_EQ(value("O2CC").toDouble(), 5);
    // A rate stored as -4 stands for 1/4.
    EXPECT_EQ(value("O3C").toDouble(), 0.25);
    EXPECT_EQ(module.Margins->FieldByName(QStringLiteral("ZVALUEC"))->AsFloat(), 1.5);
    EXPECT_EQ(ValueOf(*module.MatPricesCopy, 10, QStringLiteral("P_IN2C")).toDouble(), 0.5);
    EXPECT_EQ(ValueOf(*module.MatPrices, 10, QStringLiteral("CurrName")).toString(), QStringLiteral("Курс"));
    // A negative number that is not exact in binary must also survive encoding and decoding
    // without losing a bit.
    EXPECT_EQ(module.GetDecodedValue(EncodeStoredValue(-0.1)), -0.1);
}

// Follows a rate through append, edit and post. The fields hold plain numbers during editing and
// the table holds encoded ones, so each post has to encode and each edit has to decode.
TEST_F(DMCPrices, EditedRatesAndMarginsAreStoredEncodedWithNewIds)
{
    TDMC &module = Create();
    DataSet &currency = *module.Currency;
    currency.Append();
    currency.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Новый"));
    currency.FieldByName(QStringLiteral("C1"))->SetAsFloat(40.1);
    currency.Post();
    // The ID is filled in by the post: the generator stood at 1, so the new row gets 2.
    const int id = currency.FieldByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_EQ(id, 2);
    const auto stored = [&](const char *column, int row) {
        return Committed(dbPrices, QStringLiteral("select ") + QString::fromLatin1(column) +
                                       QStringLiteral(" from currency where name = ? and id = ?"),
                         {QStringLiteral("Новый"), row});
    };
    EXPECT_EQ(stored("c1", id).toDouble(), EncodeStoredValue(40.1));
    EXPECT_EQ(currency.FieldByName(QStringLiteral("C1C"))->AsFloat(), 40.1);
    // Edited in plain values, stored encoded again.
    currency.Edit();
    EXPECT_EQ(currency.FieldByName(QStringLiteral("C1"))->AsFloat(), 40.1);
    currency.FieldByName(QStringLiteral("O2"))->SetAsFloat(-40);
    currency.Post();
    // C1 was not touched in this edit. An equal stored value shows that it was decoded for editing
    // and encoded once again, not encoded twice.
    EXPECT_EQ(stored("c1", id).toDouble(), EncodeStoredValue(40.1));
    EXPECT_EQ(stored("o2", id).toDouble(), EncodeStoredValue(-40));
    // The negative rate is a divisor: -40 is shown as 1/40 = 0.025.
    EXPECT_EQ(currency.FieldByName(QStringLiteral("O2C"))->AsFloat(), 1 / 40.0);

    DataSet &margins = *module.Margins;
    ASSERT_TRUE(margins.Locate(QStringLiteral("ID"), 1));
    margins.Edit();
    EXPECT_EQ(margins.FieldByName(QStringLiteral("ZVALUE"))->AsFloat(), 1.5);
    margins.FieldByName(QStringLiteral("ZVALUE"))->SetAsFloat(1.25);
    margins.Post();
    EXPECT_EQ(Committed(dbPrices, QStringLiteral("select zvalue from margins where id = 1")).toDouble(),
              EncodeStoredValue(1.25));
}

TEST_F(DMCPrices, ObjectPostSetsPurchaseAndSalePricesByHand)
{
    TDMC &module = Create();
    // The first save runs with PricesByCurrency unset, so one sale price goes to GOODP_O5 and the
    // three currency prices stay null.
    SaveObject(module);
    // P_IN = (3·2 + 4 + 0.5·4 + 4·0.5) · 2
    EXPECT_EQ(Stored(QStringLiteral("p_in")), 28.0);
    // (1.5·4 + 3·2·1.5 + 0.5·5·1.5 + 4·0.25·1.5 + 1·2 + 2·5 + 0.25·0.25) · 2
    EXPECT_EQ(Goods(QStringLiteral("goodp_o5")).toDouble(), 64.625);
    EXPECT_TRUE(Goods(QStringLiteral("price_1")).isNull());
    EXPECT_TRUE(Goods(QStringLiteral("goodp_in")).isNull());
    // The object shows its prices read back from the price row.
    DataSet &goods = *module.goods;
    EXPECT_EQ(goods.FieldByName(QStringLiteral("INP"))->AsFloat(), 28.0);
    EXPECT_EQ(goods.FieldByName(QStringLiteral("C2"))->AsFloat(), 0.5);
    EXPECT_EQ(goods.FieldByName(QStringLiteral("K3"))->AsFloat(), 0.25);
    EXPECT_EQ(goods.FieldByName(QStringLiteral("CurrencyName"))->AsString(), QStringLiteral("Курс"));
    EXPECT_EQ(goods.FieldByName(QStringLiteral("MarginsName"))->AsString(), QStringLiteral("Наценка"));
    EXPECT_EQ(goods.FieldByName(QStringLiteral("ObjType"))->AsString(), QStringLiteral("Материал"));
    EXPECT_EQ(ValueOf(goods, 20, QStringLiteral("ObjType")).toString(), QStringLiteral("Линк"));

    // Prices by currency: k + m·(price + the base object's price).
    Values.PricesByCurrency = true;
    // The same module saves again and picks up the changed setting. With margin 1.5: 1 + 1.5·(3 +
    // 1) = 7, 2 + 1.5·(0.5 + 2) = 5.75 and 0.25 + 1.5·(4 + 3) = 10.75.
    SaveObject(module);
    EXPECT_EQ(Goods(QStringLiteral("price_1")).toDouble(), 7.0);
    EXPECT_EQ(Goods(QStringLiteral("price_2")).toDouble(), 5.75);
    EXPECT_EQ(Goods(QStringLiteral("price_3")).toDouble(), 10.75);
    // In this mode the single sale price is written as 0, while the purchase price is the same in
    // both modes.
    EXPECT_EQ(Goods(QStringLiteral("goodp_o5")).toDouble(), 0.0);
    EXPECT_EQ(Stored(QStringLiteral("p_in")), 28.0);
    EXPECT_EQ(Messages, QStringList());
}

TEST_F(DMCPrices, BaseValueZeroGivesNoPurchasePrice)
{
    TDMC &module = Create();
    double q, q1, q2, q3;
    // The outputs after q come in reverse, third currency first. Swapping them would compile
    // without a word, since all are doubles.
    module.GetGoodInPrices(20, q, q3, q2, q1);
    EXPECT_EQ(std::vector<double>({q, q1, q2, q3}), std::vector<double>({4, 1, 2, 3}));
    // Only q is divided by the base rate, 8 / 2 = 4. At rate 0 it becomes 0 instead of a division
    // by zero, and the currency prices stay as they are.
    Values.BaseRateText = QStringLiteral("0");
    module.GetGoodInPrices(20, q, q3, q2, q1);
    EXPECT_EQ(std::vector<double>({q, q1, q2, q3}), std::vector<double>({0, 1, 2, 3}));
    // Object ID 0 has no price row; q1 still held 1 from the call before, so the 0 shows that the
    // outputs are overwritten.
    module.GetGoodInPrices(0, q, q3, q2, q1);
    EXPECT_EQ(q1, 0.0);
}

TEST_F(DMCPrices, PriceAtZeroRateWarnsOnceUntilIgnored)
{
    // Rates 1 and 2 are zero and object 10 has prices in both, 3 and 0.5, which gives two reasons
    // to warn in one save.
    Exec(dbPrices, QStringLiteral("insert into currency (id, name, c1, c2, c3) values (2, 'Пусто', 0, 0, ?)"), Encoded({1}));
    Exec(dbPrices, QStringLiteral("update matprices set c_id = 2 where id = 10"));
    TDMC &module = Create();
    SaveObject(module);
    // Two prices at a zero rate: one warning; the price is still computed.
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages.first().contains(QStringLiteral("\"Профиль\" имеет заполненную цену при нулевом курсе")))
        << Messages.first().toStdString();
    // The zero rates drop two terms: (3·0 + 4 + 0.5·0 + 4·1)·2 = 16.
    EXPECT_EQ(Stored(QStringLiteral("p_in")), (4 + 4 * 1.0) * 2);
    // The next save still asks and gets Ignore as its answer; the one after it stays silent. With
    // the first warning that makes two messages.
    Answer = mrIgnore;
    SaveObject(module);
    SaveObject(module);
    EXPECT_EQ(Messages.size(), 2);
}

// Both price rows refer to currency 1 and margin 1, so a plain delete is refused with an exception
// and the row stays in the table.
TEST_F(DMCPrices, CurrencyOrMarginInUseIsNotDeletedUnlessShiftIsHeld)
{
    TDMC &module = Create();
    ASSERT_TRUE(module.Currency->Locate(QStringLiteral("ID"), 1));
    try {
        module.Currency->Delete();
        FAIL() << "a currency in use must stay";
    } catch (const EDatabaseError &error) {
        EXPECT_EQ(error.RawMessage(), QStringLiteral("{Невозможно удаление курса пока существуют привязки в объектах!}"));
    }
    ASSERT_TRUE(module.Margins->Locate(QStringLiteral("ID"), 1));
    EXPECT_THROW(module.Margins->Delete(), EDatabaseError);
    EXPECT_EQ(module.Currency->RecordCount(), 1);
    EXPECT_EQ(Committed(dbPrices, QStringLiteral("select count(*) from margins")).toInt(), 1);

    // The held key is simulated and stays held until TearDown clears it. The margin is still in
    // use here, so only Shift lets the delete through.
    SetKeyboardModifiersForTests(Qt::ShiftModifier);
    module.Margins->Delete();
    EXPECT_EQ(Committed(dbPrices, QStringLiteral("select count(*) from margins")).toInt(), 0);
}
