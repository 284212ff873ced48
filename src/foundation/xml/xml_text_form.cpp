// The indented text form of an element: writer and tolerant reader.

#include "foundation/xml/xml_text_form.h"

#include "foundation/xml/ecxml_tokenizer.h"
#include "foundation/xml/xml_escape.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_store.h"

#include <QIODevice>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

const QLatin1StringView LineEnd("\r\n");
const QLatin1StringView ByteOrderMark("\xEF\xBB\xBF");

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= u' ';
}

bool IsBlankAfterTrim(QStringView text)
{
    return std::all_of(text.begin(), text.end(), IsBlankOrControl);
}

// Decodes UTF-8 exactly as QString::fromUtf8 does while the input is valid;
// returns -1 at the first invalid sequence, which the caller leaves to Qt's
// decoder and its replacement characters. out has room for in.size().
qsizetype DecodeValidUtf8(QByteArrayView in, char16_t *out)
{
    const auto *p = reinterpret_cast<const uchar *>(in.data());
    const uchar *end = p + in.size();
    char16_t *o = out;
    const auto continuation = [](uchar c) { return (c & 0xC0) == 0x80; };
#if defined(__SSE2__)
    // An ASCII start sixteen bytes at a time; texts that leave ASCII rarely
    // come back to it for long.
    for (; end - p >= 16; p += 16, o += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (_mm_movemask_epi8(bytes))
            break;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
    }
#endif
    while (p < end) {
        const uchar c = *p;
        if (c < 0x80) {
            *o++ = c;
            p += 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            if (end - p < 2 || !continuation(p[1]))
                return -1;
            *o++ = char16_t((c & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            if (end - p < 3 || !continuation(p[1]) || !continuation(p[2]))
                return -1;
            const char32_t u = char32_t(c & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
            if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                return -1;
            *o++ = char16_t(u);
            p += 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            if (end - p < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
                return -1;
            const char32_t u = char32_t(c & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 | char32_t(p[2] & 0x3F) << 6
                | (p[3] & 0x3F);
            if (u < 0x10000 || u > 0x10FFFF)
                return -1;
            *o++ = QChar::highSurrogate(u);
            *o++ = QChar::lowSurrogate(u);
            p += 4;
        } else {
            return -1;
        }
    }
    return o - out;
}

// The bytes from p as one word; length 8 or less. Words of equal lengths are
// equal exactly when their bytes are.
quint64 Word(const char *p, qsizetype length)
{
    if (length >= 4) {
        quint32 first;
        quint32 last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + length - 4, 4);
        return first | quint64(last) << 32;
    }
    quint64 word = 0;
    for (qsizetype i = 0; i < length; ++i)
        word |= quint64(uchar(p[i])) << (8 * i);
    return word;
}

// A cheap hash of a tag's bytes for the reader's tag cache, eight bytes at
// a time.
std::size_t TagHash(QByteArrayView bytes)
{
    const char *p = bytes.data();
    quint64 hash = quint64(bytes.size());
    for (qsizetype left = bytes.size(); left > 0; left -= 8, p += 8)
        hash = (hash ^ Word(p, std::min<qsizetype>(left, 8))) * 0x9E3779B97F4A7C15ULL;
    // Every bit of the words reaches the low bits that pick the entry.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    return std::size_t(hash ^ (hash >> 33));
}

bool SameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype at = 0; at < a.size(); at += 8) {
        const qsizetype length = std::min<qsizetype>(a.size() - at, 8);
        if (Word(a.data() + at, length) != Word(b.data() + at, length))
            return false;
    }
    return true;
}

// Spells a text as the UTF-8 form writes it, handing put the bytes of each
// character: escaped unless raw, and encoded as QString::toUtf8 encodes,
// which writes an unpaired surrogate as "?".
template <class Put>
void SpellUtf8(QStringView text, bool raw, XMLEscapeMode mode, Put &&put)
{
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
            const char bytes[] = {char(0xC0 | c >> 6), char(0x80 | (c & 0x3F))};
            put(bytes, 2);
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            const char bytes[] = {char(0xF0 | u >> 18), char(0x80 | (u >> 12 & 0x3F)), char(0x80 | (u >> 6 & 0x3F)),
                                  char(0x80 | (u & 0x3F))};
            put(bytes, 4);
        } else if (QChar::isSurrogate(c)) {
            put("?", 1);
        } else {
            const char bytes[] = {char(0xE0 | c >> 12), char(0x80 | (c >> 6 & 0x3F)), char(0x80 | (c & 0x3F))};
            put(bytes, 3);
        }
    }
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
    void append(QStringView text) { Count(text, true, XMLEscapeMode::Text); }
    void appendEscaped(QStringView text, XMLEscapeMode mode) { Count(text, false, mode); }
    qsizetype Bytes() const { return FBytes; }

private:
    void Count(QStringView text, bool raw, XMLEscapeMode mode)
    {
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
            const qsizetype used = FOut - FBytes.constData();
            FBytes.resize(2 * (used + length));
            FOut = FBytes.data() + used;
        }
        FOut = std::copy_n(bytes, length, FOut);
    }

    QByteArray FBytes;
    char *FOut;
};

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
        if (eq <= 0 || eq == line.size() - 1)
            continue;
        out.append(QLatin1StringView(" "));
        out.append(QStringView(line).left(eq));
        out.append(QLatin1StringView("=\""));
        out.appendEscaped(QStringView(line).mid(eq + 1), XMLEscapeMode::Text);
        out.append(QLatin1StringView("\""));
    }
}

