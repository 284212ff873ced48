/*
 * Runs the formula evaluator on tables of formulas and compares either the value or the exception
 * class and message. ExpectValues and ExpectErrors put each formula in a trace, and a mismatch
 * doesn't stop the rest of the table. The expected messages quote the formula as the evaluator
 * reads it: without spaces, in upper case and inside one added pair of parentheses. Positions
 * count from 1 at that added "(", so the user's first character is at position 2.
 */
#include "foundation/formula/expression_evaluator.h"

#include "foundation/format_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Sets the process-wide decimal separator for one test and restores it.
class SeparatorScope {
public:
    // The old separator is stored before the body runs, because members are initialised first.
    explicit SeparatorScope(QChar separator)
        : FSaved(DecimalSeparator())
    {
        SetDecimalSeparator(separator);
    }
    ~SeparatorScope() { SetDecimalSeparator(FSaved); }

private:
    QChar FSaved;
};

struct ValueCase {
    // UTF-16 because operators may be Cyrillic, such as ИЛИ; the literal's closing zero marks the
    // end for fromUtf16.
    const char16_t *formula;
    double expected;
};

void ExpectValues(std::initializer_list<ValueCase> cases)
{
    for (const ValueCase &c : cases) {
        const QString formula = QString::fromUtf16(c.formula);
        SCOPED_TRACE(formula.toStdString());
        try {
            // Accepts a difference of up to 4 units in the last place, enough for results such as
            // 0.2 that have no exact binary form.
            EXPECT_DOUBLE_EQ(EvaluateExpression(formula), c.expected);
        } catch (const Exception &e) {
            // Catching here turns an exception into a failure of this one row, so the remaining
            // rows still run.
            ADD_FAILURE() << "raised: " << e.what();
        }
    }
}

// One value for each class that ExpectErrors tells apart: ESyntaxError, EMathError and
// EConvertError.
enum class Kind { Syntax, Math, Convert };

struct ErrorCase {
    const char16_t *formula;
    Kind kind;
    // The message before translation, placeholders filled: the key, two
    // carriage returns and the normalised formula.
    const char16_t *message;
};

// Comparing the raw text with its arguments filled in keeps the tests independent of the active
// language; what() serves only as extra output on failure.
std::string UntranslatedMessage(const Exception &e)
{
    return FillPlaceholders(e.RawMessage(), e.Arguments()).toStdString();
}

// The handler that runs shows which class was raised, and kind says which was expected. An
// exception of another type is not caught here and ends the whole test.
void ExpectErrors(std::initializer_list<ErrorCase> cases)
{
    for (const ErrorCase &c : cases) {
        const QString formula = QString::fromUtf16(c.formula);
        SCOPED_TRACE(formula.toStdString());
        try {
            const double value = EvaluateExpression(formula);
            ADD_FAILURE() << "no error, value " << value;
        } catch (const ESyntaxError &e) {
            EXPECT_EQ(c.kind, Kind::Syntax) << e.what();
            EXPECT_EQ(UntranslatedMessage(e), QString::fromUtf16(c.message).toStdString());
        } catch (const EMathError &e) {
            EXPECT_EQ(c.kind, Kind::Math) << e.what();
            EXPECT_EQ(UntranslatedMessage(e), QString::fromUtf16(c.message).toStdString());
        } catch (const EConvertError &e) {
            EXPECT_EQ(c.kind, Kind::Convert) << e.what();
            EXPECT_EQ(UntranslatedMessage(e), QString::fromUtf16(c.message).toStdString());
        }
    }
}

QString Repeat(const QString &part, int count)
{
    return part.repeated(count);
}

} // namespace

