#include "draw/Raster.h"

#include "draw/detail/Span.h"

#include <algorithm>
#include <cstddef>

// Coordinate arithmetic is done in 64 bits, where differences and doubled
// error terms of any int32 coordinates fit.

namespace {

// Folds the cases that draw nothing or need no blending into the mode:
// false when color leaves every pixel as it was.
bool Simplify(CColor color, BlendMode& mode)
{
    if (mode == BlendMode::Mask) {
        mode = BlendMode::Replace;
        return color.A() != 0;
    }
    if (mode == BlendMode::Alpha) {
        if (color.A() == 0) return false;
        if (color.A() == 255) mode = BlendMode::Replace;
    }
    return true;
}

CColor* At(const CView& view, int64_t x, int64_t y)
{
    return view.pixels + ptrdiff_t(y) * view.width + ptrdiff_t(x);
}

// Columns [xBegin, xEnd) of row y, which the caller has clipped.
void Row(const CView& view, int64_t y, int64_t xBegin, int64_t xEnd, CColor color, BlendMode mode)
{
    if (xBegin < xEnd) FillSpan(At(view, xBegin, y), int32_t(xEnd - xBegin), color, mode);
}

// Rows [yBegin, yEnd) of column x, which the caller has clipped; mode is
// Replace or Alpha (see Simplify).
void Column(const CView& view, int64_t x, int64_t yBegin, int64_t yEnd, CColor color, BlendMode mode)
{
    if (yBegin >= yEnd) return;
    CColor* p = At(view, x, yBegin);
    const ptrdiff_t stride = view.width;
    if (mode == BlendMode::Alpha) {
        for (int64_t y = yBegin; y < yEnd; ++y, p += stride) *p = BlendOver(*p, color);
    } else {
        for (int64_t y = yBegin; y < yEnd; ++y, p += stride) *p = color;
    }
}

bool InRange(int64_t v, int64_t begin, int64_t end) { return begin <= v && v < end; }

// One Bresenham line, walked along its major axis: A major steps of
// sMajor, B <= A minor steps of sMinor spread over them, from (major0,
// minor0) given relative to the clip's corner, inside which the major
// coordinate runs over [0, majorSize) and the minor one over
// [0, minorSize). Pixel (major, minor) is base[major * majorUnit + minor *
// minorUnit].
//
// The steps whose major coordinate leaves the clip are skipped
// analytically: the walk starts at the first step inside, with the minor
// offset and error term the closed form gives there, and ends at the last.
// That bounds the loop by the clip's extent along the major axis whatever
// the end points. The minor coordinate moves monotonically, so a single
// unsigned compare per pixel skips it while it is outside, and the walk
// ends once it has passed the far edge for good.
template <BlendMode kMode>
void Walk(CColor* base, int64_t major0, int64_t minor0, int64_t sMajor, int64_t sMinor, int64_t A, int64_t B,
          int64_t majorSize, int64_t minorSize, ptrdiff_t majorUnit, ptrdiff_t minorUnit, CColor color)
{
    int64_t kBegin, kEnd;  // inclusive range of steps k in [0, A] inside the clip
    if (sMajor >= 0) {
        kBegin = std::max<int64_t>(0, -major0);
        kEnd = std::min(A, majorSize - 1 - major0);
    } else {
        kBegin = std::max<int64_t>(0, major0 - (majorSize - 1));
        kEnd = std::min(A, major0);
    }
    if (kBegin > kEnd) return;

    // Minor offset m = floor((2kB + A) / 2A) and the error term after k
    // steps, e = 2kB - A - 2Am, which stays in [-2A, 0). With kB = qA + r
    // (kB < 2^64 since k, B < 2^32) they are m = q + c and e = 2r - A - 2Ac,
    // c = (2r >= A), with no product that overflows.
    int64_t m = 0;
    int64_t e = -A;
    if (kBegin > 0) {
        const uint64_t kB = uint64_t(kBegin) * uint64_t(B);
        const int64_t q = int64_t(kB / uint64_t(A));
        const int64_t r = int64_t(kB % uint64_t(A));
        const int64_t c = 2 * r >= A ? 1 : 0;
        m = q + c;
        e = 2 * r - A - 2 * A * c;
    }

    int64_t minor = minor0 + sMinor * m;
    // The element number of the current pixel, kept modulo 2^64: unsigned
    // wrap-around is defined, and whenever the pixel lies inside the clip
    // the true number is small, so the wrapped one equals it.
    uint64_t index = uint64_t(major0 + sMajor * kBegin) * uint64_t(majorUnit) + uint64_t(minor) * uint64_t(minorUnit);
    const uint64_t majorStep = uint64_t(sMajor * majorUnit);
    const uint64_t minorStep = uint64_t(sMinor * minorUnit);
    for (int64_t k = kBegin;; ++k) {
        if (uint64_t(minor) < uint64_t(minorSize)) {
            CColor& pixel = base[index];
            pixel = kMode == BlendMode::Alpha ? BlendOver(pixel, color) : color;
        } else if ((sMinor >= 0 && minor >= minorSize) || (sMinor <= 0 && minor < 0)) {
            break;  // off the side it moves towards: it never comes back
        }
        if (k == kEnd) break;
        e += 2 * B;
        if (e >= 0) {
            minor += sMinor;
            index += minorStep;
            e -= 2 * A;
        }
        index += majorStep;
    }
}

int64_t Sign(int64_t v) { return (v > 0) - (v < 0); }

}  // namespace

