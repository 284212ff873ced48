#pragma once

#include <QString>
#include <QStringList>

// Appends the full paths of the files of the folder that match the mask
// (hidden and system files too, never folders; case ignored; "*.*" means
// every file) to list, sorted by name; with Recurse, then those of every
// sub-folder whose name does not start with ".". An empty folder name adds
// nothing.
void FindFiles(QStringList &List, const QString &Folder, const QString &Mask, bool Recurse);

// Creates a new empty file with a unique name starting "tmp" in the
// temporary folder, which the system empties when it starts, and returns its
// path; raises EFileError when no file can be created.
QString NewTempFileDeletedOnReboot();
