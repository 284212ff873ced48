#include "platform/dataset/record_cursor.h"

#include "platform/dataset/field_value.h"

#include <algorithm>

int RecordOrder::Compare(const DataRow &a, const DataRow &b) const
{
    for (const Key &key : FKeys) {
        const size_t at = size_t(key.FieldIndex);
        if (const int order = CompareFieldValues(key.Type, a.Values[at], b.Values[at]))
            return order;
    }
    return 0;
}

int RecordCursor::IndexOf(const DataRow *row) const
{
    const auto at = std::find(FRows.begin(), FRows.end(), row);
    return at == FRows.end() ? -1 : int(at - FRows.begin());
}

int RecordCursor::IndexOfId(quint64 id) const
{
    const auto at = std::find_if(FRows.begin(), FRows.end(), [id](const DataRow *row) { return row->Id == id; });
    return at == FRows.end() ? -1 : int(at - FRows.begin());
}

void RecordCursor::Rebuild(const RowStore &store, const Accept &accept, const RecordOrder &order)
{
    FRows.clear();
    FRows.reserve(size_t(store.Count()));
    for (int i = 0; i < store.Count(); ++i) {
        DataRow *row = store.At(i);
        if (row->Status != RowStatus::Deleted && (!accept || accept(*row)))
            FRows.push_back(row);
    }
    if (!order.Empty())
        std::stable_sort(FRows.begin(), FRows.end(),
                         [&order](const DataRow *a, const DataRow *b) { return order.Compare(*a, *b) < 0; });
    MoveTo(FCurrent);
}

int RecordCursor::Place(DataRow *row, const RecordOrder &order, int hint)
{
    auto at = FRows.end();
    if (!order.Empty())
        at = std::upper_bound(FRows.begin(), FRows.end(), row,
                              [&order](const DataRow *a, const DataRow *b) { return order.Compare(*a, *b) < 0; });
    else if (hint >= 0 && hint < Count())
        at = FRows.begin() + hint;
    const auto placed = FRows.insert(at, row);
    return int(placed - FRows.begin());
}

void RecordCursor::RemoveAt(int index)
{
    FRows.erase(FRows.begin() + index);
}

void RecordCursor::Clear()
{
    FRows.clear();
    FCurrent = -1;
    FBof = FEof = true;
}

void RecordCursor::MoveTo(int index)
{
    if (FRows.empty()) {
        FCurrent = -1;
        FBof = FEof = true;
        return;
    }
    FCurrent = std::clamp(index, 0, Count() - 1);
    FBof = FEof = false;
}
