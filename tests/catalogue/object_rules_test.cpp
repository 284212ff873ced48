/*
 * Pins down the rules behind link parameters, prices, condition texts, list captions, suggested
 * links and the content tree by calling them as plain functions, with no database or window.
 * Inputs are small literal structs and strings; stored objects and links come from lambdas over a
 * QHash, so a missing key reads as 0, an empty string or an empty list. The tests share no state
 * and can run in any order.
 */
#include "catalogue/conf_expr.h"
#include "catalogue/goods_tree.h"
#include "catalogue/link_buffer.h"
#include "catalogue/object_rules.h"
#include "platform/errors.h"
#include "foundation/xml/ecxml_parser.h"
#include "foundation/xml/xml_item.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

struct ParamCase {
    const char *Child;
    const char *Owner;
    const char *Link;
    bool Failed;
    const char *Tested;
};

} // namespace

TEST(ObjectRules, CheckParamsTestsLinksAgainstTheMembersDeclaredParameters)
{
    // A bare number becomes an assignment to КВО. If the owner declares Кво too, 2 is tested as
    // КВО=[КВО]*2, otherwise as КВО=2. The third row fails because the member declares Длина and
    // no Кво. In 2,5 the comma is a decimal mark, not a separator. A declaration may carry a
    // value, as in Длина=1000; the name left of = is what has to match.
    const ParamCase cases[] = {
        {"Кво", "Кво,Длина", "2", false, "КВО=[КВО]*2"},
        {"Кво", "Длина", "2", false, "КВО=2"},
        {"Длина", "Кво", "2", true, "КВО=[КВО]*2"},
        {"Длина", "Ширина", "2,5", true, "КВО=2.5"},
        {"Длина=1000", "Длина", "Длина=[Длина]", false, "Длина=[Длина]"},
        {"Длина=1000", "Длина", "Ширина=5", true, "Ширина=5"},
        {"Ширина,Высота", "", "Ширина=[Ширина],Высота=[Высота]", false, "Ширина=[Ширина],Высота=[Высота]"},
    };
    for (const ParamCase &c : cases) {
        SCOPED_TRACE(c.Link);
        const ParamCheckResult result = CheckParams(2, 1, QString::fromUtf8(c.Child), QString::fromUtf8(c.Owner),
                                                    QString::fromUtf8(c.Link), [](int) { return QString(); });
        EXPECT_EQ(result.Failed, c.Failed);
        EXPECT_EQ(result.LinkParams, QString::fromUtf8(c.Tested));
        EXPECT_EQ(result.Report.isEmpty(), !c.Failed);
    }
}

TEST(ObjectRules, CheckParamsReportNamesTheMissingParameterAndReadsMissingDeclarations)
{
    const QHash<int, QString> stored = {{1, QStringLiteral("Длина")}, {2, QStringLiteral("Длина=1000")}};
    QList<int> read;
    const ParamCheckResult result =
        CheckParams(2, 1, QString(), QString(), QStringLiteral("Длина=[Длина],Ширина=5"), [&](int ID) {
            read << ID;
            return stored.value(ID);
        });
    // Both declarations were passed empty, so they are fetched by ID, 1 before 2 and neither
    // twice.
    EXPECT_EQ(read, (QList<int>{1, 2}));
    ASSERT_TRUE(result.Failed);
    EXPECT_TRUE(result.Report.startsWith(
        QStringLiteral("Внимание! Ошибка при установки значений параметров объекта!\r\n\r\nПараметры: "
                       "Длина=[Длина],Ширина=5\r\n\r\nОбработка:\r\n\r\n")));
    // Длина passes and is listed all the same; the last line then names Ширина, which neither
    // stored declaration holds.
    EXPECT_TRUE(result.Report.contains(QStringLiteral("\r\nДлина = [Длина]\r\n")));
    EXPECT_TRUE(result.Report.endsWith(QStringLiteral("Ширина = 5 - параметр не найден\r\n")));
}

