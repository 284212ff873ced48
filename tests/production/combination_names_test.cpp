// The names by which the constructions of a batch are combined and split.

#include "production/combination_names.h"

#include <gtest/gtest.h>

namespace {

// Empty values are dropped together with their separator. When nothing is left, because the one
// switched value is empty or all of them are, the name is "*" rather than an empty string.
TEST(CombinationNames, ItemNamesJoinTheSwitchedNonEmptyValues)
{
    const SplitValues values{"ПВХ-70", "Окно", "", "Белый", "Чёрный", "A"};
    EXPECT_EQ(FullName(values), QStringLiteral("ПВХ-70 / Окно / Белый / Чёрный / A"));
    EXPECT_EQ(GetItemName({false, true, false, true, false, false}, values), QStringLiteral("Окно / Белый"));
    EXPECT_EQ(GetItemName({false, false, true, false, false, false}, values), QStringLiteral("*"));
    EXPECT_EQ(FullName(SplitValues()), QStringLiteral("*"));
}

// The angles matter for MT 7 alone: MT 5 stays kind 5 even with both flags set. For MT 7, U90 is
// looked at first, so ARKA 1 without U90 still gives a rectangle.
TEST(CombinationNames, ModelKindsOfAGraphicEditorModelFollowItsAngles)
{
    struct Case {
        int MT, U90, ARKA, Kind;
        const char *Name;
    };
    const Case cases[]{
        {7, 0, 1, 0, "Прямоугольное"}, // no angle other than right
        {7, 1, 0, 2, "Многоугольник"},
        {7, 1, 1, 4, "Арочное"},
        {5, 1, 1, 5, "Перегородка"},
        {1, 0, 0, 1, ""},
        {6, 0, 0, 6, "Круг"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ModelKind(c.MT, c.U90, c.ARKA), c.Kind) << c.MT << c.U90 << c.ARKA;
        EXPECT_EQ(ModelKindName(c.Kind), QString::fromUtf8(c.Name));
    }
    // A kind without a name gives an empty string, as kind 1 does above.
    EXPECT_EQ(ModelKindName(8), QString());
    // Every asterisk is removed, not just the leading one.
    EXPECT_EQ(SplitPrefix(QStringLiteral("*A*1")), QStringLiteral("A1"));
}

} // namespace
