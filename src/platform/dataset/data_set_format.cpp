/*
 * Turns a data set into one block of bytes and back. The writer streams definitions and rows into
 * a payload through QDataStream, and Finish puts a header with the length and CRC-32 in front. The
 * reader decodes the same layout by hand from pointers into its own copy of the bytes, so a change
 * on one side must be mirrored on the other. Its constructor walks the whole payload once as a
 * check, and ReadRows walks the row part again to build the values. Bytes that do not fit the
 * layout end in an EDatabaseError.
 */
#include "platform/dataset/data_set_format.h"

#include "platform/dataset/field_value.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QIODevice>
#include <QtEndian>

#include <bit>

#include <zlib.h>

namespace {

constexpr char Magic[4] = {'B', 'R', 'D', 'S'};
constexpr quint16 FormatVersion = 1;
constexpr int HeaderSize = 16;
// Pinned, because the reader decodes the strings, byte arrays and numbers without QDataStream. A
// later stream version could lay them out differently, and the two sides would no longer match.
constexpr auto StreamVersion = QDataStream::Qt_6_4;

[[noreturn]] void Damaged()
{
    throw EDatabaseError(QStringLiteral("{Сохранённый набор данных повреждён}"));
}

quint32 Checksum(QByteArrayView bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// A text of the payload: UTF-16 big-endian, null when its bytes are.
QString DecodeText(QByteArrayView chars)
{
    // An empty text that is not null has the length 0 but a real pointer, so it passes this test
    // and stays distinct from a null one.
    if (chars.isNull())
        return {};
    QString text(chars.size() / 2, Qt::Uninitialized);
    qFromBigEndian<char16_t>(chars.data(), text.size(), text.data());
    return text;
}

// Whether the payload's text is the given one, null or not as it is.
bool IsText(QByteArrayView chars, const QString &text)
{
    // Sizes are compared in bytes: a text of 3 characters takes 6. The characters are then
    // compared in place, without building a QString.
    if (chars.isNull() != text.isNull() || chars.size() != text.size() * 2)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (qFromBigEndian<char16_t>(chars.data() + 2 * i) != text[i].unicode())
            return false;
    return true;
}

// Whether the stamp keeps its date and time. A local time in a daylight-saving
// gap does (it is invalid as a stamp but keeps both, as the database gives it).
bool HasWallClock(const QDateTime &stamp)
{
    return stamp.date().isValid() && stamp.time().isValid();
}

void WriteValue(QDataStream &stream, const FieldDef &def, const QVariant &value)
{
    const bool present = !IsNullValue(value);
    // A null value is the single byte 0 with nothing after it. ReadValue depends on this to find
    // the start of the next value.
    stream << quint8(present);
    if (!present)
        return;
    // The width written for a type must be the one ReadValue takes: SmallInt goes out as 4 bytes,
    // just like Integer. Types without a case of their own are stored as text.
    switch (def.DataType) {
    case FieldType::SmallInt:
    case FieldType::Integer: stream << qint32(value.toInt()); break;
    case FieldType::LargeInt: stream << qint64(value.toLongLong()); break;
    case FieldType::Float: stream << value.toDouble(); break;
    case FieldType::Boolean: stream << quint8(value.toBool()); break;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        // The wall-clock date and time, independent of the time zone. A
        // stamp outside the range of a date with time has neither.
        const QDateTime stamp = value.toDateTime();
        if (!HasWallClock(stamp))
            throw EDatabaseError(QStringLiteral("{Поле %s содержит недопустимую дату и не может быть сохранено}"),
                                 {def.Name});
        // Takes 12 bytes: midnight on 1 January 2000 is day 2451545 and 0 milliseconds, and 10:00
        // is 36000000.
        stream << qint64(stamp.date().toJulianDay()) << qint32(stamp.time().msecsSinceStartOfDay());
        break;
    }
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic: stream << value.toByteArray(); break;
    default: stream << value.toString(); break;
    }
}

} // namespace

// Writes the head of the payload: update table, field count, definitions, row count. The
// definitions are held by reference and must outlive the writer. The row count goes out before any
// row, so exactly that many AddRow calls must follow; with more or fewer the reader rejects the
// result.
StoredDataSetWriter::StoredDataSetWriter(const FieldDefList &defs, const QString &updateTable, int rowCount)
    : FDefs(defs)
    , FStream(&FPayload, QIODevice::WriteOnly)
{
    FStream.setVersion(StreamVersion);
    FStream << updateTable << quint32(defs.Count());
    for (const FieldDef &def : defs)
        FStream << def.Name << quint8(def.DataType) << qint32(def.Size) << quint8(def.Required) << def.Origin
                << quint8(def.Flags.toInt());
    FStream << quint32(rowCount);
}

