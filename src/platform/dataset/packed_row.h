#pragma once

#include <QVariant>

#include <vector>

// The values of a stored row with its nulls (invalid values) left out. A
// list of orders has well over a hundred columns, most of them empty in any
// one row, and a null held in place costs as much as a value: a hundred
// thousand such rows would take half a gigabyte, nearly all of it nulls.
class PackedRow {
public:
    PackedRow() = default;
    // Width nulls.
    explicit PackedRow(int width) : FWidth(width) {}
    explicit PackedRow(const std::vector<QVariant> &values);
    explicit PackedRow(std::vector<QVariant> &&values);

    // The number of values, nulls included.
    int Width() const { return FWidth; }
    // No values at all (a row of no fields, or none kept).
    bool Empty() const { return FWidth == 0; }
    // The value at index: a null when none is held there.
    const QVariant &operator[](size_t index) const;
    void Set(int index, QVariant value);
    void Clear();

    // Every value in its place, nulls included.
    std::vector<QVariant> Unpacked() const;
    // Moves value i to index slots[i] (drops it where that is -1 or
    // missing) in a row of width values.
    void Place(const std::vector<int> &slots, int width);

private:
    struct Entry {
        int Index;
        QVariant Value;
    };
    std::vector<Entry>::const_iterator Find(int index) const;

    // The values that are not null, by index.
    std::vector<Entry> FEntries;
    int FWidth = 0;
};
