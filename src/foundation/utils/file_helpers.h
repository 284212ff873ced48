#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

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
// Such a file, written whole by Write. A write that fails, on a full disk
// too, raises EFileError and leaves no file behind, so no one is handed a
// name whose content was cut short.
QString NewTempFileWritten(const std::function<void(QIODevice &)> &Write);

// The whole content of a file of at most Max bytes; raises EFileError when it
// cannot be opened or holds more. A file's size refuses it before a byte is
// read; a device or pipe is read no further than one byte past the bound.
QByteArray ReadFileWithin(const QString &FileName, qint64 Max);

// FileName itself when Taken says it is free, else the first free of its
// name with " (2)", " (3)" and so on before the extension.
QString FreeFileName(const QString &FileName, const std::function<bool(const QString &)> &Taken);
