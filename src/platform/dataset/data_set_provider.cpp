/*
 * Runs a query to fill a data packet and writes the data set's changes back as generated SQL,
 * within a transaction it does not commit itself. GetRecords marks the columns with an origin and
 * flags that say which may be written, compared or used as a key. ApplyUpdates takes those flags
 * back with the changes and sends each one through ResolveWaiting and Resolve, where AppendWhere
 * builds the condition that finds the row. FetchRow uses the same condition to read one row again.
 * Prepared statements and table metadata are cached in the provider and shared by these paths.
 */
#include "platform/dataset/data_set_provider.h"

#include "platform/dataset/field_value.h"
#include "platform/dataset/table_metadata.h"
#include "platform/errors.h"
#include "platform/fb/fb_error.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <deque>

namespace {

// Prepared statements kept per provider; more distinct texts than this start over.
constexpr int StatementCacheLimit = 64;

// A row another transaction holds is free again within moments when that
// transaction is another user's apply, which commits at once: a change meeting
// it tries again for about half a second before it counts as refused. A
// failed statement leaves nothing behind, so it can simply run again.
constexpr int LockConflictTries = 20;
constexpr int LockConflictPause = 25;

// A text column without a known source, such as an expression, is treated as Unicode. With a
// source, the character set of the stored column decides.
FieldType TypeOf(const FbColumn &column, int charSetId, bool knownCharSet)
{
    const bool unicode = !knownCharSet || TableMetadata::IsUnicodeCharSet(charSetId);
    switch (column.Type) {
    case FbFieldType::SmallInt: return FieldType::SmallInt;
    case FbFieldType::Integer: return FieldType::Integer;
    case FbFieldType::BigInt: return FieldType::LargeInt;
    case FbFieldType::Double: return FieldType::Float;
    case FbFieldType::Timestamp: return FieldType::DateTime;
    case FbFieldType::Text: return unicode ? FieldType::WideString : FieldType::String;
    case FbFieldType::Bytes: return FieldType::Bytes;
    case FbFieldType::TextBlob: return unicode ? FieldType::WideMemo : FieldType::Memo;
    case FbFieldType::Blob: return FieldType::Blob;
    case FbFieldType::Unsupported: break;
    }
    throw EDatabaseError(QStringLiteral("{Столбец %s имеет неподдерживаемый тип}"), {column.Name});
}

// Two columns called NAME followed by a third become NAME, NAME_1 and NAME_2.
QString UniqueName(const QString &name, const FieldDefList &defs)
{
    QString unique = name;
    for (int n = 1; defs.IndexOf(unique) >= 0; ++n)
        unique = name + QLatin1Char('_') + QString::number(n);
    return unique;
}

} // namespace

DataSetProvider::DataSetProvider(FbTransaction &transaction, QObject *owner)
    : QObject(owner)
    , FTransaction(transaction)
{
}

DataSetProvider::~DataSetProvider() = default;

// An empty command text falls back to the provider's own FSQL, which may itself be empty, so
// callers test the result.
QString DataSetProvider::StatementText(const QString &commandText) const
{
    if (commandText.trimmed().isEmpty())
        return FSQL;
    if (!FAllowCommandText)
        throw EDatabaseError(QStringLiteral("{Поставщик данных %s не принимает текст запроса}"), {Name()});
    return commandText;
}

// The entry is a shared pointer, so a returned reference stays good when reading another table
// grows the map. GetRecords relies on this, holding one table while it looks up others. A table is
// read once and then served from the map.
const TableMetadata &DataSetProvider::Metadata(const QString &table)
{
    const QString key = table.toUpper();
    auto at = FMetadata.find(key);
    if (at == FMetadata.end())
        at = FMetadata.insert(key, std::make_shared<TableMetadata>(TableMetadata::Read(FTransaction, key)));
    return *at.value();
}

// The cache owns the statement. When it is full, a new text clears it whole, so a returned
// reference must not be used after a call with a different text.
FbStatement &DataSetProvider::Statement(const QString &sql)
{
    if (auto found = FStatements.value(sql))
        return *found;
    if (FStatements.size() >= StatementCacheLimit)
        FStatements.clear();
    auto statement = std::make_shared<FbStatement>(FTransaction, sql);
    FStatements.insert(sql, statement);
    return *statement;
}

