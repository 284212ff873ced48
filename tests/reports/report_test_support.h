#pragma once

#include <QByteArray>
#include <QString>

// A template of Pages pages, each printing Text in its title, named by
// ReportName, with Script as its script (empty for none).
QByteArray TemplateBytes(const QString &ReportName, const QString &Script = {}, int Pages = 1,
                         const QString &Text = QStringLiteral("Text"));
// Writes Bytes to a file, creating its folder.
void WriteFile(const QString &FileName, const QByteArray &Bytes);
