#pragma once

#include "foundation/xml/xml_scan.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Scanner of the tolerant XML reader. Stored input is UTF-8 when it starts
// with a byte order mark or, without one, when its declaration names UTF-8
// and its bytes are UTF-8; otherwise Windows-1251. The scan runs over UTF-8
// bytes: every character that delimits a token is ASCII, which never occurs
// inside a multi-byte sequence, so only the texts and names the tree keeps
// are ever decoded.
// A token starting with "<" runs to the first ">" whatever lies between;
// anything else is text up to the next "<".
class TXMLTokenizer {
public:
    enum Token : char {
        EndOfInput = 0,
        Comment = 6,
        Declaration = 8,
        Text = 9,
        StartTag = 10,
        EndTag = 11,
        EmptyTag = 12,
    };

    // Input as stored (see above).
    explicit TXMLTokenizer(const QByteArray &input);
    // Text already decoded.
    explicit TXMLTokenizer(const QString &decoded);

    Token CurrentToken() const { return FToken; }
    // The token's UTF-8 bytes as they stand in the input, and which bytes
    // that change how it reads it holds (an ampersand may start a
    // reference); the scan itself looks only for the ends of tokens.
    QByteArrayView TokenBytes() const { return QByteArrayView(FData.constData() + FLastPos, FCurPos - FLastPos); }
    XMLScan::Marks TokenMarks() const
    {
        return XMLScan::FindMarks(FData.constData() + FLastPos, FData.constData() + FCurPos);
    }
    // The end of the input: the bytes after a token may be read up to it.
    const char *InputEnd() const { return FData.constData() + FDataLength; }
    // The line of the current token: one more than the line feeds among the
    // blanks skipped so far (those inside tokens do not count).
    int SourceLine() const;
    void Next();

private:
    TXMLTokenizer(QByteArray utf8, qsizetype start);

    Token FToken = EndOfInput;
    QByteArray FData;       // UTF-8
    qsizetype FCurPos = 0;  // 0-based here; the scan position
    qsizetype FLastPos = 0; // start of the current token
    qsizetype FDataLength = 0;
    // Lines are counted up to the start of a token: the scan is replayed
    // from there when asked.
    mutable qsizetype FLinesCountedTo = 0;
    mutable int FLineFeeds = 0;
};

// Inline in the reader's loop: it runs once a token.
Q_ALWAYS_INLINE void TXMLTokenizer::Next()
{
    const char *data = FData.constData();
    const char *end = data + FDataLength;
    const char *token = XMLScan::SkipBlanks(data + FCurPos, end);
    FLastPos = token - data;
    if (token == end) {
        FCurPos = FDataLength;
        FToken = EndOfInput;
        return;
    }

    if (*token != '<') {
        FCurPos = XMLScan::Find(token + 1, end, '<') - data;
        FToken = Text;
        return;
    }
    // The ">" found tells the kind of tag without reading the token again.
    const char *close = XMLScan::Find(token + 1, end, '>');
    const bool closed = close < end;
    FCurPos = (closed ? close + 1 : end) - data;
    const qsizetype length = FCurPos - FLastPos;
    const char second = length >= 2 ? token[1] : '\0';
    if (second == '?')
        FToken = Declaration;
    else if (second == '!' && length >= 4 && token[2] == '-' && token[3] == '-')
        FToken = Comment;
    else if (closed && close[-1] == '/')
        FToken = EmptyTag;
    else
        FToken = second == '/' ? EndTag : StartTag;
}