// params[i] belongs to the i-th question mark of the text. The entries are pointers, and the
// values behind them must live until Execute.
FbStatement &DataSetProvider::Run(const QString &sql, const Params &params)
{
    FbStatement &statement = Statement(sql);
    for (size_t i = 0; i < params.size(); ++i)
        statement.SetParam(int(i), *params[i]);
    statement.Execute();
    return statement;
}

void DataSetProvider::BindParams(FbStatement &statement, const QVariantMap &params) const
{
    // The statement may come from the cache with the values of an earlier run, which must not leak
    // into this one.
    statement.ClearParams();
    for (int i = 0; i < statement.ParamCount(); ++i) {
        const QString name = statement.ParamName(i);
        if (name.isEmpty())
            continue;
        // A value given with the call goes before the provider's own of the same name. A name
        // found in neither stays as ClearParams left it.
        if (params.contains(name))
            statement.SetParam(i, params.value(name));
        else if (FParams.contains(name))
            statement.SetParam(i, FParams.value(name));
    }
}

// A table named on the provider wins. Otherwise the columns of the query must all come from one
// table, leaving aside those without one: a join of two tables gives an empty name, and its
// changes cannot be applied.
QString DataSetProvider::UpdateTable(const QString &commandText)
{
    const QString named = FUpdateTableName.trimmed().toUpper();
    if (!named.isEmpty())
        return named;
    const QString sql = StatementText(commandText);
    if (sql.trimmed().isEmpty())
        return QString();
    // Prepared once and kept, so GetRecords and every apply share it.
    const FbStatement &statement = Statement(sql);
    QSet<QString> relations;
    for (int i = 0; i < statement.ColumnCount(); ++i)
        if (!statement.Column(i).Relation.isEmpty())
            relations.insert(statement.Column(i).Relation.toUpper());
    return relations.size() == 1 ? *relations.begin() : QString();
}

QString DataSetProvider::CheckedUpdateTable(const QString &dataSetTable, const QString &commandText)
{
    const QString table = UpdateTable(commandText);
    if (table.isEmpty() || dataSetTable.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("{Не определена таблица для сохранения изменений поставщика %s}"), {Name()});
    // The data set remembers the table it was loaded from. A difference means the query or the
    // provider has changed since, and its changes would go to the wrong table.
    if (dataSetTable.trimmed().toUpper() != table)
        throw EDatabaseError(
            QStringLiteral("{Изменения набора данных относятся к таблице %s, а поставщик данных %s сохраняет в таблицу %s}"),
            {dataSetTable, Name(), table});
    // The name becomes part of the SQL text, where a parameter cannot stand, so its form is
    // checked first.
    return CheckSqlName(table);
}

