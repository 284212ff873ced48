/*
 * Keeps a tree of named text elements whose names are interned in an XMLStore shared by the whole
 * tree. The root owns that store and may create it late; elements below it are allocated from it
 * and returned to it. Parameters, tag, data and the name index sit in extras that an element gets
 * only when needed. Lookups compare upper-cased names, and whatever changes a child list or a
 * child's name must keep the parent's name index in step. Typed getters and setters convert the
 * element's text on each call.
 */
#include "foundation/xml/xml_item.h"

#include "foundation/process_flags.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/xml_number_text.h"
#include "foundation/xml/xml_store.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"
#include "platform/upper_case.h"

#include <QFile>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Below this many children a linear scan beats building a hash.
constexpr int NameIndexThreshold = 32;

// Children that share a name are glued into one by AddFrom; the user is told,
// except in the order server, which has nobody to tell.
void ReportXMLMergeGlue(const QString &names)
{
    if (Flags().QuietXMLMerge)
        return;
    MessageDlg(QStringLiteral("{Внимание! Склейка XML узлов при копировании: }") + names,
               TMsgDlgType::mtWarning, mbOK);
}

const XMLName &DefaultName()
{
    static const XMLName name{QStringLiteral("Item"), QStringLiteral("ITEM")};
    return name;
}

} // namespace

TXMLItem::TXMLItem(TECXMLParser *parser)
    : FName(&DefaultName())
    , FOwnsStore(true)
{
    // A document's root needs its store at once to answer Parser(); a scratch
    // tree makes it with its first child or name.
    if (parser)
        FStore = new XMLStore(parser);
}

TXMLItem::TXMLItem(XMLStore *store, TXMLItem *parent, const XMLName *name)
    : FName(name)
    , FParent(parent)
    , FStore(store)
{
}

TXMLItem::~TXMLItem()
{
    // FStore may still be null in a scratch root, but not once it has children, because New and
    // CopyFrom obtain the store before anything is appended.
    if (FOwnsStore) {
        if (FSubItems)
            FStore->DestroyEverything(FSubItems, FCount);
        delete FStore;
    } else {
        if (!FText.isNull())
            FStore->ElementTextsChanged();
        if (FHasExtras)
            FStore->DropExtras(this);
    }
}

XMLStore &TXMLItem::Store()
{
    if (!FStore)
        FStore = new XMLStore(nullptr);
    return *FStore;
}

QString &TXMLItem::WritableText()
{
    // The store is told before the caller writes, whether or not the text ends up different. A
    // root's own text is not reported, here or in the destructor.
    if (FStore && !FOwnsStore)
        FStore->ElementTextsChanged();
    return FText;
}

XMLExtras &TXMLItem::Extras()
{
    // The flag lets FindExtras skip the store for plain elements and tells the destructor that
    // there is an entry to drop.
    FHasExtras = true;
    return Store().Extras(this);
}

XMLExtras *TXMLItem::FindExtras() const
{
    return FHasExtras ? FStore->FindExtras(this) : nullptr;
}

void TXMLItem::RaiseListIndex(int index)
{
    throw EListError(QStringLiteral("{Индекс списка вне границ (%d)}"), {QString::number(index)});
}

TECXMLParser *TXMLItem::Parser() const
{
    return FStore ? FStore->Parser() : nullptr;
}

bool TXMLItem::SameTextUpper(const QString &a, const QString &b)
{
    return a.toUpper() == b.toUpper();
}

void TXMLItem::Rename(const XMLName *name)
{
    XMLStore &store = Store();
    // The new name is retained before the old one is released, so a name stays held throughout
    // even when both are the same.
    store.RetainName(name);
    // A root never named yet holds the shared default, which no store keeps.
    if (FName != &DefaultName())
        store.ReleaseName(FName);
    FName = name;
}

void TXMLItem::SetName(const QString &name)
{
    Rename(Store().Intern(name));
    // The parent's index is keyed by the upper-cased names of its children, so a rename makes it
    // stale.
    if (FParent)
        FParent->InvalidateNameIndex();
}

QStringList &TXMLItem::Params()
{
    return Extras().Params;
}

const QStringList &TXMLItem::Params() const
{
    // Reading must not create extras, so elements without them share one empty list.
    static const QStringList none;
    const XMLExtras *extras = FindExtras();
    return extras ? extras->Params : none;
}

void TXMLItem::ClearParams()
{
    // Rewriting a tree empties every element; one without extras stays so.
    if (FHasExtras)
        Extras().Params.clear();
}

std::intptr_t TXMLItem::Tag() const
{
    const XMLExtras *extras = FindExtras();
    return extras ? extras->Tag : 0;
}

