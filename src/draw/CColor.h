#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// round(v / 255) for 0 <= v <= 255 * 255 + 127, exactly, without a
// division: with u = v + 128, (u + (u >> 8)) >> 8 is floor((v + 127.5) / 255)
// over that range (checked exhaustively by the tests).
constexpr uint32_t DivRound255(uint32_t v)
{
    const uint32_t u = v + 128;
    return (u + (u >> 8)) >> 8;
}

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

    // The same colour with alpha a.
    constexpr CColor WithAlpha(uint8_t a) const { return CColor((packed & 0x00FFFFFFu) | uint32_t(a) << 24); }

    // Hue h in degrees (any value: it is taken modulo 360, and a NaN or
    // infinite hue counts as 0), saturation s and value v from 0 to 1
    // (clamped; NaN counts as 0), and alpha a. With c = v * s,
    // h' = (h mod 360) / 60, x = c * (1 - |h' mod 2 - 1|) and m = v - c,
    // the channels before m is added are (c, x, 0), (x, c, 0), (0, c, x),
    // (0, x, c), (x, 0, c), (c, 0, x) for h' in [0, 1), [1, 2), ... [5, 6);
    // each channel is then floor(255 * (channel + m) + 1/2). Computed in
    // double with + - * /, fmod and floor only, all exact or correctly
    // rounded, so the same on every platform. The primaries and secondaries
    // at s = v = 1 are exact (h = 0 is (255, 0, 0), 60 is (255, 255, 0) ...),
    // and s = 0 gives the grey round(255 * v).
    static CColor FromHSV(float h, float s, float v, uint8_t a = 255);

    // "#RRGGBB" (opaque) or "#RRGGBBAA": '#' then exactly six or eight hex
    // digits, either case, nothing before or after. Any other text gives
    // nothing (std::nullopt).
    static constexpr std::optional<CColor> FromHex(std::string_view text);
    // "#RRGGBB" for an opaque colour, else "#RRGGBBAA", upper-case digits,
    // so FromHex(c.ToHex()) == c for every colour.
    std::string ToHex() const;

    friend constexpr bool operator==(CColor a, CColor b) { return a.packed == b.packed; }
    friend constexpr bool operator!=(CColor a, CColor b) { return a.packed != b.packed; }
};

static_assert(sizeof(CColor) == 4, "a pixel is four bytes");

// The blend of a and b with b's share weight / 255, alpha included, each
// channel round((a * (255 - weight) + b * weight) / 255) in integers (no
// quotient falls on a half, 255 being odd): weight 0 is a, 255 is b, and
// Mix(a, b, w) == Mix(b, a, 255 - w).
constexpr CColor Mix(CColor a, CColor b, uint8_t weight)
{
    const uint32_t w = weight, v = 255 - w;
    return CColor(uint8_t(DivRound255(a.R() * v + b.R() * w)), uint8_t(DivRound255(a.G() * v + b.G() * w)),
                  uint8_t(DivRound255(a.B() * v + b.B() * w)), uint8_t(DivRound255(a.A() * v + b.A() * w)));
}

// Mix with weight floor(255 * t + 1/2) in float, t clamped to [0, 1] (NaN
// counts as 0): exactly a at t = 0 and b at t = 1.
inline CColor Lerp(CColor a, CColor b, float t)
{
    const float u = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
    return Mix(a, b, uint8_t(255.0f * u + 0.5f));
}

inline CColor CColor::FromHSV(float h, float s, float v, uint8_t a)
{
    const auto unit = [](float x) { return x > 0.0f ? (x < 1.0f ? double(x) : 1.0) : 0.0; };
    const double value = unit(v);
    const double chroma = value * unit(s);
    double hue = std::isfinite(h) ? std::fmod(double(h), 360.0) : 0.0;
    if (hue < 0.0) hue += 360.0;
    if (hue >= 360.0) hue = 0.0;  // a tiny negative hue plus 360 rounds to 360
    hue /= 60.0;
    const double x = chroma * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
    const double m = value - chroma;
    const int sector = int(hue);
    double r = 0.0, g = 0.0, b = 0.0;
    switch (sector) {
    case 0: r = chroma, g = x; break;
    case 1: r = x, g = chroma; break;
    case 2: g = chroma, b = x; break;
    case 3: g = x, b = chroma; break;
    case 4: r = x, b = chroma; break;
    default: r = chroma, b = x; break;
    }
    const auto byte = [m](double c) { return uint8_t(std::floor(255.0 * (c + m) + 0.5)); };
    return CColor(byte(r), byte(g), byte(b), a);
}

constexpr std::optional<CColor> CColor::FromHex(std::string_view text)
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f') digit = uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = uint32_t(c - 'A' + 10);
        else return std::nullopt;
        value = value << 4 | digit;
    }
    if (text.size() == 7) value = value << 8 | 0xFFu;
    // value is 0xRRGGBBAA.
    return CColor(uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value));
}

inline std::string CColor::ToHex() const
{
    constexpr char digits[] = "0123456789ABCDEF";
    const uint8_t channels[4] = {R(), G(), B(), A()};
    std::string text = "#";
    for (int i = 0; i < (A() == 255 ? 3 : 4); ++i) {
        text += digits[channels[i] >> 4];
        text += digits[channels[i] & 15];
    }
    return text;
}
