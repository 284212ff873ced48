#pragma once

#include "platform/fb/fb_service.h"

#include <QString>
#include <QStringList>

// Keeps a database closed to every attachment while its file is copied or
// replaced, so that no one writes into it meanwhile, nor goes on writing into
// a file moved aside. Refuses, naming them, while others are attached, or
// while another program has the file open in its own (embedded) engine. A
// database found in full shutdown has nobody attached (a run that died
// half-way leaves it so) and is taken as it is.
class FbDatabaseShutdown {
public:
    // File: the database's path, in this process with an empty Server,
    // otherwise as that server sees it.
    FbDatabaseShutdown(const QString &server, QString file, QString userName, QString password);
    // Brings the database back online, unless it was replaced.
    ~FbDatabaseShutdown();
    FbDatabaseShutdown(const FbDatabaseShutdown &) = delete;
    FbDatabaseShutdown &operator=(const FbDatabaseShutdown &) = delete;

    // The database's file now holds another database; the one kept shut went
    // to the file MovedTo and is brought online there. False when it stays
    // shut there (another program kept the file busy): the replacement
    // stands all the same, and the next repack of that file takes it as it is.
    [[nodiscard]] bool Replaced(const QString &movedTo);
    // What the user is told when Replaced gave false, translated.
    static QString StillShutNote(const QString &movedTo);

private:
    QStringList OtherAttachments() const;

    FbService FService;
    QString FServer;
    QString FFile;
    QString FUserName;
    QString FPassword;
    // This shutdown is ours to end.
    bool FOwned = false;
};
