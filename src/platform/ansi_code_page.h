#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The system's "ANSI code page" is Windows-1251: stored passwords, CRCs of
// texts, files without a byte order mark and old blobs use it.
QByteArray TextToAnsi(const QString &text);
QString AnsiToText(QByteArrayView bytes);
