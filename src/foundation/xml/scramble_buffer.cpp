#include "foundation/xml/scramble_buffer.h"

#include <cstdint>

namespace {

enum class Direction { Scramble, Unscramble };

// The key runs in wrapping 32-bit arithmetic and is driven by the scrambled
// byte, so both directions feed it the same sequence.
void Run(char *buffer, qsizetype length, int StartKey, int MultKey, int Key, Direction direction)
{
    auto k = std::uint32_t(StartKey);
    const auto mult = std::uint32_t(MultKey);
    const auto add = std::uint32_t(Key);
    for (qsizetype i = 0; i < length; ++i) {
        const auto in = std::uint8_t(buffer[i]);
        const auto out = std::uint8_t(in ^ std::uint8_t(k >> 8));
        buffer[i] = char(out);
        const std::uint32_t scrambled = direction == Direction::Scramble ? out : in;
        k = (scrambled + k) * mult + add;
    }
}

} // namespace

void ScrambleBuffer(char *buffer, qsizetype length, int StartKey, int MultKey, int Key)
{
    Run(buffer, length, StartKey, MultKey, Key, Direction::Scramble);
}

void UnscrambleBuffer(char *buffer, qsizetype length, int StartKey, int MultKey, int Key)
{
    Run(buffer, length, StartKey, MultKey, Key, Direction::Unscramble);
}
