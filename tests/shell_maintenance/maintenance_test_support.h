#pragma once

#include "common/test_support.h"
#include "stand_in_service.h"

#include <QByteArray>
#include <QHash>
#include <QTemporaryDir>

// The registry of the test moved into a temporary folder, with the values
// of the program's key given.
class TestSettings {
public:
    TestSettings();
    void Set(const QString &Name, const QString &Value);
    QString Path(const QString &Name) const { return FFolder.filePath(Name); }

private:
    QTemporaryDir FFolder;
};

// The parts of a multipart form by field name: the part's headers block and
// its body.
struct FormPart {
    QByteArray Headers;
    QByteArray Body;
};
QHash<QByteArray, FormPart> FormParts(const ReceivedRequest &Request);

void WriteFile(const QString &FileName, const QByteArray &Data);