void StoredDataSetWriter::WriteValues(const PackedRow &values, const std::vector<int> &slots)
{
    // With slots {2, 0} the first definition takes values[2] and the second values[0]. Each slot
    // must be a real position here; only the reader accepts -1.
    for (int i = 0; i < FDefs.Count(); ++i)
        WriteValue(FStream, FDefs.Items(i), values[size_t(slots[size_t(i)])]);
}

void StoredDataSetWriter::AddRow(const DataRow &row, const std::vector<int> &slots)
{
    // The flag tells the reader whether a second set of values follows. LogIndex has to be
    // negative exactly for an Unmodified row, since ReadRow rejects any other pairing.
    const bool original = !row.Original.Empty();
    FStream << quint8(row.Status) << qint32(row.LogIndex) << quint8(original);
    WriteValues(row.Values, slots);
    if (original)
        WriteValues(row.Original, slots);
}

QByteArray StoredDataSetWriter::Finish()
{
    // Bytes 6 and 7 are not set below and stay zero as the reserved part. A payload of 300 bytes
    // puts 00 00 01 2C at offset 8.
    QByteArray bytes(HeaderSize, '\0');
    std::copy(std::begin(Magic), std::end(Magic), bytes.begin());
    qToBigEndian(FormatVersion, bytes.data() + 4);
    qToBigEndian(quint32(FPayload.size()), bytes.data() + 8);
    qToBigEndian(Checksum(FPayload), bytes.data() + 12);
    return bytes + FPayload;
}

// The payload is in the stream form of its writer; every length is checked
// against what is left before anything of its size is allocated.
inline const char *StoredDataSetReader::Take(quint64 size)
{
    // Compares with the bytes left before moving FNext, so FNext never passes FEnd: with 10 bytes
    // left, a size of 11 raises.
    if (size > quint64(FEnd - FNext))
        Damaged();
    const char *taken = FNext;
    FNext += size;
    return taken;
}

template <typename T>
inline T StoredDataSetReader::Number()
{
    return qFromBigEndian<T>(Take(sizeof(T)));
}

StoredDataSetReader::StoredDataSetReader(const QByteArray &bytes, const FieldDefList &known)
    : FBytes(bytes)
{
    // The size test has to come first, because the fixed offsets 4, 8 and 12 are read next.
    if (bytes.size() < HeaderSize || !bytes.startsWith(QByteArrayView(Magic, 4)))
        Damaged();
    const quint16 version = qFromBigEndian<quint16>(bytes.constData() + 4);
    if (version == 0 || version > FormatVersion)
        throw EDatabaseError(QStringLiteral("{Формат сохранённого набора данных (версия %d) не поддерживается}"),
                             {QString::number(version)});
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + 8);
    const QByteArrayView payload = QByteArrayView(FBytes).sliced(HeaderSize);
    if (quint32(payload.size()) != length || Checksum(payload) != qFromBigEndian<quint32>(bytes.constData() + 12))
        Damaged();
    // The pointers go into FBytes, the reader's own QByteArray, so they do not depend on the
    // caller keeping its array.
    FNext = payload.data();
    FEnd = payload.data() + payload.size();
    ReadDefs(known);
    FRowsStart = FNext;
    // The checking pass: without a row nothing is stored, and the empty slots are never indexed.
    for (quint32 r = 0; r < FRowCount; ++r)
        ReadRow(nullptr, {}, 0);
    if (FNext != FEnd)
        Damaged();
}

// The bytes of a text (UTF-16, two bytes a character) or of a byte array;
// null for a null one, written with the length 0xFFFFFFFF.
QByteArrayView StoredDataSetReader::Chunk(bool text)
{
    const quint32 size = Number<quint32>();
    if (size == 0xFFFFFFFF)
        return {};
    if (text && size % 2 != 0)
        Damaged();
    return QByteArrayView(Take(size), qsizetype(size));
}

