#pragma once

#include <QByteArray>
#include <QString>

// Path of a file under tests/fixtures.
QString FixturePath(const QString &relativePath);
// Whole content of a fixture file; fails the calling test when it cannot be read.
QByteArray ReadFixture(const QString &relativePath);
