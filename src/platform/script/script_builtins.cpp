/*
 * Implements the built-in functions and named constants of the report scripts, and the Format
 * engine behind one of them. ScriptFindBuiltin resolves a name to a row of Builtins, whose
 * function receives the runtime, the argument array and the argument count; it returns a value or
 * writes into the arguments. Bad input ends in an EScriptError instead of a default result. Text
 * is made and parsed with the runtime's format settings where the locale matters, and work that
 * grows with the data is reported through CountWork. Names are stored in upper case and compared
 * exactly, so lookups need upper-case names.
 */
#include "platform/script/script_builtins.h"

#include "platform/dataset/number_mask.h"

#include <QDateTime>
#include <QHash>
#include <QStringMatcher>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Does not return, so code after a failed check can rely on the value being good. The text fills
// the %s of the message.
[[noreturn]] void BadConversion(const QString &text)
{
    throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {text});
}

// Refuses a value of another kind with an error quoting it, so VarArrayCreate and the bound
// functions can use the result without checking again.
const ScriptArray &ArrayArgument(const ScriptValue &value)
{
    if (value.Kind() != ScriptKind::Array)
        BadConversion(value.ToString());
    return value.Array();
}

QString Text(const ScriptValue &value, const ScriptRuntime &runtime)
{
    return value.ToString(runtime.format);
}

double ParseReal(const QString &text, const ScriptRuntime &runtime)
{
    QString normal = text.trimmed();
    normal.replace(runtime.format.decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok)
        BadConversion(text);
    return value;
}

// ---- conversions

ScriptValue IntToStr(ScriptRuntime &, ScriptValue *a, int) { return QString::number(a[0].ToInteger()); }

ScriptValue StrToInt(ScriptRuntime &, ScriptValue *a, int)
{
    const QString text = a[0].ToString().trimmed();
    bool ok = false;
    // A leading dollar sign marks hexadecimal, as in Pascal: " $1F " gives 31 once the blanks are
    // gone.
    const qint64 value = text.startsWith(QLatin1Char('$')) ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok);
    if (!ok)
        BadConversion(a[0].ToString());
    return value;
}

// A number argument is turned into text and parsed with the same separator, so it comes through
// both steps.
ScriptValue StrToFloat(ScriptRuntime &r, ScriptValue *a, int) { return ParseReal(Text(a[0], r), r); }
ScriptValue FloatToStr(ScriptRuntime &r, ScriptValue *a, int) { return ScriptValue(a[0].ToDouble()).ToString(r.format); }

ScriptValue FormatFloat(ScriptRuntime &r, ScriptValue *a, int)
{
    return FormatNumberMask(Text(a[0], r), a[1].ToDouble(), r.format.decimalSeparator, r.format.thousandSeparator);
}

ScriptValue DateToStr(ScriptRuntime &r, ScriptValue *a, int)
{
    return ScriptDateToQDateTime(a[0].ToDouble()).date().toString(r.format.dateFormat);
}

ScriptValue StrToDate(ScriptRuntime &r, ScriptValue *a, int)
{
    const QString text = Text(a[0], r).trimmed();
    // The text must match the configured date format; the result is the start of that day.
    const QDate date = QDate::fromString(text, r.format.dateFormat);
    if (!date.isValid())
        BadConversion(text);
    return ScriptDate{ScriptDateFromQDateTime(date.startOfDay())};
}

ScriptValue VarToStr(ScriptRuntime &r, ScriptValue *a, int) { return Text(a[0], r); }

// ---- text

ScriptValue Copy(ScriptRuntime &r, ScriptValue *a, int)
{
    const QString text = Text(a[0], r);
    // Positions count from one. A start below one is moved to one without shortening the count, so
    // Copy('Hello', -2, 3) gives 'Hel'.
    const qint64 from = std::max<qint64>(1, a[1].ToInteger());
    const qint64 count = a[2].ToInteger();
    if (count <= 0 || from > text.size())
        return QString();
    // The count is capped at the text length before it is narrowed, and mid stops at the end:
    // Copy('Hello', 4, 99) gives 'lo'.
    QString part = text.mid(from - 1, qsizetype(std::min<qint64>(count, text.size())));
    r.CountWork(part.size());
    return part;
}