TEST(ExpressionEvaluator, ArithmeticPrecedenceAndAssociativity)
{
    // 7-2-1 is 4 and 16/4/2 is 2 only when read from the left; from the right they would be 6 and
    // 8. "1)+(2" works because the added pair makes it (1)+(2). Spaces vanish before reading, so
    // "1 2" is 12 and "1 e 3" is 1E3. A number too small for a double, 1e-400, becomes 0 without
    // an error.
    ExpectValues({
        {u"2+3*4", 14},        {u"(2+3)*4", 20},     {u"-2*3", -6},        {u"--5", 5},
        {u"2*-3", -6},         {u"+-+2", -2},        {u"7-2-1", 4},        {u"16/4/2", 2},
        {u"10/4", 2.5},        {u"1)+(2", 3},        {u"1 2", 12},         {u"1 e 3", 1000},
        {u"1.5e2", 150},       {u"2E-1", 0.2},       {u"2e+2", 200},       {u"0.25", 0.25},
        {u"1e-400", 0},
    });
}

TEST(ExpressionEvaluator, ComparisonsAndLogic)
{
    // Comparisons yield 1 or 0 and chain from the left: 3>2>1 becomes 1>1, which is 0. In 2=1+1
    // the sum is formed first. AND and OR take any nonzero operand as true but return just 1 or 0.
    // 1 OR 0 AND 0 is 1 because AND goes first; read from the left it would be 0.
    ExpectValues({
        {u"1<2<3", 1},         {u"3>2>1", 0},        {u"2>=2", 1},         {u"2<=1", 0},
        {u"1<>2", 1},          {u"1==1", 1},         {u"1=2", 0},          {u"2=1+1", 1},
        {u"1 or 0", 1},        {u"1 ИЛИ 0", 1},      {u"0 или 0", 0},      {u"1 and 0", 0},
        {u"1 И 0", 0},         {u"2 и 3", 1},        {u"1 OR 0 AND 0", 1}, {u"0 AND 1 OR 1", 1},
        {u"not(0)", 1},        {u"НЕ(0)", 1},        {u"не(5)", 0},        {u"0.5 and 2", 1},
        // "<" binds tighter than AND, AND tighter than OR.
        {u"1<2 and 3>4 or 5=5", 1},
    });
}

TEST(ExpressionEvaluator, Functions)
{
    // The function in compares with a tolerance: 2.000001 matches 2 but 2.0001 does not. Rup goes
    // to the next higher whole number, so -1.2 gives -1, while rdn cuts towards zero, so -1.8
    // gives -1 as well. Round takes halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4. In
    // the last row abs gives 7, min 5, max 5, and doubling makes 10.
    ExpectValues({
        {u"min(3;1;2)", 1},    {u"max(3;1;2)", 3},   {u"MiN(4;5)", 4},     {u"max(-1;-2)", -1},
        {u"iif(1>2;10;20)", 20}, {u"iif(2;10;20)", 10},
        {u"in(2;1;2;3)", 1},   {u"in(2.000001;2)", 1}, {u"in(5;1;2)", 0},  {u"in(2.0001;2)", 0},
        {u"rup(1.2)", 2},      {u"rup(-1.2)", -1},   {u"rdn(1.8)", 1},     {u"rdn(-1.8)", -1},
        {u"round(2.5)", 2},    {u"round(3.5)", 4},   {u"round(-2.5)", -2}, {u"round(2.6)", 3},
        {u"abs(-3)", 3},       {u"sqrt(16)", 4},     {u"sqrt(0)", 0},
        {u"max(1;min(5;abs(-7)))*2", 10},
    });
    // Angles are in degrees on both sides. The conversion to and from radians rounds, hence the
    // small tolerance instead of an exact match.
    EXPECT_NEAR(EvaluateExpression(QStringLiteral("sin(30)")), 0.5, 1e-12);
    EXPECT_NEAR(EvaluateExpression(QStringLiteral("cos(60)")), 0.5, 1e-12);
    EXPECT_NEAR(EvaluateExpression(QStringLiteral("asin(0.5)")), 30, 1e-12);
    EXPECT_NEAR(EvaluateExpression(QStringLiteral("acos(0.5)")), 60, 1e-12);
    EXPECT_NEAR(EvaluateExpression(QStringLiteral("acos(-1)")), 180, 1e-12);
}

