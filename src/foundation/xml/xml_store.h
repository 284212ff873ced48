#pragma once

#include "foundation/xml/xml_item.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

class TECXMLParser;

// What few elements carry, kept beside the tree.
struct XMLExtras {
    std::intptr_t Tag = 0;
    void *Data = nullptr;
    QStringList Params;
    // Position of the first child of each upper-cased name, built on demand
    // for long child lists so lookups stay O(1); empty until built.
    QHash<QString, int> NameIndex;
};

// The memory behind one tree: its elements, their child lists, their names
// and the texts the reader found. The root of a tree owns the store; every
// element below it lives in it, so a whole tree is made with a few large
// allocations and freed with as few.
//
// Elements and child lists are cut from chunks of raw memory and go back to
// free lists; when the root lets go of everything below it, the chunks are
// reused from their start.
// Names are interned: the elements of one name share one entry with its
// upper-cased form (a name the reader met again only after its tag left
// the reader's cache has two). Texts read from a document are written one
// after the other into shared UTF-16 blocks, each a QString slice of its
// block (Qt's own reference count keeps a block alive while a caller holds
// a text of it, and a change copies the text out). Full-sized chunks and
// blocks go back to a pool that the stores of all threads share, so loading
// document after document reuses memory that is already mapped.
class XMLStore {
public:
    explicit XMLStore(TECXMLParser *parser);
    ~XMLStore();
    XMLStore(const XMLStore &) = delete;
    XMLStore &operator=(const XMLStore &) = delete;

    TECXMLParser *Parser() const { return FParser; }

    // An element below parent, not yet in its child list.
    TXMLItem *NewElement(TXMLItem *parent, const XMLName *name);
    // Frees the element and everything below it; it must already be out of
    // its parent's list.
    void DeleteTree(TXMLItem *element);
    // Frees the trees under the given list of the root's children, which are
    // all the elements of the store, and reuses the whole memory.
    void DeleteEverything(TXMLItem **items, int count);
    // The same for a store about to be destroyed with its root.
    void DestroyEverything(TXMLItem **items, int count);

    // A child list with room for at least capacity elements; capacity is
    // raised to the room granted.
    TXMLItem **AllocateItems(int &capacity);
    void ReleaseItems(TXMLItem **items, int capacity);

    const XMLName *Intern(const QString &name);
    // The entry of a name, or none; hash receives the name's hash for
    // AddName, which takes a name FindName does not know.
    const XMLName *FindName(QStringView name, std::size_t &hash) const;
    // The same in two steps: the hash, which also starts loading the name's
    // place in the table, so that work done before the lookup hides the
    // wait for memory in a large table; then the lookup itself.
    std::size_t HashName(QStringView name) const;
    const XMLName *FindHashedName(QStringView name, std::size_t hash) const;
    const XMLName *AddName(QString name, std::size_t hash);
    // A name the table does not find, for one the reader may meet only once.
    const XMLName *AddUnlistedName(QString name);
    // Lists an unlisted name; returns the name the table already had by
    // that text, if any, which the caller takes instead.
    const XMLName *ListName(const XMLName *name);
    // Every holder of a name retains it and releases it when done; a name
    // released by its last holder is forgotten.
    void RetainName(const XMLName *name) { ++name->Uses; }
    void ReleaseName(const XMLName *name)
    {
        if (--name->Uses == 0)
            ForgetName(name);
    }

    // Writing a text slice: room for length characters, then the part
    // actually kept (offset and length from the start of the room).
    char16_t *BeginText(qsizetype length);
    QString EndText(qsizetype offset, qsizetype length);
    // The same for an element's text: the store counts the texts its
    // elements hold in each block, so that freeing the whole tree gives
    // their references back a block at a time instead of visiting every
    // element. The element must hold no text yet and must not be the root.
    QString EndElementText(qsizetype length);
    // An element of the store gave up or changed a text, or was freed: the
    // counts no longer say what the elements hold, until they are all freed.
    void ElementTextsChanged() { FElementTextsCounted = false; }
    // Gives up the room without keeping a text.
    void CancelText();

    XMLExtras &Extras(const TXMLItem *element) { return FExtras[element]; }
    XMLExtras *FindExtras(const TXMLItem *element);
    void DropExtras(const TXMLItem *element) { FExtras.erase(element); }

private:
    using TextBlock = QTypedArrayData<char16_t>;

    void *Allocate(std::size_t bytes);
    // A new chunk or a block of its own.
    void *AllocateElsewhere(std::size_t bytes);
    void NextChunk();
    void NextTextBlock(qsizetype length);
    void LeaveTextBlock();
    void ReleaseMemory();
    // Gives back the references the elements' texts hold.
    void ReleaseElementTexts(TXMLItem **items, int count);
    // The same for the names' texts, the names going with the store.
    void ReleaseNameTexts();
    // Visits every element of the trees under the list, each before its
    // children; the visit may destroy the element.
    template <class Visit>
    static void ForEachElement(TXMLItem **items, int count, Visit visit);
    QString UpperCase(const QString &name);
    // A new entry for the name, listed or not.
    XMLName &NewName(QString name);
    // Makes room in the table for one more listed name.
    void ReserveListedName();
    void PlaceName(std::size_t entry, std::size_t hash);
    void ForgetName(const XMLName *name);
    // Forgets every name no holder retains, rebuilding the table.
    void ForgetUnusedNames();