ScriptValue Pos(ScriptRuntime &r, ScriptValue *a, int)
{
    const QString part = Text(a[0], r);
    // indexOf finds an empty text at 0, which would be reported as position 1; scripts get 0, the
    // answer for not found.
    if (part.isEmpty())
        return qint64(0);
    const QString text = Text(a[1], r);
    const qsizetype at = text.indexOf(part);
    // Charges the characters passed over before the match, or the whole text when there is none.
    // Below, indexOf's -1 becomes 0 and a match at the start becomes 1.
    r.CountWork(at < 0 ? text.size() : at);
    return qint64(at + 1);
}

ScriptValue Length(ScriptRuntime &r, ScriptValue *a, int)
{
    if (a[0].Kind() == ScriptKind::Array) {
        // For an array this is the size of the first dimension. Both bounds are inclusive, so 0..4
        // gives 5.
        const ScriptArray::Bounds &b = a[0].Array().DimBounds(0);
        return b.high - b.low + 1;
    }
    return qint64(Text(a[0], r).size());
}

// Pascal's Trim: every character up to the blank goes, control characters too.
ScriptValue Trim(ScriptRuntime &r, ScriptValue *a, int)
{
    const QString text = Text(a[0], r);
    r.CountWork(text.size());
    const auto kept = [](QChar c) { return c > QLatin1Char(' '); };
    const auto first = std::find_if(text.cbegin(), text.cend(), kept);
    // The backward search ends at first, so a text of blanks alone gives last equal to first and
    // an empty result. For "  ab " first is 2 and last is 4, which leaves "ab".
    const auto last = std::find_if(text.crbegin(), std::make_reverse_iterator(first), kept).base();
    return text.mid(first - text.cbegin(), last - first);
}

ScriptValue UpperCase(ScriptRuntime &r, ScriptValue *a, int)
{
    const QString text = Text(a[0], r);
    r.CountWork(text.size());
    return text.toUpper();
}

ScriptValue LowerCase(ScriptRuntime &r, ScriptValue *a, int)
{
    const QString text = Text(a[0], r);
    r.CountWork(text.size());
    return text.toLower();
}

// Bit flags, offered to scripts as RFREPLACEALL and RFIGNORECASE; new ones need a free bit because
// StringReplace combines them.
constexpr qint64 ReplaceAll = 1;
constexpr qint64 IgnoreCase = 2;

ScriptValue StringReplace(ScriptRuntime &r, ScriptValue *a, int)
{
    // The flags come as a set, passed as an array, or as one number: [rfReplaceAll, rfIgnoreCase]
    // is folded to 1 | 2 = 3, the same as passing 3.
    qint64 flags = 0;
    if (a[3].Kind() == ScriptKind::Array) {
        const ScriptArray &set = a[3].Array();
        for (qsizetype i = 0; i < set.CellCount(); ++i)
            flags |= set.Cell(i).ToInteger();
    } else {
        flags = a[3].ToInteger();
    }
    const QString text = Text(a[0], r);
    const QString from = Text(a[1], r);
    const QString to = Text(a[2], r);
    r.CountWork(text.size());
    // An empty search text matches everywhere without moving start forward, so the loop below
    // would not end when replacing all.
    if (from.isEmpty())
        return text;
    const QStringMatcher matcher(from, flags & IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // Built in one pass from the pieces between the matches, so the time
    // grows with the text, not with the text times the matches.
    QString result;
    result.reserve(text.size());
    qsizetype start = 0;
    // The search goes on in the source text behind the last match, so inserted text is not
    // searched again: replacing all "a" by "aa" in "aba" gives "aabaa". Without ReplaceAll the
    // loop ends after one match and the rest is copied unchanged.
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0; at = flags & ReplaceAll ? matcher.indexIn(text, start) : -1) {
        result.append(QStringView(text).sliced(start, at - start)).append(to);
        start = at + from.size();
        // Checks the length the result would have if no further match came, so a long replacement
        // is stopped while the text grows and not after the whole pass.
        ScriptCheckTextLength(result.size() + (text.size() - start));
    }
    result.append(QStringView(text).sliced(start));
    r.CountWork(result.size());
    return result;
}

