#include "foundation/xml/xml_store.h"

#include "foundation/xml/xml_hash.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <mutex>

namespace {

// Chunks grow from FirstChunkBytes to PooledChunkBytes, so a small scratch
// tree stays small; lists longer than a quarter chunk get their own block.
constexpr std::size_t FirstChunkBytes = 4096;
constexpr std::size_t PooledChunkBytes = 65536;
constexpr std::size_t LargeBytes = PooledChunkBytes / 4;
// Text blocks grow the same way, in characters.
constexpr qsizetype FirstTextBlock = 256;
constexpr qsizetype PooledTextBlock = 32768;
constexpr qsizetype OwnBlockText = PooledTextBlock / 4;
// What the shared pool keeps at most.
constexpr std::size_t PoolChunks = 512;     // 32 MB
constexpr std::size_t PoolTextBlocks = 256; // 16 MB

constexpr std::size_t Aligned(std::size_t bytes)
{
    return (bytes + alignof(void *) - 1) / alignof(void *) * alignof(void *);
}

constexpr std::size_t ElementBytes = Aligned(sizeof(TXMLItem));
static_assert(alignof(TXMLItem) <= alignof(void *));

struct FreeSlot {
    FreeSlot *next;
};

void *Pop(void *&list)
{
    auto *slot = static_cast<FreeSlot *>(list);
    list = slot->next;
    return slot;
}

void Push(void *&list, void *memory)
{
    list = new (memory) FreeSlot{static_cast<FreeSlot *>(list)};
}

using TextBlock = QTypedArrayData<char16_t>;

TextBlock *AllocateTextBlock(qsizetype length)
{
    return TextBlock::allocate(length).first;
}

char16_t *Start(TextBlock *block)
{
    return TextBlock::dataStart(block, alignof(TextBlock::AlignmentDummy));
}

std::size_t NameHash(QStringView name)
{
    return XMLHashBytes(name.utf16(), name.size() * qsizetype(sizeof(char16_t)));
}

// Gives back references to text blocks a run at a time: texts made one
// after the other share a block, so a run costs one atomic step instead of
// one a text.
class TextReferenceRuns {
public:
    TextReferenceRuns() = default;
    TextReferenceRuns(const TextReferenceRuns &) = delete;
    TextReferenceRuns &operator=(const TextReferenceRuns &) = delete;
    ~TextReferenceRuns() { GiveBack(); }

    void Add(TextBlock *block, int references)
    {
        if (block != FBlock) {
            GiveBack();
            FBlock = block;
        }
        FReferences += references;
    }

private:
    void GiveBack()
    {
        if (FBlock && FReferences > 0 && FBlock->ref_.fetchAndSubOrdered(FReferences) == FReferences)
            TextBlock::deallocate(FBlock);
        FReferences = 0;
    }

    TextBlock *FBlock = nullptr;
    int FReferences = 0;
};

// Hands a text's reference to the runs, leaving the text none.
void LetGoOfText(QString &text, TextReferenceRuns &runs)
{
    runs.Add(text.data_ptr().d_ptr(), 1);
    new (&text) QString();
}

void ReleaseTextBlock(TextBlock *block)
{
    if (!block->deref())
        TextBlock::deallocate(block);
}

// Full-sized chunks and text blocks that stores gave back, for the next
// store of any thread. It lives as long as the process, so stores freed
// late in its exit can still give back.
class XMLMemoryPool {
public:
    static XMLMemoryPool &Instance()
    {
        static XMLMemoryPool *pool = new XMLMemoryPool;
        return *pool;
    }

    char *TakeChunk()
    {
        char *chunk = Take(FChunks);
        return chunk ? chunk : static_cast<char *>(std::malloc(PooledChunkBytes));
    }

    void GiveChunk(char *chunk)
    {
        if (!Keep(FChunks, chunk, PoolChunks))
            std::free(chunk);
    }

    TextBlock *TakeTextBlock()
    {
        TextBlock *block = Take(FTextBlocks);
        return block ? block : AllocateTextBlock(PooledTextBlock);
    }

