#pragma once

#include "platform/dataset/field_defs.h"
#include "platform/dataset/field_list.h"
#include "platform/dataset/reconcile_record.h"
#include "platform/dataset/record_cursor.h"
#include "platform/dataset/row_store.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class DataSetProvider;
class FilterExpression;
class QIODevice;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
enum class LocateOption { CaseInsensitive = 1, PartialKey = 2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(LocateOptions)

// The field of a definition: a picture field for a graphic, a blob field for
// the other blobs, a plain field otherwise; required as the definition says.
std::unique_ptr<Field> NewFieldOf(const FieldDef &def);

// A bookmark names a record for as long as it exists; 0 names none.
using Bookmark = quint64;

using DataSetNotifyEvent = std::function<void(DataSet &)>;
// Whether the record being filtered (read through the fields) passes.
using FilterRecordEvent = std::function<bool(DataSet &)>;

// Handlers a data set calls around its operations. A Before handler that
// raises stops the operation.
struct DataSetEvents {
    DataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    DataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    DataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    DataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    DataSetNotifyEvent BeforeRefresh, AfterRefresh, BeforeExecute, AfterExecute;
    DataSetNotifyEvent BeforeApplyUpdates, AfterApplyUpdates;
    // A new record was inserted or appended: fill its defaults.
    DataSetNotifyEvent OnNewRecord;
    // Fill the calculated fields of the record being calculated.
    DataSetNotifyEvent OnCalcFields;
    // A change the database refused; without a handler the change is skipped.
    ReconcileErrorEvent OnReconcileError;
};

// An in-memory table of typed fields and rows with a cursor: the client data
// set. It opens through a provider on a statement (or CreateDataSet makes it
// empty from its field definitions), keeps every edit in a change log and
// writes the log through its provider with ApplyUpdates.
//
// Its name (objectName) is its table's name and Tag its database code for
// the data layer. Views follow it through the signals, which stay quiet
// between DisableControls and EnableControls.
class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(QObject *owner = nullptr);
    ~DataSet() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }
    DataSetEvents &Events() { return FEvents; }

    // Structure.
    FieldDefList &FieldDefs() { return FFieldDefs; }
    const FieldList &Fields() const { return FFields; }
    int FieldCount() const { return FFields.Count(); }
    Field *FindField(const QString &name) const { return FFields.FindField(name); }
    Field *FieldByName(const QString &name) const { return FFields.FieldByName(name); }
    // Adds a persistent field (only while closed); the data set owns it.
    Field *AddField(std::unique_ptr<Field> field);

    // Opening and closing. Open asks the provider for its rows; CreateDataSet
    // makes an empty data set from the field definitions. Close drops the
    // rows and the change log.
    void Open();
    void CreateDataSet();
    void Close();
    bool Active() const { return FState != DataSetState::Inactive; }
    void SetActive(bool active);
    DataSetState State() const { return FState; }

    // The provider, its name for the data layer, and the statement it runs
    // (empty: the provider's own) with its parameters.
    DataSetProvider *Provider() const { return FProvider; }
    void SetProvider(DataSetProvider *provider) { FProvider = provider; }
    const QString &ProviderName() const { return FProviderName; }
    void SetProviderName(const QString &name) { FProviderName = name; }
    const QString &CommandText() const { return FCommandText; }
    void SetCommandText(const QString &text) { FCommandText = text; }
    const QVariantMap &Params() const { return FParams; }
    void SetParam(const QString &name, const QVariant &value) { FParams.insert(name.toUpper(), value); }
    void ClearParams() { FParams.clear(); }
    // The table the provider writes to, as the last open reported it.
    const QString &UpdateTable() const { return FUpdateTable; }

    // Navigation over the records that pass the filter, in index order.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const { return FCursor.Bof(); }
    bool Eof() const { return FCursor.Eof(); }
    bool IsEmpty() const { return FCursor.Count() == 0; }
    int RecordCount() const { return FCursor.Count(); }
    // 1-based position of the current record; 0 when there is none, -1 while inserting;
    // while all rows are calculated, the number of the row being calculated.
    int RecNo() const;
    void SetRecNo(int recNo);
    Bookmark GetBookmark() const;
    bool BookmarkValid(Bookmark bookmark) const;
    // Raises EDatabaseError when the record is gone or filtered out.
    void GotoBookmark(Bookmark bookmark);
    // Moves to the first record whose key fields (names separated by ";")
    // equal the values (one value, or a QVariantList for several fields).
    bool Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {});
    // The result fields (one value, or a QVariantList) of the first such
    // record, without moving; NULL when there is none.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields) const;
    // A value of the record at a 0-based position, for views.
    QVariant ValueAt(int record, int fieldIndex) const;
    // The bookmark of the record at a 0-based position (0 outside), for views.
    Bookmark BookmarkAt(int record) const;

    // Editing.
    void Append();
    void Insert();
    // Edits the current record; on an empty data set inserts one.
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts a record being edited or inserted.
    void CheckBrowseMode();
    // Removes every record at once, without per-record events; records that
    // came from the provider are logged as deleted.
    void EmptyDataSet();
    bool Modified() const { return FModified; }

    // Filter text (see FilterExpression) and OnFilterRecord both apply while Filtered.
    const QString &Filter() const { return FFilterText; }
    void SetFilter(const QString &text);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool filtered);
    const FilterRecordEvent &OnFilterRecord() const { return FOnFilterRecord; }
    void SetOnFilterRecord(FilterRecordEvent handler);
    // Sort order: field names separated by ";", each ascending.
    const QString &IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString &names);
    // A field's own sort order (names that hold numbers, say), used from the
    // next index change or open; an empty one restores its type's order.
    void SetSortCompare(const QString &fieldName, RecordOrder::ValueCompare compare);

    // Grows with every change of the records, their values, order or
    // filter and of the open state, also while controls are disabled: what
    // is worked out from the records stays right while it stays the same.
    quint64 Revision() const { return FRevision; }

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // The change log and the provider.
    int ChangeCount() const { return FChanges.Count(); }
    UpdateStatus RecordUpdateStatus() const;
    // Writes the logged changes. MaxErrors -1 allows every refusal: what the
    // database accepts stays written; with n >= 0 more than n refusals undo
    // the whole apply. Each refusal goes to OnReconcileError, which decides
    // what becomes of the change; then the apply raises EUpdateRefused with
    // the refusals' texts.
    void ApplyUpdates(int MaxErrors);
    void CancelUpdates();
    // Takes the logged changes as settled without writing them.
    void MergeChangeLog();
    // Reads the rows again; raises while changes are logged.
    void Refresh();
    // Calculates the calculated fields of every row again, each row at its
    // number: a row posted by Append was calculated before it had one.
    void RecalculateRows();
    // Reads the current record again from the database.
    void RefreshRecord();
    // Runs the command text through the provider (a statement without rows).
    void Execute();

    // Binary form (our own versioned format) of the field definitions, the
    // rows and the change log. Loading a damaged form raises and changes nothing.
    QByteArray SaveToBytes();
    void LoadFromBytes(const QByteArray &bytes);
    void SaveToStream(QIODevice &stream);
    void LoadFromStream(QIODevice &stream);

    // For fields.
    const QVariant &ActiveValue(int fieldIndex) const;
    QVariant OldValue(int fieldIndex) const;
    void SetFieldValue(Field &field, const QVariant &value);
    // Runs setFields, which sets fields of the record in hand, calculating
    // the calculated fields once when it returns instead of after every
    // field; they keep their old values while it runs. For filling many
    // fields of a record (an import row), where calculating after each one
    // costs more than the fill.
    void EditFields(const std::function<void()> &setFields);

