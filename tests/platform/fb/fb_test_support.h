#pragma once

#include "platform/fb/fb_connection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh temporary folder for one test. Template() copies the shared test
// database there: it is created once for all test processes (database
// creation is the slow part) and holds the table ALL_TYPES and generator G.
class FbTestFolder {
public:
    FbTestFolder();
    QString Path(const QString &fileName) const;
    QString Template(const QString &fileName = QStringLiteral("TEST.FDB")) const;

private:
    QTemporaryDir FDir;
};

// A connection to an existing database file, not yet opened.
std::unique_ptr<FbConnection> TestConnection(const QString &database, const QString &charSet = QStringLiteral("UTF8"));
