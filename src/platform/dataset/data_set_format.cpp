#include "platform/dataset/data_set_format.h"

#include "platform/dataset/field_value.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QIODevice>
#include <QtEndian>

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

quint32 Checksum(const QByteArray &bytes)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// Reads a text or byte array after checking that its length fits in what is
// left, so that a damaged length costs no allocation of its size.
template <typename T>
void ReadSized(QDataStream &stream, T &value)
{
    QIODevice *device = stream.device();
    char length[4];
    if (device->peek(length, 4) == 4) {
        const quint32 size = qFromBigEndian<quint32>(length);
        if (size != 0xFFFFFFFF && qint64(size) > device->bytesAvailable() - 4)
            Damaged();
    }
    stream >> value;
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

QVariant ReadValue(QDataStream &stream, FieldType type)
{
    quint8 present = 0;
    stream >> present;
    if (present > 1)
        Damaged();
    if (!present)
        return {};
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer: {
        qint32 number = 0;
        stream >> number;
        return int(number);
    }
    case FieldType::LargeInt: {
        qint64 number = 0;
        stream >> number;
        return qlonglong(number);
    }
    case FieldType::Float: {
        double number = 0;
        stream >> number;
        return number;
    }
    case FieldType::Boolean: {
        quint8 flag = 0;
        stream >> flag;
        return flag != 0;
    }
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        qint64 day = 0;
        qint32 msecs = 0;
        stream >> day >> msecs;
        // A day far outside the range of a date with time is a valid date
        // but gives no stamp that could be written back.
        const QDateTime stamp(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(msecs));
        if (!HasWallClock(stamp))
            Damaged();
        return stamp;
    }
    case FieldType::Bytes:
    case FieldType::Blob:
    case FieldType::Graphic: {
        QByteArray bytes;
        ReadSized(stream, bytes);
        return bytes;
    }
    default: {
        QString text;
        ReadSized(stream, text);
        return text;
    }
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
    const QByteArray payload = bytes.mid(HeaderSize);
    if (quint32(payload.size()) != length || Checksum(payload) != qFromBigEndian<quint32>(bytes.constData() + 12))
        Damaged();

    QDataStream stream(payload);
    stream.setVersion(StreamVersion);
    StoredDataSet stored;
    quint32 fieldCount = 0;
    ReadSized(stream, stored.UpdateTable);
    stream >> fieldCount;
    if (stream.status() != QDataStream::Ok || fieldCount == 0 || fieldCount > quint32(payload.size()))
        Damaged();
    for (quint32 i = 0; i < fieldCount; ++i) {
        FieldDef def;
        quint8 type = 0;
        qint32 size = 0;
        quint8 required = 0;
        quint8 flags = 0;
        ReadSized(stream, def.Name);
        stream >> type >> size >> required;
        ReadSized(stream, def.Origin);
        stream >> flags;
        if (stream.status() != QDataStream::Ok || type == 0 || type > quint8(FieldType::Graphic) || size < 0)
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
    quint32 rowCount = 0;
    stream >> rowCount;
    if (stream.status() != QDataStream::Ok || rowCount > quint32(payload.size()))
        Damaged();
    stored.Rows.reserve(rowCount);
    auto readValues = [&](std::vector<QVariant> &values) {
        values.reserve(fieldCount);
        for (const FieldDef &def : stored.Defs)
            values.push_back(ReadValue(stream, def.DataType));
    };
    for (quint32 r = 0; r < rowCount; ++r) {
        StoredRow row;
        quint8 status = 0;
        qint32 logPosition = -1;
        quint8 original = 0;
        stream >> status >> logPosition >> original;
        if (status > quint8(RowStatus::Deleted) || original > 1 ||
            (RowStatus(status) == RowStatus::Unmodified) != (logPosition < 0))
            Damaged();
        row.Status = RowStatus(status);
        row.LogPosition = logPosition;
        readValues(row.Values);
        if (original)
            readValues(row.Original);
        if (stream.status() != QDataStream::Ok)
            Damaged();
        stored.Rows.push_back(std::move(row));
    }
    if (!stream.atEnd())
        Damaged();
    return stored;
}