Q_SIGNALS:
    // Records, their order or the open state changed: show everything again.
    void DataSetChanged();
    // A value of the current record changed; nullptr: the whole record.
    void RecordChanged(Field *field);
    // The current record moved.
    void DataSetScrolled();
    void StateChanged();

private:
    // Puts the data set into a passing state (calculating or filtering) on
    // the values of one row, and back when it goes out of scope.
    class TemporaryState {
    public:
        TemporaryState(DataSet &dataSet, std::vector<QVariant> *calculated);
        TemporaryState(DataSet &dataSet, const PackedRow *filtered);
        ~TemporaryState();
        TemporaryState(const TemporaryState &) = delete;
        TemporaryState &operator=(const TemporaryState &) = delete;

    private:
        TemporaryState(DataSet &dataSet, DataSetState state);

        DataSet &FDataSet;
        DataSetState FState;
        std::vector<QVariant> *FValues;
        const PackedRow *FRow;
    };

    // data_set.cpp
    void SetState(DataSetState state);
    void CheckActive() const;
    void CheckNotBusy() const;
    void BindFields(const FieldDefList &defs);
    void InstallRows(std::vector<PackedRow> rows, const FieldDefList &defs);
    std::vector<int> FieldSlots(const FieldDefList &defs) const;
    void CalculateRow(std::vector<QVariant> &values);
    // CalculateRow on a stored row, through a full copy of its values.
    void CalculateStored(PackedRow &values);
    // The calculation EditFields put off, if one is due.
    void CalculateDue();
    void CalculateAll();
    void Fire(const DataSetNotifyEvent &event);
    void NotifyDataSetChanged();
    void NotifyScrolled();
    void NotifyRecordChanged(Field *field);

    // data_set_navigation.cpp
    bool AcceptRow(DataRow &row);
    void RebuildView(quint64 keepId);
    void CompileFilter();
    void CompileIndex();
    void ScrollTo(int index, bool bof, bool eof);
    // ScrollTo between the scroll events, told to the views.
    void Scroll(int index, bool bof, bool eof);
    int FindRecord(const QString &keyFields, const QVariant &keyValues, LocateOptions options) const;

    // data_set_editing.cpp
    void BeginInsert(bool append);
    void CheckRequired() const;

    // data_set_updates.cpp
    DataSetProvider &CheckProvider() const;
    std::vector<UpdateField> UpdateFields(std::vector<int> &slots) const;
    struct Reconciled {
        ReconcileAction Action;
        QString Message;
        bool Told;
        bool Settled;
    };
    Reconciled Reconcile(DataRow &row, const UpdateError &error, UpdateKind kind,
                         const std::vector<UpdateField> &fields, const std::vector<int> &slots,
                         std::vector<DataRow *> &dropped);
    void OpenFromPacket(DataPacket packet);
    void CompileOrClear();

    int FTag = 0;
    DataSetEvents FEvents;
    FieldDefList FFieldDefs;
    FieldList FFields;
    bool FDefaultFields = false; // the fields were made from the definitions
    bool FHasCalcFields = false;
    RowStore FRows;
    ChangeLog FChanges;
    RecordCursor FCursor;
    RecordOrder FOrder;

    DataSetState FState = DataSetState::Inactive;
    std::vector<QVariant> FEditBuffer;
    DataRow *FEditRow = nullptr;
    int FInsertAt = -1;
    bool FModified = false;
    // The values read and written while calculating a record, and those
    // read while filtering one.
    std::vector<QVariant> *FTempValues = nullptr;
    const PackedRow *FFilterRow = nullptr;
    // 1-based number of the stored row CalculateAll is on, deleted rows not
    // counted; 0 outside it.
    int FCalcRecNo = 0;

    QString FFilterText;
    bool FFiltered = false;
    std::unique_ptr<FilterExpression> FFilterExpression;
    FilterRecordEvent FOnFilterRecord;
    QString FIndexFieldNames;
    QHash<QString, RecordOrder::ValueCompare> FSortCompares;

    quint64 FRevision = 0;
    int FDisableCount = 0;
    // EditFields under way, and whether a field was set in it since the
    // calculated fields were last calculated.
    int FFieldEdits = 0;
    bool FCalculationDue = false;
    bool FChangedWhileDisabled = false;
    bool FBusy = false;

    DataSetProvider *FProvider = nullptr;
    QString FProviderName;
    QString FCommandText;
    QVariantMap FParams;
    QString FUpdateTable;
};
