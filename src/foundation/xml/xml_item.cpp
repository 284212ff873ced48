#include "foundation/xml/xml_item.h"

#include "foundation/process_flags.h"
#include "foundation/utils/number_text.h"
#include "foundation/xml/xml_number_text.h"
#include "platform/errors.h"
#include "platform/message_dialog.h"

#include <QFile>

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

} // namespace

TXMLItem::TXMLItem(TECXMLParser *parser)
    : FName(QStringLiteral("Item"))
    , FUpperName(QStringLiteral("ITEM"))
    , FParser(parser)
{
}

TXMLItem::~TXMLItem()
{
    // Free the subtree without recursion, so deeply nested input cannot
    // exhaust the stack.
    std::vector<std::unique_ptr<TXMLItem>> pending;
    auto release = [&pending](std::vector<std::unique_ptr<TXMLItem>> &children) {
        for (auto &child : children) {
            if (!child->FSubItems.empty())
                pending.push_back(std::move(child));
        }
        children.clear(); // leaves are freed here, with nothing below them
    };
    release(FSubItems);
    while (!pending.empty()) {
        std::unique_ptr<TXMLItem> item = std::move(pending.back());
        pending.pop_back();
        release(item->FSubItems);
    }
}

bool TXMLItem::SameTextUpper(const QString &a, const QString &b)
{
    return a.toUpper() == b.toUpper();
}

void TXMLItem::SetName(const QString &name)
{
    FName = name;
    FUpperName = name.toUpper();
    if (FParent)
        FParent->InvalidateNameIndex();
}

TXMLItem *TXMLItem::SubItems(int index) const
{
    if (index < 0 || index >= SubItemCount())
        throw EListError(QStringLiteral("{Индекс списка вне границ (%d)}"), {QString::number(index)});
    return FSubItems[std::size_t(index)].get();
}

void TXMLItem::InvalidateNameIndex() const
{
    FNameIndex.reset();
}

int TXMLItem::IndexOfUpperName(const QString &upperName, int IndexFrom) const
{
    const int count = SubItemCount();
    if (IndexFrom < 0)
        IndexFrom = 0;
    if (IndexFrom == 0 && count >= NameIndexThreshold) {
        if (!FNameIndex) {
            FNameIndex = std::make_unique<QHash<QString, int>>();
            FNameIndex->reserve(count);
            for (int i = count - 1; i >= 0; --i)
                FNameIndex->insert(FSubItems[std::size_t(i)]->FUpperName, i);
        }
        return FNameIndex->value(upperName, -1);
    }
    for (int i = IndexFrom; i < count; ++i) {
        if (FSubItems[std::size_t(i)]->FUpperName == upperName)
            return i;
    }
    return -1;
}

int TXMLItem::IndexOfName(const QString &ItemName, int IndexFrom) const
{
    return IndexOfUpperName(ItemName.toUpper(), IndexFrom);
}

int TXMLItem::IndexOf(const TXMLItem *Item) const
{
    for (int i = 0; i < SubItemCount(); ++i) {
        if (FSubItems[std::size_t(i)].get() == Item)
            return i;
    }
    return -1;
}

TXMLItem *TXMLItem::GetNamedItem(const QString &name)
{
    const int index = IndexOfName(name);
    return index >= 0 ? FSubItems[std::size_t(index)].get() : New(name);
}

TXMLItem *TXMLItem::AppendChild(std::unique_ptr<TXMLItem> child)
{
    child->FParent = this;
    TXMLItem *added = child.get();
    FSubItems.push_back(std::move(child));
    if (FNameIndex && !FNameIndex->contains(added->FUpperName))
        FNameIndex->insert(added->FUpperName, SubItemCount() - 1);
    return added;
}

TXMLItem *TXMLItem::New(const QString &NewName)
{
    auto child = std::make_unique<TXMLItem>(FParser);
    if (!NewName.isEmpty()) {
        child->FName = NewName;
        child->FUpperName = NewName.toUpper();
    } else {
        QString name;
        do {
            ++FNCount;
            name = QStringLiteral("Node") + QString::number(FNCount);
        } while (IndexOfName(name) >= 0);
        child->FName = name;
        child->FUpperName = name.toUpper();
    }
    return AppendChild(std::move(child));
}

