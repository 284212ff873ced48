/*
 * Checks that merging material lists into a buffer adds up amounts under each profile name and
 * keeps the entries in id order. Successive merges go into one buffer, so later expectations build
 * on earlier sums until Reset. A helper compares names, amounts and the type 1 that listed entries
 * carry.
 */
#include "material_lines.h"

#include "calc/stored/calc_buffer.h"

#include <gtest/gtest.h>

namespace {

void ExpectEntries(const CalcBuffer &Buffer, const std::vector<std::pair<QString, double>> &Expected)
{
    const MaterialList &list = Buffer.List();
    // Last is the index of the last used row, so the count is one more.
    ASSERT_EQ(list.Last + 1, int(Expected.size()));
    for (size_t i = 0; i < Expected.size(); ++i) {
        EXPECT_EQ(list.Rows[i].prof, Expected[i].first) << i;
        EXPECT_DOUBLE_EQ(list.Rows[i].znach, Expected[i].second) << i;
        EXPECT_DOUBLE_EQ(list.Rows[i].mat_type, 1) << i;
    }
}

} // namespace

TEST(CalcBuffer, SumsTheAmountsOfAProfileAndListsEntriesById)
{
    CalcBuffer buffer;
    buffer.Merge(MaterialListOf({MaterialLine(5, "frame", 1, 2)}));
    // Sash gives 2 x 1.5 = 3 and the second frame line adds 3 to the earlier 2. Bead, gasket and
    // glass, with a zero or negative figure, make no entry.
    buffer.Merge(MaterialListOf({MaterialLine(9, "sash", 2, 1.5), MaterialLine(3, "frame", 2, 3, 2), MaterialLine(1, "bead", 0, 4),
                       MaterialLine(4, "gasket", 1, -1), MaterialLine(2, "glass", 1, 1, 0), MaterialLine(9, "handle", 1, 1)}));
    ExpectEntries(buffer, {{"frame", 5}, {"sash", 3}, {"handle", 1}});
    EXPECT_EQ(buffer.List().Rows[0].id, 5); // the entry keeps its first line's fields

    // Entries moved by the sort are still found by their names.
    buffer.Merge(MaterialListOf({MaterialLine(1, "bead", 1, 4), MaterialLine(9, "sash", 1, 1), MaterialLine(5, "frame", 1, 1)}));
    ExpectEntries(buffer, {{"bead", 4}, {"frame", 6}, {"sash", 4}, {"handle", 1}});

    // Sash then starts again from 2 instead of adding to its old 4.
    buffer.Reset();
    buffer.Merge(MaterialListOf({MaterialLine(9, "sash", 1, 2)}));
    ExpectEntries(buffer, {{"sash", 2}});
}
