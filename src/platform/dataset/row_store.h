#pragma once

#include "platform/dataset/packed_row.h"

#include <deque>
#include <functional>
#include <vector>

// The state of a row against the data it was loaded with.
enum class RowStatus : quint8 { Unmodified, Inserted, Modified, Deleted };

// One record: a value for every field of its data set, in field order.
struct DataRow {
    quint64 Id = 0;
    RowStatus Status = RowStatus::Unmodified;
    int LogIndex = -1; // position in the change log, -1 when not logged
    PackedRow Values;
    // The values the row was loaded with, kept from its first change on.
    PackedRow Original;

    const PackedRow &OldValues() const { return Original.Empty() ? Values : Original; }
};

// The rows of a data set in their natural order (the order of loading,
// appending and inserting). Deleted rows stay until their change is merged,
// so that cancelling the change puts them back in place. A row's Id never
// changes and is never reused; bookmarks are row Ids.
class RowStore {
public:
    RowStore();
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    int Count() const { return int(FRows.size()); }
    DataRow *At(int index) const { return FRows[size_t(index)]; }
    void Reserve(int count) { FRows.reserve(size_t(count)); }

    // Adds a row at the end, or before the row `before` when given.
    DataRow *Add(PackedRow values, RowStatus status, const DataRow *before = nullptr);
    void Remove(const DataRow *row);
    // Removes every row for which the predicate holds, in one pass.
    void RemoveIf(const std::function<bool(const DataRow &)> &predicate);
    void Clear();

private:
    void Release(DataRow *row);

    // Rows live in the pool (their addresses never change); removed ones
    // wait in FFree to be used again.
    std::deque<DataRow> FPool;
    std::vector<DataRow *> FFree;
    std::vector<DataRow *> FRows;
    quint64 FNextId = 1;
};

// The change log: the rows changed since loading, in the order of their first
// change, with the values they were loaded with. It sets the rows' status.
class ChangeLog {
public:
    int Count() const { return FCount; }

    // A new row was posted.
    void Inserted(DataRow *row);
    // A row is about to take edited values: keeps its original values once.
    void Modifying(DataRow *row);
    // A row was deleted. True when it was inserted since loading: nothing is
    // left to write and the caller drops it.
    bool Deleted(DataRow *row);
    // The row's change reached the database. True when the row was deleted
    // and the caller drops it.
    bool Merged(DataRow *row);
    // The row now holds the database's values: plain again, a deleted row
    // included.
    void Refreshed(DataRow *row);
    // The row's change is undone. True when the row was inserted and the
    // caller drops it.
    bool Reverted(DataRow *row);
    // Puts a row with a logged status back into the log (loading a saved
    // data set, in log order).
    void Restore(DataRow *row) { Add(row); }
    // A row leaves the log without a state change (it is being dropped).
    void Forget(DataRow *row) { Leave(row); }
    void Clear();

    // The logged rows in the order of their first change.
    const std::vector<DataRow *> &Rows();

private:
    void Add(DataRow *row);
    void Leave(DataRow *row);

    // Rows that left the log are nullptr until the next Rows().
    std::vector<DataRow *> FRows;
    int FCount = 0;
    bool FStale = false;
};
