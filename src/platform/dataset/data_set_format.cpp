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
constexpr auto StreamVersion = QDataStream::Qt_6_4;

[[noreturn]] void Damaged()
{
    throw EDatabaseError(QStringLiteral("{Сохранённый набор данных повреждён}"));
}

quint32 Checksum(QByteArrayView bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// Reads the payload in the stream form of its writer straight from its
// bytes; every length is checked against what is left before anything of its
// size is allocated.
class PayloadReader {
public:
    explicit PayloadReader(QByteArrayView bytes)
        : FNext(bytes.data())
        , FEnd(bytes.data() + bytes.size())
    {
    }

    bool AtEnd() const { return FNext == FEnd; }

    template <typename T>
    T Number()
    {
        return qFromBigEndian<T>(Take(sizeof(T)));
    }

    double Float() { return std::bit_cast<double>(Number<quint64>()); }

    // A null text or byte array is written with the length 0xFFFFFFFF.
    QString Text()
    {
        const quint32 size = Number<quint32>();
        if (size == 0xFFFFFFFF)
            return {};
        if (size % 2 != 0)
            Damaged();
        const char *chars = Take(size);
        QString text(qsizetype(size / 2), Qt::Uninitialized);
        qFromBigEndian<char16_t>(chars, text.size(), text.data());
        return text;
    }

    QByteArray Bytes()
    {
        const quint32 size = Number<quint32>();
        if (size == 0xFFFFFFFF)
            return {};
        return QByteArray(Take(size), qsizetype(size));
    }

private:
    const char *Take(quint64 size)
    {
        if (size > quint64(FEnd - FNext))
            Damaged();
        const char *taken = FNext;
        FNext += size;
        return taken;
    }

    const char *FNext;
    const char *FEnd;
};

// Whether the stamp keeps its date and time. A local time in a daylight-saving
// gap does (it is invalid as a stamp but keeps both, as the database gives it).
bool HasWallClock(const QDateTime &stamp)
{
    return stamp.date().isValid() && stamp.time().isValid();
}

void WriteValue(QDataStream &stream, const FieldDef &def, const QVariant &value)
{
    const bool present = !IsNullValue(value);
    stream << quint8(present);
    if (!present)
        return;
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
        stream << qint64(stamp.date().toJulianDay()) << qint32(stamp.time().msecsSinceStartOfDay());
        break;
    }
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic: stream << value.toByteArray(); break;
    default: stream << value.toString(); break;
    }
}

QVariant ReadValue(PayloadReader &payload, FieldType type)
{
    const quint8 present = payload.Number<quint8>();
    if (present > 1)
        Damaged();
    if (!present)
        return {};
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer: return int(payload.Number<qint32>());
    case FieldType::LargeInt: return qlonglong(payload.Number<qint64>());
    case FieldType::Float: return payload.Float();
    case FieldType::Boolean: return payload.Number<quint8>() != 0;
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        const qint64 day = payload.Number<qint64>();
        const qint32 msecs = payload.Number<qint32>();
        // A day far outside the range of a date with time is a valid date
        // but gives no stamp that could be written back.
        const QDateTime stamp(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(msecs));
        if (!HasWallClock(stamp))
            Damaged();
        return stamp;
    }
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic: return payload.Bytes();
    default: return payload.Text();
    }
}

} // namespace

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

void StoredDataSetWriter::WriteValues(const std::vector<QVariant> &values, const std::vector<int> &slots)
{
    for (int i = 0; i < FDefs.Count(); ++i)
        WriteValue(FStream, FDefs.Items(i), values[size_t(slots[size_t(i)])]);
}

void StoredDataSetWriter::AddRow(const DataRow &row, const std::vector<int> &slots)
{
    const bool original = !row.Original.empty();
    FStream << quint8(row.Status) << qint32(row.LogIndex) << quint8(original);
    WriteValues(row.Values, slots);
    if (original)
        WriteValues(row.Original, slots);
}

QByteArray StoredDataSetWriter::Finish()
{
    QByteArray bytes(HeaderSize, '\0');
    std::copy(std::begin(Magic), std::end(Magic), bytes.begin());
    qToBigEndian(FormatVersion, bytes.data() + 4);
    qToBigEndian(quint32(FPayload.size()), bytes.data() + 8);
    qToBigEndian(Checksum(FPayload), bytes.data() + 12);
    return bytes + FPayload;
}

StoredDataSet ReadStoredDataSet(const QByteArray &bytes)
{
    if (bytes.size() < HeaderSize || !bytes.startsWith(QByteArrayView(Magic, 4)))
        Damaged();
    const quint16 version = qFromBigEndian<quint16>(bytes.constData() + 4);
    if (version == 0 || version > FormatVersion)
        throw EDatabaseError(QStringLiteral("{Формат сохранённого набора данных (версия %d) не поддерживается}"),
                             {QString::number(version)});
    const quint32 length = qFromBigEndian<quint32>(bytes.constData() + 8);
    const QByteArrayView payloadBytes = QByteArrayView(bytes).sliced(HeaderSize);
    if (quint32(payloadBytes.size()) != length
        || Checksum(payloadBytes) != qFromBigEndian<quint32>(bytes.constData() + 12))
        Damaged();

    PayloadReader payload(payloadBytes);
    StoredDataSet stored;
    stored.UpdateTable = payload.Text();
    const quint32 fieldCount = payload.Number<quint32>();
    if (fieldCount == 0 || fieldCount > quint32(payloadBytes.size()))
        Damaged();
    for (quint32 i = 0; i < fieldCount; ++i) {
        FieldDef def;
        def.Name = payload.Text();
        const quint8 type = payload.Number<quint8>();
        const qint32 size = payload.Number<qint32>();
        const quint8 required = payload.Number<quint8>();
        def.Origin = payload.Text();
        const quint8 flags = payload.Number<quint8>();
        if (type == 0 || type > quint8(FieldType::Graphic) || size < 0)
            Damaged();
        def.DataType = FieldType(type);
        def.Size = size;
        def.Required = required != 0;
        def.Flags = ProviderFlags::fromInt(flags);
        try {
            stored.Defs.Add(def);
        } catch (const EDatabaseError &) {
            Damaged();
        }
    }
    const quint32 rowCount = payload.Number<quint32>();
    if (rowCount > quint32(payloadBytes.size()))
        Damaged();
    std::vector<FieldType> types;
    types.reserve(fieldCount);
    for (const FieldDef &def : stored.Defs)
        types.push_back(def.DataType);
    auto readValues = [&](std::vector<QVariant> &values) {
        values.reserve(fieldCount);
        for (const FieldType type : types)
            values.push_back(ReadValue(payload, type));
    };
    stored.Rows.reserve(rowCount);
    for (quint32 r = 0; r < rowCount; ++r) {
        StoredRow &row = stored.Rows.emplace_back();
        const quint8 status = payload.Number<quint8>();
        const qint32 logPosition = payload.Number<qint32>();
        const quint8 original = payload.Number<quint8>();
        if (status > quint8(RowStatus::Deleted) || original > 1 ||
            (RowStatus(status) == RowStatus::Unmodified) != (logPosition < 0))
            Damaged();
        row.Status = RowStatus(status);
        row.LogPosition = logPosition;
        readValues(row.Values);
        if (original)
            readValues(row.Original);
    }
    if (!payload.AtEnd())
        Damaged();
    return stored;
}
