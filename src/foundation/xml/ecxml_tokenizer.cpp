#include "foundation/xml/ecxml_tokenizer.h"

#include <QStringDecoder>

TXMLTokenizer::TXMLTokenizer(const QByteArray &input)
    : TXMLTokenizer(Decode(input))
{
}

TXMLTokenizer::TXMLTokenizer(QString decoded)
    : FData(std::move(decoded))
    , FDataLength(FData.size())
{
    Next();
}

QString TXMLTokenizer::Decode(const QByteArray &input)
{
    if (input.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(input.constData() + 3, input.size() - 3);
    QStringDecoder decoder("windows-1251");
    if (decoder.isValid())
        return decoder.decode(input);
    return QString::fromLatin1(input);
}

void TXMLTokenizer::Next()
{
    const QChar *data = FData.constData();
    while (FCurPos < FDataLength) {
        const char16_t c = data[FCurPos].unicode();
        if (c == u'\n')
            ++FSourceLine;
        else if (c != u' ' && c != u'\r')
            break;
        ++FCurPos;
    }
    FLastPos = FCurPos;
    if (FCurPos >= FDataLength) {
        FToken = EndOfInput;
        return;
    }

    const QStringView rest = QStringView(FData).mid(FCurPos);
    if (data[FCurPos] != u'<') {
        const qsizetype end = rest.indexOf(u'<');
        FCurPos = end < 0 ? FDataLength : FCurPos + end;
        FToken = Text;
        return;
    }

    const qsizetype close = rest.indexOf(u'>');
    FCurPos = close < 0 ? FDataLength : FCurPos + close + 1;
    const QStringView token = QStringView(FData).mid(FLastPos, FCurPos - FLastPos);
    if (token.startsWith(u"<?"))
        FToken = Declaration;
    else if (token.startsWith(u"<!--"))
        FToken = Comment;
    else if (token.endsWith(u"/>"))
        FToken = EmptyTag;
    else if (token.startsWith(u"</"))
        FToken = EndTag;
    else
        FToken = StartTag;
}

bool TXMLTokenizer::TokenHasLineBreaks() const
{
    const QStringView token = QStringView(FData).mid(FLastPos, FCurPos - FLastPos);
    return token.contains(u'\r') || token.contains(u'\n');
}

QStringView TXMLTokenizer::TokenView() const
{
    QStringView token = QStringView(FData).mid(FLastPos, FCurPos - FLastPos);
    while (!token.isEmpty() && token.back() == u' ')
        token.chop(1);
    return token;
}

QString TXMLTokenizer::TokenString() const
{
    if (!TokenHasLineBreaks())
        return TokenView().toString();
    QString result;
    const QStringView token = QStringView(FData).mid(FLastPos, FCurPos - FLastPos);
    result.reserve(token.size());
    for (const QChar c : token) {
        if (c != u'\r' && c != u'\n')
            result.append(c);
    }
    qsizetype end = result.size();
    while (end > 0 && result.at(end - 1) == u' ')
        --end;
    result.truncate(end);
    return result;
}
