#pragma once

#include <QByteArray>
#include <QStringList>

// A script file's lines: a byte order mark says UTF-8 or UTF-16; without one
// the bytes are the system's ANSI code page.
QStringList ScriptTextFromBytes(const QByteArray &bytes);