void DrawRect(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color, BlendMode mode)
{
    const CRect clip = view.Visible();
    if (clip.Empty() || !Simplify(color, mode)) return;

    // Rows y0 and y1, columns x0 to x1 inclusive.
    if (x0 <= x1) {
        const int64_t xBegin = std::max<int64_t>(x0, clip.x0);
        const int64_t xEnd = std::min<int64_t>(int64_t(x1) + 1, clip.x1);
        if (InRange(y0, clip.y0, clip.y1)) Row(view, y0, xBegin, xEnd, color, mode);
        if (y1 != y0 && InRange(y1, clip.y0, clip.y1)) Row(view, y1, xBegin, xEnd, color, mode);
    }
    // Columns x0 and x1, rows strictly between y0 and y1.
    if (int64_t(y1) >= int64_t(y0) + 2) {
        const int64_t yBegin = std::max<int64_t>(int64_t(y0) + 1, clip.y0);
        const int64_t yEnd = std::min<int64_t>(y1, clip.y1);
        if (InRange(x0, clip.x0, clip.x1)) Column(view, x0, yBegin, yEnd, color, mode);
        if (x1 != x0 && InRange(x1, clip.x0, clip.x1)) Column(view, x1, yBegin, yEnd, color, mode);
    }
}

void FillRect(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color, BlendMode mode)
{
    const CRect clip = view.Visible();
    if (clip.Empty() || !Simplify(color, mode)) return;
    const int32_t xBegin = std::max(x0, clip.x0), xEnd = std::min(x1, clip.x1);
    const int32_t yBegin = std::max(y0, clip.y0), yEnd = std::min(y1, clip.y1);
    if (xBegin >= xEnd) return;
    const CSpanFill fill(color, mode);
    for (int32_t y = yBegin; y < yEnd; ++y) fill(At(view, xBegin, y), xEnd - xBegin);
}

void DrawLine(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color, BlendMode mode)
{
    const CRect clip = view.Visible();
    if (clip.Empty() || !Simplify(color, mode)) return;
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    const int64_t ax = dx < 0 ? -dx : dx;
    const int64_t ay = dy < 0 ? -dy : dy;
    // Coordinates relative to the clip's corner.
    const int64_t rx = int64_t(x0) - clip.x0, ry = int64_t(y0) - clip.y0;
    const int64_t w = int64_t(clip.x1) - clip.x0, h = int64_t(clip.y1) - clip.y0;
    CColor* base = At(view, clip.x0, clip.y0);
    const ptrdiff_t width = view.width;
    const auto walk = mode == BlendMode::Alpha ? Walk<BlendMode::Alpha> : Walk<BlendMode::Replace>;
    if (ax >= ay)
        walk(base, rx, ry, Sign(dx), Sign(dy), ax, ay, w, h, 1, width, color);
    else
        walk(base, ry, rx, Sign(dy), Sign(dx), ay, ax, h, w, width, 1, color);
}