void StoredDataSetReader::ReadDefs(const FieldDefList &known)
{
    FUpdateTable = DecodeText(Chunk(true));
    const quint32 fieldCount = Number<quint32>();
    // A definition takes at least 15 bytes, so a count above the bytes left cannot be true. The
    // test also bounds the reserve below.
    if (fieldCount == 0 || fieldCount > quint32(FEnd - FNext))
        Damaged();
    FTypes.reserve(fieldCount);
    bool same = quint32(known.Count()) == fieldCount;
    for (quint32 i = 0; i < fieldCount; ++i) {
        const QByteArrayView name = Chunk(true);
        const quint8 type = Number<quint8>();
        const qint32 size = Number<qint32>();
        const quint8 required = Number<quint8>();
        const QByteArrayView origin = Chunk(true);
        const quint8 flags = Number<quint8>();
        if (type == 0 || type > quint8(FieldType::Graphic) || size < 0)
            Damaged();
        FTypes.push_back(FieldType(type));
        // As long as the definitions match the known ones, none is built. At the first difference
        // the earlier ones are copied from known, and from there on each is built from the
        // payload: a difference at i = 2 copies definitions 0 and 1.
        if (same) {
            const FieldDef &own = known.Items(int(i));
            same = IsText(name, own.Name) && quint8(own.DataType) == type && own.Size == size &&
                   own.Required == (required != 0) && IsText(origin, own.Origin) && own.Flags.toInt() == flags;
            if (same)
                continue;
            for (int k = 0; k < int(i); ++k)
                FDefs.Add(known.Items(k));
        }
        FieldDef def;
        def.Name = DecodeText(name);
        def.DataType = FieldType(type);
        def.Size = size;
        def.Required = required != 0;
        def.Origin = DecodeText(origin);
        def.Flags = ProviderFlags::fromInt(flags);
        try {
            FDefs.Add(def);
        } catch (const EDatabaseError &) {
            Damaged();
        }
    }
    // FDefs is still empty here, and known must outlive the reader. The default empty list never
    // gets this far, because fieldCount is at least 1.
    if (same)
        FKnownDefs = &known;
    FRowCount = Number<quint32>();
    // A row takes at least 6 bytes (status, log position, flag), so a larger count is false and
    // the row loops stay bounded.
    if (FRowCount > quint32(FEnd - FNext))
        Damaged();
}

void StoredDataSetReader::ReadRows(const std::vector<int> &slots, int width,
                                   const std::function<void(StoredRow &&)> &take)
{
    Q_ASSERT(slots.size() == FTypes.size());
    // Rewinds to the first row, since the constructor's pass left FNext at the end. This also lets
    // the rows be read more than once.
    FNext = FRowsStart;
    for (quint32 r = 0; r < FRowCount; ++r) {
        StoredRow row;
        ReadRow(&row, slots, width);
        take(std::move(row));
    }
}

void StoredDataSetReader::ReadRow(StoredRow *row, const std::vector<int> &slots, int width)
{
    const quint8 status = Number<quint8>();
    const qint32 logPosition = Number<qint32>();
    const quint8 original = Number<quint8>();
    // The log position must be negative for an Unmodified row and for no other: a Deleted row with
    // -1 compares false with true and raises.
    if (status > quint8(RowStatus::Deleted) || original > 1 ||
        (RowStatus(status) == RowStatus::Unmodified) != (logPosition < 0))
        Damaged();
    if (row) {
        row->Status = RowStatus(status);
        row->LogPosition = logPosition;
    }
    ReadValues(row ? &row->Values : nullptr, slots, width);
    if (original)
        ReadValues(row ? &row->Original : nullptr, slots, width);
}

void StoredDataSetReader::ReadValues(PackedRow *values, const std::vector<int> &slots, int width)
{
    // Positions that no slot names stay invalid QVariants, so a row can be wider than the stored
    // definitions.
    std::vector<QVariant> read(values ? size_t(width) : 0);
    // A definition without a target is still decoded, because only reading it moves FNext to the
    // next value.
    for (size_t i = 0; i < FTypes.size(); ++i)
        ReadValue(FTypes[i], values && slots[i] >= 0 ? &read[size_t(slots[i])] : nullptr);
    if (values)
        *values = PackedRow(std::move(read));
}

void StoredDataSetReader::ReadValue(FieldType type, QVariant *value)
{
    const quint8 present = Number<quint8>();
    if (present > 1)
        Damaged();
    if (!present)
        return;
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer: {
        const qint32 number = Number<qint32>();
        if (value)
            *value = int(number);
        return;
    }
    case FieldType::LargeInt: {
        const qint64 number = Number<qint64>();
        if (value)
            *value = qlonglong(number);
        return;
    }
    case FieldType::Float: {
        // The stream holds the 64 bits of the double in big-endian order, so they are read as an
        // integer and reinterpreted, not converted.
        const double number = std::bit_cast<double>(Number<quint64>());
        if (value)
            *value = number;
        return;
    }
    case FieldType::Boolean: {
        const quint8 flag = Number<quint8>();
        if (value)
            *value = flag != 0;
        return;
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        const qint64 day = Number<qint64>();
        const qint32 msecs = Number<qint32>();
        // A day far outside the range of a date with time is a valid date
        // but gives no stamp that could be written back.
        const QDateTime stamp(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(msecs));
        if (!HasWallClock(stamp))
            Damaged();
        if (value)
            *value = stamp;
        return;
    }
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic: {
        const QByteArrayView bytes = Chunk(false);
        if (value)
            *value = bytes.isNull() ? QByteArray() : bytes.toByteArray();
        return;
    }
    default: {
        const QByteArrayView chars = Chunk(true);
        if (value)
            *value = DecodeText(chars);
        return;
    }
    }
}
