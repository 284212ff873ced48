// The indented text form of an element: writer and tolerant reader.

#include "foundation/xml/xml_text_form.h"

#include "foundation/xml/ecxml_tokenizer.h"
#include "foundation/xml/xml_escape.h"
#include "foundation/xml/xml_item.h"

#include <QIODevice>

#include <array>

namespace {

const QLatin1StringView LineEnd("\r\n");

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= u' ';
}

bool IsBlankAfterTrim(const QString &text)
{
    for (const QChar c : text) {
        if (!IsBlankOrControl(c))
            return false;
    }
    return true;
}

void AppendIndent(QString &out, int indent)
{
    static const QString blanks(256, QLatin1Char(' '));
    for (; indent > blanks.size(); indent -= int(blanks.size()))
        out.append(blanks);
    out.append(QStringView(blanks).left(indent));
}

void AppendNamePart(QString &out, const TXMLItem &item)
{
    AppendXMLEscaped(out, item.Name(), XMLEscapeMode::Name);
    for (const QString &line : item.Params()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || eq == line.size() - 1)
            continue;
        out.append(QLatin1Char(' '));
        out.append(QStringView(line).left(eq));
        out.append(QLatin1StringView("=\""));
        AppendXMLEscaped(out, QStringView(line).mid(eq + 1));
        out.append(QLatin1Char('"'));
    }
}

void WriteElement(QString &out, const TXMLItem &item, int indent)
{
    const bool hasText = !IsBlankAfterTrim(item.Text());
    const int count = item.SubItemCount();
    AppendIndent(out, indent);
    out.append(QLatin1Char('<'));
    AppendNamePart(out, item);
    if (!hasText && count == 0) {
        out.append(QLatin1StringView("/>"));
        return;
    }
    out.append(QLatin1Char('>'));
    if (hasText)
        AppendXMLEscaped(out, item.Text());
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            out.append(LineEnd);
            WriteElement(out, *item.SubItems(i), indent + 2);
        }
        out.append(LineEnd);
        AppendIndent(out, indent);
    }
    out.append(QLatin1StringView("</"));
    AppendXMLEscaped(out, item.Name(), XMLEscapeMode::Name);
    out.append(QLatin1Char('>'));
}

} // namespace

QString XMLElementText(const TXMLItem &item, int indent)
{
    QString out;
    WriteElement(out, item, indent);
    return out;
}

