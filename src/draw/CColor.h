#pragma once

#include <cstdint>

// One pixel: bytes blue, green, red, alpha in memory, so that the packed
// little-endian value reads 0xAARRGGBB (SDL_PIXELFORMAT_ARGB8888) and a
// buffer of CColor reaches a texture without conversion.
struct CColor {
    uint32_t packed;

    // Opaque black.
    constexpr CColor() : packed(0xFF000000u) {}

    // Channels in the order red, green, blue, alpha.
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
        : packed(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b)) {}

    // The four bytes of a packed 0xAARRGGBB value, taken unchanged.
    constexpr explicit CColor(uint32_t argb) : packed(argb) {}

    constexpr uint8_t R() const { return uint8_t(packed >> 16); }
    constexpr uint8_t G() const { return uint8_t(packed >> 8); }
    constexpr uint8_t B() const { return uint8_t(packed); }
    constexpr uint8_t A() const { return uint8_t(packed >> 24); }

    friend constexpr bool operator==(CColor a, CColor b) { return a.packed == b.packed; }
    friend constexpr bool operator!=(CColor a, CColor b) { return a.packed != b.packed; }
};

static_assert(sizeof(CColor) == 4, "a pixel is four bytes");
