/*
 * Gives the maintenance tests their shared ground: a lock folder of the process for the database
 * engine, settings kept in a temporary folder, a splitter for multipart forms and a file writer.
 */
#include "maintenance_test_support.h"

#include "foundation/utils/registry.h"

#include <QFile>
#include <QSettings>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The embedded engine's lock files in a folder of this process: every test
// works on its own copies of the databases, and a shared lock folder lets a
// stuck process of another build hold everyone's.
const bool ownLockFolder = [] {
    // Static, so the folder lasts as long as the process and not just this call. A FIREBIRD_LOCK
    // already set from outside is kept.
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/brelmox-fblock-XXXXXX"));
    if (folder.isValid() && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder.path()));
    return true;
}();

} // namespace

TestSettings::TestSettings()
{
    // setPath reaches just the QSettings objects made afterwards, so a TestSettings has to exist
    // before the tested code reads its settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FFolder.filePath(QStringLiteral("user")));
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, FFolder.filePath(QStringLiteral("machine")));
}

void TestSettings::Set(const QString &Name, const QString &Value)
{
    SaveStringToRegistry(RegistryCurrentUser, QStringLiteral("\\Software\\Qel\\Brelmox"), Name, Value);
}

QHash<QByteArray, FormPart> FormParts(const ReceivedRequest &Request)
{
    QHash<QByteArray, FormPart> parts;
    const QByteArray type = Request.Headers.value("content-type");
    const QByteArray boundary = "--" + type.mid(type.indexOf("boundary=") + 9).replace("\"", "");
    qsizetype at = Request.Body.indexOf(boundary);
    while (at >= 0) {
        // The 2 skips the line break after the boundary; the 2 taken off the part's length below
        // drops the break before the next one. The closing boundary has none after it, which ends
        // the loop. A repeated field name keeps its last part.
        const qsizetype start = at + boundary.size() + 2;
        const qsizetype next = Request.Body.indexOf(boundary, start);
        if (next < 0)
            break;
        const QByteArray part = Request.Body.mid(start, next - start - 2);
        const qsizetype split = part.indexOf("\r\n\r\n");
        FormPart entry{part.left(split), part.mid(split + 4)};
        const qsizetype name = entry.Headers.indexOf("name=\"") + 6;
        parts.insert(entry.Headers.mid(name, entry.Headers.indexOf('"', name) - name), entry);
        at = next;
    }
    return parts;
}

void WriteFile(const QString &FileName, const QByteArray &Data)
{
    QFile file(FileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << FileName.toStdString();
    file.write(Data);
}

