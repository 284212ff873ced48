#pragma once

#include <array>
#include <memory>

// Index checks of the optimiser's arrays: an index outside an array's bounds
// raises ERangeError instead of reading or writing past it.
[[noreturn]] void RaiseRangeError(int index, int low, int high);

inline void CheckRange(int index, int low, int high)
{
    if (index < low || index > high)
        RaiseRangeError(index, low, high);
}

// An array with fixed bounds Low..High held inline, for genomes, their flags
// and marks, which are copied as whole values.
template <typename T, int Low, int High>
class FixedRange {
public:
    T &operator[](int i)
    {
        CheckRange(i, Low, High);
        return FItems[i - Low];
    }
    const T &operator[](int i) const
    {
        CheckRange(i, Low, High);
        return FItems[i - Low];
    }
    void Fill(const T &value) { FItems.fill(value); }
    bool operator==(const FixedRange &) const = default;

private:
    std::array<T, High - Low + 1> FItems{};
};

// An array whose first index is Low and whose size is set when a run is
// loaded or grows, never beyond the last index Bound; an index outside the
// entries it holds is a range error. Growing keeps the entries.
template <typename T>
class RangeList {
public:
    RangeList(int low, int bound) : FLow(low), FBound(bound) {}
    RangeList(const RangeList &) = delete;
    RangeList &operator=(const RangeList &) = delete;

    // Holds the indexes Low..last (none when last < Low); new entries are empty.
    void SetLast(int last)
    {
        if (last > FBound)
            RaiseRangeError(last, FLow, FBound);
        const int count = last < FLow ? 0 : last - FLow + 1;
        if (count == FCount)
            return;
        auto items = std::make_unique<T[]>(count);
        for (int i = 0; i < count && i < FCount; ++i)
            items[i] = std::move(FItems[i]);
        FItems = std::move(items);
        FCount = count;
    }
    int Last() const { return FLow + FCount - 1; }
    int Bound() const { return FBound; }
    T &operator[](int i)
    {
        CheckRange(i, FLow, FLow + FCount - 1);
        return FItems[i - FLow];
    }
    const T &operator[](int i) const
    {
        CheckRange(i, FLow, FLow + FCount - 1);
        return FItems[i - FLow];
    }

private:
    int FLow;
    int FBound;
    int FCount = 0;
    std::unique_ptr<T[]> FItems;
};