    // Takes the store's reference. A block that no text of a caller still
    // shares is kept for reuse while the pool has room; any other is let go,
    // so that its last text frees it.
    void GiveTextBlock(TextBlock *block)
    {
        if (block->isShared() || !Keep(FTextBlocks, block, PoolTextBlocks))
            ReleaseTextBlock(block);
    }

private:
    template <class T>
    T *Take(std::vector<T *> &kept)
    {
        const std::lock_guard lock(FLock);
        if (kept.empty())
            return nullptr;
        T *memory = kept.back();
        kept.pop_back();
        return memory;
    }

    template <class T>
    bool Keep(std::vector<T *> &kept, T *memory, std::size_t most)
    {
        const std::lock_guard lock(FLock);
        if (kept.size() >= most)
            return false;
        kept.push_back(memory);
        return true;
    }

    std::mutex FLock;
    std::vector<char *> FChunks;
    std::vector<TextBlock *> FTextBlocks;
};

} // namespace

XMLStore::XMLStore(TECXMLParser *parser)
    : FParser(parser)
{
}

XMLStore::~XMLStore()
{
    ReleaseNameTexts();
    ReleaseMemory();
    for (const Chunk &chunk : FChunks)
        std::free(chunk.memory);
}

void XMLStore::ReleaseMemory()
{
    for (void *block : FLargeBlocks)
        std::free(block);
    FLargeBlocks.clear();
    FFreeElements = nullptr;
    FFreeItems.clear();
    // Full-sized chunks go back to the pool, the small first ones stay.
    XMLMemoryPool &pool = XMLMemoryPool::Instance();
    while (!FChunks.empty() && FChunks.back().size == PooledChunkBytes) {
        pool.GiveChunk(FChunks.back().memory);
        FChunks.pop_back();
    }
    FChunksUsed = 0;
    FNext = FEnd = nullptr;

    LeaveTextBlock();
    for (TextBlock *block : FTextBlocks) {
        if (block->constAllocatedCapacity() == PooledTextBlock)
            pool.GiveTextBlock(block);
        else
            ReleaseTextBlock(block);
    }
    FTextBlocks.clear();
    FTextNext = FTextEnd = nullptr;
    // Every element is gone: none holds a text any more.
    FElementTexts.clear();
    FElementOwnBlocks.clear();
    FElementTextsCounted = true;
}


void XMLStore::NextChunk()
{
    if (FChunksUsed == FChunks.size()) {
        const std::size_t size = FChunks.empty() ? FirstChunkBytes : std::min(FChunks.back().size * 2, PooledChunkBytes);
        char *memory = size == PooledChunkBytes ? XMLMemoryPool::Instance().TakeChunk()
                                                : static_cast<char *>(std::malloc(size));
        if (!memory)
            throw std::bad_alloc();
        FChunks.push_back({memory, size});
    }
    const Chunk &chunk = FChunks[FChunksUsed++];
    FNext = chunk.memory;
    FEnd = chunk.memory + chunk.size;
}

inline void *XMLStore::Allocate(std::size_t bytes)
{
    bytes = Aligned(bytes);
    if (std::size_t(FEnd - FNext) < bytes || bytes > LargeBytes) [[unlikely]]
        return AllocateElsewhere(bytes);
    void *memory = FNext;
    FNext += bytes;
    // The memory some elements on starts on its way to the cache: a chunk
    // taken again from the pool has long left it.
    __builtin_prefetch(FNext + 2048, 1);
    return memory;
}

void *XMLStore::AllocateElsewhere(std::size_t bytes)
{
    if (bytes > LargeBytes) {
        void *block = std::malloc(bytes);
        if (!block)
            throw std::bad_alloc();
        FLargeBlocks.push_back(block);
        return block;
    }
    NextChunk();
    void *memory = FNext;
    FNext += bytes;
    return memory;
}

TXMLItem *XMLStore::NewElement(TXMLItem *parent, const XMLName *name)
{
    void *memory = FFreeElements ? Pop(FFreeElements) : Allocate(ElementBytes);
    RetainName(name);
    return new (memory) TXMLItem(this, parent, name);
}

void XMLStore::DeleteTree(TXMLItem *element)
{
    // Without recursion, so deeply nested input cannot exhaust the stack.
    QVarLengthArray<TXMLItem *, 64> pending;
    pending.append(element);
    TextReferenceRuns runs;
    while (!pending.isEmpty()) {
        TXMLItem *item = pending.back();
        pending.removeLast();
        if (item->FCount > 0)
            pending.append(item->FSubItems, item->FCount);
        if (item->FSubItems)
            ReleaseItems(item->FSubItems, item->FCapacity);
        ReleaseName(item->FName);
        if (!item->FText.isNull()) {
            ElementTextsChanged();
            LetGoOfText(item->FText, runs);
        }
        item->~TXMLItem();
        Push(FFreeElements, item);
    }
}