DataPacket DataSetProvider::GetRecords(const QString &commandText, const QVariantMap &params)
{
    const QString sql = StatementText(commandText);
    if (sql.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("{У поставщика данных %s нет текста запроса}"), {Name()});
    FbStatement &statement = Statement(sql);
    BindParams(statement, params);
    statement.Execute();

    DataPacket packet;
    // Asks for the same text, so the cache returns the statement that was just executed and does
    // not clear it.
    packet.UpdateTable = UpdateTable(commandText);
    const TableMetadata *table = packet.UpdateTable.isEmpty() ? nullptr : &Metadata(packet.UpdateTable);
    QStringList keys;
    for (const QString &key : FKeyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys << key.trimmed().toUpper();
    // Key fields set on the provider replace the primary key of the table; they are not added to
    // it.
    if (keys.isEmpty() && table)
        keys = table->PrimaryKey();

    for (int i = 0; i < statement.ColumnCount(); ++i) {
        const FbColumn &column = statement.Column(i);
        const QString relation = column.Relation.toUpper();
        // For "select NAME as TITLE" the origin is NAME, which the updates use, while the field
        // itself is called TITLE.
        const QString origin = (column.FieldName.isEmpty() ? column.Name : column.FieldName).toUpper();
        const TableMetadata::Column *source = relation.isEmpty() ? nullptr : Metadata(relation).FindColumn(origin);
        // A column is written when it is a stored column of the update table.
        const bool fromTable = table && (relation.isEmpty() || relation == packet.UpdateTable);
        const TableMetadata::Column *target = fromTable ? table->FindColumn(origin) : nullptr;
        // Computed columns are left out because the database fills them itself. Without an origin
        // the field is shown but never written.
        const bool written = target && !target->Computed && IsSqlName(origin);

        FieldDef def;
        def.Name = UniqueName(column.Name, packet.Defs);
        def.DataType = TypeOf(column, source ? source->CharSetId : 0, source != nullptr);
        if (def.DataType == FieldType::Blob && FPictureColumns.contains(relation + QLatin1Char('.') + origin))
            def.DataType = FieldType::Graphic;
        def.Size = column.Size;
        // Only a written column can be required: demanding a value that would not be saved makes
        // no sense.
        def.Required = written && target->Required;
        def.Origin = written ? origin : QString();
        def.Flags = {};
        if (written) {
            def.Flags |= ProviderFlag::InUpdate;
            // Blobs and the columns listed in FUncompared are still written, but do not help to
            // find the row.
            if (!IsBlobType(def.DataType) && !FUncompared.contains(origin))
                def.Flags |= ProviderFlag::InWhere;
            if (keys.contains(origin))
                def.Flags |= ProviderFlag::InKey;
        }
        packet.Defs.Add(def);
    }

    const int columns = statement.ColumnCount();
    while (statement.Fetch()) {
        std::vector<QVariant> row(static_cast<size_t>(columns));
        for (int i = 0; i < columns; ++i)
            row[size_t(i)] = statement.Value(i);
        packet.Rows.emplace_back(std::move(row));
    }
    return packet;
}

// Prepares a statement of its own outside the cache, so the text takes no place there. The handler
// runs only after the statement has succeeded.
void DataSetProvider::Execute(const QString &commandText, const QVariantMap &params)
{
    FbStatement statement(FTransaction, StatementText(commandText));
    BindParams(statement, params);
    statement.Execute();
    if (FAfterExecute)
        FAfterExecute(*this);
}

// Adds a condition from the old values of the fields that carry the given flag. The vectors run in
// parallel, and parameters are appended in the order of the question marks, after those already in
// the list. The bounds belong to the caller, since the list points into them until the statement
// has run.
void DataSetProvider::AppendWhere(QString &sql, const std::vector<UpdateField> &fields,
                                  const std::vector<QVariant> &oldValues, ProviderFlag by, Params &params,
                                  std::deque<QVariant> &bounds, const QString &table) const
{
    bool first = true;
    for (size_t i = 0; i < fields.size(); ++i) {
        const UpdateField &field = fields[i];
        if (!field.Flags.testFlag(by) || field.Origin.isEmpty() || IsBlobType(field.DataType))
            continue;
        sql += first ? QLatin1String(" where ") : QLatin1String(" and ");
        first = false;
        sql += field.Origin;
        // In SQL a comparison with null is never true, so "= ?" would not find the row. This
        // branch adds no parameter.
        if (IsNullValue(oldValues[i])) {
            sql += QLatin1String(" is null");
        } else if (field.DataType == FieldType::DateTime) {
            // A moment comes to the data set to the millisecond; the database
            // may keep a finer one within that millisecond.
            sql += QLatin1String(" >= ? and ") + field.Origin + QLatin1String(" < ?");
            // An old value of 10:15:30.123 is searched as at least .123 and below .124. The upper
            // bound is kept in a deque because its push_back leaves earlier elements in place; a
            // vector could move them and break the pointers.
            bounds.push_back(oldValues[i].toDateTime().addMSecs(1));
            params.push_back(&oldValues[i]);
            params.push_back(&bounds.back());
        } else {
            sql += QLatin1String(" = ?");
            params.push_back(&oldValues[i]);
        }
    }
    // No condition was added, and the statement would hit the whole table, so it must not run.
    if (first) {
        if (by == ProviderFlag::InKey)
            throw EDatabaseError(QStringLiteral("{Для таблицы %s не заданы ключевые поля}"), {table});
        throw EDatabaseError(QStringLiteral("{Нет полей, по которым можно найти запись таблицы %s}"), {table});
    }
}

void DataSetProvider::SetParentRow(const QString &column, const QString &table, const QString &key)
{
    FParent = {CheckSqlName(column.toUpper()), CheckSqlName(table.toUpper()), CheckSqlName(key.toUpper())};
}

// Looks for the row that the new value of the parent column refers to. True also when there is
// nothing to check: no parent set, a delete, the column absent or its new value null.
bool DataSetProvider::ParentExists(const std::vector<UpdateField> &fields, const RowUpdate &update)
{
    if (FParent.Table.isEmpty() || update.Kind == UpdateKind::Delete)
        return true;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].Origin.compare(FParent.Column, Qt::CaseInsensitive) != 0 || IsNullValue(update.NewValues[i]))
            continue;
        FbStatement &statement = Run(QStringLiteral("select 1 from %1 where %2 = ?").arg(FParent.Table, FParent.Key),
                                     {&update.NewValues[i]});
        const bool found = statement.Fetch();
        // Only one row is fetched, so the cursor is closed by hand before the cached statement is
        // run again.
        statement.Close();
        return found;
    }
    return true;
}

