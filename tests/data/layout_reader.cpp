/*
 * Describes a Firebird database's user objects as text lines, and reads a fixture into lines of
 * the same kind. ReadLayout runs one query after another in the caller's transaction, each
 * statement in its own scope, and appends to a single list that it returns. Tables and indexes
 * arrive as one row per column or segment, so a lambda gathers the rows of one name and writes the
 * line when the name changes. Queries without an order by leave the order of their lines to the
 * server, so a comparison must not depend on it.
 */
#include "layout_reader.h"

#include "common/test_support.h"
#include "platform/fb/fb_statement.h"

namespace {

// Reads five neighbouring columns starting at first, in the order FieldColumns selects them. The
// caller passes the position where that block begins in its own query: 1 for domains, 3 for table
// columns.
QString TypeText(const FbStatement &row, int first)
{
    const int type = row.Value(first).toInt();
    const int subType = row.Value(first + 1).toInt();
    const int scale = row.Value(first + 2).toInt();
    // With scale -2, precision 0 gives NUMERIC(15,2) and precision 9 gives NUMERIC(9,2).
    const int precision = row.Value(first + 3).toInt();
    // The length counts characters, not bytes, so a VARCHAR(40) prints 40 in a multibyte character
    // set too.
    const int length = row.Value(first + 4).toInt();
    // Dialect 1 keeps NUMERIC(15,2) as a scaled double without a precision.
    if (scale < 0)
        return QStringLiteral("NUMERIC(%1,%2)").arg(precision == 0 ? 15 : precision).arg(-scale);
    // A negative scale has already returned, so a scaled number stored as type 8 prints as NUMERIC
    // and not as INTEGER.
    switch (type) {
    case 7:
        return QStringLiteral("SMALLINT");
    case 8:
        return QStringLiteral("INTEGER");
    case 16:
        return QStringLiteral("BIGINT");
    case 27:
        return QStringLiteral("DOUBLE PRECISION");
    case 35:
        return QStringLiteral("TIMESTAMP");
    case 14:
        return QStringLiteral("CHAR(%1)").arg(length);
    case 37:
        return QStringLiteral("VARCHAR(%1)").arg(length);
    case 261:
        return subType == 0 ? QStringLiteral("BLOB") : QStringLiteral("BLOB SUB_TYPE %1").arg(subType);
    default:
        // A code without a case still shows in the layout by its number: 99 would print as TYPE99.
        return QStringLiteral("TYPE%1").arg(type);
    }
}

// Firebird pads system names with blanks. Trimming them lets names be compared with each other and
// joined into a line without gaps.
QString Name(const FbStatement &row, int column)
{
    return row.Value(column).toString().trimmed();
}

// TypeText depends on this order and on there being five columns. A query that selects them from
// position n has its next column at n + 5, hence the null flag at 6 for domains and at 8 for table
// columns. The query must give rdb$fields the alias f.
const QString FieldColumns = QStringLiteral(
    "f.rdb$field_type, f.rdb$field_sub_type, f.rdb$field_scale, f.rdb$field_precision, f.rdb$character_length");

} // namespace

