#pragma once

#include <QString>
#include <QStringList>

// The other processes of this machine that hold File open, each as
// "name (PID n)": an embedded database held by one of them cannot be attached.
// Processes of other users, whose files cannot be seen, are not listed.
QStringList FileHolders(const QString &File);
