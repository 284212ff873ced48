#pragma once

#include "platform/dataset/field_type.h"
#include "platform/dataset/row_store.h"

#include <functional>
#include <vector>

// The sort order of an index: fields (by position and type), each ascending.
class RecordOrder {
public:
    // Negative, 0 or positive as a sorts before, with or after b.
    using ValueCompare = std::function<int(const QVariant &a, const QVariant &b)>;
    struct Key {
        int FieldIndex;
        FieldType Type;
        // The field's own order (none: the order of its type).
        ValueCompare Compare;
    };

    void SetKeys(std::vector<Key> keys) { FKeys = std::move(keys); }
    bool Empty() const { return FKeys.empty(); }
    // Negative, 0 or positive as a sorts before, with or after b.
    int Compare(const DataRow &a, const DataRow &b) const;
    // Puts the rows in this order, keeping the order of equal ones.
    void Sort(std::vector<DataRow *> &rows) const;

private:
    int CompareFrom(size_t key, const DataRow &a, const DataRow &b) const;

    std::vector<Key> FKeys;
};

// The records a data set shows (the rows that are not deleted and pass its
// filter, in index order or else in natural order) and the cursor over them.
class RecordCursor {
public:
    using Accept = std::function<bool(DataRow &)>;

    int Count() const { return int(FRows.size()); }
    DataRow *At(int index) const { return FRows[size_t(index)]; }
    int IndexOf(const DataRow *row) const;
    int IndexOfId(quint64 id) const;

    void Rebuild(const RowStore &store, const Accept &accept, const RecordOrder &order);
    // Puts a row in: at its place in the order, or else at `hint` (-1: at the
    // end). Returns its position.
    int Place(DataRow *row, const RecordOrder &order, int hint);
    void RemoveAt(int index);
    void Clear();

    // The current record's position, -1 when there is none.
    int Current() const { return FCurrent; }
    DataRow *CurrentRow() const { return FCurrent >= 0 ? FRows[size_t(FCurrent)] : nullptr; }
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    // Moves to a position (clamped to the records), clearing Bof and Eof.
    void MoveTo(int index);
    void SetBof(bool bof) { FBof = bof; }
    void SetEof(bool eof) { FEof = eof; }

private:
    std::vector<DataRow *> FRows;
    int FCurrent = -1;
    bool FBof = true;
    bool FEof = true;
};
