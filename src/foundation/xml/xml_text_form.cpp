// The indented text form of an element: the writer, and the element's own
// text-form operations.

#include "foundation/xml/xml_text_form.h"

#include "foundation/xml/xml_escape.h"
#include "foundation/xml/utility_pas_zlib.h"
#include "foundation/xml/xml_item.h"
#include "platform/errors.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace {

// Three bytes, not three characters: the UTF-8 counter and writer take Latin-1 pieces byte for
// byte, so these come out unchanged. A UTF-16 writer would turn them into three separate
// characters, so the mark is written by WriteUtf8 alone.
const QLatin1StringView ByteOrderMark("\xEF\xBB\xBF");

// Spells a text as the UTF-8 form writes it, handing put the bytes of each
// character: escaped unless raw, and encoded as QString::toUtf8 encodes,
// which writes an unpaired surrogate as "?".
template <class Put>
void SpellUtf8(QStringView text, bool raw, XMLEscapeMode mode, Put &&put)
{
    const XMLEdgeBlanks edges = raw ? XMLEdgeBlanks() : SplitXMLEdgeBlanks(text, mode);
    const auto putBlank = [&put] {
        const QLatin1StringView blank = XMLControlReference(u' ');
        put(blank.data(), blank.size());
    };
    if (edges.first)
        putBlank();
    const char16_t *p = text.utf16();
    const char16_t *const end = p + text.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            if (!raw && XMLNeedsEscape(c, mode)) {
                const QLatin1StringView entity = XMLEntity(c, mode);
                put(entity.data(), entity.size());
            } else {
                const char byte = char(c);
                put(&byte, 1);
            }
        } else if (c < 0x800) {
            // Branches go by encoded length. U+00E9 gives 0xC0|0x03 and 0x80|0x29, the bytes C3
            // A9.
            const char bytes[] = {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
            // p already stands past c, so the p < end test must come before *p is read as the
            // second half of a pair.
            put(bytes, 2);
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            // Takes both halves of the pair: D83D DE00 becomes U+1F600, written F0 9F 98 80.
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            const char bytes[] = {char(0xF0 | u >> 18), char(0x80 | (u >> 12 & 0x3F)), char(0x80 | (u >> 6 & 0x3F)),
                                  char(0x80 | (u & 0x3F))};
            put(bytes, 4);
        } else if (QChar::isSurrogate(c)) {
            // Reached by a high surrogate with no low one after it, or by a low one on its own.
            // One unit is consumed, so the character after it is still spelled normally.
            put("?", 1);
        } else {
            const char bytes[] = {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
            put(bytes, 3);
        }
    }
    if (edges.last)
        putBlank();
}

// The writers of the text form. Each takes ASCII pieces, raw texts and texts
// to escape.
class Utf16Writer {
public:
    void append(QLatin1StringView ascii) { FText.append(ascii); }
    void append(QStringView text) { FText.append(text); }
    void appendEscaped(QStringView text, XMLEscapeMode mode) { AppendXMLEscaped(FText, text, mode); }
    QString Take() { return std::move(FText); }

private:
    QString FText;
};

// Counts what Utf8Writer writes, so that it can take its buffer whole.
class Utf8Counter {
public:
    void append(QLatin1StringView ascii) { FBytes += ascii.size(); }
    // The mode is a filler here: a raw text is spelled without consulting it.
    void append(QStringView text) { Count(text, true, XMLEscapeMode::Text); }
    void appendEscaped(QStringView text, XMLEscapeMode mode) { Count(text, false, mode); }
    qsizetype Bytes() const { return FBytes; }

private:
    void Count(QStringView text, bool raw, XMLEscapeMode mode)
    {
        // Counting through the same SpellUtf8 as the writer keeps the two in step; a change to
        // escaping or encoding there reaches both.
        SpellUtf8(text, raw, mode, [this](const char *, qsizetype length) { FBytes += length; });
    }

    qsizetype FBytes = 0;
};

class Utf8Writer {
public:
    explicit Utf8Writer(qsizetype bytes)
        : FBytes(bytes, Qt::Uninitialized)
        , FOut(FBytes.data())
    {
    }
    void append(QLatin1StringView ascii) { Put(ascii.data(), ascii.size()); }
    void append(QStringView text) { Write(text, true, XMLEscapeMode::Text); }
    void appendEscaped(QStringView text, XMLEscapeMode mode) { Write(text, false, mode); }
    QByteArray Take()
    {
        // Drops whatever part of the uninitialised buffer was not written; nothing is cut when the
        // count was exact.
        FBytes.truncate(FOut - FBytes.constData());
        return std::move(FBytes);
    }

private:
    void Write(QStringView text, bool raw, XMLEscapeMode mode)
    {
        SpellUtf8(text, raw, mode, [this](const char *bytes, qsizetype length) { Put(bytes, length); });
    }
    void Put(const char *bytes, qsizetype length)
    {
        // The counter sized the buffer; it grows only if the two ever disagree.
        if (FBytes.constData() + FBytes.size() - FOut < length) {
            // The offset is taken before resizing because resize may move the buffer and leave
            // FOut pointing into the old one. Doubling the sum leaves room for this piece: 10
            // bytes used and 4 to add give 28.
            const qsizetype used = FOut - FBytes.constData();
            FBytes.resize(2 * (used + length));
            FOut = FBytes.data() + used;
        }
        FOut = std::copy_n(bytes, length, FOut);
    }

    // Must stay declared before FOut, which is initialised from this buffer's data; members are
    // initialised in order of declaration.
    QByteArray FBytes;
    char *FOut;
};

