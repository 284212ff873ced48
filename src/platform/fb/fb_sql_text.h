#pragma once

#include <QString>
#include <QStringList>

// Reading SQL text the way Firebird's dialect 1 does: '...' and "..." are both
// string literals, -- and /* */ are comments.

// When a literal or comment starts at position i, the position after it
// (the end of the text when it is not closed); otherwise i.
qsizetype SkipSqlLiteralOrComment(const QString &sql, qsizetype i);

// Named parameters (":name") become "?" for Firebird. Names lists every
// placeholder in order, upper-cased, with an empty entry for a plain "?".
// Statements that define PSQL (CREATE, ALTER, RECREATE, EXECUTE BLOCK) keep
// their text and get no names: there ":name" is a local variable.
struct FbSqlParams {
    QString Sql;
    QStringList Names;
};
FbSqlParams ParseSqlParams(const QString &sql);

// The statements of a script separated by ";" or the terminator that
// "SET TERM <new><old>" switches to; SET TERM itself is not a statement.
// Statements holding nothing but comments are dropped.
QStringList SplitSqlScript(const QString &script);
