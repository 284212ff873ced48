#pragma once

#include <QString>
#include <QStringList>

// The databases a data folder is installed with: catalogue, orders, prices.
QStringList InstalledBaseFiles();
// Those of them that are not in Folder.
QStringList MissingBaseFiles(const QString &Folder);

// The first start on a data folder: when the folder holds none of the
// installed databases they are created there (the login then adds the
// user's personal and the cutting database, the session the schema), and the
// result is true. A folder that holds some of them is left as it is, so the
// login names what is missing, unless a first start there was interrupted:
// then the missing ones are created. What an interrupted creation left
// (an empty database file, a file still being made) is removed first. The
// catalogue is marked to receive the starter catalogue (data/starter_catalogue.h).
bool PrepareFirstStart(const QString &Folder, const QString &User, const QString &Password);
