/*
 * Runs the SQL of the order list against a small seeded database and compares the order numbers it
 * returns. The tests change the filter state in the module and in its tabs document, refilter, and
 * then IDs reopens the list so that the new text is executed, while Sql shows that text. The user,
 * the group and the seeded rows are chosen so that each filter picks a different set. The short
 * date format and the tab source are global, so TearDown puts them back.
 */
#include "../data_test_support.h"

#include "foundation/format_settings.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"
#include "platform/errors.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Midnight, so that a stored ACTDATE equals a literal that has only a date, such as '2024-02-05'.
QDateTime Day(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(0, 0));
}

// Orders of three users and several groups, tabs and batches; the logged-in
// user is 5 of group 2.
class OffersListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Started();
        {
            // The block closes this attachment before the module is created; the rows are
            // committed by then, so the module's own connection sees them.
            FbConnection orders;
            orders.SetDatabaseName(folder.Path(QStringLiteral("BROFFERS.FDB")));
            FbTransaction &t = orders.DefaultTransaction();
            const QString order =
                QStringLiteral("insert into offers (id, ztype, creatorid, group_id, partid, part2id, "
                               "clientid, actdate, zrem, notext) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            // Creators of orders 1 to 5 are 5, 6, 6, 7, 5 and their groups -1, 2, 3, 9, 4. User 5
            // therefore owns orders 1 and 5, and order 2 is reached only through group 2.
            FbExecute(t, order, {1, 0, 5, -1, 1, 11, 17, Day(2024, 2, 5), QStringLiteral("x"), QStringLiteral("N1")});
            FbExecute(t, order, {2, 1, 6, 2, QVariant(), 12, 18, Day(2024, 2, 4), QVariant(), QStringLiteral("N2")});
            FbExecute(t, order,
                      {3, 0, 6, 3, QVariant(), QVariant(), QVariant(), Day(2024, 3, 1), QVariant(), QVariant()});
            FbExecute(t, order,
                      {4, 0, 7, 9, QVariant(), 11, QVariant(), Day(2024, 3, 2), QStringLiteral("x"), QVariant()});
            FbExecute(t, order,
                      {5, 2, 5, 4, QVariant(), QVariant(), QVariant(), Day(2024, 3, 3), QVariant(), QVariant()});
            // The dates in the two batch tables differ, so a result tells which table was joined:
            // order 1 has 2024-01-09 through parts and 2024-05-01 through parts2.
            FbExecute(t, QStringLiteral("insert into parts (id, name, zdate) values (1, 'P1', ?)"), {Day(2024, 1, 9)});
            FbExecute(t, QStringLiteral("insert into parts2 (id, name, zdate) values (11, 'B11', ?)"),
                      {Day(2024, 5, 1)});
            FbExecute(t, QStringLiteral("insert into parts2 (id, name, zdate) values (12, 'B12', ?)"),
                      {Day(2023, 1, 1)});
            FbExecute(t, QStringLiteral("insert into clients (id, name) values (17, 'Иванов')"));
            FbExecute(t, QStringLiteral("insert into clients (id, name) values (18, 'O''Brien')"));
            t.Commit();
        }
        module = NewModule();
        module->_UserId = 5;
        module->_UserGroup = 2;
        list = std::make_unique<DataSet>();
        list->SetName(QStringLiteral("offers"));
        list->SetTag(dbOrders);
        list->SetProviderName(QStringLiteral("dsp_offers"));
        // The index fixes the sequence of the rows, so the expected lists can be compared in
        // ascending order.
        list->SetIndexFieldNames(QStringLiteral("ID"));
        module->AttachProvider(*list);
        savedFormat = ShortDateFormat();
        // A condition may hold a date as the user types it; the case with '05.02.2024' relies on
        // this format.
        SetShortDateFormat(QStringLiteral("dd.MM.yyyy"));
    }
    void TearDown() override
    {
        SetShortDateFormat(savedFormat);
        // The source is static and would go on choosing the tab in later tests.
        TBRSRV::SetOffersTabNoSource({});
    }

    QList<int> IDs()
    {
        // An open data set keeps the rows of its last query; closing and opening it runs the SQL
        // as it is now.
        list->Close();
        list->Open();
        QList<int> ids;
        for (list->First(); !list->Eof(); list->Next())
            ids << list->FieldByName(QStringLiteral("ID"))->AsInteger();
        return ids;
    }
    QString Sql() const { return module->QuerySQL(QStringLiteral("offers")); }
    TXMLItem *Tab(int n)
    {
        // Tab 0 is the one in effect as long as no tab source is set, which is why most filters
        // are written there.
        return module->OffersTabsDoc()
            .Root()
            ->NamedItem(QStringLiteral("Tabs"))
            ->NamedItem(QStringLiteral("T") + QString::number(n));
    }

    DataTestFolder folder;
    std::unique_ptr<TBRSRV> module;
    std::unique_ptr<DataSet> list;
    QString savedFormat;
};

} // namespace

