#pragma once

#include <QString>
#include <QStringView>

enum class XMLEscapeMode { Text, Name };

// Escapes & < > " ' line feed and carriage return, and "/" in names.
QString XMLEscape(const QString &text, XMLEscapeMode mode = XMLEscapeMode::Text);
// Appends the escaped text to out, for writers that build one large text.
void AppendXMLEscaped(QString &out, QStringView text, XMLEscapeMode mode = XMLEscapeMode::Text);
// Decodes exactly the eight references XMLEscape writes, each once.
QString XMLUnescape(QStringView text);
