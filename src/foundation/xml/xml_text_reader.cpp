// The tolerant reader of the text form: builds the tree from UTF-8 bytes.

#include "foundation/xml/ecxml_tokenizer.h"
#include "foundation/xml/xml_escape.h"
#include "foundation/xml/xml_hash.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_store.h"
#include "foundation/xml/xml_text_form.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Decodes UTF-8 exactly as QString::fromUtf8 does while the input is valid;
// returns -1 at the first invalid sequence, which the caller leaves to Qt's
// decoder and its replacement characters. A text has its references
// replaced on the way (each once, as XMLUnescape does) and gives -1 at a
// line break as well, since line breaks leave it before its references are
// read.
// The bytes up to readable (at or after the end of in) may be read, so
// that the last bytes are still taken sixteen at a time; out has room for
// in.size() + DecodeSlack characters.
constexpr qsizetype DecodeSlack = 16;

template <bool Text>
qsizetype DecodeUtf8(QByteArrayView in, const char *readable, char16_t *out)
{
    const auto *p = reinterpret_cast<const uchar *>(in.data());
    const uchar *end = p + in.size();
    const auto *last = reinterpret_cast<const uchar *>(readable);
    char16_t *o = out;
    const auto continuation = [](uchar c) { return (c & 0xC0) == 0x80; };
    while (p < end) {
#if defined(__SSE2__)
        // ASCII runs sixteen bytes at a time, the bytes after the end
        // counting as stops. Widening all sixteen stays in the room: every
        // byte before them gave at most one character.
        for (; last - p >= 16; p += 16, o += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            unsigned stops = unsigned(_mm_movemask_epi8(bytes));
            if (end - p < 16)
                stops |= ~0U << (end - p);
            if constexpr (Text) {
                const __m128i specials = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')),
                                                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                                                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
                stops |= unsigned(_mm_movemask_epi8(specials));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(bytes, _mm_setzero_si128()));
            if (stops) {
                const int run = std::countr_zero(stops);
                p += run;
                o += run;
                break;
            }
        }
        if (p == end)
            break;
#endif
        const uchar c = *p;
        if (c < 0x80) {
            if (Text && c == '&') {
                const auto [character, size] = XMLReferenceAt(QByteArrayView(p, end - p));
                *o++ = size > 0 ? character : u'&';
                p += size > 0 ? size : 1;
            } else if (Text && (c == '\r' || c == '\n')) {
                return -1;
            } else {
                *o++ = c;
                p += 1;
            }
            continue;
        }
        // A run of other characters, up to the next ASCII one but a blank
        // between two words.
        for (;;) {
            // Two-byte sequences (Cyrillic among them): a lead of 0xC2..0xDF
            // and a continuation byte, eight pairs at a time while all are
            // such, then a pair at a time.
#if defined(__SSE2__)
            while (last - p >= 16) {
                const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                const __m128i shaped = _mm_cmpeq_epi16(_mm_and_si128(pairs, _mm_set1_epi16(short(0xC0E0))),
                                                       _mm_set1_epi16(short(0x80C0)));
                const __m128i overlong = _mm_cmpeq_epi16(_mm_and_si128(pairs, _mm_set1_epi16(0x1E)), _mm_setzero_si128());
                const int valid = std::min(std::countr_one(unsigned(_mm_movemask_epi8(_mm_andnot_si128(overlong, shaped)))) / 2,
                                           int(std::min<qsizetype>(end - p, 16) / 2));
                const __m128i characters = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(pairs, _mm_set1_epi16(0x1F)), 6),
                                                        _mm_and_si128(_mm_srli_epi16(pairs, 8), _mm_set1_epi16(0x3F)));
                _mm_storeu_si128(reinterpret_cast<__m128i *>(o), characters);
                p += 2 * valid;
                o += valid;
                if (valid < 8)
                    break;
            }
#endif
            for (; end - p >= 2; p += 2) {
                const unsigned pair = p[0] | unsigned(p[1]) << 8;
                if ((pair & 0xC0E0) != 0x80C0 || (pair & 0x1E) == 0)
                    break;
                *o++ = char16_t((pair & 0x1F) << 6 | (pair >> 8 & 0x3F));
            }
            if (p == end)
                break;
            const uchar c = *p;
            if (c < 0x80) {
                if (c != ' ' || end - p < 2 || p[1] < 0x80)
                    break;
                *o++ = u' ';
                p += 1;
                continue;
            }
            // A two-byte lead the loop above left is cut short.
            if (c >= 0xE0 && c <= 0xEF) {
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
                const char32_t u = char32_t(c & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12
                    | char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
                if (u < 0x10000 || u > 0x10FFFF)
                    return -1;
                *o++ = QChar::highSurrogate(u);
                *o++ = QChar::lowSurrogate(u);
                p += 4;
            } else {
                return -1;
            }
        }
    }
    return o - out;
}

