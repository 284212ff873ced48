/*
 * Checks how batch names and other grid texts are put in order. CompareBatchNames weighs only the
 * number a name begins with, the number BatchNameNumber yields, so names sharing it tie.
 * CompareGridStrings and CompareGridValues serve the other columns, the former steered by two sort
 * flags.
 */
#include "offers/batch_name_compare.h"

#include <algorithm>

TEST(BatchNameCompare, SortsByTheLeadingNumber)
{
    // Plain text order would put "12" first; by number it comes last, while "2" and "2a" tie and
    // keep their places.
    QList<QVariant> names = {QStringLiteral("12"), QStringLiteral("2"), QStringLiteral("2a")};
    std::stable_sort(names.begin(), names.end(),
                     [](const QVariant &a, const QVariant &b) { return CompareBatchNames(a, b) < 0; });
    EXPECT_EQ(names.last().toString(), QStringLiteral("12"));
    EXPECT_EQ(CompareBatchNames(QStringLiteral("2"), QStringLiteral("2a")), 0);
    EXPECT_EQ(CompareBatchNames(QStringLiteral("9"), QStringLiteral("10-A")), -1);
    EXPECT_EQ(CompareBatchNames(QStringLiteral("100"), QStringLiteral("10-B")), 1);
}

TEST(BatchNameCompare, ANameWithoutALeadingNumberCountsAsNought)
{
    // An integer variant counts as nought too, and eleven nines must come back as 999999999, which
    // still fits an int.
    const QList<std::pair<QVariant, int>> cases = {
        {QStringLiteral("A-7"), 0}, {QStringLiteral(""), 0}, {QVariant(17), 0},
        {QStringLiteral("-3x"), 0}, {QStringLiteral("45 b"), 45}, {QStringLiteral("99999999999"), 999999999},
    };
    for (const auto &[name, number] : cases)
        EXPECT_EQ(BatchNameNumber(name), number) << name.toString().toStdString();
}

TEST(BatchNameCompare, OtherTextsFollowTheGridsSortOptions)
{
    EXPECT_EQ(CompareGridStrings(QStringLiteral("a"), QStringLiteral("B"), false, false), 1);
    EXPECT_EQ(CompareGridStrings(QStringLiteral("a"), QStringLiteral("B"), false, true), -1);
    EXPECT_EQ(CompareGridStrings(QStringLiteral("abc"), QStringLiteral("ABC"), true, true), 0);
    // As text "12" would come before "3"; numeric variants compare as numbers.
    EXPECT_EQ(CompareGridValues(QVariant(3), QVariant(12), false, false), -1);
}
