#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The help travels as one gzip-compressed tar archive of HTML pages: one
// "<topic id>.html" a topic and "index.html" for the contents, with what the
// pages show beside them. Unpacking writes each regular file of the archive
// under its own file name (folders inside the archive are not kept, so no
// entry can land outside Folder) and returns the names written. A damaged
// archive raises EDecompressionError and leaves the folder's pages as they
// were.
QStringList UnpackHelpArchive(const QByteArray &Archive, const QString &Folder);

// The regular files of the archive in its order, each under its own file
// name, read without writing anything. An archive that is damaged or holds
// more than MaxHelpArchiveSize bytes raises EDecompressionError.
QList<std::pair<QString, QByteArray>> ReadHelpArchive(const QByteArray &Archive);
// Far more than the pages and pictures of the help take.
constexpr qint64 MaxHelpArchiveSize = 64 * 1024 * 1024;