TEST(ObjectRules, SavePricesFollowThePriceMethod)
{
    // Three cost amounts, two sale amounts, a price_id source of 7 in
    // currency 1, base value 2, margin 1.5.
    ObjectPriceInputs in;
    in.Cost[0] = 10, in.Cost[1] = 2, in.Cost[2] = 1;
    in.Sale[0] = 3, in.Sale[1] = 1;
    in.CostRate[0] = 1, in.CostRate[1] = 40, in.CostRate[2] = 45;
    in.SaleRate[0] = 1, in.SaleRate[1] = 41, in.SaleRate[2] = 46;
    in.SourceCost = 7, in.SourceAmounts[0] = 7;
    in.BaseValue = 2;
    in.Margin = 1.5;

    // Each currency keeps its own price, sale plus margin times cost, with no rate or BaseValue
    // applied: 3 + 1.5 * (10 + 7) = 28.5 for the first. BaseCost does use CostRate and BaseValue:
    // (17 + 2 * 40 + 1 * 45) * 2 = 284.
    in.ByCurrencyRates = true;
    ObjectPrices prices = ComputeObjectPrices(in);
    EXPECT_DOUBLE_EQ(prices.BaseCost, (10 + 7 + 80 + 45) * 2.0);
    ASSERT_TRUE(prices.Priced);
    EXPECT_DOUBLE_EQ(*prices.CurrencyPrices[0], 3 + 1.5 * 17);
    EXPECT_DOUBLE_EQ(*prices.CurrencyPrices[1], 1 + 1.5 * 2);
    EXPECT_DOUBLE_EQ(*prices.CurrencyPrices[2], 1.5);
    EXPECT_FALSE(prices.GoodP_o5.has_value());
    EXPECT_FALSE(prices.ZeroRate);

    // One price now replaces the three, converted by SaleRate instead of CostRate: 1.5 * (17 + 2 *
    // 41 + 46) + 3 + 41 = 261.5, times BaseValue 2 is 523.
    in.ByCurrencyRates = false;
    prices = ComputeObjectPrices(in);
    EXPECT_DOUBLE_EQ(*prices.GoodP_o5, (10.5 + 15 + 123 + 69 + 3 + 41) * 2.0);
    for (const auto &price : prices.CurrencyPrices)
        EXPECT_FALSE(price.has_value());

    // Without a margin nothing is priced, yet BaseCost is still computed. The amount of 2 whose
    // rate is zero adds nothing and raises ZeroRate: (10 + 7 + 45) * 2 = 124.
    in.Margin.reset();
    in.CostRate[1] = 0;
    prices = ComputeObjectPrices(in);
    EXPECT_FALSE(prices.Priced);
    EXPECT_TRUE(prices.ZeroRate);
    EXPECT_DOUBLE_EQ(prices.BaseCost, (10 + 7 + 45) * 2.0);
}

