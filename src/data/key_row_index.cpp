/*
 * Answers key lookups from a hash of record positions stamped with the data set's revision. Locate
 * settles a pending edit, then moves to the position Find returns; Find falls back on Rebuild, a
 * full scan, when the hash can't be relied on.
 */
#include "data/key_row_index.h"

#include "platform/dataset/data_set.h"
#include "platform/dataset/field.h"

KeyRowIndex::KeyRowIndex(DataSet &Data, const QString &KeyField)
    : FData(Data)
    , FKeyField(KeyField)
{
}

int KeyRowIndex::KeyFieldIndex() const
{
    return FData.FieldByName(FKeyField)->Index();
}

bool KeyRowIndex::RecordHasKey(int Record, int FieldIndex, qint64 Key) const
{
    const QVariant value = FData.ValueAt(Record, FieldIndex);
    // A null value converts to 0, so without the null test it would match key 0.
    return value.isValid() && !value.isNull() && value.toLongLong() == Key;
}

void KeyRowIndex::Rebuild()
{
    FRecords.clear();
    const int field = KeyFieldIndex();
    for (int record = 0; record < FData.RecordCount(); ++record) {
        const QVariant value = FData.ValueAt(record, field);
        // QHash::insert overwrites, so the contains test is what keeps the first of equal keys.
        if (value.isValid() && !value.isNull() && !FRecords.contains(value.toLongLong()))
            FRecords.insert(value.toLongLong(), record);
    }
    FRevision = FData.Revision();
    FBuilt = true;
}

int KeyRowIndex::Find(qint64 Key)
{
    if (!FData.Active())
        return -1;
    // At an unchanged revision a miss is final and costs no scan.
    if (FBuilt && FRevision == FData.Revision())
        return FRecords.value(Key, -1);
    if (FBuilt) {
        const int record = FRecords.value(Key, -1);
        // FRevision stays old here, so later hits are checked against their rows too, until a
        // Rebuild.
        if (record >= 0 && RecordHasKey(record, KeyFieldIndex(), Key))
            return record;
    }
    Rebuild();
    return FRecords.value(Key, -1);
}

bool KeyRowIndex::Locate(qint64 Key)
{
    // Closed: the data set's own refusal.
    if (!FData.Active())
        return FData.Locate(FKeyField, Key);
    // A pending edit is posted first, which may move or add records.
    FData.CheckBrowseMode();
    const int record = Find(Key);
    if (record < 0)
        return false;
    // Record numbers start at 1: position 0 becomes 1.
    FData.SetRecNo(record + 1);
    return true;
}