ScriptValue Format(ScriptRuntime &r, ScriptValue *a, int)
{
    QString text = ScriptFormat(Text(a[0], r), a[1], r.format);
    r.CountWork(text.size());
    return text;
}

// ---- mathematics

ScriptValue Round(ScriptRuntime &, ScriptValue *a, int)
{
    // An integer is returned as it is, since a detour through double would lose digits beyond
    // 2^53.
    if (a[0].Kind() == ScriptKind::Integer)
        return a[0];
    // Under the default rounding mode halves go to the even neighbour, as in Pascal: 2.5 gives 2
    // and 3.5 gives 4.
    return ScriptValue(std::nearbyint(a[0].ToDouble())).ToInteger();
}

ScriptValue Trunc(ScriptRuntime &, ScriptValue *a, int)
{
    if (a[0].Kind() == ScriptKind::Integer)
        return a[0];
    // Cuts toward zero, so -2.7 gives -2.
    return ScriptValue(std::trunc(a[0].ToDouble())).ToInteger();
}

// Cuts like Trunc but stays a real number, so it is not bound to the integer range.
ScriptValue Int(ScriptRuntime &, ScriptValue *a, int) { return std::trunc(a[0].ToDouble()); }

ScriptValue Frac(ScriptRuntime &, ScriptValue *a, int)
{
    const double v = a[0].ToDouble();
    // The fraction keeps the sign: -2.75 gives -0.75.
    return v - std::trunc(v);
}

ScriptValue Abs(ScriptRuntime &, ScriptValue *a, int)
{
    // The negation is done unsigned because the lowest 64-bit integer has no positive counterpart
    // and negating it as signed would be undefined; it comes back unchanged.
    if (a[0].Kind() == ScriptKind::Integer)
        return a[0].Integer() < 0 ? qint64(0 - quint64(a[0].Integer())) : a[0].Integer();
    return std::fabs(a[0].ToDouble());
}

ScriptValue Sqrt(ScriptRuntime &, ScriptValue *a, int)
{
    const double v = a[0].ToDouble();
    // A negative argument raises a script error here, where std::sqrt would return NaN.
    if (v < 0)
        BadConversion(a[0].ToString());
    return std::sqrt(v);
}

ScriptValue Power(ScriptRuntime &, ScriptValue *a, int) { return std::pow(a[0].ToDouble(), a[1].ToDouble()); }

// ---- dates

ScriptValue Now(ScriptRuntime &, ScriptValue *, int) { return ScriptDate{ScriptDateFromQDateTime(QDateTime::currentDateTime())}; }

ScriptValue Today(ScriptRuntime &, ScriptValue *, int)
{
    return ScriptDate{ScriptDateFromQDateTime(QDate::currentDate().startOfDay())};
}

ScriptValue EncodeDate(ScriptRuntime &, ScriptValue *a, int)
{
    const QDate date(int(a[0].ToInteger()), int(a[1].ToInteger()), int(a[2].ToInteger()));
    // A day the calendar lacks, such as 2023-2-30, is refused and quoted in that form.
    if (!date.isValid())
        BadConversion(QStringLiteral("%1-%2-%3").arg(a[0].ToInteger()).arg(a[1].ToInteger()).arg(a[2].ToInteger()));
    return ScriptDate{ScriptDateFromQDateTime(date.startOfDay())};
}