void TXMLItem::SetTag(std::intptr_t tag)
{
    // Rewriting a tree resets every element; the defaults need no entry.
    if (tag == 0 && !FHasExtras)
        return;
    Extras().Tag = tag;
}

void *TXMLItem::Data() const
{
    const XMLExtras *extras = FindExtras();
    return extras ? extras->Data : nullptr;
}

void TXMLItem::SetData(void *data)
{
    if (!data && !FHasExtras)
        return;
    Extras().Data = data;
}

void TXMLItem::InvalidateNameIndex()
{
    // An empty index means "not built"; the next lookup that wants it fills it again.
    if (XMLExtras *extras = FindExtras())
        extras->NameIndex.clear();
}

int TXMLItem::IndexOfUpperName(const QString &upperName, int IndexFrom) const
{
    if (IndexFrom < 0)
        IndexFrom = 0;
    // The index knows just the first position of each name, so a search from a later position has
    // to scan.
    if (IndexFrom == 0 && FCount >= NameIndexThreshold) {
        // A lookup on a const element may write: it creates the extras and fills the index on
        // first use.
        QHash<QString, int> &index = const_cast<TXMLItem *>(this)->Extras().NameIndex;
        if (index.isEmpty()) {
            index.reserve(FCount);
            // Going backwards lets the first of several equal names win: with one at 5 and one at
            // 20, 20 is inserted first and then overwritten by 5.
            for (int i = FCount - 1; i >= 0; --i)
                index.insert(FSubItems[i]->UpperName(), i);
        }
        return index.value(upperName, -1);
    }
    // Compared as views: equality only, which is cheaper than the ordering
    // QString's operator== goes through.
    // Children of the name the query came from share its text: their match
    // needs no comparison of characters.
    const QStringView name(upperName);
    for (int i = IndexFrom; i < FCount; ++i) {
        const QString &child = FSubItems[i]->UpperName();
        if (child.size() == name.size() && (child.constData() == name.data() || QStringView(child) == name))
            return i;
    }
    return -1;
}

int TXMLItem::IndexOfName(const QString &ItemName, int IndexFrom) const
{
    // This also protects the use of FStore below, which is null in a scratch root without a child
    // or name.
    if (FCount == 0)
        return -1;
    // A name the tree already holds brings its upper-cased form along, so
    // the usual lookups upper-case nothing.
    std::size_t hash = 0;
    if (const XMLName *known = FStore->FindName(ItemName, hash))
        return IndexOfUpperName(known->UpperName, IndexFrom);
    return WithUpperCase(ItemName,
                         [this, IndexFrom](const QString &upper) { return IndexOfUpperName(upper, IndexFrom); });
}

int TXMLItem::IndexOf(const TXMLItem *Item) const
{
    for (int i = 0; i < FCount; ++i) {
        if (FSubItems[i] == Item)
            return i;
    }
    return -1;
}

TXMLItem *TXMLItem::GetNamedItem(const QString &name)
{
    // A missing child is appended, so asking for a name can grow the tree. An empty name that is
    // not found yields a numbered child from New.
    const int index = IndexOfName(name);
    return index >= 0 ? FSubItems[index] : New(name);
}

void TXMLItem::ReserveSubItems(int capacity)
{
    // FStore must already exist, and capacity must be at least FCount, since all present children
    // are copied over.
    TXMLItem **items = FStore->AllocateItems(capacity);
    if (FSubItems) {
        std::copy_n(FSubItems, FCount, items);
        FStore->ReleaseItems(FSubItems, FCapacity);
    }
    FSubItems = items;
    FCapacity = capacity;
}

TXMLItem *TXMLItem::AppendChild(TXMLItem *child)
{
    if (FCount == FCapacity)
        ReserveSubItems(std::max(4, FCapacity * 2));
    FSubItems[FCount++] = child;
    // An index already built gets the new child only if its name is new, because the first
    // position must win. An empty one is left alone: a single entry would make it pass for
    // complete.
    if (XMLExtras *extras = FindExtras(); extras && !extras->NameIndex.isEmpty()
                                          && !extras->NameIndex.contains(child->UpperName()))
        extras->NameIndex.insert(child->UpperName(), FCount - 1);
    return child;
}

TXMLItem *TXMLItem::New(const QString &NewName)
{
    XMLStore &store = Store();
    if (!NewName.isEmpty())
        return AppendChild(store.NewElement(this, store.Intern(NewName)));
    QString name;
    // Numbers already taken are skipped: with FNCount at 0 and a child "Node1" present, the first
    // try fails and the new child becomes "Node2".
    do {
        ++FNCount;
        name = QStringLiteral("Node") + QString::number(FNCount);
    } while (IndexOfName(name) >= 0);
    return AppendChild(store.NewElement(this, store.Intern(name)));
}

