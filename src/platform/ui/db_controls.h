#pragma once

#include "platform/ui/data_source.h"
#include "platform/ui/field_data_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class DataSetModel;

// The data-aware controls: each shows one field of its data source's current
// record and writes what the user enters into it (see FieldDataLink).

// What every data-aware control has: the link to its field of a data
// source's current record.
class FieldLinkedControl {
public:
    FieldDataLink &DataLink() { return FLink; }
    void SetDataSource(DataSource *source) { FLink.SetDataSource(source); }
    void SetDataField(const QString &fieldName) { FLink.SetFieldName(fieldName); }

protected:
    FieldDataLink FLink;
};

// One line of text. Texts go into the field as they are typed; other types
// as soon as the text converts, and at the latest when the edit loses the
// focus, where a text that does not convert is refused and the field's value
// shows again.
class DBEdit : public QLineEdit, public FieldLinkedControl {
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);

private:
    void ShowField();
    void WriteText(bool finished);
};

// Several lines of text, written into the field as they are typed.
class DBMemo : public QPlainTextEdit, public FieldLinkedControl {
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);

private:
    void ShowField();

    bool FShowing = false;
};

// A check box on a boolean or integer field (1 checked, 0 not; NULL shows unchecked).
class DBCheckBox : public QCheckBox, public FieldLinkedControl {
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);

private:
    void ShowField();
};

// A drop-down list of the records of a list data source: it shows ListField
// and writes the chosen record's KeyField into the data field.
class DBLookupComboBox : public QComboBox, public FieldLinkedControl {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    void SetListSource(DataSource *source);
    void SetKeyField(const QString &fieldName);
    void SetListField(const QString &fieldName);
    // The key of the shown entry (NULL when none).
    QVariant KeyValue() const;

private:
    void LoadList();
    void ShowField();

    QPointer<DataSource> FListSource;
    QString FKeyField;
    QString FListField;
};

// The records of a data source as a list of one field's values; the data
// set's current record is the list's current row, both ways.
class DBLookupListBox : public QListView {
    Q_OBJECT
public:
    explicit DBLookupListBox(QWidget *parent = nullptr);
    void SetDataSource(DataSource *source);
    void SetListField(const QString &fieldName);

private:
    void ShowListField();

    DataSetModel *FModel;
    QString FListField;
};

// The picture of a blob field, scaled into the control keeping its
// proportions. Unless read-only, a double click with the left button loads a
// picture file into the field and one with the right button clears it.
class DBImage : public QWidget, public FieldLinkedControl {
    Q_OBJECT
public:
    explicit DBImage(QWidget *parent = nullptr);
    const QImage &Picture() const { return FPicture; }
    // The file's bytes into the field; false when it cannot be read or written.
    bool LoadPicture(const QString &fileName);
    bool ClearPicture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void ShowField();

    QImage FPicture;
};
