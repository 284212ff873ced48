#pragma once

#include "../common/test_support.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// Compares a dump with its golden file under tests/fixtures/offers; with
// BRELMOX_WRITE_GOLDEN set the file is written instead.
inline void ExpectGolden(const QString &Name, const QString &Dump)
{
    const QString path = QStringLiteral("offers/") + Name;
    if (qEnvironmentVariableIsSet("BRELMOX_WRITE_GOLDEN")) {
        QFile file(FixturePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Dump.toUtf8());
        return;
    }
    EXPECT_EQ(QString::fromUtf8(ReadFixture(path)), Dump) << Name.toStdString();
}