TEST(ObjectRules, ConditionTextFromTickedGroups)
{
    // Values of a group join with ИЛИ, groups with И, and brackets appear around two or more
    // values. Negation gives <> for one value and НЕ(...) for several. A group without ticks drops
    // out, repeated values are written once, and groups of the same name merge into one ИЛИ list.
    const QString psid = QStringLiteral("PSID"), lam = QStringLiteral("Ламинация"), colour = QStringLiteral("Цвет");
    const struct {
        QList<ConfGroup> Groups;
        const char *Text;
    } cases[] = {
        {{{psid, {"3", "7"}}, {lam, {"1"}}}, "([PSID]=3 ИЛИ [PSID]=7) И [Ламинация]=1"},
        {{{colour, {"12"}, true}}, "[Цвет]<>12"},
        {{{QStringLiteral("F"), {"0", "2"}, true}}, "НЕ([F]=0 ИЛИ [F]=2)"},
        {{{psid, {}, true}, {lam, {"2"}}}, "[Ламинация]=2"},
        {{{psid, {}, true}}, ""},
        // "0 - Белый" and a lamination type of code 0.
        {{{colour, {"0", "0", "12"}}}, "([Цвет]=0 ИЛИ [Цвет]=12)"},
        {{{colour, {"0", "0"}}}, "[Цвет]=0"},
        {{{QStringLiteral("GP2"), {"3"}}, {QStringLiteral("GP2"), {"5"}}}, "([GP2]=3 ИЛИ [GP2]=5)"},
        {{}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(GenerateConfExpr(c.Groups), QString::fromUtf8(c.Text));
    }
}

TEST(ObjectRules, ConstructionTypesAreNumberedByPositionInFAndByValueInFT)
{
    const QList<ConfRow> rows = {{5, QStringLiteral("10"), QStringLiteral("Окно")},
                                 {9, QStringLiteral("20"), QStringLiteral("Дверь")}};
    // Positions count from 0, so the second row is 1 whatever its stored value; the ID stays 9.
    const QList<ConfBox> byPosition = CatalogueBoxes(rows, true);
    EXPECT_EQ(byPosition[1].Caption, QStringLiteral("1 - Дверь"));
    EXPECT_EQ(byPosition[1].Value, QStringLiteral("1"));
    EXPECT_EQ(byPosition[1].ID, 9);
    const QList<ConfBox> byValue = CatalogueBoxes(rows, false);
    EXPECT_EQ(byValue[1].Caption, QStringLiteral("20 - Дверь"));
    EXPECT_EQ(byValue[1].Value, QStringLiteral("20"));
}

TEST(ObjectRules, GPEntriesAreSortedByNumberThenValueAndFPKeepsTip3)
{
    AdditionGP a{QStringLiteral("Отлив"), 3, {}};
    // GP is indexed from 0 but captions count from 1: GP[1] is shown as GP2.
    a.GP[1] = 5;
    AdditionGP b{QStringLiteral("Подоконник"), 1, {}};
    b.GP[1] = 3;
    b.GP[0] = 7;
    b.GP[2] = -1;
    const QList<GPEntry> gp = GPEntries({a, b}, false);
    ASSERT_EQ(gp.size(), 3);
    EXPECT_EQ(gp[0].Caption(QStringLiteral("GP")), QStringLiteral("GP1=7 - Подоконник"));
    EXPECT_EQ(gp[1].Caption(QStringLiteral("GP")), QStringLiteral("GP2=3 - Подоконник"));
    EXPECT_EQ(gp[2].Caption(QStringLiteral("GP")), QStringLiteral("GP2=5 - Отлив"));
    const QList<GPEntry> fp = GPEntries({a, b}, true);
    ASSERT_EQ(fp.size(), 1);
    EXPECT_EQ(fp[0].Caption(QStringLiteral("FP")), QStringLiteral("FP2=5 - Отлив"));
}

TEST(ObjectRules, LaminationFillFollowsTheSuffixesAndSkipsUncodedTypes)
{
    const QHash<QString, int> objects = {
        {QStringLiteral("РАМА НАР"), 11}, {QStringLiteral("РАМА ВН"), 12}, {QStringLiteral("РАМА ВН ДУБ"), 13},
        {QStringLiteral("РАМА ВН БЕЛЫЙ"), 14}, {QStringLiteral("РАМА НАР ДУБ"), 15}};
    const ObjectFinder find = [&](const QString &Name) { return objects.value(Name.toUpper()); };
    const QList<LaminationType> types = {{0, QStringLiteral("Белый")}, {12, QStringLiteral("Дуб")}};

    // A suffix's place in the list, counted from 1, becomes the Ламинация value, so the second one
    // gives 2. The empty first suffix gives no link. РАМА ВН БЕЛЫЙ exists, but its type has code 0
    // and is skipped.
    const QList<FilledLink> links =
        LaminationLinks(QStringLiteral("Рама"), {QString(), QStringLiteral(" вн")}, types, find);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].G_ID, 12);
    EXPECT_EQ(links[0].ConfExpr, QStringLiteral("[Цвет]>0 И [Ламинация]=2"));
    EXPECT_EQ(links[0].Params, QStringLiteral("Длина=[Длина]"));
    EXPECT_EQ(links[1].G_ID, 13);
    EXPECT_EQ(links[1].ConfExpr, QStringLiteral("[Цвет]=12 И [Ламинация]=2"));

    // The general [Цвет]>0 links of both suffixes come first (11, 12), then those of the coded
    // type (15, 13).
    const QList<FilledLink> both =
        LaminationLinks(QStringLiteral("Рама"), {QStringLiteral(" нар"), QStringLiteral(" вн")}, types, find);
    QList<int> ids;
    for (const FilledLink &link : both)
        ids << link.G_ID;
    EXPECT_EQ(ids, (QList<int>{11, 12, 15, 13}));
}

