#include "platform/script/script_value.h"

#include "platform/convert.h"
#include "platform/dataset/number_mask.h"
#include "platform/script/script_error.h"

#include <QDateTime>

#include <cmath>

namespace {

// Being noreturn lets the conversions end their switch in this call without a return value after
// it.
[[noreturn]] void BadConversion(const QString &what)
{
    throw EScriptError(QStringLiteral("{Неверное преобразование}: %s"), {what});
}

QString KindName(ScriptKind kind)
{
    switch (kind) {
    case ScriptKind::Unassigned: return QStringLiteral("Unassigned");
    case ScriptKind::Null: return QStringLiteral("Null");
    case ScriptKind::Array: return QStringLiteral("Array");
    case ScriptKind::Object:
    case ScriptKind::Dispatch: return QStringLiteral("Object");
    default: return {};
    }
}

double TextToDouble(const QString &text)
{
    QString normal = text.trimmed();
    // Either separator is accepted, whatever the format settings say: " 3,5 " reads as 3.5.
    // Grouped digits fail, as "1,234.5" turns into "1.234.5". Empty text fails too, and the error
    // quotes the text as it came in.
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok)
        BadConversion(text);
    return value;
}

} // namespace

ScriptArray &ScriptValue::MutableArray()
{
    // The copy is one level deep: an array held in a cell stays shared, so writing into a nested
    // array needs MutableArray on that cell as well. Take the reference anew after the value has
    // been copied, or the write shows in both.
    auto &array = std::get<std::shared_ptr<ScriptArray>>(FData);
    if (array.use_count() > 1)
        array = std::make_shared<ScriptArray>(*array);
    return *array;
}

bool ScriptValue::ToBoolean() const
{
    switch (Kind()) {
    case ScriptKind::Unassigned: return false;
    case ScriptKind::Boolean: return Boolean();
    case ScriptKind::Integer: return Integer() != 0;
    case ScriptKind::Double: return Double() != 0;
    case ScriptKind::String:
        // The two words are tried before the number: "TRUE" gives true, "0,0" gives false, "2"
        // gives true, and "yes" raises.
        if (String().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (String().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        return TextToDouble(String()) != 0;
    default: BadConversion(KindName(Kind()));
    }
}

qint64 ScriptValue::ToInteger() const
{
    switch (Kind()) {
    case ScriptKind::Unassigned: return 0;
    case ScriptKind::Boolean: return Boolean() ? 1 : 0; // Pascal's ordinals: False < True
    case ScriptKind::Integer: return Integer();
    case ScriptKind::Double:
    case ScriptKind::Date: {
        // In the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        const double value = std::nearbyint(ToDouble());
        // The limit lies just under 2^63, so the cast below stays defined. The test is negated so
        // that NaN, which fails every comparison, is refused too.
        if (!(std::fabs(value) < 9.2e18))
            BadConversion(ToString());
        return qint64(value);
    }
    case ScriptKind::String: {
        bool ok = false;
        const QString text = String().trimmed();
        // A leading $ marks hexadecimal: "$1F" gives 31.
        const qint64 value = text.startsWith(QLatin1Char('$')) ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok);
        if (ok)
            return value;
        // Text that is no whole number, or one too big for qint64, goes through the Double path:
        // "2,5" gives 2, while "9300000000000000000" raises at the range check.
        return ScriptValue(TextToDouble(String())).ToInteger();
    }
    default: BadConversion(KindName(Kind()));
    }
}

double ScriptValue::ToDouble() const
{
    switch (Kind()) {
    case ScriptKind::Unassigned: return 0;
    case ScriptKind::Boolean: return Boolean() ? 1 : 0;
    case ScriptKind::Integer: return double(Integer());
    case ScriptKind::Double: return Double();
    case ScriptKind::Date: return DateDays();
    case ScriptKind::String: return TextToDouble(String());
    default: BadConversion(KindName(Kind()));
    }
}

QString ScriptValue::ToString(const ScriptFormatSettings &format) const
{
    switch (Kind()) {
    case ScriptKind::Unassigned:
    case ScriptKind::Null: return {};
    case ScriptKind::Boolean: return Boolean() ? QStringLiteral("True") : QStringLiteral("False");
    case ScriptKind::Integer: return QString::number(Integer());
    case ScriptKind::Double: return FormatGeneralNumber(Double(), 15, format.decimalSeparator);
    case ScriptKind::String: return String();
    case ScriptKind::Date: {
        const QDateTime moment = ScriptDateToQDateTime(DateDays());
        QString text = moment.date().toString(format.dateFormat);
        // Midnight counts as a date without a time: 2.0 shows as "01.01.1900" and 2.5 as
        // "01.01.1900 12:00:00" in the default format.
        if (moment.time() != QTime(0, 0))
            text += QLatin1Char(' ') + moment.time().toString(QStringLiteral("hh:mm:ss"));
        return text;
    }
    default: BadConversion(KindName(Kind()));
    }
}

QVariant ScriptValue::ToVariant() const
{
    switch (Kind()) {
    // A null pointer makes a QVariant that is valid but null, which FromVariant turns back into
    // Null. An invalid one would come back as Unassigned.
    case ScriptKind::Null: return QVariant::fromValue(nullptr);
    case ScriptKind::Boolean: return Boolean();
    case ScriptKind::Integer: return Integer();
    case ScriptKind::Double: return Double();
    case ScriptKind::String: return String();
    case ScriptKind::Date: return ScriptDateToQDateTime(DateDays());
    case ScriptKind::Array: {
        // The list holds the cells in storage order without their bounds: a 2 by 3 array becomes
        // six items, and FromVariant makes a one-dimensional array from 0 to 5 of them.
        QVariantList cells;
        const ScriptArray &array = Array();
        cells.reserve(array.CellCount());
        for (qsizetype i = 0; i < array.CellCount(); ++i)
            cells.append(array.Cell(i).ToVariant());
        return cells;
    }
    default: return {};
    }
}

ScriptValue ScriptValue::FromVariant(const QVariant &value)
{
    // Validity is tested first because an invalid QVariant also reports isNull. A null of string
    // type passes both tests and becomes a String.
    if (!value.isValid())
        return {};
    if (value.isNull() && value.typeId() != QMetaType::QString)
        return Null();
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar: return value.toLongLong();
    case QMetaType::ULongLong: return qint64(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: return value.toDouble();
    case QMetaType::QDate: return ScriptDate{double(DateToDays(value.toDate()))};
    case QMetaType::QDateTime: return ScriptDate{ScriptDateFromQDateTime(value.toDateTime())};
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        const QVariantList list = value.toList();
        // An empty list gives the bounds 0 to -1, which hold no cells.
        auto array = std::make_shared<ScriptArray>(std::vector<ScriptArray::Bounds>{{0, list.size() - 1}}, ScriptValue());
        for (qsizetype i = 0; i < list.size(); ++i) {
            const qint64 index = i;
            array->At(&index, 1) = FromVariant(list.at(i));
        }
        return ScriptValue(std::move(array));
    }
    default: return value.toString();
    }
}

