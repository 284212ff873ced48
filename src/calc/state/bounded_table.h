#pragma once

#include <QString>

#include <algorithm>
#include <vector>

// Raises ERangeError naming the table and the index, the one way the
// calculation's fixed tables refuse an index outside their bounds.
[[noreturn]] void RaiseTableIndexError(const char *Table, int Index);

// A table of the calculation with fixed bounds Low..High; every access checks
// the index, so a model too large for a table stops the calculation with the
// table's name instead of writing past its end.
template <typename T, int Low, int High>
class BoundedTable {
public:
    static_assert(Low <= High);
    static constexpr int LowIndex = Low;
    static constexpr int HighIndex = High;

    explicit BoundedTable(const char *Name)
        : FName(Name)
    {
    }

    const char *Name() const { return FName; }
    static constexpr bool InRange(int Index) { return Index >= Low && Index <= High; }

    T &operator[](int Index)
    {
        Check(Index);
        return FItems[size_t(Index - Low)];
    }
    const T &operator[](int Index) const
    {
        Check(Index);
        return FItems[size_t(Index - Low)];
    }
    // Every entry back to Value.
    void Fill(const T &Value) { std::fill(FItems.begin(), FItems.end(), Value); }

private:
    void Check(int Index) const
    {
        if (!InRange(Index))
            RaiseTableIndexError(FName, Index);
    }

    const char *FName;
    std::vector<T> FItems = std::vector<T>(size_t(High - Low + 1));
};
