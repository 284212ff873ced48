/*
 * These tests check the numbering trigger and the three order procedures of the orders database by
 * running real SQL against it. The fixture makes a data module on a test folder and sends its
 * statements and queries through that module's IBTransactionO. A test writes rows with Run, which
 * commits after its statement, then reads back either the positions the trigger wrote or the
 * single row a procedure returned. Expected values are worked out by hand from the inserted
 * columns, so changing an inserted number means changing the sums below it.
 */
#include "data_test_support.h"

#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <gtest/gtest.h>

namespace {

// The folder is started before the module is made, and being declared first it also outlives the
// module, since members are destroyed in reverse order.
class OrdersCodeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Started();
        module = NewModule();
    }

    FbTransaction &Orders() { return module->IBTransactionO(); }

    // Executes one statement with its parameters bound in order to the question marks, then
    // commits, so nothing a test writes stays pending when the next step runs.
    void Run(const QString &sql, const QVariantList &params = {})
    {
        FbExecute(Orders(), sql, params);
        TBRSRV::CommitTransaction(Orders());
    }

    // The quantity is a QVariant so that a test can pass an invalid one and store NULL in qq.
    void AddConstruction(int id, int order, const QVariant &quantity)
    {
        Run(QStringLiteral("insert into constructions (id, pid, qq) values (?, ?, ?)"), {id, order, quantity});
    }

    // Sorting by id makes the result follow the order of insertion, because the tests insert with
    // rising ids. A NULL pos comes back as an empty string, which compares equal to QString().
    QStringList Positions(int order)
    {
        FbStatement select(Orders(), QStringLiteral("select pos from constructions where pid = ? order by id"));
        select.SetParam(0, order);
        select.Execute();
        QStringList positions;
        while (select.Fetch())
            positions << select.Value(0).toString();
        return positions;
    }

    // The one row a procedure returns for an order.
    QVariantMap ProcedureRow(const QString &procedure, int order)
    {
        // A procedure's name cannot be a bound parameter, so it is joined into the text; the order
        // is bound.
        FbStatement select(Orders(), QStringLiteral("select * from ") + procedure + QStringLiteral("(?)"));
        select.SetParam(0, order);
        select.Execute();
        QVariantMap row;
        // The map is keyed by the column names the server reports, hence the upper-case keys in
        // the checks. With no row the map stays empty, and value() then gives an invalid QVariant
        // just as a NULL column does.
        if (select.Fetch()) {
            for (int i = 0; i < select.ColumnCount(); ++i)
                row.insert(select.Column(i).Name, select.Value(i));
        }
        EXPECT_FALSE(select.Fetch()) << "one row";
        return row;
    }

    DataTestFolder folder;
    std::unique_ptr<TBRSRV> module;
};