QByteArray XMLDocumentText(const TXMLItem &root)
{
    QString out;
    out.append(QLatin1StringView("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    out.append(LineEnd);
    WriteElement(out, root, 2);
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

// Reader --------------------------------------------------------------------

class XMLTreeBuilder {
public:
    explicit XMLTreeBuilder(TXMLTokenizer &tokens)
        : FTokens(tokens)
    {
    }
    void Load(TXMLItem &element);

private:
    // What a tag's inner text gives: the name, its upper-cased key and the
    // attribute lines. Documents repeat a few names many times, so tags are
    // looked up in a small direct-mapped cache and share these strings.
    struct Tag {
        QString inner;
        QString name;
        QString upperName;
        QStringList params;
    };

    const Tag &ReadTag(QStringView inner);
    // Names the current element after the tag, or appends a child so named
    // when the current element already has a name; returns the tag's element.
    static TXMLItem *TakeTag(TXMLItem *current, const Tag &tag);
    static QStringList ParseAttributes(QStringView inner);

    TXMLTokenizer &FTokens;
    // Allocated with the first tag, so loading a short text stays cheap.
    std::unique_ptr<std::array<Tag, 512>> FTagCache;
};

QStringList XMLTreeBuilder::ParseAttributes(QStringView inner)
{
    QStringList params;
    const qsizetype blank = inner.indexOf(u' ');
    if (blank < 0)
        return params;
    // Blanks outside double quotes separate the attributes.
    const QStringView part = inner.mid(blank + 1);
    bool quoted = false;
    qsizetype start = 0;
    auto takeLine = [&](qsizetype end) {
        if (end > start)
            params.append(part.mid(start, end - start).toString());
        start = end + 1;
    };
    for (qsizetype i = 0; i < part.size(); ++i) {
        if (part[i] == u'"')
            quoted = !quoted;
        else if (part[i] == u' ' && !quoted)
            takeLine(i);
    }
    takeLine(part.size());

    for (QString &line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        QStringView value = QStringView(line).mid(eq + 1);
        if (value.size() >= 2) {
            if (value.startsWith(u'"'))
                value = value.mid(1);
            if (value.endsWith(u'"'))
                value.chop(1);
        }
        line = line.left(eq + 1) + XMLUnescape(value);
    }
    return params;
}

const XMLTreeBuilder::Tag &XMLTreeBuilder::ReadTag(QStringView inner)
{
    if (!FTagCache)
        FTagCache = std::make_unique<std::array<Tag, 512>>();
    Tag &tag = (*FTagCache)[qHash(inner) % FTagCache->size()];
    if (tag.inner != inner || tag.name.isNull()) {
        tag.inner = inner.toString();
        tag.name = XMLUnescape(inner);
        tag.upperName = tag.name.toUpper();
        tag.params = ParseAttributes(inner);
    }
    return tag;
}

TXMLItem *XMLTreeBuilder::TakeTag(TXMLItem *current, const Tag &tag)
{
    TXMLItem *element = current;
    if (!IsBlankAfterTrim(current->FName)) {
        auto child = std::make_unique<TXMLItem>(current->FParser);
        child->FName = tag.name;
        child->FUpperName = tag.upperName;
        element = current->AppendChild(std::move(child));
    } else {
        element->SetName(tag.name);
    }
    element->FParams = tag.params;
    return element;
}

void XMLTreeBuilder::Load(TXMLItem &element)
{
    element.ClearSubItems();
    element.FParams.clear();
    element.FText.clear();
    element.SetName(QString());

    TXMLItem *current = &element;
    for (; current && FTokens.CurrentToken() != TXMLTokenizer::EndOfInput; FTokens.Next()) {
        const TXMLTokenizer::Token kind = FTokens.CurrentToken();
        if (kind != TXMLTokenizer::Text && kind != TXMLTokenizer::StartTag && kind != TXMLTokenizer::EmptyTag) {
            if (kind == TXMLTokenizer::EndTag)
                current = current->Parent();
            continue;
        }
        // Tokens with line breaks are rare; only they need a cleaned copy.
        QString cleaned;
        QStringView token = FTokens.TokenView();
        if (FTokens.TokenHasLineBreaks()) {
            cleaned = FTokens.TokenString();
            token = cleaned;
        }
        switch (kind) {
        case TXMLTokenizer::Text: {
            QString text = XMLUnescape(token);
            if (IsBlankAfterTrim(current->FText))
                current->FText = std::move(text);
            else
                current->FText += LineEnd + text;
            break;
        }
        case TXMLTokenizer::StartTag: {
            const qsizetype innerLength = token.size() - (token.back() == u'>' ? 2 : 1);
            current = TakeTag(current, ReadTag(token.mid(1, innerLength)));
            break;
        }
        default: {
            const QStringView inner = token.mid(1, token.size() - 3);
            if (IsBlankAfterTrim(current->FName)) {
                current = TakeTag(current, ReadTag(inner))->Parent();
            } else if (inner.trimmed().compare(u"br", Qt::CaseInsensitive) != 0) {
                TakeTag(current, ReadTag(inner));
            }
            break;
        }
        }
    }
}

void LoadXMLText(TXMLItem &element, QString decoded)
{
    TXMLTokenizer tokens(std::move(decoded));
    XMLTreeBuilder(tokens).Load(element);
}

void LoadXMLBytes(TXMLItem &element, const QByteArray &bytes)
{
    TXMLTokenizer tokens(bytes);
    XMLTreeBuilder(tokens).Load(element);
}

// The element's own text-form operations ------------------------------------

QString TXMLItem::GetAsString() const
{
    return XMLElementText(*this, 0);
}

void TXMLItem::SetAsString(const QString &Value)
{
    LoadXMLText(*this, Value);
}

void TXMLItem::SaveToStream(QIODevice &Stream) const
{
    Stream.write("\xEF\xBB\xBF");
    Stream.write(XMLElementText(*this, 0).toUtf8());
}
