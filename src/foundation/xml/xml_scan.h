#pragma once

// The byte scans of the XML tokenizer, inline so that the reader's loop
// runs them without calls.

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace XMLScan {

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

// First byte at or after p that is not a blank, carriage return or line feed.
inline const char *SkipBlanks(const char *p, const char *end)
{
    // Most tokens follow the last one directly.
    if (p == end || !IsBlank(*p))
        return p;
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i blanks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))),
                                            _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        if (const unsigned other = ~unsigned(_mm_movemask_epi8(blanks)) & 0xFFFF)
            return p + std::countr_zero(other);
    }
#endif
    while (p < end && IsBlank(*p))
        ++p;
    return p;
}

// First c at or after p, or end.
inline const char *Find(const char *p, const char *end, char c)
{
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (const unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)))))
            return p + std::countr_zero(found);
    }
#endif
    while (p < end && *p != c)
        ++p;
    return p;
}

// Which of the bytes that change how a token reads it holds.
struct Marks {
    bool references = false; // "&"
    bool lineBreaks = false; // carriage return or line feed
    bool blanks = false;     // " "
};

inline Marks FindMarks(const char *p, const char *end)
{
    unsigned references = 0;
    unsigned lineBreaks = 0;
    unsigned blanks = 0;
#if defined(__SSE2__)
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        references |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&'))));
        lineBreaks |= unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')),
                                                              _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))));
        blanks |= unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
    }
#endif
    for (; p < end; ++p) {
        references |= *p == '&';
        lineBreaks |= *p == '\r' || *p == '\n';
        blanks |= *p == ' ';
    }
    return {references != 0, lineBreaks != 0, blanks != 0};
}

// Where the token at token ends: a tag after its first ">", a text before
// the next "<".
inline const char *TokenEnd(const char *token, const char *end)
{
    if (*token != '<')
        return Find(token + 1, end, '<');
    const char *stop = Find(token + 1, end, '>');
    return stop < end ? stop + 1 : end;
}

} // namespace XMLScan