// By key alone, another user's change to other columns goes unnoticed. Otherwise the InWhere
// columns are compared too, and a row changed there is no longer found.
ProviderFlag DataSetProvider::UpdateBy() const
{
    return FUpdateMode == UpdateWhere::KeyOnly ? ProviderFlag::InKey : ProviderFlag::InWhere;
}

// Writes one change; false when an UPDATE or DELETE found no row.
bool DataSetProvider::Resolve(const QString &table, const std::vector<UpdateField> &fields, const RowUpdate &update,
                              QString &sql)
{
    Params params;
    std::deque<QVariant> bounds;
    // The text is built in the caller's string, so ApplyUpdates can still report it when an
    // exception leaves this method. A retry starts it afresh.
    sql.clear();
    sql.reserve(128);
    auto written = [&fields](size_t i) {
        return fields[i].Flags.testFlag(ProviderFlag::InUpdate) && !fields[i].Origin.isEmpty();
    };
    switch (update.Kind) {
    case UpdateKind::Insert: {
        QString marks;
        sql += QLatin1String("insert into ") + table;
        for (size_t i = 0; i < fields.size(); ++i) {
            // Null values are left out, so the column default of the database applies. With values
            // for two columns the text reads "insert into T (A, B) values (?, ?)", with none
            // "insert into T default values".
            if (!written(i) || IsNullValue(update.NewValues[i]))
                continue;
            sql += params.empty() ? QLatin1String(" (") : QLatin1String(", ");
            sql += fields[i].Origin;
            marks += params.empty() ? QLatin1String("?") : QLatin1String(", ?");
            params.push_back(&update.NewValues[i]);
        }
        sql += params.empty() ? QStringLiteral(" default values") : QLatin1String(") values (") + marks + QLatin1Char(')');
        break;
    }
    case UpdateKind::Modify:
        sql += QLatin1String("update ") + table;
        for (size_t i = 0; i < fields.size(); ++i) {
            // Only changed columns are set, so another user's change to a different column is not
            // overwritten.
            if (!written(i) || !ValueChanged(update.OldValues[i], update.NewValues[i]))
                continue;
            sql += params.empty() ? QLatin1String(" set ") : QLatin1String(", ");
            sql += fields[i].Origin + QLatin1String(" = ?");
            params.push_back(&update.NewValues[i]);
        }
        // Nothing to store, for instance when only unwritten fields changed. The change counts as
        // applied without any SQL.
        if (params.empty())
            return true;
        // The condition has to come after the set list, because its parameters follow those of the
        // new values.
        AppendWhere(sql, fields, update.OldValues, UpdateBy(), params, bounds, table);
        break;
    case UpdateKind::Delete:
        sql += QLatin1String("delete from ") + table;
        AppendWhere(sql, fields, update.OldValues, UpdateBy(), params, bounds, table);
        break;
    }
    // A missing parent is reported like a missing row: the statement is not run, and ApplyUpdates
    // records the change as an error.
    if (!ParentExists(fields, update))
        return false;
    FbStatement &statement = Run(sql, params);
    return update.Kind == UpdateKind::Insert || statement.RowsAffected() > 0;
}

// Repeats Resolve only on a lock conflict; other exceptions pass at once. After the 20th try the
// conflict is rethrown without a pause, so the waiting adds up to 19 times 25, or 475
// milliseconds, and blocks the calling thread.
bool DataSetProvider::ResolveWaiting(const QString &table, const std::vector<UpdateField> &fields,
                                     const RowUpdate &update, QString &sql)
{
    for (int tries = 1;; ++tries) {
        try {
            return Resolve(table, fields, update, sql);
        } catch (const EFbLockConflict &) {
            if (tries == LockConflictTries)
                throw;
            QThread::msleep(LockConflictPause);
        }
    }
}

