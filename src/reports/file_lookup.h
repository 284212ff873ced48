#pragma once

#include <QString>

// A path as stored settings and templates write it, with "\" between its
// parts, found on a file system that tells case apart: each part matches a
// directory entry regardless of case. The existing file's path, or empty
// when there is none.
QString FindFileFoldingCase(const QString &Path);