TEST(ExpressionEvaluator, PointAndCommaAreDecimalSeparatorsWhateverTheSetting)
{
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        SeparatorScope scope(separator);
        SCOPED_TRACE(QString(separator).toStdString());
        // As the comma belongs to numbers, arguments are parted by semicolons: min(1,5;2) has two
        // arguments, 1.5 and 2.
        ExpectValues({{u"1,5+1.5", 3}, {u"min(1,5;2)", 1.5}, {u"2,5e1", 25}});
    }
    // With the comma set, the quoted formula shows the user's point as a comma: "1." is reported
    // as (1,). The length is unchanged, so positions stay the same.
    SeparatorScope scope(QLatin1Char(','));
    ExpectErrors({
        {u"1.", Kind::Syntax, u"{Ожидается цифра в позиции 4}\r\r(1,)"},
        {u"1.5e400", Kind::Convert,
         u"{Число 1,5E400 вне допустимого диапазона в позиции 2}\r\r(1,5E400)"},
    });
}

TEST(ExpressionEvaluator, ConditionIsValueNotZero)
{
    // A condition cut to a whole number first would turn 0.5 into 0 and read as false.
    EXPECT_TRUE(EvaluateCondition(QStringLiteral("0.5")));
    EXPECT_TRUE(EvaluateCondition(QStringLiteral("-1")));
    EXPECT_FALSE(EvaluateCondition(QStringLiteral("0")));
    EXPECT_FALSE(EvaluateCondition(QStringLiteral("2 > 3")));
    EXPECT_THROW(EvaluateCondition(QStringLiteral("2 >")), ESyntaxError);
}

TEST(ExpressionEvaluator, NegativeZeroReadsAsZero)
{
    // Negative zero compares equal to 0, so an ordinary value check would miss it; only the sign
    // bit shows the difference.
    EXPECT_FALSE(std::signbit(EvaluateExpression(QStringLiteral("-0"))));
    EXPECT_FALSE(std::signbit(EvaluateExpression(QStringLiteral("-1*0"))));
}

TEST(ExpressionEvaluator, SyntaxErrorsNamePositionAndNormalisedFormula)
{
    // In (2^3) the "^" is character 3. An undeclared variable is reported just behind its name, so
    // PI, at 2 and 3, gives position 4. An empty formula becomes (), and its ")" at 2 is the
    // character complained about. The two characters of ">=" are folded into "!", which shifts
    // everything after them: in (1!2=<3) the "<" is at 6.
    ExpectErrors({
        {u"2^3", Kind::Syntax, u"{Ожидается \")\" в позиции 3}\r\r(2^3)"},
        {u"PI", Kind::Syntax, u"{Необъявленная переменная PI в позиции 4}\r\r(PI)"},
        {u"foo(1)", Kind::Syntax, u"{Неизвестная функция FOO}\r\r(FOO(1))"},
        // The argument of an unknown function is read first.
        {u"foo(1.)", Kind::Syntax, u"{Ожидается цифра в позиции 8}\r\r(FOO(1.))"},
        {u"1.", Kind::Syntax, u"{Ожидается цифра в позиции 4}\r\r(1.)"},
        {u"1e", Kind::Syntax, u"{Ожидается цифра в позиции 4}\r\r(1E)"},
        {u"1e-", Kind::Syntax, u"{Ожидается цифра в позиции 5}\r\r(1E-)"},
        {u".5", Kind::Syntax, u"{Некорректный символ в позиции 2}\r\r(.5)"},
        {u"", Kind::Syntax, u"{Некорректный символ в позиции 2}\r\r()"},
        {u"   ", Kind::Syntax, u"{Некорректный символ в позиции 2}\r\r()"},
        {u"1+", Kind::Syntax, u"{Некорректный символ в позиции 4}\r\r(1+)"},
        {u"(1", Kind::Syntax, u"{Ожидается \")\" в позиции 5}\r\r((1)"},
        {u"1)", Kind::Syntax, u"{Некорректный символ в позиции 4}\r\r(1))"},
        {u"1 >= 2 =< 3", Kind::Syntax, u"{Некорректный символ в позиции 6}\r\r(1!2=<3)"},
        // A second argument is always read.
        {u"min(3)", Kind::Syntax, u"{Некорректный символ в позиции 8}\r\r(MIN(3))"},
        {u"sin(1;2)", Kind::Syntax, u"{Ожидается \")\" в позиции 7}\r\r(SIN(1;2))"},
        {u"iif(1", Kind::Syntax, u"{Неожиданный конец строки}\r\r(IIF(1)"},
        {u"iif(1;2)", Kind::Syntax, u"{Некорректный символ в позиции 10}\r\r(IIF(1;2))"},
        {u"iif(1;2;3;4)", Kind::Syntax, u"{Ожидается \")\" в позиции 11}\r\r(IIF(1;2;3;4))"},
        {u"x + 1", Kind::Syntax, u"{Необъявленная переменная X в позиции 3}\r\r(X+1)"},
        {u"[QTY]>2", Kind::Syntax, u"{Некорректный символ в позиции 2}\r\r([QTY]>2)"},
        // The user's formula is filled in after translation, so its own
        // placeholders and braces stay as they are.
        {u"1+{%d}", Kind::Syntax, u"{Некорректный символ в позиции 4}\r\r(1+{%D})"},
    });
}