void TXMLItem::Delete(int index)
{
    if (index < 0 || index >= FCount)
        RaiseListIndex(index);
    // Out of the list first, so the subtree is freed after the list is
    // consistent again.
    TXMLItem *removed = FSubItems[index];
    std::copy(FSubItems + index + 1, FSubItems + FCount, FSubItems + index);
    --FCount;
    InvalidateNameIndex();
    FStore->DeleteTree(removed);
}

void TXMLItem::Delete(const QString &name)
{
    // A missing name is appended and at once removed again, so it raises no error. The position is
    // looked up by pointer because New may have chosen another name.
    TXMLItem *item = GetNamedItem(name);
    Delete(IndexOf(item));
}

void TXMLItem::DeleteItemsByName(const QString &name)
{
    // Takes the first match among the children, not later ones of the same name, then does the
    // same within each child that remains.
    const int index = IndexOfName(name);
    if (index >= 0)
        Delete(index);
    for (int i = 0; i < FCount; ++i)
        FSubItems[i]->DeleteItemsByName(name);
}

void TXMLItem::Move(TXMLItem *Item, int ToPosition)
{
    const int from = IndexOf(Item);
    if (from < 0)
        throw EListError(QStringLiteral("{Элемент не найден в списке}"));
    if (ToPosition < 0 || ToPosition >= FCount)
        RaiseListIndex(ToPosition);
    if (from == ToPosition)
        return;
    // Rotating shifts the children in between by one and keeps their order: in A B C D, moving 1
    // to 3 gives A C D B, and moving 3 to 1 gives A D B C.
    TXMLItem **first = FSubItems;
    if (from < ToPosition)
        std::rotate(first + from, first + from + 1, first + ToPosition + 1);
    else
        std::rotate(first + ToPosition, first + from, first + from + 1);
    InvalidateNameIndex();
}

void TXMLItem::ReorderSubItems(const int *order)
{
    // order[i] is the old position of the child that ends up at i: A B C with 2, 0, 1 becomes C A
    // B. It must hold each position once, or one child would be listed twice and another lost.
    QVarLengthArray<TXMLItem *, 64> sorted(FCount);
    for (int i = 0; i < FCount; ++i)
        sorted[i] = FSubItems[order[i]];
    std::copy_n(sorted.constData(), FCount, FSubItems);
    InvalidateNameIndex();
}

void TXMLItem::ClearSubItems()
{
    InvalidateNameIndex();
    if (!FSubItems)
        return;
    // The element is emptied before its children are freed; with the capacity at 0 too, the next
    // append allocates a new array instead of writing into the one given up.
    TXMLItem **items = FSubItems;
    const int count = FCount;
    const int capacity = FCapacity;
    FSubItems = nullptr;
    FCount = 0;
    FCapacity = 0;
    // Below the root of a tree is everything in its store, which is then
    // reused whole.
    if (FOwnsStore) {
        FStore->DeleteEverything(items, count);
        return;
    }
    for (int i = 0; i < count; ++i)
        FStore->DeleteTree(items[i]);
    FStore->ReleaseItems(items, capacity);
}

void TXMLItem::Clear()
{
    // The element's name, tag and data survive; children, parameters and text go.
    ClearSubItems();
    if (XMLExtras *extras = FindExtras())
        extras->Params.clear();
    WritableText().clear();
}

void TXMLItem::CopyFrom(const TXMLItem *Source)
{
    // Clear would wipe the source if it were this element. Source must not lie below this element
    // either, as Clear would free it before it is read.
    if (Source == this)
        return;
    Clear();
    SetName(Source->Name());
    XMLNameMap names(Store(), Source->FStore);
    CopyContentFrom(Source, names);
}

void TXMLItem::CopyContentFrom(const TXMLItem *Source, XMLNameMap &names)
{
    // Only names, texts and children are copied; parameters, tags and data of the source are left
    // behind.
    WritableText() = Source->FText;
    // The copy's child list gets its whole size at once.
    if (Source->FCount > FCapacity - FCount)
        ReserveSubItems(FCount + Source->FCount);
    for (int i = 0; i < Source->FCount; ++i) {
        const TXMLItem *child = Source->FSubItems[i];
        // An unnamed child is numbered by New, as CopyFrom's caller would see it.
        if (child->Name().isEmpty()) {
            New(QString())->CopyFrom(child);
            continue;
        }
        AppendChild(FStore->NewElement(this, names(child->FName)))->CopyContentFrom(child, names);
    }
}