// Writes the blanks in runs of at most 256, so an indent of 600 goes out as 256, 256 and 88. Zero
// or less writes nothing.
template <class Out>
void AppendIndent(Out &out, int indent)
{
    static const QByteArray blanks(256, ' ');
    for (; indent > 0; indent -= int(blanks.size()))
        out.append(QLatin1StringView(blanks.constData(), std::min(indent, int(blanks.size()))));
}

template <class Out>
void AppendNamePart(Out &out, const TXMLItem &item)
{
    out.appendEscaped(item.Name(), XMLEscapeMode::Name);
    for (const QString &line : item.Params()) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips a line with no "=" (eq is -1), with nothing before it (0) or with nothing after
        // it. Only the first "=" divides, so "a=b=c" is written as a="b=c".
        if (eq <= 0 || eq == line.size() - 1)
            continue;
        out.append(QLatin1StringView(" "));
        out.append(QStringView(line).left(eq));
        out.append(QLatin1StringView("=\""));
        out.appendEscaped(QStringView(line).mid(eq + 1), XMLEscapeMode::Text);
        out.append(QLatin1StringView("\""));
    }
}

// The reader skips an empty-element tag named "br" as a line break, so an
// empty element of that name is written with an end tag.
bool ReadsAsLineBreak(const TXMLItem &item)
{
    // Blanks around the name and its case are ignored, so " BR " counts too.
    return item.Name().trimmed().compare(QLatin1StringView("br"), Qt::CaseInsensitive) == 0;
}

// Writes no line end after its own end tag; the caller places those between siblings. An element
// "a" with text "x" and an empty child "b" gives "<a>x", then "  <b/>", then "</a>". Without
// children the end tag follows the text directly, so no layout blanks get into the text. It
// recurses once per tree level.
template <class Out>
void WriteElement(Out &out, const TXMLItem &item, int indent)
{
    const bool hasText = !item.Text().isEmpty();
    const int count = item.SubItemCount();
    AppendIndent(out, indent);
    out.append(QLatin1StringView("<"));
    AppendNamePart(out, item);
    if (!hasText && count == 0 && !ReadsAsLineBreak(item)) {
        out.append(QLatin1StringView("/>"));
        return;
    }
    out.append(QLatin1StringView(">"));
    if (hasText)
        out.appendEscaped(item.Text(), XMLEscapeMode::Text);
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            out.append(XMLLineEnd);
            WriteElement(out, *item.SubItems(i), indent + 2);
        }
        out.append(XMLLineEnd);
        AppendIndent(out, indent);
    }
    out.append(QLatin1StringView("</"));
    out.appendEscaped(item.Name(), XMLEscapeMode::Name);
    out.append(QLatin1StringView(">"));
}

// Byte order mark, an optional declaration line and the element, as UTF-8.
template <class Out>
void WriteUtf8(Out &out, const TXMLItem &item, bool declaration)
{
    out.append(ByteOrderMark);
    if (declaration) {
        out.append(QLatin1StringView("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        out.append(XMLLineEnd);
    }
    // Under a declaration the root itself is indented by 2 and its children by 4.
    WriteElement(out, item, declaration ? 2 : 0);
}

// Runs the same writing twice, first to count and then to fill a buffer of that size. The tree
// must not change between the passes.
QByteArray Utf8Text(const TXMLItem &item, bool declaration)
{
    Utf8Counter counter;
    WriteUtf8(counter, item, declaration);
    Utf8Writer out(counter.Bytes());
    WriteUtf8(out, item, declaration);
    return out.Take();
}

} // namespace

QString XMLElementText(const TXMLItem &item, int indent)
{
    Utf16Writer out;
    WriteElement(out, item, indent);
    return out.Take();
}

QByteArray XMLElementBytes(const TXMLItem &item)
{
    return Utf8Text(item, false);
}

QByteArray XMLDocumentText(const TXMLItem &root)
{
    return Utf8Text(root, true);
}

qint64 XMLStartTagCount(const QByteArray &bytes)
{
    qint64 count = 0;
    const char *const end = bytes.constData() + bytes.size();
    // The search resumes just after each "<", not at the end of its tag, so a "<" inside a
    // comment's body is counted as well. An empty remainder finds nothing and ends the loop.
    for (const char *p = bytes.constData(); (p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p))));) {
        ++p;
        // A "<" as the last byte is not counted, and the length test keeps the look at "!--"
        // within the data.
        if (p == end || *p == '?' || (end - p >= 3 && p[0] == '!' && p[1] == '-' && p[2] == '-'))
            continue;
        if (*p != '/') {
            ++count;
            continue;
        }
        // "</.../>" reads as an empty-element tag: the token runs to the first ">"
        const auto *close = static_cast<const char *>(std::memchr(p, '>', size_t(end - p)));
        // p stands on the "/", so close is at least one past it and close[-1] stays in range.
        // "</a/>" and "</>" count, "</a>" does not.
        if (close && close[-1] == '/')
            ++count;
    }
    return count;
}

bool XMLTextWithin(const QByteArray &bytes, const XMLTextBounds &bounds)
{
    // Both limits are inclusive. The size is compared first, so an oversized text is not scanned.
    return bytes.size() <= bounds.MaxBytes && XMLStartTagCount(bytes) <= bounds.MaxElements;
}

QByteArray InflateXMLText(const QByteArray &block, const XMLTextBounds &bounds)
{
    QByteArray text = DecompressBytes(block, bounds.MaxBytes);
    // Tags can be counted only once the text is inflated, so the element limit is applied here,
    // and exceeding either limit throws instead of returning the text.
    if (!XMLTextWithin(text, bounds))
        throw EDecompressionError(QStringLiteral("{Распакованные данные превышают допустимый размер}"));
    return text;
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
    // The bytes begin with the byte order mark but have no declaration line; the whole text is
    // built in memory before this single write.
    Stream.write(XMLElementBytes(*this));
}