// The value of the generator constructions_no picks the form. With quantities 1, 3 and 1, form 1
// counts rows (three), while form 2 counts pieces: the total is 5 and the second row covers pieces
// 2 to 4. For form 3 the expected texts equal the ids inserted here, 4 * 10 + 1 to 4 * 10 + 3. The
// first row ends up showing the final total, so later inserts must rewrite earlier positions.
TEST_F(OrdersCodeTest, TriggerNumbersConstructionsInEachOfItsFourForms)
{
    const struct {
        int Kind;
        QStringList Expected;
    } cases[] = {
        {0, {QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")}},
        {1, {QStringLiteral("1 / 3"), QStringLiteral("2 / 3"), QStringLiteral("3 / 3")}},
        {2, {QStringLiteral("1 / 5"), QStringLiteral("2-4 / 5"), QStringLiteral("5 / 5")}},
        {3, {QStringLiteral("41"), QStringLiteral("42"), QStringLiteral("43")}},
    };
    for (const auto &[kind, expected] : cases) {
        SCOPED_TRACE(kind);
        Run(QStringLiteral("set generator constructions_no to ") + QString::number(kind));
        // Every kind gets an order of its own, so rows numbered in an earlier form do not count in
        // the totals of the next.
        const int order = kind + 1;
        AddConstruction(order * 10 + 1, order, 1);
        AddConstruction(order * 10 + 2, order, 3);
        AddConstruction(order * 10 + 3, order, 1);
        EXPECT_EQ(Positions(order), expected);
    }
}

TEST_F(OrdersCodeTest, TriggerRenumbersAfterDeleteAndLeavesOtherKindsAlone)
{
    Run(QStringLiteral("set generator constructions_no to 2"));
    AddConstruction(1, 7, 1);
    AddConstruction(2, 7, 3);
    // The missing quantity counts as one piece: 1 + 3 + 1 gives the 5 in the expected texts.
    AddConstruction(3, 7, QVariant());
    EXPECT_EQ(Positions(7), (QStringList{QStringLiteral("1 / 5"), QStringLiteral("2-4 / 5"), QStringLiteral("5 / 5")}));
    // Deleting the row of three pieces leaves 1 + 1, so both survivors are renumbered against a
    // total of 2.
    Run(QStringLiteral("delete from constructions where id = 2"));
    EXPECT_EQ(Positions(7), (QStringList{QStringLiteral("1 / 2"), QStringLiteral("2 / 2")}));
    // A kind the trigger does not know changes nothing.
    Run(QStringLiteral("set generator constructions_no to 9"));
    Run(QStringLiteral("update constructions set pos = 'mine' where id = 1"));
    // Under the unknown kind the new row keeps an empty position, and neither 'mine' nor the older
    // "2 / 2" is overwritten.
    AddConstruction(4, 7, 1);
    EXPECT_EQ(Positions(7), (QStringList{QStringLiteral("mine"), QStringLiteral("2 / 2"), QString()}));
}

TEST_F(OrdersCodeTest, OrderTotalsCrossTheTwoSumsAndWeighPayments)
{
    Run(QStringLiteral("insert into constructions (id, pid, zsum, zsumb, zsumi, qq, q, s, qs, oe, qimp, qpanes, "
                       "qspanes, f1, f5, weight) values (1, 5, 10, 100, 1000, 2, 2, 1.5, 3, 0.5, 1, 4, 2, 7, 9, 20)"));
    Run(QStringLiteral("insert into constructions (id, pid, zsum, zsumb, zsumi, qq, q, s, qs, oe, qimp, qpanes, "
                       "qspanes, f1, f5, weight) values (2, 5, 1, 2, 3, 1, 1, 2, 1, 1.5, 2, 1, 0, 1, 1, 5)"));
    // This row belongs to order 6; its huge sums would show at once if the totals of order 5 took
    // in another order.
    Run(QStringLiteral("insert into constructions (id, pid, zsum, zsumb) values (3, 6, 99999, 99999)"));
    // A positive k multiplies, a negative one divides, 0 and none count once.
    Run(QStringLiteral("insert into pays (id, offers_id, zsum, k) values (1, 5, 100, 2)"));
    Run(QStringLiteral("insert into pays (id, offers_id, zsum, k) values (2, 5, 100, -4)"));
    Run(QStringLiteral("insert into pays (id, offers_id, zsum, k) values (3, 5, 50, 0)"));
    Run(QStringLiteral("insert into pays (id, offers_id, zsum) values (4, 5, 7)"));

    const QVariantMap total = ProcedureRow(QStringLiteral("offers_total_v9_utf8"), 5);
    EXPECT_EQ(total.value(QStringLiteral("OFFERS_ID")).toInt(), 5);
    // The result names are crossed: ZSUM adds up the zsumb column, 100 + 2, and ZSUMB adds up
    // zsum, 10 + 1.
    EXPECT_DOUBLE_EQ(total.value(QStringLiteral("ZSUM")).toDouble(), 102.0);
    EXPECT_DOUBLE_EQ(total.value(QStringLiteral("ZSUMB")).toDouble(), 11.0);
    EXPECT_DOUBLE_EQ(total.value(QStringLiteral("ZSUMI")).toDouble(), 1003.0);
    EXPECT_EQ(total.value(QStringLiteral("ZQTY")).toInt(), 3);
    // The area is weighted by quantity: 1.5 * 2 + 2 * 1 = 5. The weight further down is a plain
    // sum, 20 + 5.
    EXPECT_DOUBLE_EQ(total.value(QStringLiteral("ZSQR")).toDouble(), 5.0);
    EXPECT_EQ(total.value(QStringLiteral("ZQTYS")).toInt(), 4);
    EXPECT_DOUBLE_EQ(total.value(QStringLiteral("OE")).toDouble(), 2.0);
    EXPECT_EQ(total.value(QStringLiteral("QIMP")).toInt(), 3);
    EXPECT_EQ(total.value(QStringLiteral("QPANES")).toInt(), 5);
    EXPECT_EQ(total.value(QStringLiteral("QSPANES")).toInt(), 2);
    EXPECT_DOUBLE_EQ(total.value(QStringLiteral("F1")).toDouble(), 8.0);
    // Neither row sets f2, and a sum over nothing but NULLs is NULL, not 0.
    EXPECT_FALSE(total.value(QStringLiteral("F2")).isValid());
    EXPECT_DOUBLE_EQ(total.value(QStringLiteral("F5")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(total.value(QStringLiteral("WEIGHT")).toDouble(), 25.0);
    // The four terms are 100 * 2, 100 / 4 for k = -4, 50 for k = 0 and 7 for the missing k.
    EXPECT_DOUBLE_EQ(total.value(QStringLiteral("PAYS_SUM")).toDouble(), 200.0 + 25.0 + 50.0 + 7.0);

    // An order with nothing still gives its one row.
    const QVariantMap empty = ProcedureRow(QStringLiteral("offers_total_v9_utf8"), 8);
    EXPECT_EQ(empty.value(QStringLiteral("OFFERS_ID")).toInt(), 8);
    EXPECT_FALSE(empty.value(QStringLiteral("ZSUM")).isValid());
    EXPECT_FALSE(empty.value(QStringLiteral("PAYS_SUM")).isValid());
}

TEST_F(OrdersCodeTest, FirstConstructionAndNonStandardNamesOfAnOrder)
{
    Run(QStringLiteral("insert into constructions (id, pid, profname, furnname, colorname, ctname, r1, r9, "
                       "panetypeid, utypeid) values (1, 5, 'Профиль', 'Фурнитура', 'Белый', 'Окно', 1.5, 9, 3, 4)"));
    const QVariantMap first = ProcedureRow(QStringLiteral("offers_first_v3_utf8"), 5);
    EXPECT_EQ(first.value(QStringLiteral("OFFERS_ID")).toInt(), 5);
    EXPECT_EQ(first.value(QStringLiteral("PROFNAME")).toString(), QStringLiteral("Профиль"));
    EXPECT_EQ(first.value(QStringLiteral("CTNAME")).toString(), QStringLiteral("Окно"));
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("R1")).toDouble(), 1.5);
    EXPECT_EQ(first.value(QStringLiteral("UTYPEID")).toInt(), 4);
    // Order 6 has no construction yet at this point; one is added further down.
    EXPECT_FALSE(ProcedureRow(QStringLiteral("offers_first_v3_utf8"), 6).value(QStringLiteral("PROFNAME")).isValid());

    Run(QStringLiteral("insert into constructions (id, pid) values (2, 5)"));
    Run(QStringLiteral("insert into constructions (id, pid) values (3, 6)"));
    for (const auto &[construction, name] : {std::pair{1, "арка"}, {2, "цвет"}, {1, "цвет"}, {3, "чужое"}})
        Run(QStringLiteral("insert into constructions_nonstandart (constructions_id, name) values (?, ?)"),
            {construction, QString::fromUtf8(name)});
    // "цвет" is attached to both constructions of order 5 but is listed once, and "чужое" stays
    // out because construction 3 belongs to order 6.
    EXPECT_EQ(ProcedureRow(QStringLiteral("offers_nonstandart_v2_utf8"), 5).value(QStringLiteral("NONSTANDART")).toString(),
              QStringLiteral("арка,цвет"));

    // Many long names: cut to 255 characters.
    for (int i = 0; i < 10; ++i)
        Run(QStringLiteral("insert into constructions_nonstandart (constructions_id, name) values (3, ?)"),
            {QString(40, QChar(u'а' + i))});
    const QString cut =
        ProcedureRow(QStringLiteral("offers_nonstandart_v2_utf8"), 6).value(QStringLiteral("NONSTANDART")).toString();
    // Uncut, the list would be 415 characters long: ten names of 40, the 5 letters of "чужое" and
    // ten commas.
    EXPECT_EQ(cut.size(), 255);
    // "чужое" was inserted before these names, yet the list starts with the run of "а", so it does
    // not follow the order of insertion.
    EXPECT_TRUE(cut.startsWith(QString(40, QChar(u'а')) + QLatin1Char(','))) << cut.toStdString();
}

} // namespace