ScriptValue DecodeDate(ScriptRuntime &, ScriptValue *a, int)
{
    const QDate date = ScriptDateToQDateTime(a[0].ToDouble()).date();
    // The results go into the arguments themselves; the mask 0b1110 in this function's row of
    // Builtins covers a[1] to a[3].
    a[1] = qint64(date.year());
    a[2] = qint64(date.month());
    a[3] = qint64(date.day());
    return {};
}

// ---- variant arrays

ScriptValue InitialOfVarType(qint64 varType)
{
    // Picks the start value of the cells for VarArrayCreate by the codes that scripts know as VAR
    // constants: 3 (VARINTEGER) starts at 0, 8 (VAROLESTR) at an empty text, and 12 (VARVARIANT)
    // takes the default branch and leaves the cells unassigned.
    switch (varType) {
    case 2: case 3: case 16: case 17: case 18: case 19: case 20: case 21: return qint64(0);
    case 4: case 5: case 6: return 0.0;
    case 7: return ScriptDate{};
    case 8: case 256: case 258: return QString();
    case 11: return false;
    default: return {};
    }
}

ScriptValue VarArrayCreate(ScriptRuntime &r, ScriptValue *a, int)
{
    const ScriptArray &spec = ArrayArgument(a[0]);
    // The bounds come as pairs of low and high, so an odd count would leave a dimension without
    // its high bound. [0, 4, 1, 3] describes two dimensions, 0..4 and 1..3, with 5 * 3 = 15 cells.
    if (spec.CellCount() == 0 || spec.CellCount() % 2 != 0)
        BadConversion(QStringLiteral("VarArrayCreate"));
    std::vector<ScriptArray::Bounds> bounds;
    for (qsizetype i = 0; i < spec.CellCount(); i += 2)
        bounds.push_back({spec.Cell(i).ToInteger(), spec.Cell(i + 1).ToInteger()});
    ScriptValue array = MakeScriptArray(std::move(bounds), InitialOfVarType(a[1].ToInteger()));
    r.CountWork(array.Array().CellCount());
    return array;
}

int Dimension(const ScriptArray &array, const ScriptValue *a, int count)
{
    // Scripts count dimensions from one and DimBounds from zero, so 2 is returned as 1. A left-out
    // argument means the first dimension.
    const qint64 dimension = count > 1 ? a[1].ToInteger() : 1;
    if (dimension < 1 || dimension > array.DimCount())
        throw EScriptError(QStringLiteral("{Индекс вне границ}: %s"), {QString::number(dimension)});
    return int(dimension - 1);
}

ScriptValue VarArrayLowBound(ScriptRuntime &, ScriptValue *a, int n)
{
    const ScriptArray &array = ArrayArgument(a[0]);
    return array.DimBounds(Dimension(array, a, n)).low;
}

ScriptValue VarArrayHighBound(ScriptRuntime &, ScriptValue *a, int n)
{
    const ScriptArray &array = ArrayArgument(a[0]);
    return array.DimBounds(Dimension(array, a, n)).high;
}

ScriptValue VarArrayDimCount(ScriptRuntime &, ScriptValue *a, int)
{
    // A value that is no array has 0 dimensions, which lets a script test for an array without
    // raising the error the bound functions give.
    return qint64(a[0].Kind() == ScriptKind::Array ? a[0].Array().DimCount() : 0);
}

ScriptValue VarIsNull(ScriptRuntime &, ScriptValue *a, int) { return a[0].IsNull(); }
ScriptValue VarIsEmpty(ScriptRuntime &, ScriptValue *a, int) { return a[0].IsUnassigned(); }

