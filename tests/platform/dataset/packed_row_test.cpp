#include "platform/dataset/packed_row.h"

#include <gtest/gtest.h>

namespace {

// Same type, same value and the same nullness: a null text and an empty one
// are different values to a data set.
void ExpectSameValues(const PackedRow &row, const std::vector<QVariant> &expected)
{
    ASSERT_EQ(row.Width(), int(expected.size()));
    const std::vector<QVariant> unpacked = row.Unpacked();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(row[i].typeId(), expected[i].typeId()) << i;
        EXPECT_EQ(row[i].isNull(), expected[i].isNull()) << i;
        EXPECT_EQ(row[i], expected[i]) << i;
        EXPECT_EQ(unpacked[i].typeId(), expected[i].typeId()) << i;
        EXPECT_EQ(unpacked[i], expected[i]) << i;
    }
}

} // namespace

TEST(PackedRowTest, HoldsEveryValueInItsPlaceThroughChanges)
{
    std::vector<QVariant> expected{QVariant(),
                                   QVariant(QString()),
                                   QVariant(QString(QLatin1StringView(""))),
                                   0,
                                   QVariant(QMetaType::fromType<int>()),
                                   QVariant(),
                                   QStringLiteral("x")};
    PackedRow row(expected);
    ExpectSameValues(row, expected);

    // Out of order, over a value, over a null, and a value taken out.
    const std::vector<std::pair<int, QVariant>> changes{
        {5, 7.5}, {0, QStringLiteral("a")}, {5, 8}, {6, QVariant()}, {3, QVariant()}, {6, QStringLiteral("y")},
        {1, QVariant()}, {4, 1}};
    for (const auto &change : changes) {
        row.Set(change.first, change.second);
        expected[size_t(change.first)] = change.second;
        ExpectSameValues(row, expected);
    }

    const PackedRow copy = row;
    row.Set(0, QVariant());
    EXPECT_EQ(copy[0], QVariant(QStringLiteral("a")));
    row.Clear();
    EXPECT_TRUE(row.Empty());
    EXPECT_FALSE(PackedRow(3).Empty());
    ExpectSameValues(PackedRow(3), std::vector<QVariant>(3));
}

TEST(PackedRowTest, PlacedMovesEachValueToItsSlot)
{
    // Column 1 is not kept, column 3 has no slot at all; the slots run
    // against the columns' order.
    PackedRow columns(std::vector<QVariant>{10, 11, 12, 13});
    const PackedRow placed = std::move(columns).Placed({3, -1, 0}, 5);
    ExpectSameValues(placed, {12, QVariant(), QVariant(), 10, QVariant()});

    PackedRow ordered(std::vector<QVariant>{1, 2});
    ExpectSameValues(std::move(ordered).Placed({1, 2}, 3), {QVariant(), 1, 2});
}
