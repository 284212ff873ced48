#pragma once

#include "platform/dataset/data_set.h"
#include "platform/ui/data_source.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>

#include <functional>
#include <vector>

// A table model over the data set of a data source: one column a field, one
// row a record in the data set's order. Values are read on demand from the
// data set, so no row is copied; the data set's current record is row
// CurrentRow(), and MoveTo moves the data set. A row filter shows a subset of
// the records (then the model keeps the list of their positions).
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataSetModel(QObject *owner = nullptr);

    DataSource *Source() const { return FSource; }
    void SetSource(DataSource *source);
    DataSet *GetDataSet() const;
    Field *FieldAt(int column) const;
    int ColumnOf(const QString &fieldName) const;

    // Which records show; empty: every record. Rerun with ApplyRowFilter.
    using RowFilter = std::function<bool(const DataSet &, int record)>;
    void SetRowFilter(RowFilter filter);
    void ApplyRowFilter();
    bool RowFiltered() const { return bool(FRowFilter); }
    // While the model follows a change, views must not move the data set.
    bool Changing() const { return FChanging; }

    int RecordOf(int row) const;
    int RowOf(int record) const;
    Bookmark BookmarkOf(int row) const;
    // The row of the data set's current record, -1 when it has none or it does not show.
    int CurrentRow() const;
    // Makes the record of the row current (posting a pending edit first);
    // false when it cannot (the failure has been shown to the user).
    bool MoveTo(int row);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
    // The text a value of the field shows in a cell: with the field's display
    // format when it has one.
    static QString DisplayText(const Field &field, const QVariant &value);
    // Turns a text field's stored value into what the grids show (a name
    // stored untranslated shown in the user's language); none by default.
    using ShownTextRule = std::function<QString(const Field &field, const QString &text)>;
    static void SetShownTextRule(ShownTextRule rule);
    // The text an editor of the cell starts from: without the display format,
    // so that it reads back as the value.
    static QString EditText(const Field &field, const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // A column's caption is its field's display label unless one was set here.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;
    // A Boolean field's cells are check boxes: Qt::CheckStateRole, no text,
    // and user-checkable (not text-editable) where the field may change.
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

Q_SIGNALS:
    // The data set's current record is now at this row (-1: none shows).
    void CurrentRowChanged(int row);
    // The records changed (after the rows were announced, before CurrentRowChanged).
    void RecordsChanged();

private:
    // Follows a change of the records: a new field list resets the model;
    // otherwise rows are added or removed at the end and every row is
    // announced as changed, so views keep their columns.
    void Reset();
    void RecordChanged();
    QVariant Value(int row, int column) const;
    // Whether the user may change the field's cells.
    bool Writable(const Field &field) const;

    QPointer<DataSource> FSource;
    RowFilter FRowFilter;
    std::vector<int> FRecords; // with a row filter: the positions of the records shown
    int FRowCount = 0;
    bool FFiltering = false; // FRecords maps the rows
    bool FChanging = false;
    std::vector<const Field *> FFields; // the fields the columns show
    QHash<QString, QString> FCaptions;  // by upper-cased field name
    bool FReadOnly = false;
};
