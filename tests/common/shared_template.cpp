/*
 * Builds a template once per name and key and gives later callers its path. Under a lock file
 * beside it, the first caller builds into a temporary name, renames that into place and removes
 * the owner's older versions; callers that waited find the path and skip the build. Failures to
 * lock or rename are reported to the running test, and the path is returned all the same.
 */
#include "common/shared_template.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>

#include <gtest/gtest.h>

namespace {

QString ShortHash(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().left(12));
}

void RemovePath(const QString &path)
{
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// The key viewer-tests-0123456789ab belongs to viewer-tests. A key without a dash, as TextKey
// makes, has the empty owner, so such keys under one name replace each other.
QString KeyOwner(const QString &key)
{
    const qsizetype dash = key.lastIndexOf(QLatin1Char('-'));
    return dash < 0 ? QString() : key.left(dash);
}

// Removes the versions of one template that the version key replaces; another
// owner's versions may be in use by a program of its own.
void RemoveReplacedVersions(const QDir &folder, const QString &key)
{
    const QString owner = KeyOwner(key);
    for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry == key || entry.endsWith(QStringLiteral(".lock")) || entry.endsWith(QStringLiteral(".new")) ||
            KeyOwner(entry) != owner)
            continue;
        RemovePath(folder.filePath(entry));
        QFile::remove(folder.filePath(entry + QStringLiteral(".lock")));
    }
}

} // namespace

QString SharedTemplateIn(const QString &root, const QString &name, const QString &key,
                         const std::function<void(const QString &path)> &build)
{
    const QDir folder(root + QLatin1Char('/') + name);
    QDir().mkpath(folder.path());
    const QString path = folder.filePath(key);
    QLockFile lock(path + QStringLiteral(".lock"));
    // In milliseconds, five minutes: a build that takes longer may lose its lock to a waiting
    // process.
    lock.setStaleLockTime(300000);
    if (!lock.lock())
        ADD_FAILURE() << "cannot lock the template " << path.toStdString();
    // Checked under the lock, since another process may have finished the build during the wait.
    if (!QFileInfo::exists(path)) {
        const QString building = path + QStringLiteral(".new");
        // An interrupted build may have left its unfinished result here.
        RemovePath(building);
        build(building);
        if (!QDir().rename(building, path))
            ADD_FAILURE() << "cannot place the template " << path.toStdString();
        RemoveReplacedVersions(folder, key);
    }
    return path;
}

QString SharedTemplate(const QString &name, const QString &key,
                       const std::function<void(const QString &path)> &build)
{
    return SharedTemplateIn(QStringLiteral(BRELMOX_TEST_TEMPLATE_DIR), name, key, build);
}

void CopyTemplateFile(const QString &source, const QString &target)
{
    if (!QFile::copy(source, target))
        ADD_FAILURE() << "cannot copy " << source.toStdString();
    // A copy of a read-only template would be read-only too.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

QString ProgramBuildKey()
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return program.fileName() + QLatin1Char('-') +
           ShortHash((program.lastModified().toString(Qt::ISODateWithMs) + QString::number(program.size())).toUtf8());
}

QString TextKey(const QString &text)
{
    return ShortHash(text.toUtf8());
}