// The tag cache's entry for a tag: its first and last eight bytes (all of
// a shorter one) and its length, mixed by one multiplication whose leading
// bits pick the entry. Tags alike in those bytes share an entry, which
// costs a miss, never a wrong name: the cache compares whole tags.
template <std::size_t Entries>
std::size_t TagCacheEntry(QByteArrayView bytes)
{
    using namespace XMLHashDetail;
    static_assert(std::has_single_bit(Entries));
    const char *p = bytes.data();
    const qsizetype length = bytes.size();
    const quint64 word = length < 8 ? ShortWord(p, length) : Load8(p) ^ std::rotl(Load8(p + length - 8), 29);
    return std::size_t(((word ^ quint64(length)) * 0x9E3779B97F4A7C15ULL) >> (64 - std::countr_zero(Entries)));
}

} // namespace

class XMLTreeBuilder {
public:
    XMLTreeBuilder(TXMLTokenizer &tokens, TXMLItem &element)
        : FTokens(tokens)
        , FStore(element.Store())
    {
    }
    ~XMLTreeBuilder();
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
        int params = -1; // in FParams
        bool br = false;
        // A blank name: damaged text, which makes no element.
        bool blank = false;
        // Whether the store's name table finds the name: a short tag's new
        // name is listed only when the tag comes again, so that the names of
        // a document's many single elements stay out of the table.
        bool listed = false;
        const XMLName *name = nullptr;
    };
    // A bit for each name hash the load has met a name of, so that a name
    // met again after its tag left the cache is listed at once and made
    // twice at most. A name whose bit another set lists early, no harm done.
    // The bits grow with the input, a short text taking few.
    static constexpr std::size_t MostMetNameWords = 4096;

    const Tag &ReadTag();
    void ListTagName(Tag &tag);
    // Whether a name of that hash was met before in this load; notes it.
    bool MetBefore(std::size_t hash);
    // Names the current element after the tag, or adds a child so named when
    // the current element already has a name; returns the tag's element.
    TXMLItem *TakeTag(TXMLItem *current, const Tag &tag);
    void ReadText(TXMLItem *current);
    // Room in the store for the token decoded.
    char16_t *BeginToken();
    // Decodes the token into room and cuts it as the scanner's token string:
    // line breaks out, trailing blanks off. Returns its length.
    qsizetype DecodeToken(char16_t *room, const XMLScan::Marks &marks);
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
    using TagCache = std::array<Tag, 512>;
    std::unique_ptr<TagCache> FTagCache;
    std::vector<quint64> FMetNames;
    Tag FLongTag;
    // Names the cache let go of, held until the load ends: giving each up at
    // once would touch a name long out of the processor's cache.
    std::vector<const XMLName *> FLetGoNames;
    // The attribute lists of the tags that have any.
    std::vector<QStringList> FParams;
};

XMLTreeBuilder::~XMLTreeBuilder()
{
    if (FTagCache) {
        for (const Tag &tag : *FTagCache) {
            if (tag.name && tag.listed)
                FStore.ReleaseName(tag.name);
        }
    }
    if (FLongTag.name)
        FStore.ReleaseName(FLongTag.name);
    for (const XMLName *name : FLetGoNames)
        FStore.ReleaseName(name);
}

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

char16_t *XMLTreeBuilder::BeginToken()
{
    // UTF-8 never decodes to more UTF-16 characters than it has bytes, nor
    // does Qt's decoder, which puts one replacement character at most for
    // each byte of a damaged sequence.
    return FStore.BeginText(FTokens.TokenBytes().size() + DecodeSlack);
}

qsizetype XMLTreeBuilder::DecodeToken(char16_t *room, const XMLScan::Marks &marks)
{
    const QByteArrayView bytes = FTokens.TokenBytes();
    qsizetype length = DecodeUtf8<false>(bytes, FTokens.InputEnd(), room);
    if (length < 0)
        length = reinterpret_cast<char16_t *>(FDecoder.appendToBuffer(reinterpret_cast<QChar *>(room), bytes)) - room;
    if (marks.lineBreaks)
        length = std::remove_if(room, room + length, [](char16_t c) { return c == u'\r' || c == u'\n'; }) - room;
    while (length > 0 && room[length - 1] == u' ')
        --length;
    return length;
}

