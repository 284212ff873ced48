/*
 * Reads a table's columns and primary key from Firebird's system tables with two queries in the
 * caller's transaction, then answers column lookups from memory. Names are put in upper case
 * before they are matched, as Firebird stores unquoted names.
 */
#include "platform/dataset/table_metadata.h"

#include "platform/fb/fb_statement.h"

TableMetadata TableMetadata::Read(FbTransaction &transaction, const QString &table)
{
    TableMetadata metadata;
    // The null flag and the default can each sit on the column or on its domain, so both are
    // consulted: NOT NULL with a default on either is not required.
    FbStatement columns(transaction, QStringLiteral(
        "select trim(rf.rdb$field_name), coalesce(f.rdb$character_set_id, 0), "
        "iif(f.rdb$computed_blr is null, 0, 1), "
        "iif(coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0) = 1 "
        "and rf.rdb$default_source is null and f.rdb$default_source is null, 1, 0) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name = ?"));
    columns.SetParam(0, table.toUpper());
    columns.Execute();
    while (columns.Fetch()) {
        Column column;
        column.CharSetId = columns.Value(1).toInt();
        column.Computed = columns.Value(2).toInt() != 0;
        column.Required = columns.Value(3).toInt() != 0;
        metadata.FColumns.insert(columns.Value(0).toString(), column);
    }
    // Ordered by segment position, so a composite key keeps its declared column order; without a
    // primary key the list stays empty.
    FbStatement key(transaction, QStringLiteral(
        "select trim(s.rdb$field_name) from rdb$relation_constraints c "
        "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
        "where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY' "
        "order by s.rdb$field_position"));
    key.SetParam(0, table.toUpper());
    key.Execute();
    while (key.Fetch())
        metadata.FPrimaryKey << key.Value(0).toString();
    return metadata;
}

const TableMetadata::Column *TableMetadata::FindColumn(const QString &name) const
{
    const auto at = FColumns.constFind(name.toUpper());
    // Points into the hash, so it is good only while this object lives unchanged.
    return at == FColumns.constEnd() ? nullptr : &at.value();
}
