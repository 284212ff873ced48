/*
 * Checks how filter texts are parsed and evaluated against one fixed row. A filter is built from a
 * text and the fields of a data set without records, which supply the names and types; Accept then
 * evaluates it on the packed row. Bad texts must fail with EDatabaseError while the filter is
 * being built, and nesting deeper than 256 levels has a message of its own.
 */
#include "platform/dataset/filter_expression.h"

#include "common/test_support.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/packed_row.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

namespace {

struct Fixture {
    DataSet ds;
    Fixture()
    {
        // Row holds bare values in this order, so a field added, removed or moved here needs the
        // same change there.
        ds.FieldDefs().Add(QStringLiteral("PID"), FieldType::Integer);
        ds.FieldDefs().Add(QStringLiteral("NAME"), FieldType::WideString, 20);
        ds.FieldDefs().Add(QStringLiteral("QTY"), FieldType::Float);
        ds.FieldDefs().Add(QStringLiteral("D"), FieldType::Date);
        ds.FieldDefs().Add(QStringLiteral("FULL NAME"), FieldType::WideString, 20);
        ds.CreateDataSet();
    }
};

// PID 5, NAME "O'Neil", QTY NULL, D 2024-05-17, FULL NAME "x y".
const PackedRow Row(std::vector<QVariant>{5, QStringLiteral("O'Neil"), QVariant(),
                                          QDateTime(QDate(2024, 5, 17), QTime(0, 0)), QStringLiteral("x y")});

} // namespace

TEST(FilterExpressionTest, Evaluates)
{
    Fixture fixture;
    // Field names ignore letter case, as pid shows, a doubled apostrophe stands for one, and
    // brackets allow a name with a space.
    const struct {
        const char *text;
        bool accepted;
    } cases[] = {
        {"PID=5", true},
        {"pid = '5'", true}, // a text constant read as the field's type
        {"PID <> 5", false},
        {"PID >= 5 AND PID < 6", true},
        {"PID > 5 OR NAME = 'O''Neil'", true},
        {"NOT (PID = 5)", false},
        {"QTY IS NULL AND D IS NOT NULL", true},
        {"QTY = 0", false}, // comparisons with NULL are false
        {"QTY <> 0", false},
        {"PID = -5 OR PID > -6", true},
        {"NAME > 'N'", true},
        {"NAME = 'o''neil'", false}, // texts are case-sensitive
        {"PID = 'abc'", false},      // compared as texts
        {"[FULL NAME] = 'x y'", true},
        {"D = '17.05.2024'", true},
        {"(PID = 1 OR PID = 5) AND (NAME <> 'x')", true},
    };
    for (const auto &c : cases) {
        const FilterExpression filter(QString::fromUtf8(c.text), fixture.ds.Fields());
        EXPECT_EQ(filter.Accept(Row), c.accepted) << c.text;
    }
}

TEST(FilterExpressionTest, RejectsBadTexts)
{
    Fixture fixture;
    // The constructor alone must refuse these, before a row is involved.
    for (const char *text : {"PID =", "PID = 5)", "(PID = 5", "NAME = 'open", "NOPE = 1", "PID IS 5", "PID = 5 ~"})
        EXPECT_THROW(FilterExpression(QString::fromUtf8(text), fixture.ds.Fields()), EDatabaseError) << text;
}

// Nesting is limited so that no text exhausts the stack (the fixture is the
// fuzzer's text of 2,492 opening parentheses); a long chain of OR or AND
// nests nothing.
TEST(FilterExpressionTest, NestingIsLimited)
{
    Fixture fixture;
    const auto repeat = [](const char *part, int count) { return QString::fromLatin1(part).repeated(count); };
    const QString nestingMessage = QStringLiteral("{Слишком глубокая вложенность в тексте фильтра в позиции %d: %s}");
    // Parentheses and NOT share one limit: 128 times "(NOT " makes exactly 256 levels and passes.
    // The accepted texts have an even number of NOTs, so PID = 5 keeps its value. In the OR chain
    // the last term alone is true, after 30001 false ones.
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        {repeat("(", 256) + QStringLiteral("PID = 5") + repeat(")", 256), true},
        {repeat("NOT ", 256) + QStringLiteral("PID = 5"), true},
        {repeat("(NOT ", 128) + QStringLiteral("PID = 5") + repeat(")", 128), true},
        {QStringLiteral("PID = 1") + repeat(" OR PID = 1", 30000) + QStringLiteral(" OR PID = 5"), true},
        {QStringLiteral("PID = 5") + repeat(" AND PID = 5", 30000), true},
        {repeat("(", 257) + QStringLiteral("PID = 5") + repeat(")", 257), false},
        {repeat("NOT ", 257) + QStringLiteral("PID = 5"), false},
        {repeat("(", 100000), false},
        {QString::fromUtf8(ReadFixture(QStringLiteral("dataset/filter_deep_parentheses.txt"))), false},
    };
    for (const auto &c : cases) {
        // Shortened because some texts run to hundreds of thousands of characters.
        SCOPED_TRACE(c.text.left(40).toStdString());
        try {
            const FilterExpression filter(c.text, fixture.ds.Fields());
            EXPECT_TRUE(c.accepted);
            EXPECT_TRUE(filter.Accept(Row));
        } catch (const EDatabaseError &e) {
            EXPECT_FALSE(c.accepted);
            // The exception type would not be enough: 100000 unclosed parentheses are a syntax
            // error anyway, and the template shows that the depth limit stopped them first.
            EXPECT_EQ(e.RawMessage(), nestingMessage);
        }
    }
}
