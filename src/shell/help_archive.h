#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The help travels as one gzip-compressed tar archive of HTML pages: one
// "<topic id>.html" a topic and "index.html" for the contents, with what the
// pages show beside them. Unpacking writes each regular file of the archive
// under its own file name (folders inside the archive are not kept, so no
// entry can land outside Folder) and returns the names written. A damaged
// archive raises EDecompressionError and leaves the folder's pages as they
// were.
QStringList UnpackHelpArchive(const QByteArray &Archive, const QString &Folder);

