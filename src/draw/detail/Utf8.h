#pragma once

// Internal to the framework: the UTF-8 reading both text renderers share.

#include <cstddef>
#include <cstdint>
#include <string_view>

// What DecodeUtf8 returns for a byte that is not part of a well-formed
// sequence; no code point has this value.
inline constexpr uint32_t kUtf8Malformed = 0xFFFFFFFFu;

// The character that starts at text[pos], pos moved past it (pos <
// text.size() on entry). Well-formed sequences are those of the Unicode
// standard's table 3-7: 00-7F; C2-DF 80-BF; E0 A0-BF 80-BF; E1-EC 80-BF
// 80-BF; ED 80-9F 80-BF; EE-EF 80-BF 80-BF; F0 90-BF 80-BF 80-BF; F1-F3
// 80-BF 80-BF 80-BF; F4 80-8F 80-BF 80-BF. Anything else - a stray
// continuation byte, C0, C1 or F5-FF, an overlong form, a surrogate, a
// value over U+10FFFF, a sequence cut short by the end or by a byte that
// does not continue it - returns kUtf8Malformed for its first byte alone,
// and reading resumes at the next byte, so that each byte that belongs to
// no well-formed sequence counts once.
inline uint32_t DecodeUtf8(std::string_view text, size_t& pos)
{
    const auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(text[i])); };
    const uint32_t b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    // Length and the range of the second byte, which alone rules out
    // overlong forms, surrogates and values past U+10FFFF.
    size_t length = 0;
    uint32_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    }
    if (length == 0 || text.size() - pos < length || byte(pos + 1) < lo || byte(pos + 1) > hi) {
        ++pos;
        return kUtf8Malformed;
    }
    uint32_t cp = b0 & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) {
        const uint32_t b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return kUtf8Malformed;
        }
        cp = cp << 6 | (b & 0x3F);
    }
    pos += length;
    return cp;
}
