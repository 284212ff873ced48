/*
 * Keeps a row as its valid values only, each with its column index, in ascending index order. The
 * constructors build that order, Set and Place preserve it, and Find depends on it for the binary
 * search behind reads and writes. The width is held apart from the entries, so a row of nothing
 * but nulls still knows how many columns it has.
 */
#include "platform/dataset/packed_row.h"

#include <algorithm>

PackedRow::PackedRow(const std::vector<QVariant> &values)
    : PackedRow(std::vector<QVariant>(values))
{
}

// The entries take no more room than they need: a data set keeps many rows,
// and for long.
PackedRow::PackedRow(std::vector<QVariant> &&values)
    : FWidth(int(values.size()))
{
    // Counted before the loop moves the values out, so the storage is allocated once at its final
    // size.
    FEntries.reserve(size_t(std::count_if(values.begin(), values.end(), [](const QVariant &value) { return value.isValid(); })));
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].isValid())
            FEntries.push_back({int(i), std::move(values[i])});
}

std::vector<PackedRow::Entry>::const_iterator PackedRow::Find(int index) const
{
    return std::lower_bound(FEntries.begin(), FEntries.end(), index,
                            [](const Entry &entry, int at) { return entry.Index < at; });
}

const QVariant &PackedRow::operator[](size_t index) const
{
    Q_ASSERT(index < size_t(FWidth));
    // One shared null answers for each index without an entry, so a reference can be returned
    // without storing anything.
    static const QVariant null;
    const auto at = Find(int(index));
    return at != FEntries.end() && at->Index == int(index) ? at->Value : null;
}

void PackedRow::Set(int index, QVariant value)
{
    Q_ASSERT(index >= 0 && index < FWidth);
    const auto found = Find(index);
    // Find gives a const iterator; going through the offset yields one whose entry can be
    // assigned.
    const auto at = FEntries.begin() + (found - FEntries.cbegin());
    const bool held = at != FEntries.end() && at->Index == index;
    // An invalid value is not stored: setting it drops the entry, and the width stays as it was.
    if (!value.isValid()) {
        if (held)
            FEntries.erase(at);
    } else if (held) {
        at->Value = std::move(value);
    } else {
        FEntries.insert(at, {index, std::move(value)});
    }
}

void PackedRow::Clear()
{
    FEntries.clear();
    FWidth = 0;
}

std::vector<QVariant> PackedRow::Unpacked() const
{
    std::vector<QVariant> values(static_cast<size_t>(FWidth));
    for (const Entry &entry : FEntries)
        values[size_t(entry.Index)] = entry.Value;
    return values;
}

void PackedRow::Place(const std::vector<int> &slots, int width)
{
    for (Entry &entry : FEntries)
        entry.Index = size_t(entry.Index) < slots.size() ? slots[size_t(entry.Index)] : -1;
    // With slots {2, -1, 0}, entries 0, 1 and 2 are renumbered 2, -1 and 0; the second is erased
    // and the others must be sorted to 0, 2 for Find to work.
    FEntries.erase(std::remove_if(FEntries.begin(), FEntries.end(), [](const Entry &entry) { return entry.Index < 0; }),
                   FEntries.end());
    const auto byIndex = [](const Entry &a, const Entry &b) { return a.Index < b.Index; };
    if (!std::is_sorted(FEntries.begin(), FEntries.end(), byIndex))
        std::sort(FEntries.begin(), FEntries.end(), byIndex);
    FWidth = width;
}
