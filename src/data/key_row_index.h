#pragma once

#include <QHash>
#include <QString>

class DataSet;

// The positions of a data set's records by an integer key field, for
// lookups that run once per posted row. The hash is made on first use and
// trusted while the data set's revision stays; after a change a hit is
// checked against its row (an edit that keeps the key keeps the hash), and a
// miss or a stale hit makes the hash again. Keys are taken as unique, as a
// primary key is; of equal keys the first record in view order is found.
class KeyRowIndex {
public:
    KeyRowIndex(DataSet &Data, const QString &KeyField);

    // The 0-based position of the record with the key among the visible
    // records; -1 when there is none or the data set is closed.
    int Find(qint64 Key);
    // Moves to that record as DataSet::Locate does; false when there is none.
    bool Locate(qint64 Key);

private:
    int KeyFieldIndex() const;
    bool RecordHasKey(int Record, int FieldIndex, qint64 Key) const;
    void Rebuild();

    DataSet &FData;
    QString FKeyField;
    QHash<qint64, int> FRecords;
    quint64 FRevision = 0;
    bool FBuilt = false;
};