TEST(ObjectRules, GlassUnitMembersFollowTheName)
{
    const QHash<QString, int> objects = {{QStringLiteral("пакет"), 1}, {QStringLiteral("стекло 4"), 2},
                                         {QStringLiteral("рамка 16"), 3}};
    const ObjectFinder find = [&](const QString &Name) { return objects.value(Name.toLower()); };
    // After a leading пакет the parts between dashes alternate стекло and рамка, with or without
    // СП in front. An empty last part adds no member, while a name without an object, such as
    // рамка 12, stays listed with G_ID 0.
    const struct {
        const char *Name;
        QStringList Members;
        QList<int> IDs;
    } cases[] = {
        {"СП 4-16-4", {"пакет", "стекло 4", "рамка 16", "стекло 4"}, {1, 2, 3, 2}},
        {"СП 4-16-", {"пакет", "стекло 4", "рамка 16"}, {1, 2, 3}},
        {"СП 4-12-4", {"пакет", "стекло 4", "рамка 12", "стекло 4"}, {1, 2, 0, 2}},
        {"4-16-4", {"пакет", "стекло 4", "рамка 16", "стекло 4"}, {1, 2, 3, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList names;
        QList<int> ids;
        for (const GlassUnitMember &member : GlassUnitMembers(QString::fromUtf8(c.Name), find)) {
            names << member.Name;
            ids << member.G_ID;
        }
        EXPECT_EQ(names, c.Members);
        EXPECT_EQ(ids, c.IDs);
    }
}

TEST(ObjectRules, ArticleChoicesAndDuplicateKeys)
{
    // For each word in turn, the word alone and then the text from it to the end; Рама 60 is
    // therefore not offered.
    EXPECT_EQ(ArticleChoices(QStringLiteral("Рама 60 белая")),
              (QStringList{"Рама", "Рама 60 белая", "60", "60 белая", "белая"}));
    EXPECT_EQ(DuplicateKey(QStringLiteral("Окно 1")), DuplicateKey(QStringLiteral("окно1")));
}

TEST(ObjectRules, LinkBufferRefusesMoreThanItsCapacityAndKeepsWhatItHeld)
{
    LinkBuffer buffer;
    buffer.Store({{7, 0, QStringLiteral("2"), QString(), QString()}});
    const QList<LinkBufferEntry> tooMany(LinkBuffer::Capacity + 1);
    EXPECT_THROW(buffer.Store(tooMany), ERangeError);
    ASSERT_EQ(buffer.Count(), 1);
    EXPECT_EQ(buffer.Entries()[0].G_ID, 7);
    // Exactly Capacity entries fit, and they replace the held one; appending would go past the
    // limit.
    buffer.Store(QList<LinkBufferEntry>(LinkBuffer::Capacity));
    EXPECT_EQ(buffer.Count(), LinkBuffer::Capacity);
}

TEST(ObjectRules, TheContentTreeExpandsMembersAndEndsACycle)
{
    // 1 contains 2 and 3; 2 contains 1 again.
    const QHash<int, QList<ContentLink>> links = {
        {1, {{2, QStringLiteral("B"), QStringLiteral("2"), {}, 0}, {3, QStringLiteral("C"), QString(), {}, 0}}},
        {2, {{1, QStringLiteral("A"), QStringLiteral("1"), {}, 0}}},
    };
    TECXMLParser tree;
    TXMLItem &root = *tree.Root()->New(QStringLiteral("A"));
    UpdateGoodsTree(root, 1, [&links](int ID) { return links.value(ID); });
    ASSERT_EQ(root.Count(), 2);
    TXMLItem &b = *root.SubItems(0);
    EXPECT_EQ(b.Name(), QStringLiteral("B"));
    EXPECT_EQ(b.Text(), QStringLiteral("2"));
    ASSERT_EQ(b.Count(), 1);
    EXPECT_EQ(b.SubItems(0)->Name(), QStringLiteral("A"));
    // 1 is already being expanded above B, so its second appearance becomes a node that is not
    // opened. Without that stop the expansion would never end.
    EXPECT_EQ(b.SubItems(0)->Count(), 0);
    EXPECT_EQ(root.SubItems(1)->Name(), QStringLiteral("C"));
}
