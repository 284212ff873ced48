#include "foundation/xml/ecxml_tokenizer.h"

#include "platform/ansi_code_page.h"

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
    return AnsiToText(input);
}

void TXMLTokenizer::Next()
{
    const char16_t *data = reinterpret_cast<const char16_t *>(FData.constData());
    while (FCurPos < FDataLength) {
        const char16_t c = data[FCurPos];
        if (c == u'\n')
            ++FSourceLine;
        else if (c != u' ' && c != u'\r')
            break;
        ++FCurPos;
    }
    FLastPos = FCurPos;
    FHasLineBreaks = false;
    if (FCurPos >= FDataLength) {
        FToken = EndOfInput;
        return;
    }

    // A tag runs to its first ">", a text to the next "<".
    const bool tag = data[FCurPos] == u'<';
    const char16_t stop = tag ? u'>' : u'<';
    qsizetype pos = FCurPos + (tag ? 1 : 0);
    for (; pos < FDataLength; ++pos) {
        const char16_t c = data[pos];
        if (c == stop)
            break;
        if (c == u'\r' || c == u'\n')
            FHasLineBreaks = true;
    }
    if (!tag) {
        FCurPos = pos;
        FToken = Text;
        return;
    }
    FCurPos = pos < FDataLength ? pos + 1 : FDataLength;

    const char16_t *token = data + FLastPos;
    const qsizetype length = FCurPos - FLastPos;
    if (length >= 2 && token[1] == u'?')
        FToken = Declaration;
    else if (length >= 4 && token[1] == u'!' && token[2] == u'-' && token[3] == u'-')
        FToken = Comment;
    else if (length >= 2 && token[length - 1] == u'>' && token[length - 2] == u'/')
        FToken = EmptyTag;
    else if (length >= 2 && token[1] == u'/')
        FToken = EndTag;
    else
        FToken = StartTag;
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
    if (!FHasLineBreaks)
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
