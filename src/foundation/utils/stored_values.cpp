#include "foundation/utils/stored_values.h"

#include <bit>
#include <cstdint>

namespace {

constexpr std::uint64_t ExponentBits = 0x7FF0000000000000ULL;
// Mixed into the fraction of normal numbers; sign and exponent stay, so the
// result is again a normal number. Values written with it read back only with it.
constexpr std::uint64_t FractionMask = 0x0005A3C96E1B2D47ULL;

// Applying it twice gives the value back, so it serves both directions.
double ToggleFraction(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const std::uint64_t exponent = bits & ExponentBits;
    // Zero, subnormal numbers, infinities and NaN pass unchanged.
    if (exponent == 0 || exponent == ExponentBits)
        return value;
    return std::bit_cast<double>(bits ^ FractionMask);
}

} // namespace

double EncodeStoredValue(double value)
{
    return ToggleFraction(value);
}

double DecodeStoredValue(double stored)
{
    return ToggleFraction(stored);
}
