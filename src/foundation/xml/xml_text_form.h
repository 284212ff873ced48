#pragma once

#include <QByteArray>
#include <QString>

class TXMLItem;

// Lines of the text form end with CR LF; texts read on several lines are
// joined with it.
inline constexpr QLatin1StringView XMLLineEnd("\r\n");

// Whether a text is empty once trimmed of every character up to the blank.
inline bool XMLIsBlank(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() > u' ')
            return false;
    }
    return true;
}

// The element and its descendants as indented text (lines end with CR LF).
QString XMLElementText(const TXMLItem &item, int indent);
// Byte order mark and the element at indent 0, as UTF-8.
QByteArray XMLElementBytes(const TXMLItem &item);
// Byte order mark, declaration line and the root at indent 2, as UTF-8.
QByteArray XMLDocumentText(const TXMLItem &root);

// The start tags of the text ("<" and a name), counted on its bytes: an upper
// bound of the elements the reader builds from it, so that a reader of
// outside documents can refuse one of too many elements before building any.
qint64 XMLStartTagCount(const QByteArray &bytes);

// The tolerant reader: replaces the element's content and name by the tree in
// the input; never raises.
void LoadXMLText(TXMLItem &element, const QString &decoded);
void LoadXMLBytes(TXMLItem &element, const QByteArray &bytes);
