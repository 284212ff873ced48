/*
 * Tests the functions that turn filter settings into an OfferCondition: SQL text, the values bound
 * to its parameters and a label for the user. ListCondition restricts the order list and appends
 * the condition that GlobalFilterCondition made; SearchCondition builds the text search
 * separately. Finished strings are compared, so spacing, brackets and parameter numbers are part
 * of what is fixed here. No database is involved.
 */
#include "offers/offers_filter.h"

#include <gtest/gtest.h>

namespace {

OfferFilterCriterion Criterion(const QString &Field, const QString &Label, CriterionField Type, bool Equal,
                               const QVariant &Value)
{
    return {Field, QString(), Label, Type, Equal, Value, Value.toString()};
}

// Area equal to 1,5 and the client's name containing A.
QList<OfferFilterItem> TwoCriteria()
{
    // The empty braces after a criterion are its nested list, and an empty list means a plain
    // criterion. The second criterion is not an equality, so it must stay out of the SQL.
    return {{Criterion(QStringLiteral("ZSQR"), QStringLiteral("Площадь"), CriterionField::Number, true, 1.5), {}},
            {Criterion(QStringLiteral("ClientName"), QStringLiteral("Клиент"), CriterionField::Text, false,
                       QStringLiteral("A")),
             {}}};
}

struct ListCase {
    const char *Name;
    int Kind;
    bool OwnDocs;
    bool ByDoc;
    bool ByPart;
    bool WithGlobal;
    const char *Sql;
};

class ListConditionTest : public testing::TestWithParam<ListCase> {};

TEST_P(ListConditionTest, BuildsTheConditionHandedToTheDataLayer)
{
    const ListCase &c = GetParam();
    OfferListFilter filter;
    filter.DocKind = c.Kind;
    filter.OwnDocs = c.OwnDocs;
    // User and period are filled in whatever the case, so a case without the matching flag also
    // proves that they are left out.
    filter.UserID = 7;
    filter.ByDocDate = c.ByDoc;
    filter.ByBatchDate = c.ByPart;
    filter.Begin = QDate(2024, 1, 1);
    filter.End = QDate(2024, 1, 31);
    const OfferCondition global = c.WithGlobal ? GlobalFilterCondition(TwoCriteria()) : OfferCondition();
    const OfferCondition condition = ListCondition(filter, global);
    EXPECT_EQ(condition.Sql, QString::fromUtf8(c.Sql));
    // ListCondition writes the user ID and the dates into the text as literals and binds nothing
    // itself; what the global filter bound must come through unchanged.
    EXPECT_EQ(condition.Values, global.Values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListConditionTest,
    testing::Values(
        ListCase{"OwnOrdersByDocumentDate", 0, true, true, false, false,
                 "( ZTYPE=0 and CreatorID = 7 and ACTDATE >= '2024-01-01' and ACTDATE <= '2024-01-31' )"},
        ListCase{"BatchDate", 0, true, false, true, false,
                 "( ZTYPE=0 and CreatorID = 7 and PARTS.ZDATE >= '2024-01-01' and PARTS.ZDATE <= '2024-01-31' )"},
        ListCase{"CalculationsOfEveryone", 1, false, true, false, false,
                 "( ZTYPE=1 and ACTDATE >= '2024-01-01' and ACTDATE <= '2024-01-31' )"},
        ListCase{"NoPeriod", 3, false, false, false, false, "( ZTYPE=3 )"},
        ListCase{"WithGridFilter", 2, false, false, false, true, "( ZTYPE=2 ) and ( ZSQR = :GF1 )"}),
    [](const testing::TestParamInfo<ListCase> &info) { return std::string(info.param.Name); });

TEST(GlobalFilterCondition, OnlyEqualityReachesTheSqlAndEveryCriterionTheLabel)
{
    const OfferCondition condition = GlobalFilterCondition(TwoCriteria());
    EXPECT_EQ(condition.Sql, QStringLiteral("( ZSQR = :GF1 )"));
    EXPECT_EQ(condition.Values.value(QStringLiteral("GF1")).toDouble(), 1.5);
    EXPECT_EQ(condition.Text, QStringLiteral("( Площадь = 1.5 ) и ( Клиент = A )"));
}

TEST(GlobalFilterCondition, UserTextIsBoundAndNeverWrittenIntoTheSql)
{
    const QString hostile = QStringLiteral("x\" or 1=1 or \"");
    const OfferCondition condition = GlobalFilterCondition(
        {{Criterion(QStringLiteral("NOTEXT"), QStringLiteral("№"), CriterionField::Text, true, hostile), {}},
         {Criterion(QStringLiteral("ACTDATE"), QStringLiteral("Дата"), CriterionField::DateTime, true,
                    QStringLiteral("01.02.2024")),
          {}}});
    // Parameters are numbered through the whole filter, and their keys in Values carry no colon.
    // The date given as text is bound as well, so the SQL needs no quotes.
    EXPECT_EQ(condition.Sql, QStringLiteral("( NOTEXT = :GF1 ) and ( ACTDATE = :GF2 )"));
    EXPECT_EQ(condition.Values.value(QStringLiteral("GF1")).toString(), hostile);
    EXPECT_FALSE(condition.Sql.contains(QLatin1Char('"')));
}

TEST(GlobalFilterCondition, NestedListIsOneBracketedOrGroup)
{
    OfferFilterCriterion status =
        Criterion(QStringLiteral("StatusName"), QStringLiteral("Статус"), CriterionField::Lookup, true, 3);
    // A lookup is labelled by its name but compared by its key: KeyFields replaces StatusName in
    // the SQL, giving STATUSID = :GF2 with 3 bound to it.
    status.KeyFields = QStringLiteral("STATUSID");
    // The second item has an empty criterion, and its nested list takes the place of one. Members
    // of the list are joined by "or" inside a further pair of brackets, items at the top by "and",
    // and the numbering runs on into the group.
    const OfferCondition condition = GlobalFilterCondition(
        {{Criterion(QStringLiteral("ZQTY"), QStringLiteral("Шт"), CriterionField::Number, true, 2), {}},
         {{},
          {status, Criterion(QStringLiteral("ZREM"), QStringLiteral("Прим"), CriterionField::Text, true,
                             QStringLiteral("b"))}}});
    EXPECT_EQ(condition.Sql, QStringLiteral("( ZQTY = :GF1 ) and ( ( STATUSID = :GF2 ) or ( ZREM = :GF3 ) )"));
    EXPECT_EQ(condition.Values.value(QStringLiteral("GF2")), QVariant(3));
    EXPECT_EQ(condition.Text, QStringLiteral("( Шт = 2 ) и ( ( Статус = 3 ) или ( Прим = b ) )"));
}

// A field name cannot be bound like a value and has to stand in the SQL itself. One with a blank
// and a semicolon is left out there, while the label still shows the criterion.
TEST(GlobalFilterCondition, FieldThatIsNoSqlNameAddsOnlyText)
{
    const OfferCondition condition = GlobalFilterCondition(
        {{Criterion(QStringLiteral("bad name;"), QStringLiteral("X"), CriterionField::Text, true, QStringLiteral("1")),
          {}}});
    EXPECT_TRUE(condition.Sql.isEmpty());
    EXPECT_EQ(condition.Text, QStringLiteral("( X = 1 )"));
}

TEST(SearchCondition, IntegerTextAlsoSearchesTheID)
{
    // 125 reads as an integer, so a third alternative on the ID joins those on number and client.
    // The cast lets "like" work on the numeric ID, and the percent signs find the text at any
    // place: ID 91250 would match too.
    const OfferCondition search = SearchCondition(QStringLiteral("125"), QStringLiteral("№ текст."),
                                                  QStringLiteral("Заказчик"));
    EXPECT_EQ(search.Text, QStringLiteral("( № текст. = \"125\" ) или ( Заказчик = \"125\" ) или ( ID = \"125\" )"));
    EXPECT_EQ(search.Sql, QStringLiteral("offers.notext like :S1 or clients.Name like :S2 or "
                                         "cast(offers.ID as varchar(20)) like :S3"));
    EXPECT_EQ(search.Values.value(QStringLiteral("S3")).toString(), QStringLiteral("%125%"));
}

TEST(SearchCondition, OtherTextSearchesNumberAndClientOnly)
{
    // A-7 is no integer, so the ID alternative and its parameter S3 must be absent.
    const OfferCondition search = SearchCondition(QStringLiteral("A-7"), QStringLiteral("№"), QStringLiteral("К"));
    EXPECT_EQ(search.Text, QStringLiteral("( № = \"A-7\" ) или ( К = \"A-7\" )"));
    EXPECT_EQ(search.Sql, QStringLiteral("offers.notext like :S1 or clients.Name like :S2"));
    EXPECT_EQ(search.Values.size(), 2);
    EXPECT_EQ(search.Values.value(QStringLiteral("S1")).toString(), QStringLiteral("%A-7%"));
}

} // namespace
