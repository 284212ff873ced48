#pragma once

#include "platform/dataset/data_packet.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FbStatement;
class FbTransaction;
class TableMetadata;

// How UPDATE and DELETE find their row: by the values the row was loaded with
// in every field that can be compared (a NULL as IS NULL, no blobs), or by
// the key fields alone.
enum class UpdateWhere { All, KeyOnly };

// Reads the rows of a SELECT for data sets and writes their logged changes
// back as INSERT, UPDATE and DELETE on one table.
//
// The table to update is the one every column of the statement comes from,
// or UpdateTableName where the statement joins or unions tables; the provider
// alone decides it, and refuses changes of a data set that names another
// table (one loaded from a file, say). A column is
// written when it is a stored column of that table (expressions and other
// tables' columns are read only); the key is the table's primary key unless
// KeyFields names other columns. Values always travel as parameters, and
// every name built into SQL is a checked identifier.
//
// Statements run in the given transaction and are not committed here: the
// AfterApplyUpdates handler commits (the data layer installs one per database).
class DataSetProvider : public QObject {
    Q_OBJECT
public:
    explicit DataSetProvider(FbTransaction &transaction, QObject *owner = nullptr);
    ~DataSetProvider() override;

    QString Name() const { return objectName(); }
    void SetName(const QString &name) { setObjectName(name); }
    FbTransaction &Transaction() const { return FTransaction; }

    // The provider's own statement; a data set's command text replaces it
    // when AllowCommandText is set.
    const QString &SQL() const { return FSQL; }
    void SetSQL(const QString &sql) { FSQL = sql; }
    bool AllowCommandText() const { return FAllowCommandText; }
    void SetAllowCommandText(bool allow) { FAllowCommandText = allow; }
    UpdateWhere UpdateMode() const { return FUpdateMode; }
    void SetUpdateMode(UpdateWhere mode) { FUpdateMode = mode; }
    const QString &UpdateTableName() const { return FUpdateTableName; }
    void SetUpdateTableName(const QString &table) { FUpdateTableName = table; }
    // Values of the statement's named parameters (upper case, without the
    // colon) for data sets that do not give them: one prepared statement
    // then serves every value.
    void SetParam(const QString &name, const QVariant &value) { FParams.insert(name.toUpper(), value); }
    // Key columns separated by ";"; empty: the table's primary key.
    const QString &KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString &fields) { FKeyFields = fields; }
    // Blob columns that hold pictures, as "TABLE.COLUMN" in upper case: their
    // fields come as graphic fields, whatever the statement calls them.
    void SetPictureColumns(QSet<QString> columns) { FPictureColumns = std::move(columns); }
    // Columns (upper case) that the table's triggers or the program's own
    // statements change behind the data sets: an update does not find its
    // row by them, so such a change is no refusal.
    void SetUncomparedColumns(QSet<QString> columns) { FUncompared = std::move(columns); }
    // Rows that belong to a row of another table (Column holds that row's
    // Key): an insert or update whose parent row is gone finds no row, so no
    // row is stored without its parent. Names are checked.
    void SetParentRow(const QString &column, const QString &table, const QString &key);

    using ProviderEvent = std::function<void(DataSetProvider &)>;
    const ProviderEvent &AfterApplyUpdates() const { return FAfterApplyUpdates; }
    void SetAfterApplyUpdates(ProviderEvent handler) { FAfterApplyUpdates = std::move(handler); }
    // Before each logged change is written; a handler that raises refuses
    // that change like the database would.
    using UpdateRecordEvent =
        std::function<void(DataSetProvider &, const std::vector<UpdateField> &fields, const RowUpdate &update)>;
    const UpdateRecordEvent &BeforeUpdateRecord() const { return FBeforeUpdateRecord; }
    void SetBeforeUpdateRecord(UpdateRecordEvent handler) { FBeforeUpdateRecord = std::move(handler); }
    const ProviderEvent &AfterExecute() const { return FAfterExecute; }
    void SetAfterExecute(ProviderEvent handler) { FAfterExecute = std::move(handler); }

    // The rows of the statement with their field definitions. Parameters go
    // by name (upper case, without the colon).
    DataPacket GetRecords(const QString &commandText, const QVariantMap &params);
    // Runs the statement for its effect.
    void Execute(const QString &commandText, const QVariantMap &params);
    // The table that changes of the statement's rows go to: UpdateTableName,
    // else the one table every column comes from; empty when there is none.
    QString UpdateTable(const QString &commandText);
    // Writes the changes in order. MaxErrors -1 lets every change the
    // database accepts stand; with n >= 0 more than n refusals roll all of
    // this apply back (and stop it). AfterApplyUpdates runs unless rolled
    // back; when it raises, the error goes to the caller and the data set
    // keeps its change log (the transaction is the caller's to roll back).
    UpdateResult ApplyUpdates(const UpdateRequest &request, int maxErrors);
    // The database's current values of a row, found as an update finds it
    // from the values it was loaded with; nullopt when it is gone. Fields the
    // table does not hold keep those values. The table and command text are
    // the data set's, checked as ApplyUpdates checks them.
    std::optional<std::vector<QVariant>> FetchRow(const QString &table, const QString &commandText,
                                                  const std::vector<UpdateField> &fields,
                                                  const std::vector<QVariant> &oldValues);

private:
    QString StatementText(const QString &commandText) const;
    // The update table of the command text; raises when it or the data
    // set's table is missing, or when they differ.
    QString CheckedUpdateTable(const QString &dataSetTable, const QString &commandText);
    const TableMetadata &Metadata(const QString &table);
    FbStatement &Statement(const QString &sql);
    void BindParams(FbStatement &statement, const QVariantMap &params) const;
    // False when the change names a parent row that does not exist.
    bool ParentExists(const std::vector<UpdateField> &fields, const RowUpdate &update);
    bool Resolve(const QString &table, const std::vector<UpdateField> &fields, const RowUpdate &update,
                 QString &sql);
    // Resolve, waiting a moment for a row that another transaction holds.
    bool ResolveWaiting(const QString &table, const std::vector<UpdateField> &fields, const RowUpdate &update,
                        QString &sql);
    using Params = std::vector<const QVariant *>;
    // The cached statement for sql, executed with positional parameters.
    FbStatement &Run(const QString &sql, const Params &params);
    ProviderFlag UpdateBy() const;
    // The conditions that find a row by the values it was loaded with;
    // bounds keeps values the conditions make, as long as params.
    void AppendWhere(QString &sql, const std::vector<UpdateField> &fields, const std::vector<QVariant> &oldValues,
                     ProviderFlag by, Params &params, std::deque<QVariant> &bounds, const QString &table) const;

    FbTransaction &FTransaction;
    QString FSQL;
    bool FAllowCommandText = true;
    UpdateWhere FUpdateMode = UpdateWhere::All;
    QString FUpdateTableName;
    QString FKeyFields;
    QSet<QString> FPictureColumns;
    QSet<QString> FUncompared;
    struct ParentRow {
        QString Column;
        QString Table;
        QString Key;
    } FParent;
    QVariantMap FParams;
    UpdateRecordEvent FBeforeUpdateRecord;
    ProviderEvent FAfterApplyUpdates;
    ProviderEvent FAfterExecute;
    QHash<QString, std::shared_ptr<TableMetadata>> FMetadata;
    QHash<QString, std::shared_ptr<FbStatement>> FStatements;
};
