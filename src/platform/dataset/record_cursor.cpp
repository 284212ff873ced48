/*
 * Sorts rows by a list of keys and keeps the visible ones as a vector of pointers with a current
 * position. Rebuild filters the store's rows, sorts them and clamps the position to the result;
 * Place and RemoveAt change the vector for a single row and leave the position alone, so MoveTo
 * has to follow where it should change. The rows themselves belong to the RowStore.
 */
#include "platform/dataset/record_cursor.h"

#include "platform/dataset/field_value.h"

#include <algorithm>

int RecordOrder::Compare(const DataRow &a, const DataRow &b) const
{
    return CompareFrom(0, a, b);
}

int RecordOrder::CompareFrom(size_t key, const DataRow &a, const DataRow &b) const
{
    // The first key that differs decides. Sort starts at key 1 when it has already compared the
    // first key itself.
    for (; key < FKeys.size(); ++key) {
        const Key &by = FKeys[key];
        const size_t at = size_t(by.FieldIndex);
        // A key's own comparison takes precedence over the order of its type.
        const int order = by.Compare ? by.Compare(a.Values[at], b.Values[at])
                                     : CompareFieldValues(by.Type, a.Values[at], b.Values[at]);
        if (order)
            return order;
    }
    return 0;
}

void RecordOrder::Sort(std::vector<DataRow *> &rows) const
{
    if (FKeys.empty())
        return;
    const size_t at = size_t(FKeys.front().FieldIndex);
    const auto heldAsText = [at](const DataRow *row) {
        const QVariant &value = row->Values[at];
        return value.typeId() == QMetaType::QString || IsNullValue(value);
    };
    // The faster way below compares plain strings, so it is taken only for a text key without its
    // own comparison whose values are all QString or null. Anything else goes through Compare.
    if (!IsTextType(FKeys.front().Type) || FKeys.front().Compare ||
        !std::all_of(rows.begin(), rows.end(), heldAsText)) {
        const auto before = [this](const DataRow *a, const DataRow *b) { return Compare(*a, *b) < 0; };
        // Rows read in their order (a saved set read back) need one pass only.
        if (!std::is_sorted(rows.begin(), rows.end(), before))
            std::stable_sort(rows.begin(), rows.end(), before);
        return;
    }
    // Sorted by a text first (a list by its names), each row's text is looked
    // up once and the comparisons read it straight: the order of Compare,
    // NULL first.
    struct Entry {
        // Points into the string held by the row. It stays valid during the sort because only
        // entries are moved, not the rows' values.
        QStringView Text;
        bool Null;
        DataRow *Row;
    };
    std::vector<Entry> entries;
    entries.reserve(rows.size());
    for (DataRow *row : rows) {
        const QVariant &value = row->Values[at];
        const bool text = value.typeId() == QMetaType::QString;
        const QStringView view = text ? QStringView(*static_cast<const QString *>(value.constData())) : QStringView();
        entries.push_back({view, !text, row});
    }
    std::stable_sort(entries.begin(), entries.end(), [this](const Entry &a, const Entry &b) {
        // A null against "x" gives 0 - 1 = -1 and sorts first; two nulls give 0 and leave the
        // decision to the next key.
        int order = a.Null || b.Null ? int(b.Null) - int(a.Null) : a.Text.compare(b.Text);
        if (order == 0)
            order = CompareFrom(1, *a.Row, *b.Row);
        return order < 0;
    });
    for (size_t i = 0; i < entries.size(); ++i)
        rows[i] = entries[i].Row;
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
        // Deleted rows are still in the store and are left out here; without an accept function
        // every other row is shown.
        if (row->Status != RowStatus::Deleted && (!accept || accept(*row)))
            FRows.push_back(row);
    }
    order.Sort(FRows);
    // The position is kept, not the record: a cursor at 7 with 5 rows left goes to 4, and one at
    // -1 goes to 0 if there are rows.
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
    // The index must be valid. Removing the last row while it is current leaves FCurrent past the
    // end until MoveTo or Clear.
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
    // The early return above also protects this clamp, whose upper bound would be -1 for an empty
    // list.
    FCurrent = std::clamp(index, 0, Count() - 1);
    FBof = FEof = false;
}
