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

} // namespace

QString SharedTemplate(const QString &name, const QString &key,
                       const std::function<void(const QString &path)> &build)
{
    const QString root = QStringLiteral(BRELMOX_TEST_TEMPLATE_DIR);
    QDir().mkpath(root);
    const QString path = root + QLatin1Char('/') + name + QLatin1Char('_') + key;
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(300000);
    if (!lock.lock())
        ADD_FAILURE() << "cannot lock the template " << path.toStdString();
    if (!QFileInfo::exists(path)) {
        const QString building = path + QStringLiteral(".new");
        RemovePath(building);
        build(building);
        if (!QDir().rename(building, path))
            ADD_FAILURE() << "cannot place the template " << path.toStdString();
    }
    return path;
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
    return ShortHash((program.lastModified().toString(Qt::ISODateWithMs) + QString::number(program.size())).toUtf8());
}

QString TextKey(const QString &text)
{
    return ShortHash(text.toUtf8());
}
