/*
 * Damages a database by editing its bytes: the file is read whole, one spot is changed in memory,
 * and everything is written back. The page size read from the header locates that spot, either a
 * free-page bit on page 1 or the first sufficiently long record of a user table. When no spot is
 * found, the file stays unwritten.
 */
#include "common/damaged_database.h"

#include <QFile>
#include <QtEndian>

namespace {

// The on-disk layout of the pages touched here.
constexpr qsizetype PageSizeAt = 16;
constexpr char DataPageType = 5;
constexpr qsizetype DataRelationAt = 20;
constexpr qsizetype DataCountAt = 22;
constexpr qsizetype DataLinesAt = 24;
constexpr quint16 FirstUserRelation = 128;
constexpr qsizetype RecordHeaderSize = 13;
constexpr qsizetype PageInventoryPage = 1;
constexpr qsizetype PageInventoryBitsAt = 28;

quint16 Word(const QByteArray &data, qsizetype at)
{
    return qFromLittleEndian<quint16>(data.constData() + at);
}

void SetWord(QByteArray &data, qsizetype at, quint16 value)
{
    qToLittleEndian(value, data.data() + at);
}

// The offset of the line table entry of the first record worth damaging, -1 when none.
qsizetype FirstRecordLine(const QByteArray &data, qsizetype pageSize)
{
    for (qsizetype page = 0; (page + 1) * pageSize <= data.size(); ++page) {
        const qsizetype start = page * pageSize;
        if (data[start] != DataPageType || Word(data, start + DataRelationAt) < FirstUserRelation)
            continue;
        for (qsizetype line = 0; line < Word(data, start + DataCountAt); ++line) {
            // A line entry has four bytes, the record's offset within the page and then its
            // length, two bytes each.
            const qsizetype entry = start + DataLinesAt + 4 * line;
            // Passes over empty and short entries, so at least five bytes follow the record
            // header.
            if (Word(data, entry + 2) > RecordHeaderSize + 4)
                return entry;
        }
    }
    return -1;
}

bool MarkFreePageUsed(QByteArray &data, qsizetype pageSize)
{
    const qsizetype bits = PageInventoryPage * pageSize + PageInventoryBitsAt;
    for (qsizetype page = PageInventoryPage + 1; (page + 1) * pageSize <= data.size(); ++page) {
        // One bit per page, lowest first, set while the page is free: page 10 is bit 2 of byte 1.
        char &byte = data[bits + page / 8];
        const char free = char(1 << (page % 8));
        if (byte & free) {
            byte = char(byte & ~free);
            return true;
        }
    }
    return false;
}

} // namespace

bool DamageDatabase(const QString &file, DatabaseDamage damage)
{
    QFile database(file);
    if (!database.open(QIODevice::ReadWrite))
        return false;
    QByteArray data = database.readAll();
    if (data.size() < PageSizeAt + 2)
        return false;
    const qsizetype pageSize = Word(data, PageSizeAt);
    if (damage == DatabaseDamage::OrphanPage) {
        if (!MarkFreePageUsed(data, pageSize))
            return false;
    } else {
        const qsizetype entry = FirstRecordLine(data, pageSize);
        if (entry < 0)
            return false;
        // Offsets count from the page start. With 8192-byte pages, entry 16408 lies on the page at
        // 16384, so offset 8000 means byte 24384.
        const qsizetype record = entry - entry % pageSize + Word(data, entry);
        const qsizetype length = Word(data, entry + 2);
        switch (damage) {
        case DatabaseDamage::RecordBody:
            // The replacement is as long as what it replaces, so no later byte moves.
            data.replace(record + RecordHeaderSize, length - RecordHeaderSize, QByteArray(length - RecordHeaderSize, '\x80'));
            break;
        case DatabaseDamage::RecordOverwritten:
            data.replace(record, length, QByteArray(length, '\xff'));
            break;
        default:
            // A record starts after the page header, so a length of one whole page must run past
            // the page's end.
            SetWord(data, entry + 2, quint16(pageSize));
        }
    }
    return database.seek(0) && database.write(data) == data.size();
}

QByteArray PagesPastHeader(const QString &file)
{
    QFile database(file);
    if (!database.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = database.readAll();
    return data.size() < PageSizeAt + 2 ? QByteArray() : data.mid(Word(data, PageSizeAt));
}
