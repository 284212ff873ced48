#pragma once

#include <QString>

#include <functional>

// A database file or folder built once and shared by every test process of
// one build (ctest runs each test as a process of its own, and creating a
// database is the slow part). The first caller builds it under a lock, into a
// temporary name that is renamed when complete; the others wait and reuse it.
// The key names one version of the content: a new key builds afresh.
QString SharedTemplate(const QString &name, const QString &key,
                       const std::function<void(const QString &path)> &build);

// Copies one file of a template to where a test works on it, writable.
void CopyTemplateFile(const QString &source, const QString &target);

// A key that changes whenever the running test program is rebuilt.
QString ProgramBuildKey();
// A key of a text, such as a schema script.
QString TextKey(const QString &text);
