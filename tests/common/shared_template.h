#pragma once

#include <QString>

#include <functional>

// A database file or folder built once and shared by every test process of
// one build (ctest runs each test as a process of its own, and creating a
// database is the slow part). The first caller builds it under a lock, into a
// temporary name that is renamed when complete; the others wait and reuse it.
// The key names one version of the content: a new key builds afresh and
// removes the versions it replaces, those of the same name whose key has the
// same owner (the text before the key's last '-', such as a program's name),
// so that the templates of a build folder do not grow with every change.
QString SharedTemplate(const QString &name, const QString &key,
                       const std::function<void(const QString &path)> &build);
// The same in the folder root instead of the build folder's template folder.
QString SharedTemplateIn(const QString &root, const QString &name, const QString &key,
                         const std::function<void(const QString &path)> &build);

// Copies one file of a template to where a test works on it, writable.
void CopyTemplateFile(const QString &source, const QString &target);

// A key that changes whenever the running test program is rebuilt; the
// program's name is its owner.
QString ProgramBuildKey();
// A key of a text, such as a schema script.
QString TextKey(const QString &text);
