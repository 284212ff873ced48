#include "foundation/formula/expression_evaluator.h"

#include "foundation/format_settings.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

const double kPi = 3.1415926535897932385;
// Values of "in" closer than this count as equal.
const double kInTolerance = 0.00001;
// Parentheses and calls nested deeper than this in a formula are refused, so a
// hostile formula cannot exhaust the stack (the outer pair that the evaluator
// adds is not counted).
const int kMaxNesting = 256;

// Position of pattern in text at or after from, or -1. A plain scan: the
// patterns are a few characters long and formulas are short.
qsizetype Find(QStringView text, QStringView pattern, qsizetype from)
{
    const qsizetype last = text.size() - pattern.size();
    for (qsizetype i = from; i <= last; ++i) {
        if (text[i] == pattern[0]
            && std::equal(pattern.begin() + 1, pattern.end(), text.begin() + i + 1))
            return i;
    }
    return -1;
}

// Replaces every occurrence, left to right, like QString::replace.
void ReplaceAll(QString &text, QStringView before, QStringView after)
{
    qsizetype found = Find(text, before, 0);
    if (found < 0)
        return;
    QString result;
    result.reserve(text.size() + 8);
    qsizetype from = 0;
    while (found >= 0) {
        result += QStringView(text).mid(from, found - from);
        result += after;
        from = found + before.size();
        found = Find(text, before, from);
    }
    result += QStringView(text).mid(from);
    text = std::move(result);
}

// Normalised formula: blanks dropped, enclosed in "(" ")", upper-cased, the
// logical words and two-character comparisons turned into the one-character
// operators "o" "a" "!" "?" "#", and "." "," into the decimal separator. The
// replacements run one after the other, each over the result of the previous
// one, so ")^(" typed by the user is an "o" as well.
QString NormalizeFormula(const QString &text, QChar separator)
{
    QString result;
    result.reserve(text.size() + 2);
    result += QLatin1Char('(');
    for (const QChar c : text) {
        if (c != QLatin1Char(' '))
            result += c;
    }
    result += QLatin1Char(')');
    result = std::move(result).toUpper();

    ReplaceAll(result, u"OR", u")^(");
    ReplaceAll(result, u"ИЛИ", u")^(");
    ReplaceAll(result, u"AND", u")&(");
    ReplaceAll(result, u"И", u")&(");
    result.replace(QLatin1Char('.'), separator);
    result.replace(QLatin1Char(','), separator);
    ReplaceAll(result, u"==", u"=");
    ReplaceAll(result, u">=", u"!");
    ReplaceAll(result, u"<=", u"?");
    ReplaceAll(result, u"<>", u"#");
    ReplaceAll(result, u")^(", u"o");
    ReplaceAll(result, u")&(", u"a");
    return result;
}

enum class Function {
    Asin, Sin, Cos, Acos, Rup, Rdn, Round, Abs, Sqrt, Not, Min, Max, Iif, In, Unknown
};

struct FunctionName {
    QStringView name;
    Function function;
};

const FunctionName kFunctions[] = {
    {u"ASIN", Function::Asin}, {u"SIN", Function::Sin},     {u"COS", Function::Cos},
    {u"ACOS", Function::Acos}, {u"RUP", Function::Rup},     {u"RDN", Function::Rdn},
    {u"ROUND", Function::Round}, {u"ABS", Function::Abs},   {u"SQRT", Function::Sqrt},
    {u"NOT", Function::Not},   {u"НЕ", Function::Not},      {u"MIN", Function::Min},
    {u"MAX", Function::Max},   {u"IIF", Function::Iif},     {u"IN", Function::In},
};