ScriptValue SetLength(ScriptRuntime &r, ScriptValue *a, int count)
{
    const qint64 length = a[1].ToInteger();
    r.CountWork(length);
    // A variable not yet assigned is treated as an empty text, so SetLength(s, 3) on it gives
    // three blanks. A longer text is cut, a shorter one is padded with blanks, and a negative
    // length gives an empty text.
    if (a[0].Kind() == ScriptKind::String || a[0].IsUnassigned()) {
        QString text = a[0].IsUnassigned() ? QString() : a[0].String();
        // The limit is checked before resize, so an oversized length is refused before memory is
        // taken for it.
        ScriptCheckTextLength(length);
        text.resize(qsizetype(std::max<qint64>(0, length)), QLatin1Char(' '));
        a[0] = text;
        return {};
    }
    if (a[0].Kind() != ScriptKind::Array)
        BadConversion(a[0].ToString());
    a[0].MutableArray().SetLength(length, count > 2 ? a[2] : ScriptValue());
    return {};
}

// ---- ordinals

ScriptValue Step(ScriptValue *a, int count, qint64 sign)
{
    const qint64 by = count > 1 ? a[1].ToInteger() : 1;
    // A double keeps its fraction, 1.5 stepping to 2.5. Otherwise the value is taken as an integer
    // and added unsigned, so a step past the highest value wraps round.
    if (a[0].Kind() == ScriptKind::Double)
        a[0] = a[0].Double() + double(sign * by);
    else
        a[0] = qint64(quint64(a[0].ToInteger()) + quint64(sign * by));
    return {};
}

ScriptValue Inc(ScriptRuntime &, ScriptValue *a, int n) { return Step(a, n, 1); }
ScriptValue Dec(ScriptRuntime &, ScriptValue *a, int n) { return Step(a, n, -1); }

ScriptValue Chr(ScriptRuntime &, ScriptValue *a, int)
{
    const qint64 code = a[0].ToInteger();
    // The result is a single UTF-16 unit, which sets the upper limit.
    if (code < 0 || code > 0xFFFF)
        throw EScriptError(QStringLiteral("{Индекс вне границ}: %s"), {QString::number(code)});
    return QString(QChar(char16_t(code)));
}

ScriptValue Ord(ScriptRuntime &, ScriptValue *a, int)
{
    if (a[0].Kind() == ScriptKind::String) {
        // The counterpart of Chr takes a text of exactly one UTF-16 unit: 'A' gives 65, while an
        // empty or longer text is refused.
        if (a[0].String().size() != 1)
            BadConversion(a[0].String());
        return qint64(a[0].String().at(0).unicode());
    }
    if (a[0].Kind() == ScriptKind::Boolean)
        return qint64(a[0].Boolean() ? 1 : 0);
    return a[0].ToInteger();
}

ScriptValue High(ScriptRuntime &, ScriptValue *a, int)
{
    // For a text High is its length and Low is 1, matching the positions of Pos and Copy. On an
    // empty text High is 0, so a loop from Low to High does not run.
    if (a[0].Kind() == ScriptKind::Array)
        return a[0].Array().DimBounds(0).high;
    return qint64(a[0].ToString().size());
}

ScriptValue Low(ScriptRuntime &, ScriptValue *a, int)
{
    if (a[0].Kind() == ScriptKind::Array)
        return a[0].Array().DimBounds(0).low;
    return qint64(1);
}

ScriptValue ExceptionMessage(ScriptRuntime &r, ScriptValue *, int)
{
    // Takes the last entry of handled; when there is none, the result is an empty text.
    return r.handled.empty() ? QString() : r.handled.back().Summary();
}

constexpr ScriptType I = ScriptType::Integer;
constexpr ScriptType R = ScriptType::Real;
constexpr ScriptType S = ScriptType::String;
constexpr ScriptType B = ScriptType::Boolean;
constexpr ScriptType D = ScriptType::Date;
constexpr ScriptType V = ScriptType::Variant;
constexpr ScriptType N = ScriptType::None;

