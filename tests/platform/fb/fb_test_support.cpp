#include "fb_test_support.h"

#include "platform/fb/fb_script.h"
#include "platform/fb/fb_transaction.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QThread>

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

// Built once per schema text, shared by every test process of this build.
QString TemplateFile()
{
    const QByteArray key = QCryptographicHash::hash(TemplateSchema.toUtf8(), QCryptographicHash::Md5).toHex().left(12);
    const QString folder = QStringLiteral(BRELMOX_FB_TEMPLATE_DIR);
    const QString file = folder + QStringLiteral("/fb_template_") + QString::fromLatin1(key) + QStringLiteral(".fdb");
    QLockFile lock(folder + QStringLiteral("/fb_template.lock"));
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
            FbScript(connection.DefaultTransaction()).Execute(TemplateSchema);
            connection.Close();
        }
        if (!QFile::rename(building, file))
            ADD_FAILURE() << "cannot place the template database";
    }
    return file;
}

} // namespace

FbTestFolder::FbTestFolder()
{
    if (!FDir.isValid())
        ADD_FAILURE() << "cannot create a temporary folder";
}

QString FbTestFolder::Path(const QString &fileName) const
{
    return FDir.filePath(fileName);
}

QString FbTestFolder::Template(const QString &fileName) const
{
    static const QString source = TemplateFile();
    const QString target = Path(fileName);
    if (!QFile::copy(source, target))
        ADD_FAILURE() << "cannot copy the template database";
    // A copy of a read-only template would be read-only too.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

std::unique_ptr<FbConnection> TestConnection(const QString &database, const QString &charSet)
{
    auto connection = std::make_unique<FbConnection>();
    connection->SetDatabaseName(database);
    connection->SetCharSet(charSet);
    return connection;
}

bool PumpEventsUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}
