#pragma once

// Internal to the framework: the one loop every filled shape ends in.

#include "../Blend.h"
#include "../CColor.h"
#include "BlendRow.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

// N copies of the packed colour c stored from p on, in one vector move
// (or two halves of one where the target's vectors are narrower).
template <int N>
inline void StoreRepeated(CColor* p, uint32_t c)
{
    typedef uint32_t CRepeated __attribute__((vector_size(4 * N)));
    const CRepeated v = CRepeated{} + c;
    std::memcpy(static_cast<void*>(p), &v, sizeof v);
}

// Stores color into count pixels from row on. Long runs go to wmemset,
// which the C library fills at memset's pace: wchar_t is a 4-byte value
// here, so it writes exactly the packed colour into each pixel. Shorter
// ones take two stores of 8, 4 or 2 pixels, one from each end, which
// overlap in the middle where count is not twice their width, as memset
// does for short lengths: no loop, and each pixel gets the same value
// whichever store writes it last.
inline void StoreSpan(CColor* row, int32_t count, CColor color)
{
    const uint32_t c = color.packed;
    if (count >= 16) {
        if constexpr (sizeof(wchar_t) == sizeof(CColor)) {
            std::wmemset(reinterpret_cast<wchar_t*>(row), wchar_t(c), size_t(count));
        } else {
            for (int32_t i = 0; i < count; ++i) row[i].packed = c;
        }
    } else if (count >= 8) {
        StoreRepeated<8>(row, c);
        StoreRepeated<8>(row + count - 8, c);
    } else if (count >= 4) {
        StoreRepeated<4>(row, c);
        StoreRepeated<4>(row + count - 4, c);
    } else if (count >= 2) {
        StoreRepeated<2>(row, c);
        StoreRepeated<2>(row + count - 2, c);
    } else if (count == 1) {
        row->packed = c;
    }
}

// Puts color onto count pixels from row on, by mode (see Blend.h). The
// mode is tested once, outside the loop; Alpha with a translucent colour
// goes to the vectorised row blend, or for a single pixel (as anti-aliased
// edges put them) straight to BlendOver. Calls that fill many spans with
// one colour prepare it once with CSpanFill instead.
inline void FillSpan(CColor* row, int32_t count, CColor color, BlendMode mode)
{
    switch (mode) {
    case BlendMode::Replace: StoreSpan(row, count, color); return;
    case BlendMode::Mask:
        if (color.A() != 0) StoreSpan(row, count, color);
        return;
    case BlendMode::Alpha:
        if (color.A() == 255) {
            StoreSpan(row, count, color);
        } else if (color.A() != 0) {
            if (count == 1) {
                *row = BlendOver(*row, color);
            } else if (count > 1) {
                BlendRowColor(row, count, color);
            }
        }
        return;
    }
}

// A colour and mode made ready once per drawing call, for the many spans
// it fills: (*this)(row, count) puts color onto count >= 0 pixels from row
// on exactly as FillSpan(row, count, color, mode) does, with the mode
// decided and a translucent colour's blend prepared (CColorBlend) here,
// not per span.
class CSpanFill {
public:
    CSpanFill(CColor color, BlendMode mode) : color_(color)
    {
        if (mode == BlendMode::Alpha && color.A() != 255) {
            if (color.A() != 0) {
                kind_ = Kind::Blend;
                blend_ = PrepareColorBlend(color);
            }
        } else if (mode == BlendMode::Replace || color.A() != 0) {
            kind_ = Kind::Store;
        }
    }
    void operator()(CColor* row, int32_t count) const
    {
        if (kind_ == Kind::Store) {
            StoreSpan(row, count, color_);
        } else if (kind_ == Kind::Blend) {
            blend_(row, count);
        }
    }

private:
    enum class Kind : uint8_t { None, Store, Blend };
    Kind kind_ = Kind::None;
    CColor color_;
    CColorBlend blend_{};
};