const XMLTreeBuilder::Tag &XMLTreeBuilder::ReadTag()
{
    if (!FTagCache) {
        FTagCache = std::make_unique<TagCache>();
        const auto inputWords = std::size_t(FTokens.InputEnd() - FTokens.TokenBytes().data()) / 512;
        FMetNames.resize(std::bit_ceil(std::clamp<std::size_t>(inputWords, 1, MostMetNameWords)));
    }
    const QByteArrayView bytes = FTokens.TokenBytes();
    const bool cached = bytes.size() <= Tag::MaxBytes;
    Tag &tag = cached ? (*FTagCache)[TagCacheEntry<std::tuple_size_v<TagCache>>(bytes)] : FLongTag;
    if (tag.name && tag.length == bytes.size() && XMLSameBytes(bytes.data(), tag.bytes.data(), bytes.size())) {
        if (!tag.listed)
            ListTagName(tag);
        return tag;
    }
    // The cache holds the listed names it hands out; an unlisted one is
    // held by the element its tag made, and no element goes during a load.
    if (tag.name && tag.listed)
        FLetGoNames.push_back(tag.name);
    tag.length = cached ? int(bytes.size()) : -1;
    std::copy_n(bytes.data(), std::max<qsizetype>(tag.length, 0), tag.bytes.data());

    const XMLScan::Marks marks = FTokens.TokenMarks();
    char16_t *token = BeginToken();
    const qsizetype length = DecodeToken(token, marks);
    // The inner text: after "<", before ">" or, for an empty-element tag, "/>".
    const qsizetype innerLength = FTokens.CurrentToken() == TXMLTokenizer::EmptyTag
        ? length - 3
        : length - (token[length - 1] == u'>' ? 2 : 1);
    const QStringView inner(token + 1, innerLength);
    // A name without references is the inner text as it stands: its place in
    // the name table loads while the attributes are read.
    const bool references = marks.references;
    std::size_t hash = references ? 0 : FStore.HashName(inner);
    const bool padded = !inner.isEmpty() && (inner.front().isSpace() || inner.back().isSpace());
    const QStringView trimmed = padded ? inner.trimmed() : inner;
    tag.br = trimmed.size() == 2 && trimmed.compare(u"br", Qt::CaseInsensitive) == 0;
    // Attributes follow a blank.
    QStringList params = marks.blanks ? ParseAttributes(inner) : QStringList();
    tag.params = -1;
    if (!params.isEmpty()) {
        tag.params = int(FParams.size());
        FParams.push_back(std::move(params));
    }
    const qsizetype nameLength = references ? XMLUnescapeInPlace(token + 1, innerLength) : innerLength;
    const QStringView nameText(token + 1, nameLength);
    if (references)
        hash = FStore.HashName(nameText);
    tag.blank = XMLIsBlank(nameText);
    const XMLName *name = FStore.FindHashedName(nameText, hash);
    // A "br" that makes no element, and a blank tag, which makes none, keep
    // their names listed.
    tag.listed = name || !cached || tag.blank || tag.br || MetBefore(hash);
    if (name)
        FStore.CancelText();
    else if (tag.listed)
        name = FStore.AddName(FStore.EndText(1, nameLength), hash);
    else
        name = FStore.AddUnlistedName(FStore.EndText(1, nameLength));
    if (tag.listed)
        FStore.RetainName(name);
    tag.name = name;
    return tag;
}

bool XMLTreeBuilder::MetBefore(std::size_t hash)
{
    const std::size_t bit = (quint64(hash) >> 32) & (FMetNames.size() * 64 - 1);
    quint64 &word = FMetNames[bit / 64];
    const quint64 mask = quint64(1) << (bit % 64);
    const bool met = word & mask;
    word |= mask;
    return met;
}

void XMLTreeBuilder::ListTagName(Tag &tag)
{
    // The table may know the name already: the tag then takes its entry.
    tag.name = FStore.ListName(tag.name);
    FStore.RetainName(tag.name);
    tag.listed = true;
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
    if (!XMLIsBlank(current->Name())) {
        element = FStore.NewElement(current, tag.name);
        if (!FFrames.empty() && FFrames.back().element == current)
            FChildren.push_back(element);
        else
            current->AppendChild(element);
    } else {
        element->Rename(tag.name);
        if (element->FParent)
            element->FParent->InvalidateNameIndex();
    }
    if (tag.params >= 0) {
        element->Extras().Params = FParams[std::size_t(tag.params)];
    } else if (element == current) { // a child just made has no attributes to clear
        if (XMLExtras *extras = element->FindExtras())
            extras->Params.clear();
    }
    return element;
}

void XMLTreeBuilder::ReadText(TXMLItem *current)
{
    // Trailing blanks come off the bytes, a blank written as a reference stays.
    QByteArrayView bytes = FTokens.TokenBytes();
    while (bytes.endsWith(' '))
        bytes.chop(1);
    char16_t *text = BeginToken();
    qsizetype length = DecodeUtf8<true>(bytes, FTokens.InputEnd(), text);
    if (length < 0) {
        const XMLScan::Marks marks = FTokens.TokenMarks();
        length = DecodeToken(text, marks);
        if (marks.references)
            length = XMLUnescapeInPlace(text, length);
    }
    if (current->FText.isNull() && !current->FOwnsStore) {
        current->FText = FStore.EndElementText(length);
        return;
    }
    QString value = FStore.EndText(0, length);
    if (XMLIsBlank(current->FText))
        current->WritableText() = std::move(value);
    else
        current->WritableText() += XMLLineEnd + value;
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
        // A tag of a blank name is dropped: written again it would read as
        // its element's own name, its children moving up a level.
        case TXMLTokenizer::StartTag: {
            const Tag &tag = ReadTag();
            if (tag.blank)
                break;
            TXMLItem *element = TakeTag(current, tag);
            if (element != current)
                Open(element);
            current = element;
            break;
        }
        case TXMLTokenizer::EmptyTag: {
            const Tag &tag = ReadTag();
            if (tag.blank)
                break;
            if (XMLIsBlank(current->Name()))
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
