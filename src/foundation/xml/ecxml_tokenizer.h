#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Scanner of the tolerant XML reader. The input is decoded as UTF-8 when it
// starts with a byte order mark, otherwise as Windows-1251; any encoding named
// in a declaration is ignored. A token starting with "<" runs to the first ">"
// whatever lies between; anything else is text up to the next "<".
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

    explicit TXMLTokenizer(const QByteArray &input);
    explicit TXMLTokenizer(QString decoded);

    Token CurrentToken() const { return FToken; }
    // The token without trailing blanks and without any carriage return or line feed.
    QString TokenString() const;
    // The same as a view into the input when the token holds no line break,
    // which is the common case and needs no copy.
    bool TokenHasLineBreaks() const { return FHasLineBreaks; }
    QStringView TokenView() const;
    int SourceLine() const { return FSourceLine; }
    void Next();

    static QString Decode(const QByteArray &input);

private:
    int FSourceLine = 1;
    Token FToken = EndOfInput;
    QString FData;
    qsizetype FCurPos = 0;  // 0-based here; the scan position
    qsizetype FLastPos = 0; // start of the current token
    qsizetype FDataLength = 0;
    bool FHasLineBreaks = false;
};
