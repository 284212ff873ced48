/*
 * Gives each test object a Firebird database of its own by copying a template filled from a fixed
 * schema and twenty rows. The constructor fetches the template, copies it into the object's
 * temporary folder and sets up the main connection. Providers work on that connection, while
 * changes and checks made as another user go through separate ones and so meet only committed
 * data.
 */
#include "data_set_db_support.h"

#include "common/shared_template.h"

#include "platform/fb/fb_script.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// The terminator changes to ^ around the trigger because its body contains semicolons. The final
// COMMIT makes the tables usable by the inserts that follow.
const QString Schema = QStringLiteral(R"(
CREATE DOMAIN DNAME AS VARCHAR(80) CHARACTER SET UTF8;
CREATE TABLE HOLIDAYS (
  ID INTEGER NOT NULL PRIMARY KEY,
  NAME VARCHAR(80) CHARACTER SET WIN1251,
  WNAME DNAME,
  QTY DOUBLE PRECISION CHECK (QTY >= 0),
  N INTEGER,
  ZDATE DATE,
  IMG BLOB SUB_TYPE 0,
  NOTE BLOB SUB_TYPE 1 CHARACTER SET UTF8);
CREATE TABLE CLIENTS (ID INTEGER NOT NULL PRIMARY KEY, NAME DNAME);
CREATE EXCEPTION CONSTRUCTIONS_T_NO 'refused by the trigger';
SET TERM ^ ;
CREATE TRIGGER HOLIDAYS_T_NO FOR HOLIDAYS BEFORE UPDATE AS
BEGIN
  IF (NEW.NAME = 'forbidden') THEN EXCEPTION CONSTRUCTIONS_T_NO;
END^
SET TERM ; ^
COMMIT;
)");

QString TemplateFile()
{
    return SharedTemplate(QStringLiteral("dataset"), TextKey(Schema), [](const QString &path) {
        FbConnection connection;
        connection.SetDatabaseName(path);
        connection.CreateDatabase();
        FbScript(connection.DefaultTransaction()).Execute(Schema);
        // The ID is also the day of May, so the loop cannot run past 31. ID 3 gives "h3", quantity
        // 3 and 2024-05-03.
        for (int id = 1; id <= 20; ++id)
            FbExecute(connection.DefaultTransaction(),
                      QStringLiteral("insert into holidays (id, name, wname, qty, n, zdate, note) "
                                     "values (?, ?, ?, ?, 0, ?, ?)"),
                      {id, QStringLiteral("h%1").arg(id), QStringLiteral("ш%1").arg(id), double(id),
                       QDateTime(QDate(2024, 5, id), QTime(10, 30, 15, 123)), QStringLiteral("заметка %1").arg(id)});
        // Committing and closing come last so that the file holds all rows before it is copied.
        connection.DefaultTransaction().Commit();
        connection.Close();
    });
}

} // namespace

DataSetDatabase::DataSetDatabase()
{
    // Being static, the path is obtained once per process, by the first object constructed.
    static const QString source = TemplateFile();
    FPath = FDir.filePath(QStringLiteral("DATASET.FDB"));
    CopyTemplateFile(source, FPath);
    FConnection = Connect();
}

// Members are destroyed in reverse order, so FConnection goes before FDir removes the folder with
// the database file.
DataSetDatabase::~DataSetDatabase() = default;

std::unique_ptr<FbConnection> DataSetDatabase::Connect() const
{
    auto connection = std::make_unique<FbConnection>();
    connection->SetDatabaseName(FPath);
    return connection;
}

std::unique_ptr<DataSetProvider> DataSetDatabase::Provider(const QString &sql, UpdateWhere mode)
{
    auto provider = std::make_unique<DataSetProvider>(FConnection->DefaultTransaction());
    provider->SetSQL(sql);
    provider->SetUpdateMode(mode);
    // The commit makes applied changes visible to ValueNow, and retaining keeps the transaction's
    // context open for further work.
    provider->SetAfterApplyUpdates([](DataSetProvider &p) { p.Transaction().CommitRetaining(); });
    return provider;
}

std::unique_ptr<DataSet> DataSetDatabase::Open(DataSetProvider &provider, const QString &name)
{
    auto ds = std::make_unique<DataSet>();
    ds->SetName(name);
    // Only the provider's address is handed over, so the caller must keep the provider alive while
    // the data set uses it.
    ds->SetProvider(&provider);
    ds->Open();
    return ds;
}

void DataSetDatabase::ChangeElsewhere(const QString &sql, const QVariantList &params) const
{
    auto other = Connect();
    FbExecute(other->DefaultTransaction(), sql, params);
    other->DefaultTransaction().Commit();
}

QVariant DataSetDatabase::ValueNow(const QString &sql, const QVariantList &params) const
{
    auto other = Connect();
    return FbSelectValue(other->DefaultTransaction(), sql, params);
}
