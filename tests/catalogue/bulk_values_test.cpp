/*
 * Checks the helpers behind bulk changes of catalogue values, which take plain values and return
 * plain results. They cover filling templates, extending lists, reading numbers out of formulas
 * and names, building conditions for fittings cells, and ordering objects for repricing.
 * ObjectField supplies the field values for the template cases.
 */
#include "catalogue/bulk_values.h"

#include "foundation/formula/expression_evaluator.h"

#include <gtest/gtest.h>

namespace {

// An unknown field gives nullopt rather than an empty text, so the template can leave the
// bracketed name as it was written.
std::optional<QString> ObjectField(const QString &Field)
{
    if (Field == QLatin1String("MAT_NAME"))
        return QStringLiteral("Рама 70");
    // A field that holds its own bracketed name.
    if (Field == QLatin1String("MSG"))
        return QStringLiteral("[MSG]!");
    return std::nullopt;
}

} // namespace

// An unknown name ends the filling, so the second [MAT_NAME] after [NO_SUCH] stays as written.
// Both [MSG] are filled, and the brackets inside the inserted text are not filled again.
TEST(BulkValuesTest, TemplatesTakeEachBracketedFieldOnce)
{
    struct Case {
        const char *Template;
        const char *Written;
    };
    for (const Case &c : {Case{"[MAT_NAME] new", "Рама 70 new"},
                          Case{"[NO_SUCH] new", "[NO_SUCH] new"},
                          Case{"[MAT_NAME]/[NO_SUCH]/[MAT_NAME]", "Рама 70/[NO_SUCH]/[MAT_NAME]"},
                          Case{"[MSG][MSG]", "[MSG]![MSG]!"},
                          Case{"без полей", "без полей"},
                          Case{"[MAT_NAME", "[MAT_NAME"}}) {
        EXPECT_EQ(FillValueTemplate(QString::fromUtf8(c.Template), ObjectField), QString::fromUtf8(c.Written))
            << c.Template;
    }
}

// A plain answer is added at the end even if it is there already. An answer with a minus starts a
// new list, so '1,2' and '-5' give '5', and an empty answer keeps the list.
TEST(BulkValuesTest, AskAndAppendKeepsTheListRules)
{
    struct Case {
        const char *Current;
        const char *Answer;
        const char *Result;
    };
    for (const Case &c : {Case{"1,2", "3", "1,2,3"}, Case{"1,2", "-5", "5"}, Case{"", "3", "3"}, Case{"1,2", "", "1,2"},
                          Case{"1,5", "5", "1,5,5"}}) {
        EXPECT_EQ(AppendedValue(QString::fromLatin1(c.Current), QString::fromLatin1(c.Answer)),
                  QString::fromLatin1(c.Result))
            << c.Current << " + " << c.Answer;
    }
    // The same value appended twice stands twice.
    EXPECT_EQ(AppendedValue(AppendedValue(QStringLiteral("1"), QStringLiteral("5")), QStringLiteral("5")),
              QStringLiteral("1,5,5"));
}

TEST(BulkValuesTest, NumbersOfTheFillItems)
{
    EXPECT_EQ(TransferMultiple(6000, 1000), 6.0);
    EXPECT_EQ(TransferMultiple(6000, 0), std::nullopt);
    EXPECT_EQ(TransferMultiple(0, 1000), std::nullopt);

    // A negative rate means its inverse: -40 gives 1/40 = 0.025. Zero stays 0 and is not divided
    // by.
    for (const auto &[formula, rate] : {std::pair{"40", 40.0}, std::pair{"-40", 0.025}, std::pair{"0", 0.0},
                                        std::pair{"80/2", 40.0}})
        EXPECT_DOUBLE_EQ(BaseCurrencyValue(QString::fromLatin1(formula)), rate) << formula;
    EXPECT_THROW(BaseCurrencyValue(QStringLiteral("40 руб")), Exception);

    // The number says how many leading words to drop, and repeated spaces count as one. Dropping 7
    // words from a name of four would leave nothing, so the whole name is kept.
    EXPECT_EQ(ArticleFromName(QStringLiteral("Профиль рамы  KBE 58"), 2), QStringLiteral("KBE 58"));
    EXPECT_EQ(ArticleFromName(QStringLiteral("Профиль рамы KBE 58"), 7), QStringLiteral("Профиль рамы KBE 58"));
    EXPECT_EQ(ArticleFromName(QStringLiteral("Профиль  рамы"), 0), QStringLiteral("Профиль рамы"));

    // The thickness is the sum of the numbers joined by dashes, 4+16+4 = 24, with letters around
    // them ignored. A name without numbers gives 0.
    EXPECT_EQ(ThicknessFromName(QStringLiteral("4-16-4")), 24);
    EXPECT_EQ(ThicknessFromName(QStringLiteral("4i-16Ar-4")), 24);
    EXPECT_EQ(ThicknessFromName(QStringLiteral("СП 4-16-4")), 24);
    EXPECT_EQ(ThicknessFromName(QStringLiteral("Стекло")), 0);
    EXPECT_EQ(ThicknessFromName(QStringLiteral("4-10-4-10-4")), 32);
}

// A band excludes its lower bound and includes its upper one, so neighbouring cells do not
// overlap. An upper bound of 0 gives '1=0', a condition that never holds.
TEST(BulkValuesTest, FittingsCellsApplyInsideTheirBands)
{
    EXPECT_EQ(FittingsCellCondition(0, 500, 0, 800),
              QStringLiteral("[ШСФ]>0 AND [ШСФ]<=500 AND [ВСФ]>0 AND [ВСФ]<=800"));
    EXPECT_EQ(FittingsCellCondition(500, 0, 0, 800), QStringLiteral("1=0"));
    EXPECT_EQ(FittingsCellCondition(0, 500, 800, 0), QStringLiteral("1=0"));
}

// An object is repriced after the one it takes its price from. 5 and 7 have no source and come
// first, then 3 follows 5 and 4 follows 3.
TEST(BulkValuesTest, RepricingFollowsThePriceSourcesAndLeavesLoopsOut)
{
    QList<int> unpriced;
    // 1 and 2 take their prices from each other, 6 from an object that is gone,
    // 3 from 5 which comes later in ID order, 4 from 3.
    const QHash<int, int> sources = {{1, 2}, {2, 1}, {3, 5}, {4, 3}, {5, 0}, {6, 99}, {7, 0}};
    EXPECT_EQ(RepricingOrder(sources, &unpriced), (QList<int>{5, 7, 3, 4}));
    EXPECT_EQ(unpriced, (QList<int>{1, 2, 6}));
}
