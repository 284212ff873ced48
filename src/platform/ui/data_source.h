#pragma once

#include <QObject>
#include <QPointer>

class DataSet;
class Field;

// The link between a data set and the controls that show it: it relays the
// data set's notifications while it is enabled, so a control binds to one
// source and several controls follow one data set together.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *owner = nullptr);

    DataSet *GetDataSet() const { return FDataSet; }
    void SetDataSet(DataSet *dataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    // Whether the data set is open and editing or inserting.
    bool Editing() const;

Q_SIGNALS:
    // Records, their order or the open state changed (also when the source
    // gets another data set or is enabled again).
    void DataSetChanged();
    // The current record moved.
    void DataSetScrolled();
    // A value of the current record changed; nullptr: the whole record.
    void RecordChanged(Field *field);
    void StateChanged();
    // Any of the above, as one event: what shows the current record listens here.
    void DataChange(Field *field);

private:
    void Relay(void (DataSource::*signal)());

    QPointer<DataSet> FDataSet;
    bool FEnabled = true;
    QList<QMetaObject::Connection> FConnections;
};
