/*
 * Checks the rules for additions directly, without a window or a database. Sizes from FixedSizes
 * feed the article, name and condition of the size objects, with each condition starting at the
 * size before. Older stored numbers and texts are converted into their current form, and opening
 * codes are written and read as text. Universal parameters are added to a data set in memory.
 */
#include "catalogue/addition_rules.h"
#include "catalogue/record_objects.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

#include <gtest/gtest.h>

namespace {

// A range includes both ends, so '100-300*100' gives 100, 200 and 300. A part that cannot be read
// is dropped without spoiling its neighbours, as in 'abc, 200, 2x0', and a size met twice is built
// once.
TEST(AdditionRules, FixedSizesReadRangesAndSingleSizesInTheirOrder)
{
    const struct {
        const char *List;
        QList<int> Sizes;
    } cases[] = {
        {"100-300*100, 450", {100, 200, 300, 450}},
        {"300-100*100", {}},           // a above b
        {"100-300", {}},               // no step: not a number
        {"*5", {}},                    // no range: not a number
        {"100-300*0", {}},             // a step of 0 would never end
        {"100-300*-50", {}},
        {"450,100", {450, 100}},       // built as written, not sorted
        {"100,200,100-200*100", {100, 200}},
        {"0, 100", {100}},             // the leading 0 is never built
        {"abc, 200, 2x0", {200}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FixedSizes(QString::fromUtf8(c.List)), c.Sizes) << c.List;
}

TEST(AdditionRules, SizeObjectsTakeTheOptionAndBoundTheWidthFromTheSizeBefore)
{
    const QString sill = QStringLiteral("Подоконник");
    QStringList articles, names, conditions;
    // Starting from 0 makes the first condition '[Ширина]>0', and carrying each size over leaves
    // no gap or overlap between neighbouring sizes.
    int previous = 0;
    for (const int size : FixedSizes(QStringLiteral("100-300*100, 450"))) {
        articles << SizeArticle(QStringLiteral("П1"), size);
        names << SizeObjectName(sill, size);
        conditions << SizeCondition(previous, size);
        previous = size;
    }
    EXPECT_EQ(articles, (QStringList{"П1.100", "П1.200", "П1.300", "П1.450"}));
    EXPECT_EQ(names.first(), QStringLiteral("Подоконник 100мм."));
    EXPECT_EQ(conditions, (QStringList{"[Ширина]>0 и [Ширина]<=100", "[Ширина]>100 и [Ширина]<=200",
                                       "[Ширина]>200 и [Ширина]<=300", "[Ширина]>300 и [Ширина]<=450"}));
    // An option ending with a point gives no doubled point.
    EXPECT_EQ(SizeArticle(QStringLiteral("П1."), 100), QStringLiteral("П1.100"));
    // Falling sizes give a condition that never holds.
    EXPECT_EQ(SizeCondition(450, 100), QStringLiteral("[Ширина]>450 и [Ширина]<=100"));
}

TEST(AdditionRules, OlderValuesConvertIntoTheirCurrentFields)
{
    // The type decides the code: 2 and 3 give -1, and 1 gives -2, also for a stored 0. A value
    // already negative, such as -7, counts as converted and is kept, so a repeated conversion
    // changes nothing.
    EXPECT_EQ(NormalisedDiscountCode(15.5, 2), -1);
    EXPECT_EQ(NormalisedDiscountCode(15.5, 3), -1);
    EXPECT_EQ(NormalisedDiscountCode(0, 1), -2);
    EXPECT_EQ(NormalisedDiscountCode(15.5, 1), -2);
    EXPECT_EQ(NormalisedDiscountCode(-7, 1), -7);

    // The size and sign of the number choose the field. The fraction 0.25 is 25 percent, 1 already
    // counts as a quantity, and a negative number is a length without its sign.
    const struct {
        double Mont;
        const char *Field;
        double Value;
    } mounting[] = {{0.25, "MPERCENT", 25}, {40, "MQTY", 40}, {1, "MQTY", 1}, {-12, "MLENGTH", 12}};
    for (const auto &c : mounting) {
        const std::optional<MountingValue> value = ConvertMounting(c.Mont);
        // ASSERT stops the test here, because the lines below dereference the optional.
        ASSERT_TRUE(value) << c.Mont;
        EXPECT_STREQ(value->Field, c.Field);
        EXPECT_DOUBLE_EQ(value->Value, c.Value);
    }
    // Zero means there is nothing to convert, which is what the editor leaves in MONT after a
    // conversion.
    EXPECT_FALSE(ConvertMounting(0));

    for (const char *stored : {"15*30", "1530", "15-30"})
        EXPECT_EQ(OpeningAllowances(QString::fromLatin1(stored)), std::optional(std::pair{15, 30})) << stored;
    for (const char *stored : {"", "abc", "15*x"})
        EXPECT_FALSE(OpeningAllowances(QString::fromLatin1(stored))) << stored;
    EXPECT_EQ(OpeningAllowancesText(15, 30), QStringLiteral("15*30"));
}

TEST(AdditionRules, OpeningCodesComeFromTheOlderSashKindOnlyWhenNoneAreStored)
{
    // With no stored codes, kind 6 yields every opening code and every mullion kind. Kind 0 yields
    // some of them, with 2 but not 8, and kind 9 yields the mullion kinds alone.
    const QString any = OpeningSCodes(QString(), 6);
    for (const SashCode &code : OpeningCodes())
        EXPECT_TRUE(HasOpeningCode(any, code.Code)) << code.Code;
    for (const SashCode &kind : MullionKinds())
        EXPECT_TRUE(HasMullionKind(any, kind.Code)) << kind.Code;
    EXPECT_EQ(OpeningCodes().size(), 12);

    const QString turning = OpeningSCodes(QString(), 0);
    EXPECT_TRUE(HasOpeningCode(turning, 2));
    EXPECT_FALSE(HasOpeningCode(turning, 8));
    EXPECT_EQ(OpeningSCodes(QString(), 9), QStringLiteral(",-0,-1,-2"));
    // A stored text is returned unchanged, although kind 6 alone would give every code.
    EXPECT_EQ(OpeningSCodes(QStringLiteral(",11"), 6), QStringLiteral(",11"));
    // 1 is no member of 11, nor the mullion kind 1 of code 1.
    EXPECT_FALSE(HasOpeningCode(QStringLiteral(",11"), 1));
    EXPECT_FALSE(HasMullionKind(QStringLiteral(",1"), 1));

    EXPECT_EQ(SCodesText({1, 2}, {0}), QStringLiteral(",1,2,-0"));
    // Nothing chosen gives an empty text, and OpeningSCodes treats an empty text as no codes
    // stored and falls back to the older kind.
    EXPECT_EQ(SCodesText({}, {}), QString());
}

// CreateKuParams has to run first, as it prepares the data set that AddKUParam fills.
TEST(AdditionRules, AddKUParamAddsAListOnceByName)
{
    DataSet params;
    CreateKuParams(params);
    const QStringList colours{QStringLiteral("белый"), QStringLiteral("коричневый")};
    EXPECT_TRUE(AddKUParam(params, QStringLiteral("CUP1"), colours));
    ASSERT_EQ(params.RecordCount(), 1);
    // Reads the current row, which after a successful add is the new one. That is why ID reads 1
    // first and 2 at the end.
    const auto field = [&params](const char *Name) { return params.FieldByName(QString::fromLatin1(Name)); };
    EXPECT_EQ(field("ID")->AsInteger(), 1);
    EXPECT_EQ(field("ZTYPE")->AsInteger(), 2);
    EXPECT_EQ(field("SCOPE")->AsInteger(), 0);
    EXPECT_EQ(field("ZRESULT")->AsInteger(), 1);
    EXPECT_EQ(field("VALUES")->AsString().split(u'\n'), (QStringList{"белый=0", "коричневый=1"}));

    // Names are compared without regard to case, so 'cup1' is refused. An empty list is refused
    // too, and neither refusal uses up an ID: CUP3 gets 2.
    EXPECT_FALSE(AddKUParam(params, QStringLiteral("cup1"), colours));
    EXPECT_FALSE(AddKUParam(params, QStringLiteral("CUP2"), {}));
    EXPECT_TRUE(AddKUParam(params, QStringLiteral("CUP3"), {QStringLiteral("1")}));
    EXPECT_EQ(params.RecordCount(), 2);
    EXPECT_EQ(field("ID")->AsInteger(), 2);
}

// Types are numbered from 1 to 11 while the list counts from 0, so type 1 stands at index 0. The
// numbers 0 and 12 just outside the range give no type.
TEST(AdditionRules, TypesGiveTheirItemsAndObjectParameters)
{
    ASSERT_EQ(AdditionTypes().size(), 11);
    EXPECT_STREQ(AdditionTypes().at(0).Item, "1 - погонажные");
    EXPECT_EQ(AdditionObjectParams(1), QStringLiteral("Длина,Ширина,Глубина"));
    EXPECT_EQ(AdditionObjectParams(2), QString());
    EXPECT_EQ(AdditionObjectParams(8), QStringLiteral("Ширина,Высота"));
    EXPECT_FALSE(AdditionTypeOf(0));
    EXPECT_FALSE(AdditionTypeOf(12));
}

} // namespace