// With maxErrors of 0 or more the changes stand or fall together: 0 undoes them all at the first
// error, 2 at the third. A negative value uses no savepoint, tries each change and keeps those
// that succeed. Refused changes are returned in the result; an undefined table or a bad name
// raises before anything is written.
UpdateResult DataSetProvider::ApplyUpdates(const UpdateRequest &request, int maxErrors)
{
    const QString table = CheckedUpdateTable(request.TableName, request.CommandText);
    for (const UpdateField &field : request.Fields)
        if (!field.Origin.isEmpty())
            CheckSqlName(field.Origin);

    UpdateResult result;
    result.Applied.assign(request.Updates.size(), false);
    const bool allOrNothing = maxErrors >= 0;
    const QString savepoint = QStringLiteral("BRELMOX_APPLY");
    if (allOrNothing) {
        // A savepoint needs a running transaction.
        FTransaction.EnsureActive();
        FTransaction.SetSavepoint(savepoint);
    }
    for (size_t i = 0; i < request.Updates.size(); ++i) {
        QString sqlText;
        UpdateError error;
        error.Index = int(i);
        try {
            // Called inside the try block, so an exception from the handler refuses this one
            // change like an error of the database.
            if (FBeforeUpdateRecord)
                FBeforeUpdateRecord(*this, request.Fields, request.Updates[i]);
            if (ResolveWaiting(table, request.Fields, request.Updates[i], sqlText)) {
                result.Applied[i] = true;
                continue;
            }
            error.Message = QStringLiteral("{Запись не найдена или изменена другим пользователем}");
        } catch (const EFbError &e) {
            error.Message = e.Message();
            error.ErrorCode = e.SqlCode();
            error.LockConflict = dynamic_cast<const EFbLockConflict *>(&e) != nullptr;
        } catch (const Exception &e) {
            error.Message = e.Message();
        }
        error.Context = sqlText;
        result.Errors.push_back(error);
        if (allOrNothing && int(result.Errors.size()) > maxErrors)
            break;
    }
    if (allOrNothing) {
        if (int(result.Errors.size()) > maxErrors) {
            // Undoes the changes of this call and leaves earlier work of the transaction alone.
            // The Applied marks are cleared to match, while the errors stay for the caller. The
            // savepoint still exists after the rollback, so it is released in both cases.
            FTransaction.RollbackToSavepoint(savepoint);
            result.Applied.assign(request.Updates.size(), false);
            result.RolledBack = true;
        }
        FTransaction.ReleaseSavepoint(savepoint);
    }
    if (!result.RolledBack && FAfterApplyUpdates)
        FAfterApplyUpdates(*this);
    return result;
}

// Reads the current values of one row. Gives nothing when no field has an origin or the row is not
// found.
std::optional<std::vector<QVariant>> DataSetProvider::FetchRow(const QString &table, const QString &commandText,
                                                               const std::vector<UpdateField> &fields,
                                                               const std::vector<QVariant> &oldValues)
{
    const QString name = CheckedUpdateTable(table, commandText);
    QStringList columns;
    std::vector<size_t> read;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].Origin.isEmpty())
            continue;
        columns << CheckSqlName(fields[i].Origin);
        read.push_back(i);
    }
    if (columns.isEmpty())
        return std::nullopt;
    // The row is found by its key wherever there is one, so a row that
    // another user changed is still found.
    const bool keyed = std::any_of(fields.begin(), fields.end(),
                                   [](const UpdateField &field) { return field.Flags.testFlag(ProviderFlag::InKey); });
    Params params;
    QString sql = QStringLiteral("select %1 from %2").arg(columns.join(QStringLiteral(", ")), name);
    std::deque<QVariant> bounds;
    AppendWhere(sql, fields, oldValues, keyed ? ProviderFlag::InKey : ProviderFlag::InWhere, params, bounds, name);
    FbStatement &statement = Run(sql, params);
    if (!statement.Fetch())
        return std::nullopt;
    // Starts from the old values, so fields without an origin keep theirs. If only the fields 0
    // and 2 have one, read is {0, 2} and the second result column goes to values[2].
    std::vector<QVariant> values = oldValues;
    for (size_t c = 0; c < read.size(); ++c)
        values[read[c]] = statement.Value(int(c));
    statement.Close();
    return values;
}