    TECXMLParser *FParser;

    struct Chunk {
        char *memory;
        std::size_t size;
    };
    std::vector<Chunk> FChunks;
    std::size_t FChunksUsed = 0;
    char *FNext = nullptr;
    char *FEnd = nullptr;
    std::vector<void *> FLargeBlocks; // child lists too long for a chunk
    void *FFreeElements = nullptr;
    // Free child lists by size class: a list of class k has room for at
    // least 2^k elements.
    std::vector<void *> FFreeItems;

    // Interned names; the listed ones are found by content through an
    // open-addressing table whose size is a power of two, at most half full. A slot keeps the
    // name's hash beside its place in FNames (plus one; 0 is free), so a
    // probe reads an entry only when the hashes agree. The places of
    // forgotten names are taken again first.
    struct NameSlot {
        quint32 hash;
        quint32 entry;
    };
    std::deque<XMLName> FNames;
    std::vector<std::size_t> FFreeNames;
    std::vector<NameSlot> FNameSlots;
    std::size_t FListedNames = 0;
    // Four bits for each slot, 0 when it is free, else a mark of the name's
    // hash that its place in the table does not give: a name the table
    // does not know is mostly told by the marks alone, which stay in the
    // processor's cache while the large table does not.
    std::vector<quint8> FNameMarks;
    static unsigned NameMark(quint32 hash) { return 1 + (hash >> 28) % 15; }
    unsigned MarkAt(std::size_t slot) const { return FNameMarks[slot / 2] >> (slot % 2 * 4) & 0xF; }
    void SetMark(std::size_t slot, unsigned mark)
    {
        quint8 &pair = FNameMarks[slot / 2];
        const unsigned shift = slot % 2 * 4;
        pair = quint8((pair & ~(0xFU << shift)) | mark << shift);
    }

    // The blocks this store writes texts into, each holding one reference of
    // the store; the last is being filled. It holds as many more references
    // as texts may still be cut from it, so cutting one costs no atomic
    // operation; they are given back when the block is left.
    std::vector<TextBlock *> FTextBlocks;
    char16_t *FTextNext = nullptr;
    char16_t *FTextEnd = nullptr;
    int FTextReferences = 0;
    // A long text gets a block of its own, which its slice alone holds.
    TextBlock *FOwnBlock = nullptr;
    char16_t *FOpenBegin = nullptr;

    // The texts the elements hold: how many in each of FTextBlocks, and the
    // blocks of their own; exact while FElementTextsCounted.
    std::vector<int> FElementTexts;
    std::vector<TextBlock *> FElementOwnBlocks;
    bool FElementTextsCounted = true;

    std::unordered_map<const TXMLItem *, XMLExtras> FExtras;
};

// Inline: a text's string is made where the caller keeps it, not handed
// back through memory just written.
inline QString XMLStore::EndText(qsizetype offset, qsizetype length)
{
    char16_t *begin = FOpenBegin + offset;
    begin[length] = u'\0';
    TextBlock *block = FOwnBlock;
    if (block) {
        FOwnBlock = nullptr; // the slice takes the block's only reference
    } else {
        block = FTextBlocks.back();
        --FTextReferences;
        FTextNext = begin + length + 1;
    }
    return QString(QString::DataPointer(block, begin, length));
}

inline QString XMLStore::EndElementText(qsizetype length)
{
    if (FOwnBlock)
        FElementOwnBlocks.push_back(FOwnBlock);
    else
        ++FElementTexts.back();
    return EndText(0, length);
}

// Another tree's names as a store's own, for a copy: a copy meets the same
// few names again and again, so each is interned once. Within one store a
// name is its own. The copy must forget no name while the map is in use.
class XMLNameMap {
public:
    XMLNameMap(XMLStore &target, const XMLStore *source)
        : FTarget(target)
        , FSame(&target == source)
    {
    }

    const XMLName *operator()(const XMLName *name)
    {
        if (FSame)
            return name;
        Slot &slot = FSlots[(reinterpret_cast<std::uintptr_t>(name) / alignof(XMLName)) % FSlots.size()];
        if (slot.source != name)
            slot = {name, FTarget.Intern(name->Name)};
        return slot.target;
    }

private:
    struct Slot {
        const XMLName *source = nullptr;
        const XMLName *target = nullptr;
    };
    XMLStore &FTarget;
    bool FSame;
    std::array<Slot, 256> FSlots{};
};
