#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class DataSet;
class DataSource;
class Field;

// Binds one control to a field of a data source's data set: it tells the
// control when to show the field again, and writes the control's value into
// the field, putting the data set into edit state first. A failure to write
// is shown to the user and leaves the control showing the field.
class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject *owner = nullptr);

    DataSource *GetDataSource() const { return FSource; }
    void SetDataSource(DataSource *source);
    const QString &FieldName() const { return FFieldName; }
    void SetFieldName(const QString &fieldName);
    // The control refuses edits of its own accord.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly);

    DataSet *GetDataSet() const;
    // The bound field of the open data set, nullptr otherwise.
    Field *GetField() const;
    // Whether the control may change the field now.
    bool CanModify() const;
    // Edits the current record and lets write set the field; false when the
    // field cannot be changed or writing failed.
    bool Write(const std::function<void(Field &)> &write);

Q_SIGNALS:
    // The field's value, or whether it can be changed, may be different now.
    void DataChanged();

private:
    QPointer<DataSource> FSource;
    QString FFieldName;
    bool FReadOnly = false;
    bool FWriting = false;
};
