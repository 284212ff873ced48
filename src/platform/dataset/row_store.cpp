/*
 * Owns the rows of a data set and tracks which of them have changed. RowStore hands out rows at
 * fixed addresses and reuses dropped ones; ChangeLog points at the same rows, linked back through
 * LogIndex, and moves their status. Where a ChangeLog method returns true, the row has already
 * left the log and the caller can remove it from the store.
 */
#include "platform/dataset/row_store.h"

#include <algorithm>

RowStore::RowStore() = default;
RowStore::~RowStore() = default;

DataRow *RowStore::Add(PackedRow values, RowStatus status, const DataRow *before)
{
    DataRow *row = nullptr;
    if (FFree.empty()) {
        // Growing a deque at its end does not move its elements, so row pointers held elsewhere
        // stay good.
        row = &FPool.emplace_back();
    } else {
        row = FFree.back();
        FFree.pop_back();
    }
    // A reused row still carries its former state, so each member is set again, with a fresh Id.
    row->Id = FNextId++;
    row->Status = status;
    row->LogIndex = -1;
    row->Values = std::move(values);
    row->Original.Clear();
    if (!before) {
        FRows.push_back(row);
        return row;
    }
    // If `before` is not found, the search ends at the end and the row is appended.
    FRows.insert(std::find(FRows.begin(), FRows.end(), before), row);
    return row;
}

void RowStore::Release(DataRow *row)
{
    // Assigning an empty row gives up the storage of the entries, which Clear would keep.
    row->Values = {};
    row->Original = {};
    FFree.push_back(row);
}

void RowStore::Remove(const DataRow *row)
{
    // Deleting from the end is the common case.
    auto at = !FRows.empty() && FRows.back() == row ? FRows.end() - 1 : std::find(FRows.begin(), FRows.end(), row);
    if (at == FRows.end())
        return;
    Release(*at);
    FRows.erase(at);
}

void RowStore::RemoveIf(const std::function<bool(const DataRow &)> &predicate)
{
    std::erase_if(FRows, [this, &predicate](DataRow *row) {
        if (!predicate(*row))
            return false;
        Release(row);
        return true;
    });
}

void RowStore::Clear()
{
    // FNextId is not reset, so Ids from before the clearing match no later row.
    FRows.clear();
    FFree.clear();
    FPool.clear();
}

void ChangeLog::Add(DataRow *row)
{
    // A row modified and then deleted keeps the place of its first change.
    if (row->LogIndex >= 0)
        return;
    row->LogIndex = int(FRows.size());
    FRows.push_back(row);
    ++FCount;
}

void ChangeLog::Leave(DataRow *row)
{
    if (row->LogIndex < 0)
        return;
    // The slot is emptied, not erased, so the other rows' LogIndex stays right: when B leaves A,
    // B, C, C is still at 2.
    FRows[size_t(row->LogIndex)] = nullptr;
    row->LogIndex = -1;
    --FCount;
    FStale = true;
}

void ChangeLog::Inserted(DataRow *row)
{
    row->Status = RowStatus::Inserted;
    Add(row);
}

void ChangeLog::Modifying(DataRow *row)
{
    if (row->Status != RowStatus::Unmodified)
        return;
    // Must run before the new values are written. Later edits return above, and so do inserted
    // rows, which have no loaded values to keep.
    row->Original = row->Values;
    row->Status = RowStatus::Modified;
    Add(row);
}

bool ChangeLog::Deleted(DataRow *row)
{
    if (row->Status == RowStatus::Inserted) {
        Leave(row);
        return true;
    }
    row->Status = RowStatus::Deleted;
    Add(row);
    return false;
}

bool ChangeLog::Merged(DataRow *row)
{
    Leave(row);
    if (row->Status == RowStatus::Deleted)
        return true;
    row->Status = RowStatus::Unmodified;
    row->Original.Clear();
    return false;
}

void ChangeLog::Refreshed(DataRow *row)
{
    Leave(row);
    row->Status = RowStatus::Unmodified;
    row->Original.Clear();
}

bool ChangeLog::Reverted(DataRow *row)
{
    Leave(row);
    if (row->Status == RowStatus::Inserted)
        return true;
    // A row deleted without an earlier edit has no Original; its Values are still the loaded ones.
    if (!row->Original.Empty())
        row->Values = std::move(row->Original);
    row->Original.Clear();
    row->Status = RowStatus::Unmodified;
    return false;
}

void ChangeLog::Clear()
{
    // Writes to the logged rows, so it must run while they still exist. Their status and original
    // values are left as they are.
    for (DataRow *row : FRows)
        if (row)
            row->LogIndex = -1;
    FRows.clear();
    FCount = 0;
    FStale = false;
}

const std::vector<DataRow *> &ChangeLog::Rows()
{
    if (FStale) {
        // Closes the gaps and renumbers: A, null, C becomes A at 0 and C at 1.
        std::erase(FRows, nullptr);
        for (size_t i = 0; i < FRows.size(); ++i)
            FRows[i]->LogIndex = int(i);
        FStale = false;
    }
    return FRows;
}
