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

// The tags of the text that may make an element (all but end tags,
// declarations and comments), counted on its bytes: an upper bound of the
// elements the reader builds from it, so that a reader of outside documents
// can refuse one of too many elements before building any.
qint64 XMLStartTagCount(const QByteArray &bytes);

// The bounds of an XML text from outside (received files, downloads, shared
// blobs), checked on its bytes before its tree is built. A tree costs about
// 80 bytes an element and two bytes a character of its text, so the largest
// text within the defaults needs about 100 MB with its bytes. The defaults
// are far above a real document: an offer of 1,000 positions or a model is
// well under a few megabytes.
struct XMLTextBounds {
    qint64 MaxBytes = qint64(16) << 20;
    qint64 MaxElements = 500'000;
};
bool XMLTextWithin(const QByteArray &bytes, const XMLTextBounds &bounds = {});
// A zlib stream of such a text inflated within the bounds; raises
// EDecompressionError for a damaged stream and a text past either bound.
QByteArray InflateXMLText(const QByteArray &block, const XMLTextBounds &bounds = {});

// The tolerant reader: replaces the element's content and name by the tree in
// the input; never raises. A tag of a blank name is damaged text and makes no
// element, so every tree read writes as text that reads back to its shape.
void LoadXMLText(TXMLItem &element, const QString &decoded);
void LoadXMLBytes(TXMLItem &element, const QByteArray &bytes);
