#pragma once

#include "data_test_support.h"

#include "platform/dataset/field_defs.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class TBRSRV;

// A fixture table that lives in a database: the data set's given name, the
// table it reads and the database file.
struct FixtureStoredTable {
    QString Set;
    QString Table;
    QString File;
};
const QList<FixtureStoredTable> &FixtureStoredTables();
const FixtureStoredTable *FindStoredTable(const QString &Set);

// The fixture's databases, built once per build: the databases as a first
// start leaves them, with the rows of catalogue.xml and main_data.xml in the
// stored tables, and beside them the field definitions the database reports
// for each stored table.
QString FixtureTemplateFolder();
// Those field definitions; the in-memory sets take their fields from them.
FieldDefList StoredTableFields(const QString &Set);

// A test's own copy of the fixture's databases in a fresh temporary folder;
// the connection values point at it while it lives.
class FixtureDatabases {
public:
    FixtureDatabases();
    QString Path(const QString &FileName) const { return FFolder.Path(FileName); }
    // The access module for the test user on the copies.
    std::unique_ptr<TBRSRV> Module() const;
    // Runs one statement on the copy of File as SYSDBA and commits.
    void Execute(const QString &File, const QString &Sql, const QVariantList &Params = {});
    // Appends the rows of a further table file (catalogue_roots.xml) to the
    // copies' stored tables, each row with the fields it gives.
    void AppendRows(const QString &FileName);

private:
    // The template comes first: building it points the connection values
    // elsewhere, and the folder then points them at itself.
    QString FSource;
    DataTestFolder FFolder;
};