template <class Out>
void WriteElement(Out &out, const TXMLItem &item, int indent)
{
    const bool hasText = !IsBlankAfterTrim(item.Text());
    const int count = item.SubItemCount();
    AppendIndent(out, indent);
    out.append(QLatin1StringView("<"));
    AppendNamePart(out, item);
    if (!hasText && count == 0) {
        out.append(QLatin1StringView("/>"));
        return;
    }
    out.append(QLatin1StringView(">"));
    if (hasText)
        out.appendEscaped(item.Text(), XMLEscapeMode::Text);
    if (count > 0) {
        for (int i = 0; i < count; ++i) {
            out.append(LineEnd);
            WriteElement(out, *item.SubItems(i), indent + 2);
        }
        out.append(LineEnd);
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
        out.append(LineEnd);
    }
    WriteElement(out, item, declaration ? 2 : 0);
}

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

// Reader --------------------------------------------------------------------

class XMLTreeBuilder {
public:
    XMLTreeBuilder(TXMLTokenizer &tokens, TXMLItem &element)
        : FTokens(tokens)
        , FStore(element.Store())
    {
    }
    void Load(TXMLItem &element);

private:
    // What a tag gives: the name (its whole inner text), whether it is a
    // "br" and the attribute lines. Documents repeat a few tags many times,
    // so tags are kept by their bytes in a small direct-mapped cache; a tag
    // too long for an entry's copy of the bytes is read each time.
    struct Tag {
        static constexpr qsizetype MaxBytes = 40;
        std::array<char, MaxBytes> bytes;
        int length = -1;
        bool br = false;
        int params = -1; // in FParams
        const XMLName *name = nullptr;
    };

    const Tag &ReadTag();
    // Names the current element after the tag, or adds a child so named when
    // the current element already has a name; returns the tag's element.
    TXMLItem *TakeTag(TXMLItem *current, const Tag &tag);
    void ReadText(TXMLItem *current);
    // Decodes the token into the store's room and cuts it as the scanner's
    // token string: line breaks out, trailing blanks off. Returns the room.
    char16_t *DecodeToken(qsizetype &length);
    // The elements being read keep their children aside until they close,
    // then get a child list of exactly that size.
    void Open(TXMLItem *element);
    TXMLItem *Close(TXMLItem *element);
    static QStringList ParseAttributes(QStringView inner);

    struct Frame {
        TXMLItem *element;
        std::size_t firstChild;
    };

    TXMLTokenizer &FTokens;
    XMLStore &FStore;
    QStringDecoder FDecoder{QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    std::vector<Frame> FFrames;
    std::vector<TXMLItem *> FChildren;
    // Allocated with the first tag, so loading a short text stays cheap.
    std::unique_ptr<std::array<Tag, 512>> FTagCache;
    Tag FLongTag;
    // The attribute lists of the tags that have any.
    std::vector<QStringList> FParams;
};

QStringList XMLTreeBuilder::ParseAttributes(QStringView inner)
{
    QStringList params;
    const qsizetype blank = inner.indexOf(u' ');
    if (blank < 0)
        return params;
    // Blanks outside double quotes separate the attributes; a blank at the
    // end (before ">") separates nothing.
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
        // Quotes come off values longer than two characters only, so a lone
        // quote of a short or cut value stays; "" is the empty value.
        if (value.size() > 2) {
            if (value.startsWith(u'"'))
                value = value.mid(1);
            if (value.endsWith(u'"'))
                value.chop(1);
        } else if (value == u"\"\"") {
            value = {};
        }
        line = line.left(eq + 1) + XMLUnescape(value);
    }
    return params;
}

char16_t *XMLTreeBuilder::DecodeToken(qsizetype &length)
{
    const QByteArrayView bytes = FTokens.TokenBytes();
    char16_t *text = FStore.BeginText(FDecoder.requiredSpace(bytes.size()));
    length = DecodeValidUtf8(bytes, text);
    if (length < 0)
        length = reinterpret_cast<char16_t *>(FDecoder.appendToBuffer(reinterpret_cast<QChar *>(text), bytes)) - text;
    if (FTokens.TokenHasLineBreaks())
        length = std::remove_if(text, text + length, [](char16_t c) { return c == u'\r' || c == u'\n'; }) - text;
    while (length > 0 && text[length - 1] == u' ')
        --length;
    return text;
}