// A row holds the name, the fewest and most arguments, a mask, the result type and the function.
// Bit n of the mask stands for an argument a[n] that the function changes: 0b1 for INC covers
// a[0]. A function that starts assigning to another argument needs its bit here. The functions
// read a[] up to the fewest count without asking, and test the count before an optional argument.
constexpr ScriptBuiltin Builtins[] = {
    {"INTTOSTR", 1, 1, 0, S, IntToStr},
    {"STRTOINT", 1, 1, 0, I, StrToInt},
    {"STRTOFLOAT", 1, 1, 0, R, StrToFloat},
    {"FLOATTOSTR", 1, 1, 0, S, FloatToStr},
    {"FORMATFLOAT", 2, 2, 0, S, FormatFloat},
    {"DATETOSTR", 1, 1, 0, S, DateToStr},
    {"STRTODATE", 1, 1, 0, D, StrToDate},
    {"VARTOSTR", 1, 1, 0, S, VarToStr},
    {"COPY", 3, 3, 0, S, Copy},
    {"POS", 2, 2, 0, I, Pos},
    {"LENGTH", 1, 1, 0, I, Length},
    {"TRIM", 1, 1, 0, S, Trim},
    {"UPPERCASE", 1, 1, 0, S, UpperCase},
    {"LOWERCASE", 1, 1, 0, S, LowerCase},
    {"STRINGREPLACE", 4, 4, 0, S, StringReplace},
    {"FORMAT", 2, 2, 0, S, Format},
    {"ROUND", 1, 1, 0, I, Round},
    {"TRUNC", 1, 1, 0, I, Trunc},
    {"INT", 1, 1, 0, R, Int},
    {"FRAC", 1, 1, 0, R, Frac},
    {"ABS", 1, 1, 0, V, Abs},
    {"SQRT", 1, 1, 0, R, Sqrt},
    {"POWER", 2, 2, 0, R, Power},
    {"NOW", 0, 0, 0, D, Now},
    {"DATE", 0, 0, 0, D, Today},
    {"ENCODEDATE", 3, 3, 0, D, EncodeDate},
    {"DECODEDATE", 4, 4, 0b1110, N, DecodeDate},
    {"VARARRAYCREATE", 2, 2, 0, V, VarArrayCreate},
    {"VARARRAYLOWBOUND", 1, 2, 0, I, VarArrayLowBound},
    {"VARARRAYHIGHBOUND", 1, 2, 0, I, VarArrayHighBound},
    {"VARARRAYDIMCOUNT", 1, 1, 0, I, VarArrayDimCount},
    {"VARISNULL", 1, 1, 0, B, VarIsNull},
    {"VARISEMPTY", 1, 1, 0, B, VarIsEmpty},
    {"SETLENGTH", 2, 2, 0b1, N, SetLength},
    {"INC", 1, 2, 0b1, N, Inc},
    {"DEC", 1, 2, 0b1, N, Dec},
    {"CHR", 1, 1, 0, S, Chr},
    {"ORD", 1, 1, 0, I, Ord},
    {"HIGH", 1, 1, 0, I, High},
    {"LOW", 1, 1, 0, I, Low},
    {"EXCEPTIONMESSAGE", 0, 0, 0, S, ExceptionMessage},
};

struct NamedConstant {
    const char *name;
    qint64 value;
};

