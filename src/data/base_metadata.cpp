/*
 * Keeps a snapshot of a Firebird database's tables, domains, indexes, generators, keys, triggers
 * and procedures in hashes and sets, and answers questions about them without further queries.
 * Load fills the containers, the lookups search them, and the Note methods write to the same
 * containers, so a change made after Load shows in later answers. Names pass through Key both when
 * stored and when looked up. Until Load or a Note call the object is empty, and the lookups answer
 * false or nullptr.
 */
#include "data/base_metadata.h"

#include "platform/fb/fb_statement.h"

namespace {

// Firebird can return system table names padded with blanks, and callers write names in mixed
// case. Trimming and upper-casing make "parts" and "PARTS   " the same key.
QString Key(const QString &name)
{
    return name.trimmed().toUpper();
}

// Runs a select of names and hands each row to the reader.
template <typename Reader>
void ForEachRow(FbTransaction &transaction, const QString &sql, Reader read)
{
    FbStatement statement(transaction, sql);
    statement.Execute();
    while (statement.Fetch())
        read(statement);
}

QSet<QString> Names(FbTransaction &transaction, const QString &sql)
{
    QSet<QString> names;
    ForEachRow(transaction, sql, [&](FbStatement &row) { names.insert(Key(row.Value(0).toString())); });
    return names;
}

// Takes five neighbouring columns from first on: source, type, subtype, length, not-null flag.
// With first = 2 these are columns 2 to 6. A select that feeds it must keep this order, as nothing
// checks it.
BaseMetadata::Field ReadField(const FbStatement &row, int first)
{
    BaseMetadata::Field field;
    field.Source = Key(row.Value(first).toString());
    field.Type = row.Value(first + 1).toInt();
    field.SubType = row.Value(first + 2).toInt();
    field.CharLength = row.Value(first + 3).toInt();
    field.NotNull = row.Value(first + 4).toInt() == 1;
    return field;
}

} // namespace

// Starting from an empty object drops what the Note methods added earlier. Views and system tables
// are left out of the columns, whereas the index, generator, trigger and procedure selects have no
// such filter.
void BaseMetadata::Load(FbTransaction &transaction)
{
    *this = BaseMetadata();
    // A column is not null through its own flag or its domain's.
    ForEachRow(transaction,
               QStringLiteral("select rf.rdb$relation_name, rf.rdb$field_name, rf.rdb$field_source, f.rdb$field_type, "
                              "f.rdb$field_sub_type, f.rdb$character_length, "
                              "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0) "
                              "from rdb$relation_fields rf "
                              "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                              "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                              "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null"),
               [&](FbStatement &row) {
                   // The subscript creates the table's entry at its first row, and later rows of
                   // that table add to it.
                   FColumns[Key(row.Value(0).toString())].insert(Key(row.Value(1).toString()), ReadField(row, 2));
               });
    // The name is selected twice: column 0 becomes the key, and ReadField, starting at column 1,
    // takes the second copy as Source. A loaded domain thus names itself as its source.
    ForEachRow(transaction,
               QStringLiteral("select rdb$field_name, rdb$field_name, rdb$field_type, rdb$field_sub_type, "
                              "rdb$character_length, coalesce(rdb$null_flag, 0) "
                              "from rdb$fields where coalesce(rdb$system_flag, 0) = 0"),
               [&](FbStatement &row) { FDomains.insert(Key(row.Value(0).toString()), ReadField(row, 1)); });
    FIndexes = Names(transaction, QStringLiteral("select rdb$index_name from rdb$indices"));
    FGenerators = Names(transaction, QStringLiteral("select rdb$generator_name from rdb$generators"));
    // The key is the table's name, not the constraint's, which is what HasPrimaryKey looks up.
    FPrimaryKeys = Names(transaction, QStringLiteral("select rdb$relation_name from rdb$relation_constraints "
                                                     "where rdb$constraint_type = 'PRIMARY KEY'"));
    FTriggers = Names(transaction, QStringLiteral("select rdb$trigger_name from rdb$triggers"));
    FProcedures = Names(transaction, QStringLiteral("select rdb$procedure_name from rdb$procedures"));
}

// A table is known through its columns, so a view answers false after Load.
bool BaseMetadata::HasTable(const QString &table) const
{
    return FColumns.contains(Key(table));
}

// The pointer leads into the hash itself. Use it before the next Load or Note call, which may move
// or replace the entry.
const BaseMetadata::Field *BaseMetadata::Column(const QString &table, const QString &column) const
{
    const auto found = FColumns.constFind(Key(table));
    if (found == FColumns.constEnd())
        return nullptr;
    const auto field = found->constFind(Key(column));
    return field == found->constEnd() ? nullptr : &*field;
}

const BaseMetadata::Field *BaseMetadata::Domain(const QString &domain) const
{
    const auto found = FDomains.constFind(Key(domain));
    return found == FDomains.constEnd() ? nullptr : &*found;
}

bool BaseMetadata::HasIndex(const QString &name) const
{
    return FIndexes.contains(Key(name));
}

bool BaseMetadata::HasGenerator(const QString &name) const
{
    return FGenerators.contains(Key(name));
}

bool BaseMetadata::HasPrimaryKey(const QString &table) const
{
    return FPrimaryKeys.contains(Key(table));
}

bool BaseMetadata::HasTrigger(const QString &name) const
{
    return FTriggers.contains(Key(name));
}

bool BaseMetadata::HasProcedure(const QString &name) const
{
    return FProcedures.contains(Key(name));
}

// Replaces an earlier entry for the same column. For an unknown table it creates the entry, so
// HasTable turns true as well.
void BaseMetadata::NoteColumn(const QString &table, const QString &column, const Field &field)
{
    FColumns[Key(table)].insert(Key(column), field);
}

void BaseMetadata::NoteIndex(const QString &name)
{
    FIndexes.insert(Key(name));
}

void BaseMetadata::NoteGenerator(const QString &name)
{
    FGenerators.insert(Key(name));
}

void BaseMetadata::NotePrimaryKey(const QString &table)
{
    FPrimaryKeys.insert(Key(table));
}

void BaseMetadata::NoteTrigger(const QString &name)
{
    FTriggers.insert(Key(name));
}

void BaseMetadata::NoteProcedure(const QString &name)
{
    FProcedures.insert(Key(name));
}

void BaseMetadata::NoteDomain(const QString &name, const Field &field)
{
    FDomains.insert(Key(name), field);
}