void TXMLItem::MergeFrom(const TXMLItem *Source, bool replaceText)
{
    // Source children of the same name meet in one target child. With "1" and then "2" merged into
    // an empty target, the result is "1" when replaceText is false and "2" when it is true.
    if (replaceText || FText.isEmpty())
        WritableText() = Source->FText;
    for (int i = 0; i < Source->FCount; ++i) {
        const TXMLItem *child = Source->FSubItems[i];
        GetNamedItem(child->Name())->MergeFrom(child, replaceText);
    }
}

void TXMLItem::AddFrom(const TXMLItem *Source)
{
    if (Source == this)
        return;
    WritableText() = Source->FText;
    for (int i = 0; i < Source->FCount; ++i) {
        const TXMLItem *child = Source->FSubItems[i];
        // An earlier position means a sibling of the same name has already been added, so this
        // child will be merged into it. For A, B, A the third finds position 0 and is reported.
        if (i > 0 && Source->IndexOfUpperName(child->UpperName(), 0) < i)
            ReportXMLMergeGlue(Source->Name() + QLatin1Char('.') + child->Name());
        GetNamedItem(child->Name())->AddFrom(child);
    }
}

void TXMLItem::Merge(const TXMLItem *Source)
{
    if (Source == this)
        return;
    MergeFrom(Source, false);
}

void TXMLItem::ReplaceAll(const QString &S1, const QString &S2)
{
    // An empty S1 is found at every position, and replacing it would insert S2 throughout the
    // text.
    if (S1.isEmpty())
        return;
    // Matching is case-sensitive here, unlike name lookups. Renaming only on a match spares the
    // parent's index.
    if (Name().contains(S1))
        SetName(QString(Name()).replace(S1, S2));
    WritableText().replace(S1, S2);
    for (int i = 0; i < FCount; ++i)
        FSubItems[i]->ReplaceAll(S1, S2);
}

void TXMLItem::GarbageCollection()
{
    // Backwards, since Delete shifts the children after i. A child that has children is only
    // descended into and stays in this pass, even if it ends up with none.
    for (int i = FCount - 1; i >= 0; --i) {
        TXMLItem *child = FSubItems[i];
        if (child->FCount > 0)
            child->GarbageCollection();
        else if (child->FText.isEmpty() || child->FText == QLatin1String("0"))
            Delete(i);
    }
}

void TXMLItem::DeleteTempFiles()
{
    for (int i = 0; i < FCount; ++i) {
        TXMLItem *child = FSubItems[i];
        // The name matches in any case and the text is taken as the path. A file that cannot be
        // removed is passed over silently, and the element stays in the tree.
        if (child->UpperName() == QLatin1String("FILENAME"))
            QFile::remove(child->FText);
        child->DeleteTempFiles();
    }
}

// Typed views -----------------------------------------------------------------

double TXMLItem::AsFloat() const
{
    return XMLTextToFloat(FText);
}

void TXMLItem::SetAsFloat(double value)
{
    WritableText() = XMLFloatToText(value);
}

void TXMLItem::SetAsFloat00(double value)
{
    // Rounds by way of the two-decimal text, but what is stored is the number written in the usual
    // float form.
    SetAsFloat(XMLTextToFloat(FormatFloat(QStringLiteral("0.00"), value)));
}

qint64 TXMLItem::AsInt64() const
{
    if (FText.isEmpty())
        return 0;
    const double rounded = std::nearbyint(AsFloat());
    // Written as a negated range so that NaN fails too. The upper bound is exclusive because
    // 9223372036854775808 is one more than a qint64 can hold.
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        throw ERangeError(QStringLiteral("{Число вне допустимого диапазона: %s}"), {FText});
    return qint64(rounded);
}

void TXMLItem::SetAsInt64(qint64 value)
{
    WritableText() = QString::number(value);
}

int TXMLItem::AsInteger() const
{
    const qint64 value = AsInt64();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ERangeError(QStringLiteral("{Число вне допустимого диапазона: %s}"), {FText});
    return int(value);
}

void TXMLItem::SetAsInteger(int value)
{
    WritableText() = QString::number(value);
}

bool TXMLItem::AsBoolean() const
{
    if (FText.isEmpty())
        return false;
    // The value is rounded before the test, so "0.4" is false while "0.6" and "-1" are true.
    return std::nearbyint(AsFloat()) != 0.0;
}

void TXMLItem::SetAsBoolean(bool value)
{
    WritableText() = value ? QStringLiteral("1") : QStringLiteral("0");
}
