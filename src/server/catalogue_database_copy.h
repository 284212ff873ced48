#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The catalogue database as an upload to an order server carries it: backed
// up with the session's login, restored in this process into a working copy,
// its pictures and stored files (all but the second dictionary) cleared, and
// repacked, so that only what remote users calculate with is sent.
class CatalogueDatabaseCopy {
public:
    // Server: the database server of the session, empty when its databases
    // are opened in this process; User and Password: the session's login.
    CatalogueDatabaseCopy(QString Server, QString User, QString Password);

    // Writes the copy of Database into Folder (with a trailing separator) and
    // returns its file name. The other files it makes there are left for the
    // caller, who removes the folder. Raises when a step fails.
    QString Make(const QString &Database, const QString &Folder);

    // Puts a catalogue database downloaded into a file of this computer
    // where the database server opens Target, replacing what is there: the
    // file is backed up here, which proves it a database, and the server's
    // service manager restores the backup that this process streams to it,
    // so the two computers need no folder in common. Raises EDatabaseError
    // naming the server when it cannot take the copy. Only with a server.
    void Place(const QString &LocalFile, const QString &Target);

    // The stored file the copy keeps: the second dictionary.
    static constexpr int KeptStoredFile = 10005;

private:
    // Clears the pictures of every user table that has them and every stored
    // file but the second dictionary's row.
    void ClearCopy(const QString &Copy);

    QString FServer;
    QString FUser;
    QString FPassword;
};

// Puts a downloaded database, written to the file Written beside Target,
// over Target once Check has read it (raising when it is no database); when
// Check fails the old file stays and Written is removed.
void ReplaceWithCheckedFile(const QString &Written, const QString &Target,
                            const std::function<void(const QString &FileName)> &Check);