void TXMLItem::Delete(int index)
{
    if (index < 0 || index >= SubItemCount())
        throw EListError(QStringLiteral("{Индекс списка вне границ (%d)}"), {QString::number(index)});
    // Detach first, so the subtree is freed after the list is consistent again.
    std::unique_ptr<TXMLItem> removed = std::move(FSubItems[std::size_t(index)]);
    FSubItems.erase(FSubItems.begin() + index);
    InvalidateNameIndex();
}

void TXMLItem::Delete(const QString &name)
{
    TXMLItem *item = GetNamedItem(name);
    Delete(IndexOf(item));
}

void TXMLItem::DeleteItemsByName(const QString &name)
{
    const int index = IndexOfName(name);
    if (index >= 0)
        Delete(index);
    for (const auto &child : FSubItems)
        child->DeleteItemsByName(name);
}

void TXMLItem::Move(TXMLItem *Item, int ToPosition)
{
    const int from = IndexOf(Item);
    if (from < 0)
        throw EListError(QStringLiteral("{Элемент не найден в списке}"));
    if (ToPosition < 0 || ToPosition >= SubItemCount())
        throw EListError(QStringLiteral("{Индекс списка вне границ (%d)}"), {QString::number(ToPosition)});
    if (from == ToPosition)
        return;
    auto first = FSubItems.begin();
    if (from < ToPosition)
        std::rotate(first + from, first + from + 1, first + ToPosition + 1);
    else
        std::rotate(first + ToPosition, first + from, first + from + 1);
    InvalidateNameIndex();
}

void TXMLItem::ClearSubItems()
{
    FSubItems.clear();
    InvalidateNameIndex();
}

void TXMLItem::Clear()
{
    ClearSubItems();
    FParams.clear();
    FText.clear();
}

void TXMLItem::CopyFrom(const TXMLItem *Source)
{
    if (Source == this)
        return;
    Clear();
    SetName(Source->FName);
    FText = Source->FText;
    for (const auto &child : Source->FSubItems)
        New(child->FName)->CopyFrom(child.get());
}

void TXMLItem::MergeFrom(const TXMLItem *Source, bool replaceText)
{
    if (replaceText || FText.isEmpty())
        FText = Source->FText;
    for (const auto &child : Source->FSubItems)
        GetNamedItem(child->FName)->MergeFrom(child.get(), replaceText);
}

void TXMLItem::AddFrom(const TXMLItem *Source)
{
    if (Source == this)
        return;
    FText = Source->FText;
    const int count = Source->SubItemCount();
    for (int i = 0; i < count; ++i) {
        const TXMLItem *child = Source->FSubItems[std::size_t(i)].get();
        if (i > 0 && Source->IndexOfUpperName(child->FUpperName, 0) < i)
            ReportXMLMergeGlue(Source->FName + QLatin1Char('.') + child->FName);
        GetNamedItem(child->FName)->AddFrom(child);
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
    if (S1.isEmpty())
        return;
    if (FName.contains(S1))
        SetName(QString(FName).replace(S1, S2));
    FText.replace(S1, S2);
    for (const auto &child : FSubItems)
        child->ReplaceAll(S1, S2);
}

void TXMLItem::GarbageCollection()
{
    for (int i = SubItemCount() - 1; i >= 0; --i) {
        TXMLItem *child = FSubItems[std::size_t(i)].get();
        if (child->SubItemCount() > 0)
            child->GarbageCollection();
        else if (child->FText.isEmpty() || child->FText == QLatin1String("0"))
            Delete(i);
    }
}

void TXMLItem::DeleteTempFiles()
{
    for (const auto &child : FSubItems) {
        if (child->FUpperName == QLatin1String("FILENAME"))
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
    FText = XMLFloatToText(value);
}

void TXMLItem::SetAsFloat00(double value)
{
    SetAsFloat(XMLTextToFloat(FormatFloat(QStringLiteral("0.00"), value)));
}

qint64 TXMLItem::AsInt64() const
{
    if (FText.isEmpty())
        return 0;
    const double rounded = std::nearbyint(AsFloat());
    if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0))
        throw ERangeError(QStringLiteral("{Число вне допустимого диапазона: %s}"), {FText});
    return qint64(rounded);
}

void TXMLItem::SetAsInt64(qint64 value)
{
    FText = QString::number(value);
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
    FText = QString::number(value);
}

bool TXMLItem::AsBoolean() const
{
    if (FText.isEmpty())
        return false;
    return std::nearbyint(AsFloat()) != 0.0;
}

void TXMLItem::SetAsBoolean(bool value)
{
    FText = value ? QStringLiteral("1") : QStringLiteral("0");
}
