/*
 * Supplies the database tests with their files and connections. The schema is run once into a
 * template database, and each call to Template copies that file into the test's own folder, so
 * tests can change data freely.
 */
#include "fb_test_support.h"

#include "common/shared_template.h"

#include "platform/fb/fb_script.h"
#include "platform/fb/fb_transaction.h"


#include <gtest/gtest.h>

namespace {

const QString TemplateSchema = QStringLiteral(R"(
CREATE DOMAIN DNAME AS VARCHAR(80) CHARACTER SET UTF8;
CREATE TABLE ALL_TYPES (
  ID INTEGER NOT NULL PRIMARY KEY,
  S SMALLINT,
  I INTEGER,
  N NUMERIC(15,2),
  N4 NUMERIC(4,2),
  F DOUBLE PRECISION,
  D DATE,
  U VARCHAR(80) CHARACTER SET UTF8,
  W VARCHAR(80) CHARACTER SET WIN1251,
  C CHAR(5) CHARACTER SET UTF8,
  O VARCHAR(16) CHARACTER SET OCTETS,
  TB BLOB SUB_TYPE 1 CHARACTER SET UTF8,
  TW BLOB SUB_TYPE 1 CHARACTER SET WIN1251,
  BB BLOB SUB_TYPE 0,
  DN DNAME);
CREATE GENERATOR G;
COMMIT;
)");

QString TemplateFile()
{
    // The key is computed from the schema text, which ties the template to the schema. The
    // callback closes the connection before returning, so the file is complete when it is copied.
    return SharedTemplate(QStringLiteral("fb"), TextKey(TemplateSchema), [](const QString &path) {
        FbConnection connection;
        connection.SetDatabaseName(path);
        connection.CreateDatabase();
        FbScript(connection.DefaultTransaction()).Execute(TemplateSchema);
        connection.Close();
    });
}

} // namespace

FbTestFolder::FbTestFolder()
{
    // An ASSERT cannot be used in a constructor, so the failure is only recorded.
    if (!FDir.isValid())
        ADD_FAILURE() << "cannot create a temporary folder";
}

QString FbTestFolder::Path(const QString &fileName) const
{
    return FDir.filePath(fileName);
}

QString FbTestFolder::Template(const QString &fileName) const
{
    // Initialized on the first call in the process. Later calls only copy the file.
    static const QString source = TemplateFile();
    const QString target = Path(fileName);
    CopyTemplateFile(source, target);
    return target;
}

std::unique_ptr<FbConnection> TestConnection(const QString &database, const QString &charSet)
{
    auto connection = std::make_unique<FbConnection>();
    connection->SetDatabaseName(database);
    connection->SetCharSet(charSet);
    return connection;
}
