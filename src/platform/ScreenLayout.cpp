/*
 * Computes the whole-number scale at which a buffer is shown, where it lies in the drawable area,
 * and which buffer pixel is under a window point. WindowToBuffer inverts the layout that FitBuffer
 * returns, so both need the same drawable and buffer sizes.
 */
#include "platform/ScreenLayout.h"

#include <algorithm>

namespace {

// Rounds toward minus infinity, also for negative numerators (d > 0).
int64_t FloorDiv(int64_t n, int64_t d)
{
    const int64_t q = n / d;
    // C++ division truncates towards zero: -1 / 3 gives 0 with remainder -1, and q - 1 = -1 keeps
    // a point just left of the picture off pixel 0.
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// The buffer coordinate of drawable coordinate d, clamped; inside tells
// whether clamping was needed.
int32_t ToBuffer(int64_t d, int32_t origin, int32_t scale, int32_t size, bool& inside)
{
    const int64_t b = FloorDiv(d - origin, scale);
    if (b < 0 || b >= size) inside = false;
    // max keeps clamp's bounds in order for a size of 0.
    return int32_t(std::clamp<int64_t>(b, 0, std::max(size - 1, 0)));
}

}  // namespace

int32_t FitWindowScale(CSize buffer, int32_t wanted, CSize bounds)
{
    if (buffer.width < 1 || buffer.height < 1 || wanted < 1) return 1;
    const int32_t fits = std::min(bounds.width / buffer.width, bounds.height / buffer.height);
    return std::clamp(fits, 1, wanted);
}

CScreenLayout FitBuffer(CSize drawable, CSize buffer)
{
    int32_t scale = 1;
    if (buffer.width >= 1 && buffer.height >= 1)
        scale = std::max(1, std::min(drawable.width / buffer.width, drawable.height / buffer.height));
    const CSize shown{scale * std::max(buffer.width, 0), scale * std::max(buffer.height, 0)};
    // A drawable 5 wide and a shown width of 8 give -3 / 2 rounded down, -2: 2 pixels are cut on
    // the left, 1 on the right.
    const int32_t x0 = int32_t(FloorDiv(int64_t(drawable.width) - shown.width, 2));
    const int32_t y0 = int32_t(FloorDiv(int64_t(drawable.height) - shown.height, 2));
    return {scale, {x0, y0, x0 + shown.width, y0 + shown.height}};
}

CBufferPoint WindowToBuffer(CPoint p, CSize window, CSize drawable, const CScreenLayout& layout,
                            CSize buffer)
{
    // With a window 800 wide and a drawable 1600 wide, x = 100 becomes 200; a window without width
    // leaves x as it is.
    const int64_t dx = window.width >= 1 ? FloorDiv(int64_t(p.x) * drawable.width, window.width) : p.x;
    const int64_t dy = window.height >= 1 ? FloorDiv(int64_t(p.y) * drawable.height, window.height) : p.y;
    bool inside = true;
    const int32_t scale = std::max(layout.scale, 1);
    const int32_t bx = ToBuffer(dx, layout.dest.x0, scale, buffer.width, inside);
    const int32_t by = ToBuffer(dy, layout.dest.y0, scale, buffer.height, inside);
    return {{bx, by}, inside};
}
