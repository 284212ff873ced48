#include "server/ole_variant_dbus.h"

#include <QDBusMetaType>
#include <QDBusVariant>

#include <optional>

quint16 OleTypeCode(const QVariant &Value)
{
    if (!Value.isValid())
        return OleType::Empty;
    switch (Value.typeId()) {
    case QMetaType::Int:
        return OleType::Integer;
    case QMetaType::Double:
        return OleType::Double;
    case QMetaType::QString:
        return OleType::Text;
    case QMetaType::Bool:
        return OleType::Boolean;
    case QMetaType::UChar:
        return OleType::Byte;
    case QMetaType::LongLong:
        return OleType::Int64;
    case QMetaType::QByteArray:
        return OleType::ByteArray;
    default:
        if (Value.metaType() == QMetaType::fromType<OleVariantArray>())
            return OleType::VariantArray;
        return OleType::Unsupported;
    }
}

namespace {

constexpr qint64 MaxArrayBytes = qint64(1) << 26;
constexpr qint64 MaxMessageBytes = qint64(1) << 27;
// What a reply's header takes, at most.
constexpr qint64 ReplyHeaderBytes = 4096;

constexpr qint64 Aligned8(qint64 Bytes)
{
    return (Bytes + 7) & ~qint64(7);
}

qint64 Utf8Bytes(const QString &Text)
{
    qint64 bytes = 0;
    for (const QChar c : Text)
        bytes += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    return bytes;
}

// The bytes of Value as a (qv) struct on the bus, from its start (which the
// bus aligns to 8) to its end: the code, the value's signature, padding and
// the value; -1 when an array in it passes the array limit.
qint64 WireBytes(const QVariant &Value)
{
    switch (OleTypeCode(Value)) {
    case OleType::Double:
    case OleType::Int64:
        return 16;
    case OleType::Byte:
        return 6;
    case OleType::Text:
        return 13 + Utf8Bytes(Value.toString());
    case OleType::ByteArray: {
        const qint64 size = Value.toByteArray().size();
        return size > MaxArrayBytes ? -1 : 12 + size;
    }
    case OleType::VariantArray: {
        qint64 items = 0;
        for (const QVariant &item : Value.value<OleVariantArray>().Items) {
            const qint64 bytes = WireBytes(item);
            if (bytes < 0)
                return -1;
            items += Aligned8(bytes);
            if (items > MaxArrayBytes)
                return -1;
        }
        // the signature "(ia(qv))", the lower bound and the array's length
        return 24 + items;
    }
    default: // integers and booleans; empty values travel as the integer 0
        return 12;
    }
}

} // namespace

bool FitsOneMessage(const QList<QVariant> &Values)
{
    qint64 total = ReplyHeaderBytes;
    for (const QVariant &value : Values) {
        const qint64 bytes = WireBytes(value);
        if (bytes < 0)
            return false;
        total += Aligned8(bytes);
    }
    return total <= MaxMessageBytes;
}

namespace {

// A (qv) struct of Value; an empty or unsupported value carries 0. Written
// straight from the value, without copies: a large material list holds
// 800,000 of them, most of them empty.
void WriteOleVariant(QDBusArgument &Argument, const QVariant &Value)
{
    static const QDBusVariant EmptyOnTheBus{QVariant(0)};
    const quint16 code = OleTypeCode(Value);
    Argument.beginStructure();
    if (code == OleType::Empty || code == OleType::Unsupported)
        Argument << OleType::Empty << EmptyOnTheBus;
    else
        Argument << code << QDBusVariant(Value);
    Argument.endStructure();
}

} // namespace

QDBusArgument &operator<<(QDBusArgument &Argument, const DBusOleVariant &Variant)
{
    WriteOleVariant(Argument, Variant.Value);
    return Argument;
}

namespace {

std::optional<OleVariantArray> ReceivedArray(const QDBusArgument &Argument);

// The value of a received variant as its type code says; none when the
// value does not match its code.
std::optional<QVariant> ReceivedValue(quint16 Code, const QVariant &Carried)
{
    const auto expect = [&](QMetaType::Type Type) -> std::optional<QVariant> {
        if (Carried.typeId() != Type)
            return std::nullopt;
        return Carried;
    };
    switch (Code) {
    case OleType::Empty:
        return QVariant();
    case OleType::Integer:
        return expect(QMetaType::Int);
    case OleType::Double:
        return expect(QMetaType::Double);
    case OleType::Text:
        return expect(QMetaType::QString);
    case OleType::Boolean:
        return expect(QMetaType::Bool);
    case OleType::Byte:
        return expect(QMetaType::UChar);
    case OleType::Int64:
        return expect(QMetaType::LongLong);
    case OleType::ByteArray:
        return expect(QMetaType::QByteArray);
    case OleType::VariantArray:
        if (Carried.metaType() == QMetaType::fromType<QDBusArgument>())
            if (const auto array = ReceivedArray(Carried.value<QDBusArgument>()))
                return array->ToVariant();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// A (qv) struct; its signature is the caller's, or its array's, to check.
std::optional<QVariant> ReceivedVariant(const QDBusArgument &Argument)
{
    quint16 code = 0;
    QDBusVariant carried;
    Argument.beginStructure();
    Argument >> code >> carried;
    Argument.endStructure();
    return ReceivedValue(code, carried.variant());
}

std::optional<OleVariantArray> ReceivedArray(const QDBusArgument &Argument)
{
    if (Argument.currentSignature() != QLatin1String("(ia(qv))"))
        return std::nullopt;
    OleVariantArray array;
    qint32 low = 0;
    bool sound = true;
    Argument.beginStructure();
    Argument >> low;
    array.LowBound = low;
    Argument.beginArray();
    while (!Argument.atEnd()) {
        std::optional<QVariant> item = ReceivedVariant(Argument);
        sound = sound && item.has_value();
        array.Items.append(item ? std::move(*item) : QVariant());
    }
    Argument.endArray();
    Argument.endStructure();
    if (!sound)
        return std::nullopt;
    return array;
}

} // namespace

const QDBusArgument &operator>>(const QDBusArgument &Argument, DBusOleVariant &Variant)
{
    const std::optional<QVariant> value = ReceivedVariant(Argument);
    Variant.Value = value.value_or(QVariant());
    Variant.Malformed = !value.has_value();
    return Argument;
}

QDBusArgument &operator<<(QDBusArgument &Argument, const OleVariantArray &Array)
{
    Argument.beginStructure();
    Argument << qint32(Array.LowBound);
    Argument.beginArray(QMetaType::fromType<DBusOleVariant>());
    for (const QVariant &item : Array.Items)
        WriteOleVariant(Argument, item);
    Argument.endArray();
    Argument.endStructure();
    return Argument;
}

const QDBusArgument &operator>>(const QDBusArgument &Argument, OleVariantArray &Array)
{
    Array = ReceivedArray(Argument).value_or(OleVariantArray());
    return Argument;
}

void RegisterOleVariantTypes()
{
    qDBusRegisterMetaType<DBusOleVariant>();
    qDBusRegisterMetaType<OleVariantArray>();
}
