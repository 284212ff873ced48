#pragma once

#include <QString>

// Stores the local file FileName on the FTP server Host (a name, optionally
// ":" and a port) under the remote name RemoteName, logged in as User: a
// remote file of that name is deleted first, so the store never appends to
// an old one. A remote file that is not there is no error; any other failure
// of the delete, the login or the transfer raises Exception with the
// server's answer and stores nothing more.
void FTPStoreFile(const QString &Host, const QString &User, const QString &Password, const QString &FileName,
                  const QString &RemoteName);