template <class Visit>
void XMLStore::ForEachElement(TXMLItem **items, int count, Visit visit)
{
    // The child lists being walked, kept aside rather than on the call stack
    // so that deeply nested input cannot exhaust it. A list stays readable
    // after its owner is destroyed: the memory is given back only after the
    // walk.
    struct List {
        TXMLItem **items;
        int count;
    };
    std::vector<List> lists;
    const auto enter = [&lists](TXMLItem **items, int count) {
        // A large tree is no longer in the cache when it is freed: the loads
        // of a list's elements start together instead of one after the other.
        for (int i = 0; i < count; ++i)
            __builtin_prefetch(items[i]);
        lists.push_back({items, count});
    };
    enter(items, count);
    while (!lists.empty()) {
        List &list = lists.back();
        if (list.count == 0) {
            lists.pop_back();
            continue;
        }
        TXMLItem *item = *list.items++;
        --list.count;
        TXMLItem **children = item->FSubItems;
        const int childCount = item->FCount;
        visit(item);
        if (childCount > 0)
            enter(children, childCount);
    }
}

void XMLStore::DeleteEverything(TXMLItem **items, int count)
{
    // The memory is reused whole, so the elements only need destroying.
    // Their names are forgotten after them, in one pass over the table
    // when they are many.
    std::vector<const XMLName *> unused;
    {
        // Texts read in a row give back their references together.
        const bool counted = FElementTextsCounted;
        if (counted)
            ReleaseElementTexts(items, count);
        TextReferenceRuns runs;
        ForEachElement(items, count, [&](TXMLItem *item) {
            if (--item->FName->Uses == 0)
                unused.push_back(item->FName);
            if (counted)
                new (&item->FText) QString();
            else
                LetGoOfText(item->FText, runs);
            item->~TXMLItem();
        });
    }
    if (unused.size() * 8 < FNameSlots.size()) {
        for (const XMLName *name : unused)
            ForgetName(name);
    } else if (!unused.empty()) {
        ForgetUnusedNames();
    }
    ReleaseMemory();
}

void XMLStore::DestroyEverything(TXMLItem **items, int count)
{
    // The names, the attributes and the memory go with the store: of an
    // element only its text may outlive it, in a caller's copy.
    ReleaseElementTexts(items, count);
}

void XMLStore::ReleaseElementTexts(TXMLItem **items, int count)
{
    TextReferenceRuns runs;
    if (FElementTextsCounted) {
        for (std::size_t i = 0; i < FTextBlocks.size(); ++i)
            runs.Add(FTextBlocks[i], FElementTexts[i]);
        for (TextBlock *block : FElementOwnBlocks)
            runs.Add(block, 1);
        return;
    }
    // The texts give back their references without being reset, as their
    // elements' memory goes too.
    ForEachElement(items, count, [&runs](TXMLItem *item) { runs.Add(item->FText.data_ptr().d_ptr(), 1); });
}

void XMLStore::ReleaseNameTexts()
{
    TextReferenceRuns runs;
    for (XMLName &name : FNames) {
        LetGoOfText(name.Name, runs);
        LetGoOfText(name.UpperName, runs);
    }
}

void XMLStore::ForgetUnusedNames()
{
    std::vector<NameSlot> kept;
    for (const NameSlot &slot : FNameSlots) {
        if (slot.entry == 0)
            continue;
        XMLName &name = FNames[slot.entry - 1];
        if (name.Uses > 0) {
            kept.push_back(slot);
        } else {
            name = XMLName();
            FFreeNames.push_back(slot.entry - 1);
        }
    }
    std::fill(FNameSlots.begin(), FNameSlots.end(), NameSlot{0, 0});
    std::fill(FNameMarks.begin(), FNameMarks.end(), quint8(0));
    for (const NameSlot &slot : kept)
        PlaceName(slot.entry - 1, slot.hash);
    FListedNames = kept.size();
    // The names outside the table; an entry already free has no text.
    for (std::size_t entry = 0; entry < FNames.size(); ++entry) {
        XMLName &name = FNames[entry];
        if (!name.Listed && name.Uses == 0 && !name.Name.isNull()) {
            name = XMLName();
            FFreeNames.push_back(entry);
        }
    }
}