TEST(ExpressionEvaluator, SkippedArgumentsAreCheckedButNotEvaluated)
{
    // Once the outcome is known, the remaining arguments are parsed without being calculated. In
    // in(3;1;iif(1;3;1/0);asin(9)) the 1 doesn't match, iif yields 3 and does, so asin(9) is
    // passed over although 9 is out of its range. The 1/0 inside that iif is passed over as well.
    ExpectValues({
        {u"iif(0=0;0;1/0)", 0},   {u"iif(0;1/0;5)", 5},        {u"iif(1;sqrt(4);sqrt(-4))", 2},
        {u"in(1;1;1/0)", 1},      {u"in(1;1;min(2;3))+1", 2},  {u"in(3;1;iif(1;3;1/0);asin(9))", 1},
        // A skipped iif inside a skipped argument stays skipped.
        {u"iif(0;iif(1;1/0;0);7)", 7},
    });
    // Skipping doesn't excuse bad syntax, so 3^4 in the unused branch still raises. Arguments that
    // are needed still calculate: in(1;2;1/0) finds no match at 2 and goes on to the division, and
    // the condition of iif is needed in every case.
    ExpectErrors({
        {u"iif(1;2;3^4)", Kind::Syntax, u"{Ожидается \")\" в позиции 11}\r\r(IIF(1;2;3^4))"},
        {u"iif(1;2;foo(1))", Kind::Syntax, u"{Неизвестная функция FOO}\r\r(IIF(1;2;FOO(1)))"},
        {u"in(1;1;(2^2))", Kind::Syntax, u"{Ожидается \")\" в позиции 11}\r\r(IN(1;1;(2^2)))"},
        {u"in(1;2;1/0)", Kind::Math, u"{Деление на ноль в позиции 10}\r\r(IN(1;2;1/0))"},
        {u"iif(1/0;1;2)", Kind::Math, u"{Деление на ноль в позиции 7}\r\r(IIF(1/0;1;2))"},
    });
}

