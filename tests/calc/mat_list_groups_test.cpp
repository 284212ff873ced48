// The row groups of the product's material list.

#include "calc/state/calc_state.h"
#include "calc/matlist/mat_list_groups.h"

#include <gtest/gtest.h>

namespace {

// Grouping shows here as one sorted order over prof, nos, no, pos, pt and znach, in that priority,
// with equal rows kept in their incoming order, as b1, b2, b3 and a7, a8 show.
TEST(MatListGroupsTest, RowsOfOneGroupStandTogetherInTheirOrder)
{
    struct Key {
        const char *Prof;
        int Nos;
        const char *No;
        const char *Pos;
        const char *Pt;
        double Znach;
        const char *Tag;
    };
    // Rows a2 to a6 each differ from a7 in a single key, so each one's distance behind a7 shows
    // the rank of that key: znach is weakest, nos strongest after prof.
    const Key rows[] = {
        {"B", 1, "1", "", "", 2, "b1"},  {"A", 2, "1", "", "", 5, "a2"}, {"B", 1, "1", "", "", 2, "b2"},
        {"A", 1, "2", "", "", 5, "a3"},  {"A", 1, "1", "x", "", 5, "a4"}, {"A", 1, "1", "", "L", 5, "a5"},
        {"A", 1, "1", "", "", 7, "a6"},  {"A", 1, "1", "", "", 5, "a7"},  {"B", 1, "1", "", "", 2, "b3"},
        {"A", 1, "1", "", "", 5, "a8"},  {"Z", 0, "", "", "", 0, "beyond"},
    };
    CalcState &state = Calc();
    state.CalcSpisok = MaterialList();
    for (const Key &k : rows) {
        matlist row;
        row.prof = QString::fromLatin1(k.Prof);
        row.nos = k.Nos;
        row.no = QString::fromLatin1(k.No);
        row.pos = QString::fromLatin1(k.Pos);
        row.pt = QString::fromLatin1(k.Pt);
        row.znach = k.Znach;
        row.articul = QString::fromLatin1(k.Tag);
        state.CalcSpisok.Rows.push_back(row);
    }
    // Last is the index of the last live row, so the eleventh row lies outside the list and must
    // keep its place.
    state.CalcSpisok.Last = 9;
    state.CalcCurrent = true;

    BuildMatListGroups();

    QStringList order;
    for (const matlist &row : state.CalcSpisok.Rows)
        order << row.articul;
    EXPECT_EQ(order.join(QLatin1Char(' ')), QStringLiteral("a7 a8 a6 a5 a4 a3 a2 b1 b2 b3 beyond"));
    EXPECT_FALSE(state.CalcCurrent);
    state.CalcSpisok = MaterialList();
}

} // namespace