TXMLItem **XMLStore::AllocateItems(int &capacity)
{
    // A freed list of class k has room for 2^k or more.
    const std::size_t sizeClass = std::size_t(std::bit_width(unsigned(capacity - 1)));
    if (sizeClass < FFreeItems.size() && FFreeItems[sizeClass]) {
        capacity = 1 << sizeClass;
        return static_cast<TXMLItem **>(Pop(FFreeItems[sizeClass]));
    }
    return static_cast<TXMLItem **>(Allocate(std::size_t(capacity) * sizeof(TXMLItem *)));
}

void XMLStore::ReleaseItems(TXMLItem **items, int capacity)
{
    const std::size_t sizeClass = std::size_t(std::bit_width(unsigned(capacity)) - 1);
    if (sizeClass >= FFreeItems.size())
        FFreeItems.resize(sizeClass + 1);
    Push(FFreeItems[sizeClass], items);
}

const XMLName *XMLStore::FindName(QStringView name, std::size_t &hash) const
{
    hash = NameHash(name);
    return FindHashedName(name, hash);
}

std::size_t XMLStore::HashName(QStringView name) const
{
    const std::size_t hash = NameHash(name);
    if (!FNameSlots.empty())
        __builtin_prefetch(&FNameMarks[(hash & (FNameSlots.size() - 1)) / 2]);
    return hash;
}

const XMLName *XMLStore::FindHashedName(QStringView name, std::size_t hash) const
{
    if (FNameSlots.empty())
        return nullptr;
    const std::size_t mask = FNameSlots.size() - 1;
    const unsigned mark = NameMark(quint32(hash));
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const unsigned found = MarkAt(slot);
        if (found == 0)
            return nullptr;
        if (found != mark)
            continue;
        const NameSlot &probe = FNameSlots[slot];
        if (probe.hash == quint32(hash) && FNames[probe.entry - 1].Name == name)
            return &FNames[probe.entry - 1];
    }
}

void XMLStore::PlaceName(std::size_t entry, std::size_t hash)
{
    const std::size_t mask = FNameSlots.size() - 1;
    std::size_t slot = hash & mask;
    while (MarkAt(slot) != 0)
        slot = (slot + 1) & mask;
    FNameSlots[slot] = {quint32(hash), quint32(entry + 1)};
    SetMark(slot, NameMark(quint32(hash)));
}

void XMLStore::ReserveListedName()
{
    if ((FListedNames + 1) * 2 <= FNameSlots.size())
        return;
    std::vector<NameSlot> slots(std::max<std::size_t>(64, FNameSlots.size() * 2), NameSlot{0, 0});
    std::swap(slots, FNameSlots);
    FNameMarks.assign(FNameSlots.size() / 2, 0);
    for (const NameSlot &slot : slots) {
        if (slot.entry != 0)
            PlaceName(slot.entry - 1, slot.hash);
    }
}

XMLName &XMLStore::NewName(QString name)
{
    // The name moves in: a text of the store's blocks changes hands
    // without touching its block's count.
    QString upper = UpperCase(name);
    if (FFreeNames.empty()) {
        const auto entry = quint32(FNames.size());
        FNames.push_back(XMLName{std::move(name), std::move(upper)});
        FNames.back().Entry = entry;
        return FNames.back();
    }
    const std::size_t entry = FFreeNames.back();
    FFreeNames.pop_back();
    XMLName &added = FNames[entry];
    added = XMLName{std::move(name), std::move(upper)};
    added.Entry = quint32(entry);
    return added;
}

const XMLName *XMLStore::AddName(QString name, std::size_t hash)
{
    ReserveListedName();
    XMLName &added = NewName(std::move(name));
    PlaceName(added.Entry, hash);
    added.Listed = true;
    ++FListedNames;
    return &added;
}

const XMLName *XMLStore::AddUnlistedName(QString name)
{
    return &NewName(std::move(name));
}

