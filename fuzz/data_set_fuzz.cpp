// Feeds arbitrary bytes to the loader of saved data sets. Bytes it accepts
// must give rows that every field can show, that save without error, and
// that load back as the same rows, change log included; the second save
// gives the same bytes as the first. Most inputs get their header's payload
// length and CRC-32 made to fit, so that mutations reach the payload.

#include "platform/dataset/data_set.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QStringList>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <zlib.h>

namespace {

// Every row in natural order: its change state, and per field the value as
// text, its bytes and the value it was loaded with.
QStringList Rows(DataSet &ds)
{
    QStringList rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList row{QString::number(int(ds.RecordUpdateStatus()))};
        for (const auto &field : ds.Fields())
            row << (field->IsNull() ? QStringLiteral("<null>") : field->AsString()) +
                       QString::fromLatin1(field->AsBytes().toHex()) + field->OldValue().toString();
        rows << row.join(QLatin1Char('|'));
    }
    rows << QString::number(ds.ChangeCount());
    return rows;
}

// The saved form's header: "BRDS", version, reserved, payload length and
// CRC-32 of the payload, then the payload.
constexpr qsizetype HeaderSize = 16;

void FitHeader(QByteArray &bytes)
{
    const qsizetype length = bytes.size() - HeaderSize;
    const auto *payload = reinterpret_cast<const Bytef *>(bytes.constData() + HeaderSize);
    qToBigEndian(quint32(length), bytes.data() + 8);
    qToBigEndian(quint32(crc32(0, payload, uInt(length))), bytes.data() + 12);
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // The reserved field's low bit off: the header is made to fit.
    if (bytes.size() >= HeaderSize && !(bytes.at(7) & 1))
        FitHeader(bytes);
    DataSet loaded;
    try {
        loaded.LoadFromBytes(bytes);
    } catch (const EDatabaseError &) {
        return 0; // refused as damaged or of another version
    }
    const QStringList rows = Rows(loaded);
    const QByteArray saved = loaded.SaveToBytes();

    DataSet again;
    again.LoadFromBytes(saved);
    Require(Rows(again) == rows);
    Require(again.SaveToBytes() == saved);

    // The change log came along: cancelling it leaves the same rows in both.
    loaded.CancelUpdates();
    again.CancelUpdates();
    Require(Rows(again) == Rows(loaded));
    return 0;
}
