#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class DataSet;

// The objects of a list of calculation objects (ID, MAT_NAME) by name,
// compared without regard to case. It belongs to the data set (its child)
// and reads it again after any change, so generated names that no object
// bears cost a hash look-up, not a scan of the catalogue.
class ObjectNameIndex : public QObject {
    Q_OBJECT
public:
    // The index of the data set, made on first use.
    static ObjectNameIndex &Of(DataSet &Objects);
    // The ID of the first object of that name in the list; 0 when none.
    int Find(const QString &Name);

private:
    explicit ObjectNameIndex(DataSet &Objects);
    void Build();

    DataSet &FObjects;
    QHash<QString, int> FIDs;
    bool FStale = true;
};