ScriptArray::ScriptArray(std::vector<Bounds> bounds, const ScriptValue &initial)
    : FBounds(std::move(bounds))
{
    // The product is taken in floating point because large dimensions multiplied as qint64 could
    // overflow before the check. A dimension whose high is below its low counts as 0 and empties
    // the array.
    double cells = 1;
    for (const Bounds &b : FBounds)
        cells *= double(std::max<qint64>(0, b.high - b.low + 1));
    if (cells > double(MaxCells))
        throw EScriptError(QStringLiteral("{Слишком большой массив}"));
    FCells.assign(size_t(cells), initial);
}

size_t ScriptArray::Offset(const qint64 *indices, int count) const
{
    if (count != DimCount())
        throw EScriptError(QStringLiteral("{Индекс вне границ}: %s"), {QString::number(indices[0])});
    size_t offset = 0;
    for (int d = 0; d < count; ++d) {
        const Bounds &b = FBounds[size_t(d)];
        if (indices[d] < b.low || indices[d] > b.high)
            throw EScriptError(QStringLiteral("{Индекс вне границ}: %s"), {QString::number(indices[d])});
        // The last index varies fastest. With bounds 1..2 and 0..2, the indices (2, 1) give 0 * 2
        // + 1 = 1, then 1 * 3 + 1 = 4. The result fits FCells as long as its size equals the
        // product of the dimensions, which the constructor and SetLength keep.
        offset = offset * size_t(b.high - b.low + 1) + size_t(indices[d] - b.low);
    }
    return offset;
}

void ScriptArray::SetLength(qint64 length, const ScriptValue &initial)
{
    // Checked before anything changes, so a refused length leaves the array as it was.
    if (length > MaxCells)
        throw EScriptError(QStringLiteral("{Слишком большой массив}"));
    length = std::max<qint64>(0, length);
    FBounds.assign(1, Bounds{0, length - 1});
    // Cells stay in storage order whatever dimensions the array had before, and initial fills just
    // the added ones.
    FCells.resize(size_t(length), initial);
}

void ScriptCheckTextLength(qint64 length)
{
    if (length > ScriptMaxTextLength)
        throw EScriptError(QStringLiteral("{Слишком длинная строка}"));
}

ScriptValue MakeScriptArray(std::vector<ScriptArray::Bounds> bounds, const ScriptValue &initial)
{
    return ScriptValue(std::make_shared<ScriptArray>(std::move(bounds), initial));
}

double ScriptDateFromQDateTime(const QDateTime &moment)
{
    return DateTimeToDays(moment);
}

// ToString and ToVariant both read dates through here, so the text and the QVariant show the same
// moment.
QDateTime ScriptDateToQDateTime(double days)
{
    return DaysToDateTime(days);
}
