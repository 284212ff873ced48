#pragma once

#include <QString>

// A name that goes into SQL text (table, column, generator, savepoint) must be
// a plain identifier: [A-Z_][A-Z0-9_$]* after upper-casing. Dialect 1 cannot
// quote identifiers, so anything else is refused before any SQL is sent.
// Returns the upper-cased name; raises EDatabaseError otherwise.
QString CheckSqlName(const QString &name);
bool IsSqlName(const QString &name);