TEST_F(OffersListTest, ConditionsTabsAndBatchKindsSelectTheOrders)
{
    const struct Case {
        const char *name;
        // May name columns of the tables, such as offers.ztype, or columns of the finished list,
        // such as ClientName. The expected SQL of the kind 3 case tests the table columns in a
        // subquery that yields ids, as they do not exist outside it.
        QString condition;
        // Decides what "parts" means in a condition. Kind 3 joins parts2 through Part2ID: orders 1
        // and 4 have batch 11 of 2024-05-01 and pass "after 2024-01-01", order 2 has batch 12 of
        // 2023 and fails, and orders 3 and 5 have no batch.
        int batchKind;
        // Combined with the visibility of the tab: zrem = 'x' fits orders 1 and 4, and viewSelf
        // then leaves only order 1, as order 4 belongs to user 7.
        QString tabFilter;
        bool viewSelf;
        // Lets in orders without a group (-1), those of the user's group and the user's own: order
        // 1 by its -1, order 2 by group 2, order 5 by its creator.
        bool viewSelfGroup;
        // Further visible groups. "3, 4" adds order 3 to the list above; order 5 of group 4 was in
        // it already as the user's own.
        QString groups;
        // Empties the list only when there is a condition; without one all five orders are still
        // listed.
        bool suppress;
        QList<int> ids;
        QString sqlPart; // a line the SQL must hold
    } cases[] = {
        {"everything", "", 1, "", false, false, "", false, {1, 2, 3, 4, 5}, ") as OFFERS"},
        {"a batch of kind 3",
         "parts.zdate > '2024-01-01'",
         3,
         "",
         false,
         false,
         "",
         false,
         {1, 4},
         "where id in (select offers.id from offers left join parts2 as parts on parts.id=offers.Part2ID "
         "where parts.zdate > '2024-01-01')"},
        {"own orders of a table condition",
         "offers.ztype = 0",
         1,
         "",
         true,
         false,
         "",
         false,
         {1},
         "where  CreatorID = 5"},
        {"a date in the short format",
         "ACTDATE = '05.02.2024'",
         1,
         "",
         false,
         false,
         "",
         false,
         {1},
         "where ACTDATE = '2024-02-05'"},
        {"a quoted name with a quote",
         "ClientName = 'O''Brien'",
         1,
         "",
         false,
         false,
         "",
         false,
         {2},
         "where ClientName = 'O''Brien'"},
        {"group visibility without groups",
         "",
         1,
         "",
         false,
         true,
         "",
         false,
         {1, 2, 5},
         "where  ((Group_ID = -1) or (Group_ID = 2) or (CreatorID = 5) )"},
        {"group visibility with groups",
         "",
         1,
         "",
         false,
         true,
         "3, 4",
         false,
         {1, 2, 3, 5},
         "or (Group_ID in (3,4)))"},
        {"a tab filter on the table",
         "",
         1,
         "offers.zrem = 'x'",
         true,
         false,
         "",
         false,
         {1},
         "where id in (select offers.id from offers left join parts as parts on parts.id=offers.PartID "
         "where (offers.zrem = 'x') and  CreatorID = 5)"},
        {"a tab filter on the list",
         "",
         1,
         "ClientName = 'Иванов'",
         false,
         false,
         "",
         false,
         {1},
         "where ClientName = 'Иванов'"},
        {"suppressed with a condition", "ID > 0", 1, "", false, false, "", true, {}, "where id = 0"},
        {"suppressed without one", "", 1, "", false, false, "", true, {1, 2, 3, 4, 5}, ") as OFFERS"},
    };
    for (const Case &c : cases) {
        // The module and its tab are shared by the cases, so every input is set anew each time; a
        // value left over would filter the next case too.
        module->BatchKind = c.batchKind;
        module->SuppressOffersList = c.suppress;
        module->_UserGroupS = c.groups;
        TXMLItem *tab = Tab(0);
        tab->NamedItem(QStringLiteral("OffersFilter"))->SetText(c.tabFilter);
        tab->NamedItem(QStringLiteral("ViewSelf"))->SetAsBoolean(c.viewSelf);
        tab->NamedItem(QStringLiteral("ViewSelfGroup"))->SetAsBoolean(c.viewSelfGroup);
        module->ReFilterOffersByQuery(c.condition);
        EXPECT_EQ(IDs(), c.ids) << c.name;
        EXPECT_TRUE(Sql().contains(c.sqlPart)) << c.name << "\n" << Sql().toStdString();
        // With nothing to filter by, the text must end at the alias, without an empty where clause
        // behind it.
        if (c.condition.isEmpty() && c.tabFilter.isEmpty() && !c.viewSelf && !c.viewSelfGroup) {
            EXPECT_TRUE(Sql().endsWith(QStringLiteral(") as OFFERS"))) << c.name;
        }
        // The filter must not get into OffersSQL, or the next refilter would start from a text
        // that is filtered already.
        EXPECT_FALSE(module->OffersSQL.contains(QStringLiteral("\nwhere"))) << c.name;
    }
}

