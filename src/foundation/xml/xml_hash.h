#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstring>

namespace XMLHashDetail {

inline quint64 Load8(const char *p)
{
    quint64 word;
    std::memcpy(&word, p, 8);
    return word;
}

// The bytes from p as one word; length below 8. Words of equal lengths are
// equal exactly when their bytes are.
inline quint64 ShortWord(const char *p, qsizetype length)
{
    if (length >= 4) {
        quint32 first;
        quint32 last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + length - 4, 4);
        return first | quint64(last) << 32;
    }
    if (length == 0)
        return 0;
    return uchar(p[0]) | uchar(p[length / 2]) << 8 | uchar(p[length - 1]) << 16;
}

} // namespace XMLHashDetail

// A cheap hash of the short byte strings the reader and the store look up
// (tags, names), eight bytes at a time, the last eight overlapping the ones
// before. Not for keys an adversary chooses to collide: a table using it
// must stay correct, only slower, under collisions.
inline std::size_t XMLHashBytes(const void *bytes, qsizetype length)
{
    using namespace XMLHashDetail;
    constexpr quint64 Multiplier = 0x9E3779B97F4A7C15ULL;
    const char *p = static_cast<const char *>(bytes);
    quint64 hash = quint64(length);
    if (length < 8) {
        hash = (hash ^ ShortWord(p, length)) * Multiplier;
    } else {
        for (qsizetype at = 0; at < length - 8; at += 8)
            hash = (hash ^ Load8(p + at)) * Multiplier;
        hash = (hash ^ Load8(p + length - 8)) * Multiplier;
    }
    // Every bit of the words reaches the low bits that pick the entry.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    return std::size_t(hash ^ (hash >> 33));
}

// Whether two byte strings of the given length are equal, a word at a time;
// for the short strings XMLHashBytes takes.
inline bool XMLSameBytes(const void *a, const void *b, qsizetype length)
{
    using namespace XMLHashDetail;
    const char *p = static_cast<const char *>(a);
    const char *q = static_cast<const char *>(b);
    if (length < 8)
        return ShortWord(p, length) == ShortWord(q, length);
    for (qsizetype at = 0; at < length - 8; at += 8) {
        if (Load8(p + at) != Load8(q + at))
            return false;
    }
    return Load8(p + length - 8) == Load8(q + length - 8);
}