TEST(ExpressionEvaluator, ArithmeticFaultsRaiseInsteadOfInfOrNaN)
{
    // Plain double arithmetic would return infinity or NaN here. Faults of an operator are
    // reported at the operator, so in (1E300*1E300) the "*" gives 7. Faults of a function are
    // reported at the first letter of its name: ACOS in (2+ACOS(-2)) starts at 4. A literal that
    // is too large fails while it is read, with a conversion error at its first digit.
    ExpectErrors({
        {u"1/0", Kind::Math, u"{Деление на ноль в позиции 3}\r\r(1/0)"},
        {u"0/0", Kind::Math, u"{Деление на ноль в позиции 3}\r\r(0/0)"},
        {u"1/(2-2)", Kind::Math, u"{Деление на ноль в позиции 3}\r\r(1/(2-2))"},
        {u"sqrt(-1)", Kind::Math, u"{Корень из отрицательного числа в позиции 2}\r\r(SQRT(-1))"},
        {u"asin(1.5)", Kind::Math,
         u"{Аргумент функции ASIN вне пределов от -1 до 1 в позиции 2}\r\r(ASIN(1.5))"},
        {u"2+acos(-2)", Kind::Math,
         u"{Аргумент функции ACOS вне пределов от -1 до 1 в позиции 4}\r\r(2+ACOS(-2))"},
        {u"1e300*1e300", Kind::Math, u"{Переполнение в позиции 7}\r\r(1E300*1E300)"},
        {u"-1e308-1e308", Kind::Math, u"{Переполнение в позиции 8}\r\r(-1E308-1E308)"},
        {u"1e308/1e-10", Kind::Math, u"{Переполнение в позиции 7}\r\r(1E308/1E-10)"},
        {u"1e400", Kind::Convert,
         u"{Число 1E400 вне допустимого диапазона в позиции 2}\r\r(1E400)"},
    });
}

TEST(ExpressionEvaluator, SinAndCosOfHugeAnglesStayFinite)
{
    // Found by fuzzing: 1e308 degrees overflowed on the way to radians and
    // sin(inf) returned NaN.
    for (const QString &formula : {QStringLiteral("((((sin(( (((((1e308)))))))))))"),
                                  QStringLiteral("cos(-1e308)"), QStringLiteral("sin(1.7e308)")}) {
        SCOPED_TRACE(formula.toStdString());
        const double value = EvaluateExpression(formula);
        // NaN fails both comparisons, so this one check rejects it along with infinity.
        EXPECT_TRUE(value >= -1 && value <= 1) << value;
    }
    // 1e308 is a whole number of turns plus 1e308 mod 360 degrees.
    EXPECT_NEAR(EvaluateExpression(QStringLiteral("sin(1e308)")),
                std::sin(std::fmod(1e308, 360.0) * 3.1415926535897932385 / 180), 1e-12);
}

TEST(ExpressionEvaluator, NestingIsLimited)
{
    // Has to equal the evaluator's own limit. It counts the user's levels: 256 are accepted
    // although the added pair lies around them.
    const int limit = 256;
    // Opens depth times, puts 1 in the middle and closes as often; "1+(" with depth 2 gives
    // 1+(1+(1)).
    const auto nested = [](const QString &open, int depth) -> QString {
        return Repeat(open, depth) + QStringLiteral("1") + Repeat(QStringLiteral(")"), depth);
    };
    EXPECT_EQ(EvaluateExpression(nested(QStringLiteral("("), limit)), 1);
    EXPECT_EQ(EvaluateExpression(nested(QStringLiteral("abs("), limit)), 1);
    for (const QString &open :
         {QStringLiteral("("), QStringLiteral("abs("), QStringLiteral("1+(")}) {
        // 257 is the first depth that must fail. 100000 shows that reading stops at the limit and
        // does not recurse until the stack runs out.
        for (const int depth : {limit + 1, 100000}) {
            SCOPED_TRACE(open.toStdString() + " " + std::to_string(depth));
            try {
                EvaluateExpression(nested(open, depth));
                ADD_FAILURE() << "no error";
            } catch (const ESyntaxError &e) {
                EXPECT_TRUE(e.RawMessage().startsWith(
                    QStringLiteral("{Слишком глубокая вложенность скобок в позиции %d}")));
                // The 257th opening of the user's formula, after the added "(".
                const int expected = 1 + limit * int(open.size()) + int(open.size());
                // The first argument fills the %d of the message. For "(" the position is 1+256+1
                // = 258, for "abs(" 1+1024+4 = 1029 and for "1+(" 1+768+3 = 772, in each case the
                // parenthesis itself and not the start of the part.
                EXPECT_EQ(e.Arguments().value(0), QString::number(expected));
            }
        }
    }
    // Signs do not nest.
    EXPECT_EQ(EvaluateExpression(Repeat(QStringLiteral("-"), 100001) + QStringLiteral("5")), -5);
}
