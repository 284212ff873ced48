#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <variant>
#include <vector>

class ScriptArray;
class ScriptClass;
class ScriptDispatch;

enum class ScriptKind : quint8 { Unassigned, Null, Boolean, Integer, Double, String, Date, Array, Object, Dispatch };

struct ScriptNull {};

// A moment as days since 30.12.1899, the fraction the time of day.
struct ScriptDate {
    double days = 0;
};

// An object the host registered: the engine never owns it.
struct ScriptObject {
    void *instance = nullptr;
    const ScriptClass *scriptClass = nullptr;
};

// How numbers and dates read and write as text; the host sets them.
struct ScriptFormatSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QChar(0x00A0);
    QString dateFormat = QStringLiteral("dd.MM.yyyy"); // a QDate format
};

// The interpreter's value. Strings and arrays are shared; an array is copied
// only when a shared one is written.
class ScriptValue {
public:
    ScriptValue() = default;
    ScriptValue(bool value) : FData(value) {}
    ScriptValue(const char *) = delete; // would read as a Boolean
    ScriptValue(int value) : FData(qint64(value)) {}
    ScriptValue(qint64 value) : FData(value) {}
    ScriptValue(double value) : FData(value) {}
    ScriptValue(QString value) : FData(std::move(value)) {}
    ScriptValue(ScriptDate value) : FData(value) {}
    ScriptValue(ScriptNull value) : FData(value) {}
    ScriptValue(std::shared_ptr<ScriptArray> value) : FData(std::move(value)) {}
    ScriptValue(ScriptObject value) : FData(value) {}
    ScriptValue(std::shared_ptr<ScriptDispatch> value) : FData(std::move(value)) {}

    static ScriptValue Null() { return ScriptValue(ScriptNull()); }

    ScriptKind Kind() const { return ScriptKind(FData.index()); }
    bool IsNull() const { return Kind() == ScriptKind::Null; }
    bool IsUnassigned() const { return Kind() == ScriptKind::Unassigned; }
    bool IsNumber() const { return Kind() == ScriptKind::Integer || Kind() == ScriptKind::Double; }

    // Direct access; the kind must match.
    bool Boolean() const { return std::get<bool>(FData); }
    qint64 Integer() const { return std::get<qint64>(FData); }
    double Double() const { return std::get<double>(FData); }
    const QString &String() const { return std::get<QString>(FData); }
    QString &String() { return std::get<QString>(FData); }
    double DateDays() const { return std::get<ScriptDate>(FData).days; }
    const ScriptArray &Array() const { return *std::get<std::shared_ptr<ScriptArray>>(FData); }
    // The array, copied first when another value shares it.
    ScriptArray &MutableArray();
    const ScriptObject &Object() const { return std::get<ScriptObject>(FData); }
    const std::shared_ptr<ScriptDispatch> &Dispatch() const { return std::get<std::shared_ptr<ScriptDispatch>>(FData); }

    // Conversions as a Variant converts; a value that does not convert raises
    // EScriptError "{Неверное преобразование}: %s".
    bool ToBoolean() const;
    qint64 ToInteger() const; // reals round half to even
    double ToDouble() const;
    QString ToString(const ScriptFormatSettings &format = {}) const;

    QVariant ToVariant() const;
    static ScriptValue FromVariant(const QVariant &value);

private:
    std::variant<std::monostate, ScriptNull, bool, qint64, double, QString, ScriptDate,
                 std::shared_ptr<ScriptArray>, ScriptObject, std::shared_ptr<ScriptDispatch>>
        FData;
};

// An array of any dimensions with a lower and upper bound for each.
class ScriptArray {
public:
    struct Bounds {
        qint64 low = 0;
        qint64 high = -1;
    };
    static constexpr qint64 MaxCells = 10'000'000;

    // Raises "{Слишком большой массив}" above MaxCells.
    ScriptArray(std::vector<Bounds> bounds, const ScriptValue &initial);

    int DimCount() const { return int(FBounds.size()); }
    const Bounds &DimBounds(int dimension) const { return FBounds.at(size_t(dimension)); }
    qsizetype CellCount() const { return qsizetype(FCells.size()); }

    // The cell of the indices, one for each dimension; raises
    // "{Индекс вне границ}: %s" outside the bounds.
    const ScriptValue &At(const qint64 *indices, int count) const { return FCells[Offset(indices, count)]; }
    ScriptValue &At(const qint64 *indices, int count) { return FCells[Offset(indices, count)]; }
    const ScriptValue &Cell(qsizetype offset) const { return FCells[size_t(offset)]; }

    // A one-dimensional array from 0 to length - 1, keeping what fits.
    void SetLength(qint64 length, const ScriptValue &initial);

private:
    size_t Offset(const qint64 *indices, int count) const;

    std::vector<Bounds> FBounds;
    std::vector<ScriptValue> FCells;
};

// A late-bound object: the script calls it by name and a higher layer answers.
class ScriptDispatch {
public:
    virtual ~ScriptDispatch() = default;
    // A method call, or a property read when the script gave no arguments
    // and the object has no such method. Names come upper-case.
    virtual ScriptValue Call(const QString &name, std::vector<ScriptValue> &arguments) = 0;
    virtual ScriptValue GetProperty(const QString &name, const std::vector<ScriptValue> &indices) = 0;
    virtual void SetProperty(const QString &name, const std::vector<ScriptValue> &indices, const ScriptValue &value) = 0;
};

// The longest text a script may make; a longer one raises
// "{Слишком длинная строка}".
constexpr qint64 ScriptMaxTextLength = 100'000'000;
void ScriptCheckTextLength(qint64 length);

ScriptValue MakeScriptArray(std::vector<ScriptArray::Bounds> bounds, const ScriptValue &initial = {});

// Days since 30.12.1899 and back.
double ScriptDateFromQDateTime(const QDateTime &moment);
QDateTime ScriptDateToQDateTime(double days);
