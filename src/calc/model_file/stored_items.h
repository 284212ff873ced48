#pragma once

#include "foundation/xml/xml_item.h"

#include <QString>

#include <type_traits>
#include <variant>

// A record's members as the items of a stored document: one table per record
// kind, so that its writer and its reader cannot drift apart.
template <class Record>
struct StoredItem {
    const char *Name;
    std::variant<QString Record::*, int Record::*, double Record::*, bool Record::*> Member;
};

// One child per item of Items, in the table's order.
template <class Record, std::size_t N>
void WriteStoredItems(TXMLItem *Out, const Record &Value, const StoredItem<Record> (&Items)[N])
{
    for (const StoredItem<Record> &entry : Items) {
        TXMLItem *item = Out->NamedItem(QString::fromLatin1(entry.Name));
        std::visit(
            [&](auto Member) {
                using Type = std::remove_cvref_t<decltype(Value.*Member)>;
                if constexpr (std::is_same_v<Type, QString>)
                    item->SetText(Value.*Member);
                else if constexpr (std::is_same_v<Type, int>)
                    item->SetAsInteger(Value.*Member);
                else if constexpr (std::is_same_v<Type, double>)
                    item->SetAsFloat(Value.*Member);
                else
                    item->SetAsBoolean(Value.*Member);
            },
            entry.Member);
    }
}

// The items of Items back into Value. Missing items are not created: they
// read as empty, 0 or false, as a garbage-collected "0" must.
template <class Record, std::size_t N>
void ReadStoredItems(const TXMLItem *In, Record &Value, const StoredItem<Record> (&Items)[N])
{
    for (const StoredItem<Record> &entry : Items) {
        const int at = In->IndexOfName(QString::fromLatin1(entry.Name));
        const TXMLItem *item = at < 0 ? nullptr : In->SubItems(at);
        std::visit(
            [&](auto Member) {
                using Type = std::remove_cvref_t<decltype(Value.*Member)>;
                if constexpr (std::is_same_v<Type, QString>)
                    Value.*Member = item ? item->Text() : QString();
                else if constexpr (std::is_same_v<Type, int>)
                    Value.*Member = item ? item->AsInteger() : 0;
                else if constexpr (std::is_same_v<Type, double>)
                    Value.*Member = item ? item->AsFloat() : 0;
                else
                    Value.*Member = item && item->AsBoolean();
            },
            entry.Member);
    }
}
