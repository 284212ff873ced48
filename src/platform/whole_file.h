#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;

// Writes a file beside its old version and puts it in place only when the
// write is whole, so a full disk or a failing writer leaves the old file as
// it was. Raises EFileError naming the file, with the system's reason.
void SaveWholeFile(const QString &FileName, const std::function<void(QIODevice &)> &Write);
void SaveWholeFile(const QString &FileName, const QByteArray &Bytes);

// Copies Source over Target the same way. A copy of a file onto itself
// (under any spelling of its path) changes nothing; a missing source raises.
void CopyWholeFile(const QString &Source, const QString &Target);
