#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

class QIODevice;
class TECXMLParser;
class XMLNameMap;
class XMLStore;
struct XMLExtras;

// A name shared by the elements of one tree that carry it, with the
// upper-cased form that every name comparison uses.
struct XMLName {
    QString Name;
    QString UpperName;
    // Holders of the name (elements, the reader's tag cache); the store
    // forgets a name nobody holds, so a tree refilled for weeks stays small.
    mutable int Uses = 0;
    // The store's own: the name's place in its list, and whether its name
    // table finds it. The reader lists a name only when it meets its tag
    // again, so the many names a document gives one element each never
    // enter the table.
    quint32 Entry = 0;
    bool Listed = false;
};

// One element of the XML document tree: a name, a text, attribute lines
// "name=value" and an ordered list of owned children. Callers address data by
// name through NamedItem, which ignores case and creates a missing child, so a
// missing element reads as empty text, 0 or false.
//
// Record-list operations (Sort, Group, Filter, ...) treat the children as
// records and the grandchildren as their fields.
//
// An element made with the constructor is the root of a tree and owns the
// store (xml_store.h) that every element below it lives in; the elements
// below are made only by New and NamedItem and freed by their parent.
class TXMLItem {
public:
    // An element made without a document serves as a scratch tree.
    explicit TXMLItem(TECXMLParser *parser = nullptr);
    ~TXMLItem();
    TXMLItem(const TXMLItem &) = delete;
    TXMLItem &operator=(const TXMLItem &) = delete;

    const QString &Name() const { return FName->Name; }
    void SetName(const QString &name);
    // The element's text, which is also its string value: GetAsString and
    // SetAsString below are not its accessors but the element's XML form.
    const QString &Text() const { return FText; }
    void SetText(const QString &text) { WritableText() = text; }
    QStringList &Params();
    const QStringList &Params() const;
    // Empties the attributes; an element without any gets no entry for them.
    void ClearParams();

    std::intptr_t Tag() const;
    void SetTag(std::intptr_t tag);
    void *Data() const;
    void SetData(void *data);
    int NCount() const { return FNCount; }
    void SetNCount(int count) { FNCount = count; }
    TXMLItem *Parent() const { return FParent; }
    TECXMLParser *Parser() const;

    int SubItemCount() const { return FCount; }
    int Count() const { return SubItemCount(); }
    // Child at a 0-based position; raises EListError outside the list.
    TXMLItem *SubItems(int index) const
    {
        if (unsigned(index) >= unsigned(FCount))
            RaiseListIndex(index);
        return FSubItems[index];
    }
    // First child with that name (case-insensitive), appended when missing.
    TXMLItem *NamedItem(const QString &name) { return GetNamedItem(name); }
    TXMLItem *GetNamedItem(const QString &name);

    // Typed views of the text. Numbers are read accepting "." and "," and
    // written with the process-wide decimal separator.
    int AsInteger() const;
    void SetAsInteger(int value);
    qint64 AsInt64() const;
    void SetAsInt64(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    void SetAsFloat00(double value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);

    // Structure.
    TXMLItem *New(const QString &NewName = QString());
    int IndexOfName(const QString &ItemName, int IndexFrom = 0) const;
    // The same for a name already upper-cased, for callers that keep their
    // names in that form and look them up often.
    int IndexOfUpperName(const QString &upperName, int IndexFrom = 0) const;
    int IndexOf(const TXMLItem *Item) const;
    void Delete(int index);
    void Delete(const QString &name);
    void DeleteItemsByName(const QString &name);
    void Move(TXMLItem *Item, int ToPosition);
    void Clear();
    void CopyFrom(const TXMLItem *Source);
    void AddFrom(const TXMLItem *Source);
    void Merge(const TXMLItem *Source);
    void ReplaceAll(const QString &S1, const QString &S2);
    void GarbageCollection();
    void DeleteTempFiles();

    // Record lists.
    QString GetValues(const QString &Name, const QString &Separator);
    void Explode(const QString &S, const QString &Delimiter, const QString &Name);
    void Sort(const QString &FNS);
    void SortI(const QString &FNS, bool R);
    void Group(const QString &FNS, const QString &SI, const QString &SR, const QString &SS,
               const QString &SD);
    // Keeps the records for which Rule, with [FIELD] placeholders filled from
    // the record's fields, evaluates true (xml_item_filter.cpp).
    void Filter(const QString &Rule);
    int IndexOfSortedRecord(const QString &RName, const QString &RValue, int &index);
    TXMLItem *GetSortedRecord(const QString &RName, const QString &RValue);

    // Text forms: the element and its descendants at indent 0, without byte
    // order mark and declaration; SetAsString replaces the element's content
    // by parsing Value.
    QString GetAsString() const;
    void SetAsString(const QString &Value);
    // Byte order mark and the UTF-8 text form at indent 0, without declaration.
    void SaveToStream(QIODevice &Stream) const;

    // Upper-cased name, the key of every name comparison.
    const QString &UpperName() const { return FName->UpperName; }
    // Name comparison of the whole tree: both sides upper-cased, then compared.
    static bool SameTextUpper(const QString &a, const QString &b);

private:
    friend class XMLStore;
    friend class XMLTreeBuilder;

    // An element below parent in parent's store.
    TXMLItem(XMLStore *store, TXMLItem *parent, const XMLName *name);

    [[noreturn]] static void RaiseListIndex(int index);
    XMLStore &Store();
    // The text for a change: the store then counts no longer on knowing
    // which of its texts the elements hold.
    QString &WritableText();
    // Takes the name, giving up the one held so far.
    void Rename(const XMLName *name);
    // What few elements have (tag, data, attributes, a name index) is kept
    // beside the tree by the store.
    XMLExtras &Extras();
    XMLExtras *FindExtras() const;
    TXMLItem *AppendChild(TXMLItem *child);
    // Room for capacity children (at least those there are).
    void ReserveSubItems(int capacity);
    void InvalidateNameIndex();
    void ClearSubItems();
    // Puts the children in the given order of their current positions.
    void ReorderSubItems(const int *order);
    void MergeFrom(const TXMLItem *Source, bool replaceText);
    // CopyFrom below the element's own name: Source's text and children,
    // the element emptied first.
    void CopyContentFrom(const TXMLItem *Source, XMLNameMap &names);

    QString FText;
    const XMLName *FName;
    TXMLItem **FSubItems = nullptr;
    TXMLItem *FParent = nullptr;
    XMLStore *FStore = nullptr;
    int FCount = 0;
    int FCapacity = 0;
    int FNCount = 0;
    bool FOwnsStore = false;
    bool FHasExtras = false;
};
