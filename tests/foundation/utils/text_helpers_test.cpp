/*
 * Checks small free functions for joining, replacing and comparing text, for comparing floats, for
 * naming the direction between two points and for making GUID strings. Most tests run a table of
 * inputs and expected results through one function, or through two that must agree. The functions
 * are called directly and the tests share no state.
 */
#include "foundation/utils/text_helpers.h"

#include "platform/errors.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(TextHelpers, AddStrValue)
{
    // The separator goes in just when both sides have text, so neither an empty list nor an empty
    // value leaves a stray comma.
    const struct {
        const char *str, *value, *expected;
    } cases[] = {{"", "b", "b"}, {"a", "", "a"}, {"", "", ""}, {"a", "b", "a, b"}};
    for (const auto &c : cases)
        EXPECT_EQ(AddStrValue(QString::fromLatin1(c.str), QString::fromLatin1(c.value),
                              QStringLiteral(", ")),
                  QString::fromLatin1(c.expected));
}

TEST(TextHelpers, ReplaceAllStrAndStrReplaceAgree)
{
    const struct {
        const char16_t *s1, *s2, *text, *expected;
    } cases[] = {
        {u"a", u"ab", u"aaa", u"ababab"},   // no rescan of what was put in
        {u"aa", u"b", u"aaaaa", u"bba"},    // left to right
        {u"A", u"b", u"aA", u"ab"},         // case matters
        {u"", u"x", u"abc", u"abc"},        // nothing to look for
        {u"я", u"я", u"ряд", u"ряд"},
        {u"{X}", u"", u"1{X}2{X}", u"12"},
    };
    for (const auto &c : cases) {
        const QString s1 = QString::fromUtf16(c.s1), s2 = QString::fromUtf16(c.s2),
                      text = QString::fromUtf16(c.text), expected = QString::fromUtf16(c.expected);
        EXPECT_EQ(ReplaceAllStr(s1, s2, text), expected) << text.toStdString();
        EXPECT_EQ(StrReplace(s1, s2, text), expected) << text.toStdString();
    }
}

TEST(TextHelpers, StrReplaceRefusesTheReservedCharacter)
{
    const QString reserved = QStringLiteral("x®");
    // The sign ® is refused in whichever of the three arguments holds it, even when the text has
    // nothing to replace.
    EXPECT_THROW(StrReplace(reserved, QStringLiteral("b"), QStringLiteral("c")), EMathError);
    EXPECT_THROW(StrReplace(QStringLiteral("a"), reserved, QStringLiteral("c")), EMathError);
    try {
        StrReplace(QStringLiteral("a"), QStringLiteral("b"), reserved);
        // Reached when nothing was thrown; it fails the test, which would otherwise pass without
        // checking the message.
        FAIL();
    } catch (const EMathError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Зарезервированный символ в функции замены текста: "
                                                  "\"a\" \"b\" \"x®\""));
    }
}

TEST(TextHelpers, SmallTextRoutines)
{
    EXPECT_TRUE(SameTextUpper(QStringLiteral("Файл"), QStringLiteral("фАЙЛ")));
    EXPECT_FALSE(SameTextUpper(QStringLiteral("Файл"), QStringLiteral("Файлы")));
    // Carriage returns and line feeds go singly as well as in pairs, and no space takes their
    // place.
    EXPECT_EQ(RemoveLineBreaks(QStringLiteral("a\r\nb\nc\r")), QStringLiteral("abc"));

    EXPECT_FALSE(HasCyrillicCapital(QStringLiteral("Latin 123 _x")));
    // Despite the name, a lower-case letter is enough for true.
    EXPECT_TRUE(HasCyrillicCapital(QStringLiteral("abc д")));
    EXPECT_TRUE(HasCyrillicCapital(QStringLiteral("ї")));
    EXPECT_FALSE(HasCyrillicCapital(QStringLiteral("й")));  // not in the list
}

TEST(TextHelpers, FloatsAndDirections)
{
    // The tolerance lies between 0.000009 and 0.000011, and holds for either sign and order.
    EXPECT_TRUE(SameFloat(1.0, 1.000009));
    EXPECT_TRUE(SameFloat(-1.000009, -1.0));
    EXPECT_FALSE(SameFloat(1.0, 1.000011));
    const struct {
        double x1, y1, x2, y2;
        int expected;
    } cases[] = {{0, 0, 10, 0, 2}, {10, 0, 0, 0, 4}, {0, 10, 0, 0, 1}, {0, 0, 0, 10, 3},
                 {0, 0, 5, 5, 5},  {3, 3, 3, 3, 2},  {0, 0, 10, 0.000001, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(PointsDirection(c.x1, c.y1, c.x2, c.y2), c.expected)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
}

TEST(TextHelpers, GetGUID)
{
    const QRegularExpression form(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString a = GetGUID();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    // A second call must give another value, so the result can serve as an identifier.
    EXPECT_NE(a, GetGUID());
}

} // namespace