const XMLName *XMLStore::ListName(const XMLName *name)
{
    std::size_t hash = 0;
    if (const XMLName *known = FindName(name->Name, hash))
        return known;
    ReserveListedName();
    PlaceName(name->Entry, hash);
    FNames[name->Entry].Listed = true;
    ++FListedNames;
    return name;
}

void XMLStore::ForgetName(const XMLName *name)
{
    if (!name->Listed) {
        const std::size_t entry = name->Entry;
        FNames[entry] = XMLName();
        FFreeNames.push_back(entry);
        return;
    }
    --FListedNames;
    const std::size_t mask = FNameSlots.size() - 1;
    std::size_t slot = NameHash(name->Name) & mask;
    while (&FNames[FNameSlots[slot].entry - 1] != name)
        slot = (slot + 1) & mask;
    const std::size_t entry = FNameSlots[slot].entry - 1;
    // Slots after the emptied one move back into it when their probe starts
    // at or before it, so every name stays reachable from its start.
    for (std::size_t next = (slot + 1) & mask; MarkAt(next) != 0; next = (next + 1) & mask) {
        const std::size_t home = FNameSlots[next].hash & mask;
        if (((next - home) & mask) >= ((next - slot) & mask)) {
            FNameSlots[slot] = FNameSlots[next];
            SetMark(slot, MarkAt(next));
            slot = next;
        }
    }
    FNameSlots[slot] = {0, 0};
    SetMark(slot, 0);
    FNames[entry] = XMLName();
    FFreeNames.push_back(entry);
}

const XMLName *XMLStore::Intern(const QString &name)
{
    std::size_t hash = 0;
    const XMLName *found = FindName(name, hash);
    return found ? found : AddName(name, hash);
}

QString XMLStore::UpperCase(const QString &name)
{
    // ASCII names, the usual ones, are upper-cased in one pass into the
    // store's own text room, and share the name when already upper-case.
    const char16_t *const source = QStringView(name).utf16();
    const qsizetype length = name.size();
    char16_t *upper = BeginText(length);
    bool lower = false;
    for (qsizetype i = 0; i < length; ++i) {
        char16_t c = source[i];
        if (c >= 0x80) {
            CancelText();
            return name.toUpper();
        }
        if (c >= u'a' && c <= u'z') {
            c -= u'a' - u'A';
            lower = true;
        }
        upper[i] = c;
    }
    if (!lower) {
        CancelText();
        return name;
    }
    return EndText(0, length);
}

void XMLStore::LeaveTextBlock()
{
    // The store's own reference keeps the count above zero.
    if (FTextReferences > 0)
        FTextBlocks.back()->ref_.fetchAndSubRelaxed(FTextReferences);
    FTextReferences = 0;
}

void XMLStore::NextTextBlock(qsizetype length)
{
    LeaveTextBlock();
    const qsizetype last = FTextBlocks.empty() ? 0 : FTextBlocks.back()->constAllocatedCapacity();
    const qsizetype size = std::max(std::min(last == 0 ? FirstTextBlock : last * 4, PooledTextBlock), length);
    TextBlock *block = size == PooledTextBlock ? XMLMemoryPool::Instance().TakeTextBlock() : AllocateTextBlock(size);
    FTextBlocks.push_back(block);
    FElementTexts.push_back(0);
    FTextNext = Start(block);
    FTextEnd = FTextNext + block->constAllocatedCapacity();
    // Every text takes at least one character with its terminator.
    FTextReferences = int(block->constAllocatedCapacity());
    block->ref_.fetchAndAddRelaxed(FTextReferences);
}

char16_t *XMLStore::BeginText(qsizetype length)
{
    if (length + 1 > OwnBlockText) {
        FOwnBlock = AllocateTextBlock(length + 1);
        FOpenBegin = Start(FOwnBlock);
        return FOpenBegin;
    }
    if (FTextEnd - FTextNext < length + 1)
        NextTextBlock(length + 1);
    FOpenBegin = FTextNext;
    return FOpenBegin;
}

void XMLStore::CancelText()
{
    if (FOwnBlock) {
        TextBlock::deallocate(FOwnBlock);
        FOwnBlock = nullptr;
    }
}

XMLExtras *XMLStore::FindExtras(const TXMLItem *element)
{
    const auto found = FExtras.find(element);
    return found == FExtras.end() ? nullptr : &found->second;
}