QStringList ReadLayout(FbTransaction &transaction)
{
    QStringList lines;
    {
        // The left join keeps domains that have no character set. Firebird makes a domain named
        // RDB$ and a number for a column declared with a plain type; those are left out here and
        // show as the column's type in the TABLE line. A null system flag counts as a user object.
        FbStatement domains(transaction,
                            QStringLiteral("select f.rdb$field_name, ") + FieldColumns +
                                QStringLiteral(", f.rdb$null_flag, cs.rdb$character_set_name from rdb$fields f "
                                               "left join rdb$character_sets cs on cs.rdb$character_set_id = "
                                               "f.rdb$character_set_id where coalesce(f.rdb$system_flag, 0) = 0 and "
                                               "f.rdb$field_name not starting with 'RDB$' order by 1"));
        domains.Execute();
        while (domains.Fetch()) {
            QString line = QStringLiteral("DOMAIN ") + Name(domains, 0) + QLatin1Char(' ') + TypeText(domains, 1);
            if (domains.Value(6).toInt() == 1)
                line += QStringLiteral(" NOT NULL");
            // The character set is printed for type 37, VARCHAR, alone; a CHAR domain prints
            // without it.
            if (domains.Value(1).toInt() == 37)
                line += QStringLiteral(" CHARACTER SET ") + Name(domains, 7);
            lines << line;
        }
    }
    {
        // The order by is needed for the grouping below: a table whose rows were not adjacent
        // would give several lines. Views have a view_blr and are left out.
        FbStatement columns(transaction,
                            QStringLiteral("select rf.rdb$relation_name, rf.rdb$field_name, rf.rdb$field_source, ") +
                                FieldColumns +
                                QStringLiteral(", rf.rdb$null_flag, f.rdb$null_flag from rdb$relation_fields rf "
                                               "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                                               "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                                               "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null "
                                               "order by rf.rdb$relation_name, rf.rdb$field_position"));
        columns.Execute();
        QString table;
        QStringList fields;
        // Writes the gathered table and empties the field list for the next one. Before the first
        // row the name is still empty, so that call adds no line.
        const auto flush = [&] {
            if (!table.isEmpty())
                lines << QStringLiteral("TABLE ") + table + QStringLiteral(": ") + fields.join(QStringLiteral(", "));
            fields.clear();
        };
        while (columns.Fetch()) {
            if (Name(columns, 0) != table) {
                flush();
                table = Name(columns, 0);
            }
            // A generated source such as RDB$12 says nothing to a reader, so its type is printed,
            // as in "ID INTEGER"; a named domain prints as itself, as in "ID DID".
            const QString source = Name(columns, 2);
            QString field = Name(columns, 1) + QLatin1Char(' ') +
                            (source.startsWith(QLatin1String("RDB$")) ? TypeText(columns, 3) : source);
            // NOT NULL shows where the column adds it to its domain.
            if (columns.Value(8).toInt() == 1 && columns.Value(9).toInt() != 1)
                field += QStringLiteral(" NOT NULL");
            fields << field;
        }
        // No name change follows the last table, so it has to be written here.
        flush();
    }
    {
        FbStatement keys(transaction, QStringLiteral("select rdb$constraint_name, rdb$relation_name from "
                                                     "rdb$relation_constraints where rdb$constraint_type = 'PRIMARY KEY'"));
        keys.Execute();
        while (keys.Fetch())
            lines << QStringLiteral("KEY ") + Name(keys, 0) + QStringLiteral(" ON ") + Name(keys, 1);
    }
    {
        // An index without segment rows drops out through the join. Segments are ordered by
        // position because an index on (A, B) differs from one on (B, A).
        FbStatement indexes(transaction,
                            QStringLiteral("select i.rdb$index_name, i.rdb$relation_name, s.rdb$field_name "
                                           "from rdb$indices i join rdb$index_segments s on s.rdb$index_name = "
                                           "i.rdb$index_name where coalesce(i.rdb$system_flag, 0) = 0 "
                                           "order by i.rdb$index_name, s.rdb$field_position"));
        indexes.Execute();
        QString index;
        QString table;
        QStringList fields;
        const auto flush = [&] {
            if (!index.isEmpty())
                lines << QStringLiteral("INDEX ") + index + QStringLiteral(" ON ") + table + QStringLiteral(" (") +
                             fields.join(QStringLiteral(", ")) + QLatin1Char(')');
            fields.clear();
        };
        while (indexes.Fetch()) {
            if (Name(indexes, 0) != index) {
                flush();
                index = Name(indexes, 0);
                table = Name(indexes, 1);
            }
            fields << Name(indexes, 2);
        }
        // Writes the last index, as for the tables above.
        flush();
    }
    // Each label ends in a blank because the name is appended to it directly.
    const std::pair<QString, QString> names[] = {
        {QStringLiteral("GENERATOR "), QStringLiteral("select rdb$generator_name from rdb$generators "
                                                       "where coalesce(rdb$system_flag, 0) = 0")},
        {QStringLiteral("TRIGGER "), QStringLiteral("select rdb$trigger_name from rdb$triggers "
                                                     "where coalesce(rdb$system_flag, 0) = 0")},
        {QStringLiteral("PROCEDURE "), QStringLiteral("select rdb$procedure_name from rdb$procedures "
                                                       "where coalesce(rdb$system_flag, 0) = 0")}};
    for (const auto &[kind, sql] : names) {
        FbStatement statement(transaction, sql);
        statement.Execute();
        while (statement.Fetch())
            lines << kind + Name(statement, 0);
    }
    return lines;
}

QStringList FixtureLayout(const QString &fixture)
{
    QStringList lines;
    // Splitting at the newline leaves an empty piece after a final newline, which the test for
    // empty lines drops. A carriage return would stay on its line, so fixtures need plain newline
    // endings.
    for (const QString &line : QString::fromUtf8(ReadFixture(fixture)).split(QLatin1Char('\n'))) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    return lines;
}