const XMLTreeBuilder::Tag &XMLTreeBuilder::ReadTag()
{
    if (!FTagCache)
        FTagCache = std::make_unique<std::array<Tag, 512>>();
    const QByteArrayView bytes = FTokens.TokenBytes();
    const bool cached = bytes.size() <= Tag::MaxBytes;
    Tag &tag = cached ? (*FTagCache)[TagHash(bytes) % FTagCache->size()] : FLongTag;
    if (tag.name && SameBytes(bytes, QByteArrayView(tag.bytes.data(), qsizetype(tag.length))))
        return tag;
    tag.length = cached ? int(bytes.size()) : -1;
    std::copy_n(bytes.data(), std::max<qsizetype>(tag.length, 0), tag.bytes.data());

    qsizetype length = 0;
    char16_t *token = DecodeToken(length);
    // The inner text: after "<", before ">" or, for an empty-element tag, "/>".
    const qsizetype innerLength = FTokens.CurrentToken() == TXMLTokenizer::EmptyTag
        ? length - 3
        : length - (token[length - 1] == u'>' ? 2 : 1);
    const QStringView inner(token + 1, innerLength);
    const QStringView trimmed = inner.trimmed();
    tag.br = trimmed.size() == 2 && trimmed.compare(u"br", Qt::CaseInsensitive) == 0;
    QStringList params = ParseAttributes(inner);
    tag.params = -1;
    if (!params.isEmpty()) {
        tag.params = int(FParams.size());
        FParams.push_back(std::move(params));
    }
    const qsizetype nameLength = FTokens.TokenHasReferences() ? XMLUnescapeInPlace(token + 1, innerLength) : innerLength;
    std::size_t hash = 0;
    tag.name = FStore.FindName(QStringView(token + 1, nameLength), hash);
    if (tag.name)
        FStore.CancelText();
    else
        tag.name = FStore.AddName(FStore.EndText(1, nameLength), hash);
    return tag;
}

void XMLTreeBuilder::Open(TXMLItem *element)
{
    FFrames.push_back({element, FChildren.size()});
}

TXMLItem *XMLTreeBuilder::Close(TXMLItem *element)
{
    if (!FFrames.empty() && FFrames.back().element == element) {
        const std::size_t first = FFrames.back().firstChild;
        const int count = int(FChildren.size() - first);
        if (count > 0) {
            int capacity = count;
            element->FSubItems = FStore.AllocateItems(capacity);
            element->FCapacity = capacity;
            element->FCount = count;
            std::copy(FChildren.begin() + qsizetype(first), FChildren.end(), element->FSubItems);
            FChildren.resize(first);
        }
        FFrames.pop_back();
    }
    return element->FParent;
}

TXMLItem *XMLTreeBuilder::TakeTag(TXMLItem *current, const Tag &tag)
{
    TXMLItem *element = current;
    if (!IsBlankAfterTrim(current->Name())) {
        element = FStore.NewElement(current, tag.name);
        if (!FFrames.empty() && FFrames.back().element == current)
            FChildren.push_back(element);
        else
            current->AppendChild(element);
    } else {
        element->FName = tag.name;
        if (element->FParent)
            element->FParent->InvalidateNameIndex();
    }
    if (tag.params >= 0)
        element->Extras().Params = FParams[std::size_t(tag.params)];
    else if (XMLExtras *extras = element->FindExtras())
        extras->Params.clear();
    return element;
}

void XMLTreeBuilder::ReadText(TXMLItem *current)
{
    qsizetype length = 0;
    char16_t *text = DecodeToken(length);
    if (FTokens.TokenHasReferences())
        length = XMLUnescapeInPlace(text, length);
    QString value = FStore.EndText(0, length);
    if (IsBlankAfterTrim(current->FText))
        current->FText = std::move(value);
    else
        current->FText += LineEnd + value;
}

void XMLTreeBuilder::Load(TXMLItem &element)
{
    element.Clear();
    element.SetName(QString());

    TXMLItem *current = &element;
    Open(current);
    for (; current && FTokens.CurrentToken() != TXMLTokenizer::EndOfInput; FTokens.Next()) {
        switch (FTokens.CurrentToken()) {
        case TXMLTokenizer::Text:
            ReadText(current);
            break;
        case TXMLTokenizer::StartTag: {
            TXMLItem *element = TakeTag(current, ReadTag());
            if (element != current)
                Open(element);
            current = element;
            break;
        }
        case TXMLTokenizer::EmptyTag: {
            const Tag &tag = ReadTag();
            if (IsBlankAfterTrim(current->Name()))
                current = Close(TakeTag(current, tag));
            else if (!tag.br)
                TakeTag(current, tag);
            break;
        }
        case TXMLTokenizer::EndTag:
            current = Close(current);
            break;
        default: // declarations, processing instructions and comments
            break;
        }
    }
    while (!FFrames.empty())
        Close(FFrames.back().element);
}

void LoadXMLText(TXMLItem &element, const QString &decoded)
{
    TXMLTokenizer tokens(decoded);
    XMLTreeBuilder(tokens, element).Load(element);
}

void LoadXMLBytes(TXMLItem &element, const QByteArray &bytes)
{
    TXMLTokenizer tokens(bytes);
    XMLTreeBuilder(tokens, element).Load(element);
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
    Stream.write(XMLElementBytes(*this));
}
