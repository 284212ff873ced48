#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class FbTransaction;

// What a provider needs to know of a table: its stored columns (character
// set, computed or not, whether a NULL is refused) and its primary key.
class TableMetadata {
public:
    struct Column {
        int CharSetId = 0;
        bool Computed = false;
        // NOT NULL without a default: a new row must bring a value.
        bool Required = false;
    };

    // Reads the system tables; a table that does not exist has no columns.
    static TableMetadata Read(FbTransaction &transaction, const QString &table);

    bool Exists() const { return !FColumns.isEmpty(); }
    // nullptr when the table has no such column (name in upper case).
    const Column *FindColumn(const QString &name) const;
    const QStringList &PrimaryKey() const { return FPrimaryKey; }

    // Character sets that hold Unicode texts (UNICODE_FSS, UTF8).
    static bool IsUnicodeCharSet(int charSetId) { return charSetId == 3 || charSetId == 4; }

private:
    QHash<QString, Column> FColumns;
    QStringList FPrimaryKey;
};
