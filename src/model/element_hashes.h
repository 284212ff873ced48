#pragma once

// CRC-32 of elements' text forms, remembered while their content stays the
// same.
//
// The level caches hash the text form of whole levels and of every profile
// record they refer to, on every level change. Writing that text is what
// costs; comparing an element's content with a copy kept from the last time
// is far cheaper. So each hashed element keeps its content, the CRC of its
// text from 0 and the text's length: while the content is unchanged, the CRC
// from any start value follows from these (the CRC without inversion is
// linear), and the text is written again only after a change.

#include <QString>
#include <QtGlobal>

#include <unordered_map>
#include <vector>

class TXMLItem;

class ElementHashes {
public:
    ElementHashes();
    ~ElementHashes();
    ElementHashes(const ElementHashes &) = delete;
    ElementHashes &operator=(const ElementHashes &) = delete;

    // CRC32OfChars (Seed, the element's text form at indent 0); with Refs,
    // also the ConfigIDs that the element and its descendants refer to, depth
    // first in child order (an element refers through its first ConfigID
    // child).
    quint32 Hash(quint32 Seed, const TXMLItem *Item, const std::vector<int> **Refs = nullptr);
    const std::vector<int> &ConfigRefs(const TXMLItem *Item);
    void Clear();

private:
    struct Entry;
    Entry &Current(const TXMLItem *Item);
    static const std::vector<int> &RefsOf(const TXMLItem *Item, Entry &Current);

    std::unordered_map<const TXMLItem *, Entry> FEntries;
};