TEST_F(OffersListTest, ColumnsComeFromTheJoinsAndTheTabFollowsItsSource)
{
    module->BatchKind = 3;
    module->FilterOffersByID(1);
    ASSERT_EQ(IDs(), QList<int>{1});
    EXPECT_EQ(list->FieldByName(QStringLiteral("ClientName"))->AsString(), QStringLiteral("Иванов"));
    EXPECT_EQ(list->FieldByName(QStringLiteral("PartName"))->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(list->FieldByName(QStringLiteral("Part2Name"))->AsString(), QStringLiteral("B11"));
    // Kind 3 takes the date from batch 11 of parts2; the date of batch 1 in parts would be
    // 2024-01-09. Both batch names are joined regardless.
    EXPECT_EQ(list->FieldByName(QStringLiteral("PARTS_DATE"))->AsDateTime().date(), QDate(2024, 5, 1));
    EXPECT_EQ(list->Fields().At(0)->FieldName().toUpper(), QStringLiteral("ID"));
    EXPECT_TRUE(list->FindField(QStringLiteral("is99profile")));

    Tab(2)->NamedItem(QStringLiteral("ViewSelf"))->SetAsBoolean(true);
    // From here on the settings of tab 2 apply. Clearing the filter drops the condition on order 1
    // and leaves that tab's own restriction: orders 1 and 5 of user 5.
    TBRSRV::SetOffersTabNoSource([] { return 2; });
    module->ClearOffersFilter();
    EXPECT_EQ(IDs(), (QList<int>{1, 5}));
}

TEST_F(OffersListTest, TextNumbersAndGroupListsAreValuesNotSql)
{
    module->FilterOffersByTextNO(QStringLiteral("N1"));
    EXPECT_EQ(IDs(), QList<int>{1});
    // An automation client may write the number in another letter case.
    module->FilterOffersByTextNO(QStringLiteral("n1"));
    EXPECT_EQ(IDs(), QList<int>{1});
    // Only orders count, and the text never becomes SQL.
    module->FilterOffersByTextNO(QStringLiteral("N2"));
    // Order 2 does carry N2, but its ztype is 1. A number that is not found becomes the condition
    // id = -1, which fits no order, so the list is empty instead of unfiltered.
    EXPECT_EQ(IDs(), QList<int>());
    EXPECT_TRUE(Sql().endsWith(QStringLiteral("where  id = -1")));
    module->FilterOffersByTextNO(QStringLiteral("N1' or '1'='1"));
    // Pasted into the statement unquoted, this text would make the condition true for every row;
    // as a value it matches no number.
    EXPECT_EQ(IDs(), QList<int>());

    Tab(0)->NamedItem(QStringLiteral("ViewSelfGroup"))->SetAsBoolean(true);
    module->_UserGroupS = QStringLiteral("3) or (1=1");
    // The groups have to convert to numbers, as they end up inside the SQL. This text does not, so
    // the refilter throws instead of building a statement from it.
    EXPECT_THROW(module->ReFilterOffersByQuery(QString()), EConvertError);
}