Function FindFunction(QStringView name)
{
    for (const FunctionName &entry : kFunctions) {
        if (entry.name.size() == name.size()
            && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return entry.function;
    }
    return Function::Unknown;
}

// Whole number nearest to x, halves to the even neighbour.
double RoundHalfEven(double x)
{
    if (std::fabs(x - std::trunc(x)) == 0.5)
        return 2.0 * std::round(x / 2.0);
    return std::round(x);
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool IsNameStart(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'
        || (c >= u'А' && c <= u'я');
}

bool IsNamePart(char16_t c)
{
    if (c < 0x80)
        return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
    const QChar ch(c);
    return ch.isLetter() || ch.isDigit();
}

// Degrees to radians. An angle too large to convert directly is first reduced
// to one turn, so sin and cos of any finite angle stay finite.
double Radians(double degrees)
{
    const double radians = degrees * kPi / 180;
    if (std::isfinite(radians))
        return radians;
    return std::fmod(degrees, 360.0) * kPi / 180;
}

// Binding level of a binary operator, 0 for any other character.
int OperatorLevel(char16_t c)
{
    switch (c) {
    case u'o':
        return 1;
    case u'a':
        return 2;
    case u'=':
    case u'#':
    case u'<':
    case u'>':
    case u'!':
    case u'?':
        return 3;
    case u'+':
    case u'-':
        return 4;
    case u'*':
    case u'/':
        return 5;
    default:
        return 0;
    }
}

double Truth(bool value)
{
    return value ? 1.0 : 0.0;
}

// Recursive-descent reader of one normalised formula that evaluates as it
// reads. While FEvaluate is off it only checks the syntax (the branch of iif
// not taken, the arguments of in after a match) and yields 0.
class FormulaReader {
public:
    FormulaReader(const QString &text, QChar separator)
        : FText(text)
        , FData(reinterpret_cast<const char16_t *>(text.utf16()))
        , FSize(text.size())
        , FSeparator(separator.unicode())
    {
    }

    double Run()
    {
        const double value = Expression(1);
        if (FPos < FSize)
            Raise<ESyntaxError>(u"{Некорректный символ в позиции %d}", {Position(FPos)});
        return value;
    }

private:
    // 1-based position of an index, as messages show it.
    static QString Position(qsizetype index) { return QString::number(index + 1); }

    bool At(char16_t c) const { return FPos < FSize && FData[FPos] == c; }

    template <typename E>
    [[noreturn]] void Raise(QStringView key, QStringList arguments) const
    {
        arguments.append(FText);
        throw E(key + QStringLiteral("\r\r%s"), std::move(arguments));
    }

    // Operators of level minLevel and tighter, left-associative.
    double Expression(int minLevel)
    {
        double left = Unary();
        while (FPos < FSize) {
            const char16_t op = FData[FPos];
            const int level = OperatorLevel(op);
            if (level == 0 || level < minLevel)
                break;
            const qsizetype opPos = FPos++;
            const double right = Expression(level + 1);
            if (FEvaluate)
                left = Apply(op, left, right, opPos);
        }
        return left;
    }

    double Apply(char16_t op, double left, double right, qsizetype opPos) const
    {
        double result = 0;
        switch (op) {
        case u'o':
            return Truth(left != 0 || right != 0);
        case u'a':
            return Truth(left != 0 && right != 0);
        case u'=':
            return Truth(left == right);
        case u'#':
            return Truth(left != right);
        case u'<':
            return Truth(left < right);
        case u'>':
            return Truth(left > right);
        case u'!':
            return Truth(left >= right);
        case u'?':
            return Truth(left <= right);
        case u'+':
            result = left + right;
            break;
        case u'-':
            result = left - right;
            break;
        case u'*':
            result = left * right;
            break;
        default: // '/'
            if (right == 0)
                Raise<EMathError>(u"{Деление на ноль в позиции %d}", {Position(opPos)});
            result = left / right;
            break;
        }
        if (!std::isfinite(result))
            Raise<EMathError>(u"{Переполнение в позиции %d}", {Position(opPos)});
        return result;
    }

    double Unary()
    {
        bool negate = false;
        while (FPos < FSize && (FData[FPos] == u'-' || FData[FPos] == u'+')) {
            negate ^= FData[FPos] == u'-';
            ++FPos;
        }
        const double value = Primary();
        return negate ? -value : value;
    }

    double Primary()
    {
        if (FPos >= FSize)
            Raise<ESyntaxError>(u"{Неожиданный конец строки}", {});
        const char16_t c = FData[FPos];
        if (c == u'(') {
            Enter();
            ++FPos;
            const double value = Expression(1);
            ExpectClose();
            --FDepth;
            return value;
        }
        if (IsDigit(c))
            return Number();
        if (IsNameStart(c))
            return Name();
        Raise<ESyntaxError>(u"{Некорректный символ в позиции %d}", {Position(FPos)});
    }

    void Enter()
    {
        if (++FDepth > kMaxNesting + 1)
            Raise<ESyntaxError>(u"{Слишком глубокая вложенность скобок в позиции %d}",
                                {Position(FPos)});
    }

    void ExpectClose()
    {
        if (!At(u')'))
            Raise<ESyntaxError>(u"{Ожидается \")\" в позиции %d}", {Position(FPos)});
        ++FPos;
    }

    void ExpectDigit()
    {
        if (FPos >= FSize || !IsDigit(FData[FPos]))
            Raise<ESyntaxError>(u"{Ожидается цифра в позиции %d}", {Position(FPos)});
    }

    void SkipDigits()
    {
        while (FPos < FSize && IsDigit(FData[FPos]))
            ++FPos;
    }

    double Number()
    {
        const qsizetype start = FPos;
        SkipDigits();
        if (At(FSeparator)) {
            ++FPos;
            ExpectDigit();
            SkipDigits();
        }
        if (At(u'E') || At(u'e')) {
            ++FPos;
            if (FPos >= FSize)
                Raise<ESyntaxError>(u"{Неожиданный конец строки}", {});
            if (At(u'+') || At(u'-'))
                ++FPos;
            ExpectDigit();
            SkipDigits();
        }
        return Convert(start, FPos);
    }

    // The literal is converted even where it is not evaluated: a number no
    // double can hold is a fault of the formula text, whatever the branch.
    double Convert(qsizetype start, qsizetype end) const
    {
        const qsizetype length = end - start;
        char buffer[64];
        std::string spill;
        char *chars = buffer;
        if (length >= qsizetype(sizeof buffer)) {
            spill.resize(size_t(length));
            chars = spill.data();
        }
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = FData[start + i];
            chars[i] = c == FSeparator ? '.' : char(c);
        }
        double value = 0;
        const auto [ptr, error] = std::from_chars(chars, chars + length, value);
        if (error == std::errc() && ptr == chars + length)
            return value;
        // Out of range: values too small for a double read as 0 (or denormal),
        // values too large cannot be represented.
        chars[length] = '\0'; // spill already ends in one
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
        value = strtod_l(chars, nullptr, cLocale);
        if (!std::isfinite(value))
            Raise<EConvertError>(u"{Число %s вне допустимого диапазона в позиции %d}",
                                 {QStringView(FData + start, length).toString(), Position(start)});
        return value;
    }

    double Name()
    {
        const qsizetype start = FPos++;
        while (FPos < FSize && IsNamePart(FData[FPos]))
            ++FPos;
        const QStringView name(FData + start, FPos - start);
        if (!At(u'('))
            Raise<ESyntaxError>(u"{Необъявленная переменная %s в позиции %d}",
                                {name.toString(), Position(FPos)});
        return Call(name, start);
    }

    // Reads one argument, evaluating it only when asked and when the
    // surrounding formula is evaluated at all.
    double Argument(bool evaluate)
    {
        const bool saved = FEvaluate;
        FEvaluate = saved && evaluate;
        const double value = Expression(1);
        FEvaluate = saved;
        return value;
    }

    // The separator after an argument may be any one character; ";" is the
    // one to use, since "," has become a decimal separator.
    double NextArgument(bool evaluate = true)
    {
        if (FPos < FSize)
            ++FPos;
        return Argument(evaluate);
    }

    bool MoreArguments() const { return FPos < FSize && FData[FPos] != u')'; }

    double Call(QStringView name, qsizetype namePos)
    {
        Enter();
        ++FPos;
        const Function function = FindFunction(name);
        // The first argument is read before the name is judged, so a faulty
        // argument of an unknown function reports the argument's fault.
        const double x = Expression(1);
        double value = 0;
        switch (function) {
        case Function::Unknown:
            Raise<ESyntaxError>(u"{Неизвестная функция %s}", {name.toString()});
        case Function::Min:
        case Function::Max:
            value = x;
            do {
                const double y = NextArgument();
                value = function == Function::Min ? std::min(value, y) : std::max(value, y);
            } while (MoreArguments());
            break;
        case Function::Iif: {
            const bool condition = x != 0;
            const double whenTrue = NextArgument(condition);
            const double whenFalse = NextArgument(!condition);
            value = condition ? whenTrue : whenFalse;
            break;
        }
        case Function::In: {
            bool found = false;
            do {
                const double y = NextArgument(!found);
                found = found || (FEvaluate && std::fabs(x - y) <= kInTolerance);
            } while (MoreArguments());
            value = Truth(found);
            break;
        }
        default:
            value = FEvaluate ? Single(function, x, name, namePos) : 0;
            break;
        }
        ExpectClose();
        --FDepth;
        return value;
    }

    double Single(Function function, double x, QStringView name, qsizetype namePos) const
    {
        switch (function) {
        case Function::Asin:
        case Function::Acos:
            if (!(x >= -1 && x <= 1))
                Raise<EMathError>(u"{Аргумент функции %s вне пределов от -1 до 1 в позиции %d}",
                                  {name.toString(), Position(namePos)});
            return (function == Function::Asin ? std::asin(x) : std::acos(x)) * 180 / kPi;
        case Function::Sin:
            return std::sin(Radians(x));
        case Function::Cos:
            return std::cos(Radians(x));
        case Function::Rup:
            return std::ceil(x);
        case Function::Rdn:
            return std::trunc(x);
        case Function::Round:
            return RoundHalfEven(x);
        case Function::Abs:
            return std::fabs(x);
        case Function::Sqrt:
            if (x < 0)
                Raise<EMathError>(u"{Корень из отрицательного числа в позиции %d}",
                                  {Position(namePos)});
            return std::sqrt(x);
        default: // Not
            return Truth(x == 0);
        }
    }

    const QString &FText;
    const char16_t *FData;
    const qsizetype FSize;
    const char16_t FSeparator;
    qsizetype FPos = 0;
    int FDepth = 0;
    bool FEvaluate = true;
};

} // namespace

double EvaluateExpression(const QString &text)
{
    const QChar separator = DecimalSeparator();
    const QString formula = NormalizeFormula(text, separator);
    const double value = FormulaReader(formula, separator).Run();
    // No "-0" for callers that write the value as text.
    return value == 0 ? 0.0 : value;
}

bool EvaluateCondition(const QString &text)
{
    return EvaluateExpression(text) != 0;
}
