#include "platform/dataset/row_store.h"

#include <algorithm>

RowStore::RowStore() = default;
RowStore::~RowStore() = default;

DataRow *RowStore::Add(std::vector<QVariant> values, RowStatus status, const DataRow *before)
{
    auto row = std::make_unique<DataRow>();
    row->Id = FNextId++;
    row->Status = status;
    row->Values = std::move(values);
    DataRow *added = row.get();
    if (!before) {
        FRows.push_back(std::move(row));
        return added;
    }
    const auto at = std::find_if(FRows.begin(), FRows.end(), [before](const auto &r) { return r.get() == before; });
    FRows.insert(at, std::move(row));
    return added;
}

void RowStore::Remove(const DataRow *row)
{
    // Deleting from the end is the common case.
    if (!FRows.empty() && FRows.back().get() == row) {
        FRows.pop_back();
        return;
    }
    const auto at = std::find_if(FRows.begin(), FRows.end(), [row](const auto &r) { return r.get() == row; });
    if (at != FRows.end())
        FRows.erase(at);
}

void RowStore::RemoveIf(const std::function<bool(const DataRow &)> &predicate)
{
    std::erase_if(FRows, [&predicate](const auto &row) { return predicate(*row); });
}

void RowStore::Clear()
{
    FRows.clear();
}

void ChangeLog::Add(DataRow *row)
{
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
    row->Original.clear();
    return false;
}

void ChangeLog::Refreshed(DataRow *row)
{
    Leave(row);
    row->Status = RowStatus::Unmodified;
    row->Original.clear();
}

bool ChangeLog::Reverted(DataRow *row)
{
    Leave(row);
    if (row->Status == RowStatus::Inserted)
        return true;
    if (!row->Original.empty())
        row->Values = std::move(row->Original);
    row->Original.clear();
    row->Status = RowStatus::Unmodified;
    return false;
}

void ChangeLog::Clear()
{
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
        std::erase(FRows, nullptr);
        for (size_t i = 0; i < FRows.size(); ++i)
            FRows[i]->LogIndex = int(i);
        FStale = false;
    }
    return FRows;
}
