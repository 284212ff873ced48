#include "model/element_hashes.h"

#include "foundation/utils/crc32.h"
#include "foundation/xml/xml_item.h"
#include "foundation/xml/xml_text_form.h"
#include "model/model_tree.h"

#include <zlib.h>

namespace {

// Elements remembered at most; beyond it the memory starts again empty.
constexpr std::size_t MaxEntries = std::size_t(1) << 16;

} // namespace

// An element's content in preorder: for each element its child count and the
// lengths of its name, its text and each attribute line, and all their
// characters in a row.
struct ElementHashes::Entry {
    std::vector<qsizetype> Sizes;
    std::u16string Chars;
    quint32 Crc = 0;
    uLong Advance = 0;
    bool RefsKnown = false;
    std::vector<int> Refs;

    void Keep(const QString &Part)
    {
        Sizes.push_back(Part.size());
        Chars.append(reinterpret_cast<const char16_t *>(Part.constData()), std::size_t(Part.size()));
    }

    void Keep(const TXMLItem *Item)
    {
        Sizes.push_back(Item->SubItemCount());
        Keep(Item->Name());
        Keep(Item->Text());
        Sizes.push_back(Item->Params().size());
        for (const QString &line : Item->Params())
            Keep(line);
        for (int i = 0; i < Item->SubItemCount(); ++i)
            Keep(Item->SubItems(i));
    }

    struct Cursor {
        std::size_t Size = 0;
        std::size_t Char = 0;
    };

    // One part whose length the cursor stands on. Once the lengths matched so
    // far, the characters kept reach at least as far as this part's.
    bool Same(Cursor &At, const QString &Part) const
    {
        const qsizetype length = Part.size();
        if (Sizes[At.Size] != length)
            return false;
        ++At.Size;
        const char16_t *kept = Chars.data() + At.Char;
        const QChar *chars = Part.constData();
        for (qsizetype k = 0; k < length; ++k) {
            if (kept[k] != chars[k].unicode())
                return false;
        }
        At.Char += std::size_t(length);
        return true;
    }

    bool Same(Cursor &At, const TXMLItem *Item) const
    {
        // Count, name, text and attribute count at least.
        if (At.Size + 4 > Sizes.size() || Sizes[At.Size] != Item->SubItemCount())
            return false;
        ++At.Size;
        if (!Same(At, Item->Name()) || !Same(At, Item->Text()))
            return false;
        const QStringList &params = Item->Params();
        if (Sizes[At.Size] != params.size())
            return false;
        ++At.Size;
        for (const QString &line : params) {
            if (At.Size >= Sizes.size() || !Same(At, line))
                return false;
        }
        for (int i = 0; i < Item->SubItemCount(); ++i) {
            if (!Same(At, Item->SubItems(i)))
                return false;
        }
        return true;
    }

    bool Matches(const TXMLItem *Item) const
    {
        Cursor at;
        return !Sizes.empty() && Same(at, Item) && at.Size == Sizes.size();
    }
};

ElementHashes::ElementHashes() = default;
ElementHashes::~ElementHashes() = default;

ElementHashes::Entry &ElementHashes::Current(const TXMLItem *Item)
{
    if (FEntries.size() >= MaxEntries && !FEntries.count(Item))
        FEntries.clear();
    Entry &entry = FEntries[Item];
    if (entry.Matches(Item))
        return entry;
    entry = Entry();
    entry.Keep(Item);
    const QString text = XMLElementText(*Item, 0);
    entry.Crc = CRC32OfChars(0, text);
    entry.Advance = crc32_combine_gen(z_off_t(text.size()));
    return entry;
}

quint32 ElementHashes::Hash(quint32 Seed, const TXMLItem *Item, const std::vector<int> **Refs)
{
    Entry &entry = Current(Item);
    if (Refs)
        *Refs = &RefsOf(Item, entry);
    // Seed run through the text's length in zero bytes, then the text's own CRC.
    return quint32(crc32_combine_op(Seed, entry.Crc, entry.Advance));
}

namespace {

void GatherConfigRefs(const TXMLItem *Item, std::vector<int> &Refs)
{
    if (Item->SubItemCount() == 0)
        return;
    if (const TXMLItem *id = FindItem(Item, mn::ConfigID))
        Refs.push_back(id->AsInteger());
    for (int i = 0; i < Item->SubItemCount(); ++i)
        GatherConfigRefs(Item->SubItems(i), Refs);
}

} // namespace

const std::vector<int> &ElementHashes::ConfigRefs(const TXMLItem *Item)
{
    return RefsOf(Item, Current(Item));
}

const std::vector<int> &ElementHashes::RefsOf(const TXMLItem *Item, Entry &entry)
{
    if (!entry.RefsKnown) {
        std::vector<int> refs;
        GatherConfigRefs(Item, refs);
        entry.Refs = std::move(refs);
        entry.RefsKnown = true;
    }
    return entry.Refs;
}

void ElementHashes::Clear()
{
    FEntries.clear();
}
