/*
 * Checks that a double survives encoding for storage and decoding again without losing a bit, and
 * that the encoded number still suits simple queries. The first test covers special values and
 * random bit patterns, the second looks at the stored form itself.
 */
#include "foundation/utils/stored_values.h"

#include <QRandomGenerator>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

// Compares doubles by pattern, since == calls 0.0 and -0.0 equal and a NaN unequal to itself.
std::uint64_t Bits(double value)
{
    return std::bit_cast<std::uint64_t>(value);
}

TEST(StoredValues, DecodingGivesEveryValueBackBitForBit)
{
    using limits = std::numeric_limits<double>;
    const double values[] = {0.0,         -0.0,         1.0,          -1.0,         0.1,
                             12.5,        99999.99,     -40.0,        1e-300,       1e300,
                             limits::min(), limits::max(), -limits::max(), limits::denorm_min(),
                             limits::infinity(), -limits::infinity(), limits::quiet_NaN()};
    for (const double value : values)
        EXPECT_EQ(Bits(DecodeStoredValue(EncodeStoredValue(value))), Bits(value)) << value;

    // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
    QRandomGenerator random(7);
    for (int i = 0; i < 100000; ++i) {
        // Any 64-bit pattern can turn up, including subnormals and NaNs with odd payloads.
        const double value = std::bit_cast<double>(random.generate64());
        EXPECT_EQ(Bits(DecodeStoredValue(EncodeStoredValue(value))), Bits(value));
    }
}

TEST(StoredValues, StoredFormKeepsWhatColumnsAreQueriedBy)
{
    // Zero stays zero, so a query for zero works on the stored column too.
    EXPECT_EQ(EncodeStoredValue(0.0), 0.0);
    for (const double value : {0.01, 1.0, 12.5, 1234.56, 1e12, -3.75}) {
        const double stored = EncodeStoredValue(value);
        // Other values must change yet stay finite and keep their sign, so a test such as "less
        // than zero" still holds.
        EXPECT_NE(stored, value);
        EXPECT_TRUE(std::isfinite(stored));
        EXPECT_EQ(std::signbit(stored), std::signbit(value));
    }
}

} // namespace
