#include "data_set_db_support.h"

#include "platform/fb/fb_script.h"
#include "platform/fb/fb_statement.h"
#include "platform/fb/fb_transaction.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QLockFile>

#include <gtest/gtest.h>

namespace {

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

// Built once per schema, shared by the test processes of this build.
QString TemplateFile()
{
    const QByteArray key = QCryptographicHash::hash(Schema.toUtf8(), QCryptographicHash::Md5).toHex().left(12);
    const QString folder = QStringLiteral(BRELMOX_DATASET_TEMPLATE_DIR);
    const QString file = folder + QStringLiteral("/dataset_template_") + QString::fromLatin1(key) + QStringLiteral(".fdb");
    QLockFile lock(folder + QStringLiteral("/dataset_template.lock"));
    lock.setStaleLockTime(60000);
    if (!lock.lock())
        ADD_FAILURE() << "cannot lock the template folder";
    if (!QFile::exists(file)) {
        const QString building = file + QStringLiteral(".new");
        QFile::remove(building);
        {
            FbConnection connection;
            connection.SetDatabaseName(building);
            connection.CreateDatabase();
            FbScript(connection.DefaultTransaction()).Execute(Schema);
            for (int id = 1; id <= 20; ++id)
                FbExecute(connection.DefaultTransaction(),
                          QStringLiteral("insert into holidays (id, name, wname, qty, n, zdate, note) "
                                         "values (?, ?, ?, ?, 0, ?, ?)"),
                          {id, QStringLiteral("h%1").arg(id), QStringLiteral("ш%1").arg(id), double(id),
                           QDateTime(QDate(2024, 5, id), QTime(10, 30, 15, 123)), QStringLiteral("заметка %1").arg(id)});
            connection.DefaultTransaction().Commit();
            connection.Close();
        }
        if (!QFile::rename(building, file))
            ADD_FAILURE() << "cannot place the template database";
    }
    return file;
}

} // namespace

DataSetDatabase::DataSetDatabase()
{
    static const QString source = TemplateFile();
    FPath = FDir.filePath(QStringLiteral("DATASET.FDB"));
    if (!QFile::copy(source, FPath))
        ADD_FAILURE() << "cannot copy the template database";
    QFile::setPermissions(FPath, QFile::ReadOwner | QFile::WriteOwner);
    FConnection = Connect();
}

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
    provider->SetAfterApplyUpdates([](DataSetProvider &p) { p.Transaction().CommitRetaining(); });
    return provider;
}

std::unique_ptr<DataSet> DataSetDatabase::Open(DataSetProvider &provider, const QString &name)
{
    auto ds = std::make_unique<DataSet>();
    ds->SetName(name);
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