// The button values are flags and the combined names are their sums: MBYESNO is 1 + 2 = 3 and
// MBYESNOCANCEL is 1 + 2 + 8 = 11. The VAR codes have to agree with InitialOfVarType.
constexpr NamedConstant Constants[] = {
    {"VAREMPTY", 0}, {"VARNULL", 1}, {"VARSMALLINT", 2}, {"VARINTEGER", 3}, {"VARSINGLE", 4},
    {"VARDOUBLE", 5}, {"VARCURRENCY", 6}, {"VARDATE", 7}, {"VAROLESTR", 8}, {"VARBOOLEAN", 11},
    {"VARVARIANT", 12}, {"VARBYTE", 17}, {"VARWORD", 18}, {"VARINT64", 20}, {"VARSTRING", 256},
    {"RFREPLACEALL", ReplaceAll}, {"RFIGNORECASE", IgnoreCase}, {"MAXINT", 2147483647},
    // MessageDlg's kinds, buttons (flags) and results
    {"MTWARNING", 0}, {"MTERROR", 1}, {"MTINFORMATION", 2}, {"MTCONFIRMATION", 3}, {"MTCUSTOM", 4},
    {"MBYES", 1}, {"MBNO", 2}, {"MBOK", 4}, {"MBCANCEL", 8}, {"MBABORT", 16}, {"MBRETRY", 32}, {"MBIGNORE", 64},
    {"MBALL", 128}, {"MBYESNO", 3}, {"MBYESNOCANCEL", 11}, {"MBOKCANCEL", 12},
    {"MRNONE", 0}, {"MROK", 1}, {"MRCANCEL", 2}, {"MRABORT", 3}, {"MRRETRY", 4}, {"MRIGNORE", 5}, {"MRYES", 6},
    {"MRNO", 7}, {"MRALL", 8},
    // string lists and streams
    {"DUPIGNORE", 0}, {"DUPACCEPT", 1}, {"DUPERROR", 2},
    {"FMCREATE", 0xFF00}, {"FMOPENREAD", 0}, {"FMOPENWRITE", 1}, {"FMOPENREADWRITE", 2}, {"FMSHAREDENYNONE", 0x40},
    {"FMSHAREDENYWRITE", 0x20}, {"FMSHAREEXCLUSIVE", 0x10},
};

// Decimals Format writes at most, as Pascal's fixed forms.
constexpr int MaxDecimals = 18;

// One conversion of Format: %[index:][-][width][.precision]kind.
QString FormatOne(QChar kind, const ScriptValue &value, int precision, const ScriptFormatSettings &settings)
{
    switch (kind.toLower().unicode()) {
    case 'd': {
        // The sign is added after the zeros, so the precision counts digits alone: %.5d turns -42
        // into -00042.
        QString text = QString::number(qAbs(value.ToInteger()));
        if (precision > text.size())
            text = QString(precision - text.size(), QLatin1Char('0')) + text;
        return value.ToInteger() < 0 ? QLatin1Char('-') + text : text;
    }
    // A negative number shows as its 64-bit two's complement: -1 gives 18446744073709551615 here
    // and sixteen F digits under x.
    case 'u': return QString::number(quint64(value.ToInteger()));
    case 'x': return QString::number(quint64(value.ToInteger()), 16).toUpper().rightJustified(std::max(precision, 0), QLatin1Char('0'));
    case 'f': {
        // A negative precision means none was given and stands for two places. Two places make the
        // mask "0.00"; zero places make "0", without a point.
        const int places = std::min(precision < 0 ? 2 : precision, MaxDecimals);
        const QString mask = places > 0 ? QStringLiteral("0.") + QString(places, QLatin1Char('0')) : QStringLiteral("0");
        return FormatNumberMask(mask, value.ToDouble(), settings.decimalSeparator, settings.thousandSeparator);
    }
    case 'e': return FormatScientificNumber(value.ToDouble(), precision < 0 ? 15 : precision, settings.decimalSeparator);
    case 'g': return FormatGeneralNumber(value.ToDouble(), precision < 0 ? 15 : precision, settings.decimalSeparator);
    case 'n':
    case 'm': {
        // Like f, but the mask groups the thousands: two places give "#,##0.00".
        const QString mask = QStringLiteral("#,##0.") + QString(std::min(precision < 0 ? 2 : precision, MaxDecimals), QLatin1Char('0'));
        return FormatNumberMask(mask, value.ToDouble(), settings.decimalSeparator, settings.thousandSeparator);
    }
    case 's': {
        // For a text the precision is the most characters kept: %.3s of "Report" gives "Rep".
        const QString text = value.ToString(settings);
        return precision >= 0 ? text.left(precision) : text;
    }
    default: BadConversion(QLatin1Char('%') + kind);
    }
}

} // namespace

