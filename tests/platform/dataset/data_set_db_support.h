#pragma once

#include "platform/dataset/data_set.h"
#include "platform/dataset/data_set_provider.h"
#include "platform/fb/fb_connection.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A copy of the shared test database of the data-set tests in a fresh
// temporary folder: the table HOLIDAYS (ID key; NAME Windows-1251, WNAME
// UTF8, QTY >= 0, N integer, ZDATE, IMG blob, NOTE text blob; an update to
// NAME "forbidden" raises the exception CONSTRUCTIONS_T_NO) with the rows
// ID 1..20, NAME "h<ID>", WNAME "ш<ID>", QTY ID, N 0, ZDATE 2024-05-<ID>
// 10:30:15.123, NOTE "заметка <ID>"; and CLIENTS (ID key, NAME).
class DataSetDatabase {
public:
    DataSetDatabase();
    ~DataSetDatabase();

    const QString &Path() const { return FPath; }
    // A further connection of its own (another user).
    std::unique_ptr<FbConnection> Connect() const;
    FbConnection &Connection() { return *FConnection; }
    // A provider on the main connection that commits after applying.
    std::unique_ptr<DataSetProvider> Provider(const QString &sql, UpdateWhere mode = UpdateWhere::All);
    // A data set opened through the provider.
    std::unique_ptr<DataSet> Open(DataSetProvider &provider, const QString &name = QStringLiteral("holidays"));

    // Runs a statement on a connection of its own and commits, as another user would.
    void ChangeElsewhere(const QString &sql, const QVariantList &params = {}) const;
    // One value as the database holds it now, read through a fresh connection.
    QVariant ValueNow(const QString &sql, const QVariantList &params = {}) const;

private:
    QTemporaryDir FDir;
    QString FPath;
    std::unique_ptr<FbConnection> FConnection;
};
