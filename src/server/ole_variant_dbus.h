#pragma once

#include "server/ole_variant.h"

#include <QDBusArgument>
#include <QVariant>

// An OLE variant as it travels on the bus: the struct (qv) of its type code
// and its value, 0 when empty. A variant array travels as (ia(qv)) with its
// lower bound, a byte array as ay.
struct DBusOleVariant {
    QVariant Value;
    // Received with a value that does not match its type code; Value is
    // then empty and the call is refused.
    bool Malformed = false;
};
Q_DECLARE_METATYPE(DBusOleVariant)

namespace OleType {
constexpr quint16 Empty = 0;
constexpr quint16 Integer = 3;
constexpr quint16 Double = 5;
constexpr quint16 Text = 8;
constexpr quint16 Boolean = 11;
constexpr quint16 Byte = 17;
constexpr quint16 Int64 = 20;
constexpr quint16 VariantArray = 0x200C;
constexpr quint16 ByteArray = 0x2011;
// A value the interface does not carry; it travels as empty.
constexpr quint16 Unsupported = 0xFFFF;
} // namespace OleType

// The type code of a value; Unsupported for a type the interface does not carry.
quint16 OleTypeCode(const QVariant &Value);

// Whether values fit one message of the bus: no array in them past the bus's
// array limit (64 MiB) and all of them within its message limit (128 MiB).
// The bus refuses anything larger, and libdbus aborts the process that
// tries, so a reply is checked before it is written.
bool FitsOneMessage(const QList<QVariant> &Values);

QDBusArgument &operator<<(QDBusArgument &Argument, const DBusOleVariant &Variant);
const QDBusArgument &operator>>(const QDBusArgument &Argument, DBusOleVariant &Variant);
QDBusArgument &operator<<(QDBusArgument &Argument, const OleVariantArray &Array);
const QDBusArgument &operator>>(const QDBusArgument &Argument, OleVariantArray &Array);

// Registers both types with the bus layer; once per process is enough.
void RegisterOleVariantTypes();
