// The indented text form of an element: writer and tolerant reader.

#include "foundation/xml/xml_text_form.h"

#include "foundation/xml/ecxml_tokenizer.h"
#include "foundation/xml/xml_escape.h"
#include "foundation/xml/xml_item.h"

#include <QIODevice>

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
    out.append(QString(indent, QLatin1Char(' ')));
}

void AppendNamePart(QString &out, const TXMLItem &item)
{
    out.append(XMLEscape(item.Name(), XMLEscapeMode::Name));
    for (const QString &line : item.Params()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || eq == line.size() - 1)
            continue;
        out.append(QLatin1Char(' '));
        out.append(QStringView(line).left(eq));
        out.append(QLatin1StringView("=\""));
        out.append(XMLEscape(line.mid(eq + 1)));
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
        out.append(XMLEscape(item.Text()));
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            out.append(LineEnd);
            WriteElement(out, *item.SubItems(i), indent + 2);
        }
        out.append(LineEnd);
        AppendIndent(out, indent);
    }
    out.append(QLatin1StringView("</"));
    out.append(XMLEscape(item.Name(), XMLEscapeMode::Name));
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
    static void Load(TXMLItem &element, TXMLTokenizer &tokens);

private:
    // Names the current element after the tag, or appends a child so named
    // when the current element already has a name; returns the tag's element.
    static TXMLItem *TakeTag(TXMLItem *current, QStringView inner);
    static void ParseAttributes(TXMLItem &element, QStringView inner);
};

void XMLTreeBuilder::ParseAttributes(TXMLItem &element, QStringView inner)
{
    QStringList &params = element.FParams;
    params.clear();
    const qsizetype blank = inner.indexOf(u' ');
    if (blank < 0)
        return;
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
}

TXMLItem *XMLTreeBuilder::TakeTag(TXMLItem *current, QStringView inner)
{
    QString name = XMLUnescape(inner);
    TXMLItem *element = current;
    if (!IsBlankAfterTrim(current->FName)) {
        auto child = std::make_unique<TXMLItem>(current->FParser);
        child->FUpperName = name.toUpper();
        child->FName = std::move(name);
        element = current->AppendChild(std::move(child));
    } else {
        element->SetName(name);
    }
    ParseAttributes(*element, inner);
    return element;
}

void XMLTreeBuilder::Load(TXMLItem &element, TXMLTokenizer &tokens)
{
    element.ClearSubItems();
    element.FParams.clear();
    element.FText.clear();
    element.SetName(QString());

    TXMLItem *current = &element;
    for (; current && tokens.CurrentToken() != TXMLTokenizer::EndOfInput; tokens.Next()) {
        switch (tokens.CurrentToken()) {
        case TXMLTokenizer::Text: {
            const QString text = XMLUnescape(tokens.TokenString());
            if (IsBlankAfterTrim(current->FText))
                current->FText = text;
            else
                current->FText += LineEnd + text;
            break;
        }
        case TXMLTokenizer::StartTag: {
            const QString token = tokens.TokenString();
            const qsizetype innerLength = token.size() - (token.endsWith(u'>') ? 2 : 1);
            current = TakeTag(current, QStringView(token).mid(1, innerLength));
            break;
        }
        case TXMLTokenizer::EmptyTag: {
            const QString token = tokens.TokenString();
            const QStringView inner = QStringView(token).mid(1, token.size() - 3);
            if (IsBlankAfterTrim(current->FName)) {
                current = TakeTag(current, inner)->Parent();
            } else if (inner.trimmed().compare(u"br", Qt::CaseInsensitive) != 0) {
                TakeTag(current, inner);
            }
            break;
        }
        case TXMLTokenizer::EndTag:
            current = current->Parent();
            break;
        default:
            break;
        }
    }
}

void LoadXMLText(TXMLItem &element, QString decoded)
{
    TXMLTokenizer tokens(std::move(decoded));
    XMLTreeBuilder::Load(element, tokens);
}

void LoadXMLBytes(TXMLItem &element, const QByteArray &bytes)
{
    TXMLTokenizer tokens(bytes);
    XMLTreeBuilder::Load(element, tokens);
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
