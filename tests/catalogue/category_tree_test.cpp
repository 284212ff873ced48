/*
 * Checks IsSelfOrDescendant against a small parent table handed in as a callback.
 */
#include "catalogue/category_tree.h"

#include <QHash>

#include <gtest/gtest.h>

TEST(CategoryTreeTest, FindsTheCategoryAboveACandidate)
{
    // 1 > 2 > 3, 4 apart, and 8 and 9 parents of each other.
    const QHash<int, int> parents = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {8, 9}, {9, 8}};
    // An absent ID gives 0, so 5 ends its climb at once, like a root.
    const auto parentOf = [&parents](int ID) { return parents.value(ID); };
    struct Case {
        int Candidate;
        int Category;
        bool Below;
    };
    // Candidate 8 climbs to 9 and back, so the walk has to notice the loop and answer false.
    for (const Case &c : {Case{1, 1, true}, Case{3, 1, true}, Case{2, 1, true}, Case{4, 1, false}, Case{1, 3, false},
                          Case{0, 1, false}, Case{8, 1, false}, Case{9, 8, true}, Case{5, 1, false}}) {
        EXPECT_EQ(IsSelfOrDescendant(c.Candidate, c.Category, parentOf), c.Below) << c.Candidate << " " << c.Category;
    }
}
