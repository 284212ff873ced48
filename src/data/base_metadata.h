#pragma once

#include <QHash>
#include <QSet>
#include <QString>

class FbTransaction;

// What the system tables of one database say about its user objects, read
// once before the schema steps so that they send only what is missing.
// Names are kept upper-cased, as Firebird stores unquoted names.
class BaseMetadata {
public:
    struct Field {
        QString Source; // the domain, RDB$... for a column with its own type
        int Type = 0;   // RDB$FIELD_TYPE
        int SubType = 0;
        int CharLength = 0;
        bool NotNull = false;
    };

    void Load(FbTransaction &transaction);

    bool HasTable(const QString &table) const;
    // nullptr when the table has no such column.
    const Field *Column(const QString &table, const QString &column) const;
    const Field *Domain(const QString &domain) const;
    bool HasIndex(const QString &name) const;
    bool HasGenerator(const QString &name) const;
    bool HasPrimaryKey(const QString &table) const;
    bool HasTrigger(const QString &name) const;
    bool HasProcedure(const QString &name) const;

    // What the schema steps created or changed since Load.
    void NoteColumn(const QString &table, const QString &column, const Field &field);
    void NoteIndex(const QString &name);
    void NoteGenerator(const QString &name);
    void NotePrimaryKey(const QString &table);
    void NoteTrigger(const QString &name);
    void NoteProcedure(const QString &name);
    void NoteDomain(const QString &name, const Field &field);

private:
    QHash<QString, QHash<QString, Field>> FColumns;
    QHash<QString, Field> FDomains;
    QSet<QString> FIndexes;
    QSet<QString> FGenerators;
    QSet<QString> FPrimaryKeys;
    QSet<QString> FTriggers;
    QSet<QString> FProcedures;
};

// Text types of RDB$FIELD_TYPE.
inline bool IsTextFieldType(int type)
{
    return type == 14 || type == 37;
}
inline constexpr int BlobFieldType = 261;
