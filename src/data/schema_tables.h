#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The layout that the schema steps give one table of a database. A missing
// table is created with every column at once; an existing one gets only the
// columns, domain changes, key, indexes and generator it lacks, each by its
// own statement.
struct SchemaTable {
    struct Change {
        QString Column;
        QString Domain;
    };
    struct Index {
        QString Name;
        QString Columns;
        bool Unique = false;
    };
    struct FollowUp {
        QString Column;
        QString Sql;
    };

    QString Name;
    // "NAME DOMAIN, ..." in the order the columns are added.
    QString Columns;
    // The table comes with the installed database file: it is extended,
    // never created.
    bool Installed = false;
    // Columns that end in another domain than the one they were added with.
    QList<Change> Later;
    bool IdNotNull = false;
    // Primary key "PK_" + Name on ID.
    bool PrimaryKey = false;
    QList<Index> Indexes;
    QString Generator;
    // Right after the table was created.
    QStringList Seed;
    // The NAMEs of seeded rows that are dictionary keys: a new table names
    // them in the user's language.
    QStringList SeedNames;
    // Right after a column was added to an existing table (data of older layouts).
    QList<FollowUp> FollowUps;
    // Right after the generator was created.
    QStringList GeneratorSeed;
    // On every upgrade run.
    QStringList Always;
};

// The tables of each database in the order the steps touch them.
const QList<SchemaTable> &CatalogueTables();
const QList<SchemaTable> &OrdersTables();
const QList<SchemaTable> &PersonalTables();
const QList<SchemaTable> &CuttingTables();
// The orders tables that the login brings up to date.
const SchemaTable &UsersTable();
const SchemaTable &OffersStatTable();

// The domains of every database, each with the statements that define it,
// the later ones tried only when the earlier ones fail.
struct SchemaDomain {
    QString Name;
    QStringList Statements;
};
const QList<SchemaDomain> &SchemaDomains();