const ScriptBuiltin *ScriptFindBuiltin(const QString &name)
{
    // Filled on the first call and kept. The entries point into the constant Builtins table, so
    // the pointers stay valid while the program runs; an unknown name gives nullptr.
    static const QHash<QString, const ScriptBuiltin *> table = [] {
        QHash<QString, const ScriptBuiltin *> t;
        for (const ScriptBuiltin &b : Builtins)
            t.insert(QString::fromLatin1(b.name), &b);
        return t;
    }();
    return table.value(name);
}

std::optional<ScriptValue> ScriptFindConstant(const QString &name)
{
    // Built in place: moving a temporary value into the optional leaves gcc
    // unsure whether the variant it moves from was set.
    if (name == QLatin1String("TRUE") || name == QLatin1String("FALSE"))
        return std::make_optional<ScriptValue>(name == QLatin1String("TRUE"));
    if (name == QLatin1String("NULL"))
        return std::make_optional<ScriptValue>(ScriptNull());
    // A default-built ScriptValue is the unassigned value, kept apart from NULL above.
    if (name == QLatin1String("UNASSIGNED"))
        return std::make_optional<ScriptValue>();
    for (const NamedConstant &c : Constants)
        if (name == QLatin1String(c.name))
            return std::make_optional<ScriptValue>(c.value);
    return std::nullopt;
}

QString ScriptFormat(const QString &format, const ScriptValue &arguments, const ScriptFormatSettings &settings)
{
    // A value that is no array counts as no arguments: plain text and %% still work, while a %s
    // fails.
    const ScriptArray *args = arguments.Kind() == ScriptKind::Array ? &arguments.Array() : nullptr;
    const qsizetype argCount = args ? args->CellCount() : 0;
    QString result;
    // The argument the next conversion takes. An explicit index moves it and later conversions go
    // on from there: "%1:s %0:s %s" with a and b gives "b a b".
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format.at(i) != QLatin1Char('%')) {
            result += format.at(i);
            continue;
        }
        if (++i >= format.size())
            BadConversion(format);
        if (format.at(i) == QLatin1Char('%')) {
            result += QLatin1Char('%');
            continue;
        }
        // A width or precision beyond the longest text is refused before any padding is made.
        const auto number = [&] {
            qsizetype start = i;
            while (i < format.size() && format.at(i).isDigit())
                ++i;
            // With no digits here the answer is -1, which tells a missing number from a written 0.
            if (start == i)
                return -1;
            bool ok = false;
            const qint64 value = format.mid(start, i - start).toLongLong(&ok);
            // Digits too long for 64 bits make toLongLong fail and return 0, so the largest value
            // is checked in their place.
            ScriptCheckTextLength(ok ? value : std::numeric_limits<qint64>::max());
            return int(value);
        };
        // The first number may be a width or an index, and the colon after it decides. In "%2:5d"
        // the 2 becomes the index, width is reset to -1 and the 5 is read below.
        int width = number();
        if (i < format.size() && format.at(i) == QLatin1Char(':')) {
            next = width;
            ++i;
            width = -1;
        }
        const bool left = i < format.size() && format.at(i) == QLatin1Char('-');
        if (left)
            ++i;
        // In "%-5d" the first attempt met the minus sign and found no digits, so the width is read
        // behind it.
        if (width < 0)
            width = number();
        int precision = -1;
        if (i < format.size() && format.at(i) == QLatin1Char('.')) {
            ++i;
            // A point without digits means precision 0, unlike no point at all, which stays -1 and
            // leaves the default to FormatOne.
            precision = std::max(0, number());
        }
        if (i >= format.size() || next >= argCount)
            BadConversion(format);
        const QString text = FormatOne(format.at(i), args->Cell(next++), precision, settings);
        // The padded length is checked before the padding is made. A missing width is -1, so the
        // text's own size counts.
        ScriptCheckTextLength(result.size() + std::max<qsizetype>(width, text.size()));
        // Padding does not cut a longer text: "%5d" of 42 gets three blanks in front, "%-5d" three
        // behind.
        result += left ? text.leftJustified(width) : text.rightJustified(width);
    }
    return result;
}
