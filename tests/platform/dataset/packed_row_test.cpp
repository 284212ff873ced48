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

TEST(PackedRowTest, PlaceMovesEachValueToItsSlot)
{
    // Column 1 is not kept, column 3 has no slot at all; the slots run
    // against the columns' order.
    PackedRow row(std::vector<QVariant>{10, 11, 12, 13});
    row.Place({3, -1, 0}, 5);
    ExpectSameValues(row, {12, QVariant(), QVariant(), 10, QVariant()});

    PackedRow ordered(std::vector<QVariant>{1, 2});
    ordered.Place({1, 2}, 3);
    ExpectSameValues(ordered, {QVariant(), 1, 2});
}
