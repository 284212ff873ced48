#include "common/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

QString FixturePath(const QString &relativePath)
{
    return QStringLiteral(BRELMOX_FIXTURES_DIR "/") + relativePath;
}

QByteArray ReadFixture(const QString &relativePath)
{
    QFile file(FixturePath(relativePath));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read fixture " << relativePath.toStdString();
        return {};
    }
    return file.readAll();
}
