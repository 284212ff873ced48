/*
 * Builds the databases of the calculation tests from XML fixture files and gives each test fixture
 * its own copy. BuildTemplate starts databases in a scratch folder, replaces the rows of the
 * listed tables with those of the XML files, commits, and copies the database files into a
 * template folder that also holds a field layout per stored set. FixtureTemplateFolder supplies
 * that folder. A FixtureDatabases copies the template's databases to its own folder, where Execute
 * and AppendRows may change them; the template itself must stay unchanged, since later copies and
 * StoredTableFields depend on it.
 */
#include "fixture_databases.h"

#include "fixture_tables.h"

#include "common/shared_template.h"
#include "common/test_support.h"
#include "data/brsrv.h"
#include "foundation/xml/xml_item.h"
#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/dataset/field.h"
#include "platform/fb/fb_connection.h"
#include "platform/fb/fb_names.h"
#include "platform/fb/fb_statement.h"

#include <QDir>
#include <QFile>

#include <map>

namespace {

const QString CatalogueFile = QStringLiteral("BRGLOBAL.FDB");
const QString OrdersFile = QStringLiteral("BROFFERS.FDB");

// The files whose rows go into the databases.
const QStringList StoredFiles = {QStringLiteral("catalogue.xml"), QStringLiteral("main_data.xml")};

// BuildTemplate writes the file of this name and StoredTableFields reads it, so both must take the
// name from here.
QString FieldsFile(const QString &Folder, const QString &Set)
{
    return Folder + QLatin1Char('/') + Set + QStringLiteral(".fields");
}

// The condition 1=0 returns no rows but still brings the column definitions as the server reports
// them. The name goes through CheckSqlName because a table name cannot be passed as a ? parameter.
FieldDefList ReportedFields(FbConnection &Database, const QString &Table)
{
    DataSetProvider provider(Database.DefaultTransaction());
    return provider.GetRecords(QStringLiteral("select * from ") + CheckSqlName(Table) + QStringLiteral(" where 1=0"),
                               {})
        .Defs;
}

// Replaces the table's rows by those of the set, every stored column written.
void StoreRows(FbConnection &Database, const QString &Table, DataSet &Rows)
{
    FbTransaction &transaction = Database.DefaultTransaction();
    transaction.ExecuteImmediate(QStringLiteral("delete from ") + CheckSqlName(Table));
    QStringList columns;
    QStringList marks;
    QList<Field *> fields;
    for (const FieldDef &def : Rows.FieldDefs()) {
        columns << CheckSqlName(def.Origin.isEmpty() ? def.Name : def.Origin);
        marks << QStringLiteral("?");
        // Filled in step with columns, so that fields[i] supplies the i-th ? of the insert.
        fields << Rows.FieldByName(def.Name);
    }
    FbStatement insert(transaction, QStringLiteral("insert into ") + CheckSqlName(Table) + QStringLiteral(" (")
                                         + columns.join(QStringLiteral(", ")) + QStringLiteral(") values (")
                                         + marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // One statement serves all rows, so null values are written too and the column list stays the
    // same. The commit is left to BuildTemplate.
    for (Rows.First(); !Rows.Eof(); Rows.Next()) {
        for (int i = 0; i < fields.size(); ++i)
            insert.SetParam(i, fields[i]->Value());
        insert.Execute();
    }
}

void BuildTemplate(const QString &Path)
{
    QDir().mkpath(Path);
    DataTestFolder started;
    started.Started();
    std::map<QString, std::unique_ptr<FbConnection>> databases;
    for (const QString &file : {CatalogueFile, OrdersFile}) {
        auto database = std::make_unique<FbConnection>();
        database->SetDatabaseName(started.Path(file));
        database->SetUserName(QStringLiteral("SYSDBA"));
        database->Open();
        databases[file] = std::move(database);
    }
    // StoreRows deletes a table's rows before it inserts, so a set present in both files ends with
    // the rows of main_data.xml, the later one. A set in neither file keeps what the started
    // database held and gets no layout file.
    for (const QString &name : StoredFiles) {
        const FixtureFile file(name);
        for (const FixtureStoredTable &stored : FixtureStoredTables()) {
            const TXMLItem *table = file.Table(stored.Set);
            if (!table)
                continue;
            // stored.File must be one of the two databases opened above; for another name the map
            // would hand out an empty pointer.
            FbConnection &database = *databases[stored.File];
            DataSet rows;
            rows.FieldDefs() = ReportedFields(database, stored.Table);
            rows.CreateDataSet();
            QFile fields(FieldsFile(Path, stored.Set));
            if (!fields.open(QIODevice::WriteOnly) || fields.write(rows.SaveToBytes()) < 0)
                throw EFixtureError(QStringLiteral("cannot write ") + fields.fileName());
            AppendFixtureRows(rows, *table, name);
            StoreRows(database, stored.Table, rows);
        }
    }
    for (auto &[file, database] : databases) {
        // The rows must be committed and the files closed before they are copied; otherwise the
        // copies could lack the rows.
        database->DefaultTransaction().Commit();
        database->Close();
    }
    const QStringList bases = QDir(started.Path()).entryList({QStringLiteral("*.FDB")}, QDir::Files);
    for (const QString &base : bases)
        CopyTemplateFile(started.Path(base), Path + QLatin1Char('/') + base);
}

// The key comes from the text of both files, so that a template built from older rows is not taken
// for the current one.
QString FixtureFilesKey()
{
    QByteArray content;
    for (const QString &name : StoredFiles)
        content += ReadFixture(QStringLiteral("calc/") + name);
    return TextKey(QString::fromUtf8(content));
}

} // namespace

const QList<FixtureStoredTable> &FixtureStoredTables()
{
    // An entry gives the set's name in the XML, the table it goes to and the database file. The
    // names may differ, as with t_inners and INNERS. The list is static, so the pointers
    // FindStoredTable returns stay valid.
    static const QList<FixtureStoredTable> tables = {
        {QStringLiteral("goods"), QStringLiteral("goods"), CatalogueFile},
        {QStringLiteral("links"), QStringLiteral("links"), CatalogueFile},
        {QStringLiteral("profsys"), QStringLiteral("PROFSYS"), CatalogueFile},
        {QStringLiteral("furn"), QStringLiteral("FURN"), CatalogueFile},
        {QStringLiteral("articuls"), QStringLiteral("ARTICULS"), CatalogueFile},
        {QStringLiteral("constrtypes"), QStringLiteral("CONSTRTYPES"), CatalogueFile},
        {QStringLiteral("panetypes"), QStringLiteral("PANETYPES"), CatalogueFile},
        {QStringLiteral("LamTypes"), QStringLiteral("LAMTYPES"), CatalogueFile},
        {QStringLiteral("Utypes"), QStringLiteral("UTYPES"), CatalogueFile},
        {QStringLiteral("FDecors"), QStringLiteral("FDECORS"), CatalogueFile},
        {QStringLiteral("t_inners"), QStringLiteral("INNERS"), CatalogueFile},
        {QStringLiteral("t_pricl"), QStringLiteral("PRICL"), CatalogueFile},
        {QStringLiteral("t_rassh"), QStringLiteral("RASSH"), CatalogueFile},
        {QStringLiteral("uparams"), QStringLiteral("UPARAMS"), CatalogueFile},
        {QStringLiteral("OMRules"), QStringLiteral("OMRULES"), CatalogueFile},
        {QStringLiteral("Regions"), QStringLiteral("REGIONS"), CatalogueFile},
        {QStringLiteral("kompl"), QStringLiteral("KOMPL"), CatalogueFile},
        {QStringLiteral("komplcat"), QStringLiteral("KOMLCAT"), CatalogueFile},
        {QStringLiteral("offers"), QStringLiteral("OFFERS"), OrdersFile},
        {QStringLiteral("constructions"), QStringLiteral("CONSTRUCTIONS"), OrdersFile},
        {QStringLiteral("Clients"), QStringLiteral("CLIENTS"), OrdersFile},
    };
    return tables;
}

const FixtureStoredTable *FindStoredTable(const QString &Set)
{
    for (const FixtureStoredTable &table : FixtureStoredTables()) {
        if (table.Set.compare(Set, Qt::CaseInsensitive) == 0)
            return &table;
    }
    return nullptr;
}

QString FixtureTemplateFolder()
{
    // A static local is set up once, so later calls in the same process return the folder
    // directly; if building throws, the next call tries anew.
    static const QString folder = SharedTemplate(QStringLiteral("calc_fixture"), ProgramBuildKey() + FixtureFilesKey(),
                                                 BuildTemplate);
    return folder;
}

// Throws for a set that is not in the list, and also for a listed one that neither XML file holds,
// because BuildTemplate wrote no layout for it.
FieldDefList StoredTableFields(const QString &Set)
{
    const FixtureStoredTable *stored = FindStoredTable(Set);
    if (!stored)
        throw EFixtureError(QStringLiteral("%1 is no stored table of the fixture").arg(Set));
    QFile file(FieldsFile(FixtureTemplateFolder(), stored->Set));
    if (!file.open(QIODevice::ReadOnly))
        throw EFixtureError(QStringLiteral("cannot read ") + file.fileName());
    DataSet layout;
    layout.LoadFromBytes(file.readAll());
    return layout.FieldDefs();
}

FixtureDatabases::FixtureDatabases()
    : FSource(FixtureTemplateFolder())
{
    const QStringList bases = QDir(FSource).entryList({QStringLiteral("*.FDB")}, QDir::Files);
    for (const QString &base : bases)
        CopyTemplateFile(FSource + QLatin1Char('/') + base, FFolder.Path(base));
}

std::unique_ptr<TBRSRV> FixtureDatabases::Module() const
{
    return NewModule();
}

// Uses its own connection per call and commits before it returns, so a module created afterwards
// sees the change. If the statement throws, the commit is not reached.
void FixtureDatabases::Execute(const QString &File, const QString &Sql, const QVariantList &Params)
{
    FbConnection base;
    base.SetDatabaseName(Path(File));
    base.SetUserName(QStringLiteral("SYSDBA"));
    FbExecute(base.DefaultTransaction(), Sql, Params);
    base.DefaultTransaction().Commit();
}

namespace {

// The insert of the current row of Rows into Table, its null fields left out.
struct FixtureInsert {
    QString Sql;
    QVariantList Values;
};

FixtureInsert InsertOfCurrentRow(const QString &Table, DataSet &Rows)
{
    QStringList columns;
    QStringList marks;
    FixtureInsert insert;
    for (const FieldDef &def : Rows.FieldDefs()) {
        const Field *field = Rows.FieldByName(def.Name);
        // A column left out of the insert takes its database default, which an explicit null would
        // override. The column list can thus differ from row to row.
        if (field->IsNull())
            continue;
        columns << CheckSqlName(def.Origin.isEmpty() ? def.Name : def.Origin);
        marks << QStringLiteral("?");
        insert.Values << field->Value();
    }
    insert.Sql = QStringLiteral("insert into ") + CheckSqlName(Table) + QStringLiteral(" (") +
                 columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) +
                 QStringLiteral(")");
    return insert;
}

} // namespace

// Adds to the rows already there, unlike StoreRows, which replaces them. Each row is its own
// Execute with its own commit, so if one fails the rows before it stay stored.
void FixtureDatabases::AppendRows(const QString &FileName)
{
    const FixtureFile file(FileName);
    for (const FixtureStoredTable &stored : FixtureStoredTables()) {
        const TXMLItem *table = file.Table(stored.Set);
        if (!table)
            continue;
        DataSet rows;
        rows.FieldDefs() = StoredTableFields(stored.Set);
        rows.CreateDataSet();
        AppendFixtureRows(rows, *table, FileName);
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const FixtureInsert insert = InsertOfCurrentRow(stored.Table, rows);
            Execute(stored.File, insert.Sql, insert.Values);
        }
    }
}
