#include "platform/Raster.h"

#include "platform/CScreen.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// All coordinate arithmetic is done in 64 bits, where differences and
// doubled error terms of any int32 coordinates fit.

namespace {

bool HasCanvas() { return screen.pixels != nullptr && screen.width > 0 && screen.height > 0; }

bool InRange(int64_t v, int64_t size) { return 0 <= v && v < size; }

// Columns [xBegin, xEnd) of row y; the caller has clipped them to the screen.
void StoreRow(int64_t y, int64_t xBegin, int64_t xEnd, CColor color)
{
    CColor* row = screen.pixels + ptrdiff_t(y) * screen.width;
    for (int64_t x = xBegin; x < xEnd; ++x) row[x] = color;
}

// Rows [yBegin, yEnd) of column x; the caller has clipped them to the screen.
void StoreColumn(int64_t x, int64_t yBegin, int64_t yEnd, CColor color)
{
    const ptrdiff_t width = screen.width;
    for (int64_t y = yBegin; y < yEnd; ++y) screen.pixels[y * width + x] = color;
}

// One Bresenham line, walked along its major axis: A major steps of
// sMajor, B <= A minor steps of sMinor spread over them. Pixel (major,
// minor) is element major * majorUnit + minor * minorUnit.
//
// The steps whose major coordinate leaves the screen are skipped
// analytically: the walk starts at the first step on the screen, with the
// minor offset and error term the closed form gives there, and ends at the
// last. That bounds the loop by the screen's extent along the major axis
// whatever the end points. The minor coordinate moves monotonically, so a
// single unsigned compare per pixel skips it while it is off the screen,
// and the walk ends once it has passed the far edge for good.
void Walk(int64_t major0, int64_t minor0, int64_t sMajor, int64_t sMinor, int64_t A, int64_t B,
          int64_t majorSize, int64_t minorSize, ptrdiff_t majorUnit, ptrdiff_t minorUnit,
          CColor color)
{
    int64_t kBegin, kEnd;  // inclusive range of steps k in [0, A] on the screen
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
    // Element number of the current pixel, kept as an integer: it only
    // addresses the buffer while minor is on the screen. Both terms stay
    // below 2^62 in size, as minor lies between two int32 values.
    ptrdiff_t index = (major0 + sMajor * kBegin) * majorUnit + minor * minorUnit;
    const ptrdiff_t majorStep = sMajor * majorUnit;
    const ptrdiff_t minorStep = sMinor * minorUnit;
    for (int64_t k = kBegin;; ++k) {
        if (uint64_t(minor) < uint64_t(minorSize))
            screen.pixels[index] = color;
        else if ((sMinor >= 0 && minor >= minorSize) || (sMinor <= 0 && minor < 0))
            break;  // off the side it moves towards: it never comes back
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

void DrawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color)
{
    if (!HasCanvas()) return;
    const int64_t width = screen.width;
    const int64_t height = screen.height;

    // Rows y0 and y1, columns x0 to x1 inclusive.
    if (x0 <= x1) {
        const int64_t xBegin = std::max<int64_t>(x0, 0);
        const int64_t xEnd = std::min<int64_t>(int64_t(x1) + 1, width);
        if (InRange(y0, height)) StoreRow(y0, xBegin, xEnd, color);
        if (y1 != y0 && InRange(y1, height)) StoreRow(y1, xBegin, xEnd, color);
    }
    // Columns x0 and x1, rows strictly between y0 and y1.
    if (int64_t(y1) >= int64_t(y0) + 2) {
        const int64_t yBegin = std::max<int64_t>(int64_t(y0) + 1, 0);
        const int64_t yEnd = std::min<int64_t>(y1, height);
        if (InRange(x0, width)) StoreColumn(x0, yBegin, yEnd, color);
        if (x1 != x0 && InRange(x1, width)) StoreColumn(x1, yBegin, yEnd, color);
    }
}

void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color)
{
    if (!HasCanvas()) return;
    const int64_t xBegin = std::max<int64_t>(x0, 0);
    const int64_t xEnd = std::min<int64_t>(x1, screen.width);
    const int64_t yEnd = std::min<int64_t>(y1, screen.height);
    for (int64_t y = std::max<int64_t>(y0, 0); y < yEnd; ++y) StoreRow(y, xBegin, xEnd, color);
}

void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color)
{
    if (!HasCanvas()) return;
    const int64_t dx = int64_t(x1) - x0;
    const int64_t dy = int64_t(y1) - y0;
    const int64_t ax = dx < 0 ? -dx : dx;
    const int64_t ay = dy < 0 ? -dy : dy;
    const ptrdiff_t width = screen.width;
    if (ax >= ay)
        Walk(x0, y0, Sign(dx), Sign(dy), ax, ay, screen.width, screen.height, 1, width, color);
    else
        Walk(y0, x0, Sign(dy), Sign(dx), ay, ax, screen.height, screen.width, width, 1, color);
}

void Blit(const CImage& image, int32_t x, int32_t y)
{
    if (!HasCanvas() || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        return;
    // The image's columns and rows that land on the screen.
    const int64_t iBegin = std::max<int64_t>(0, -int64_t(x));
    const int64_t iEnd = std::min<int64_t>(image.width, int64_t(screen.width) - x);
    const int64_t jBegin = std::max<int64_t>(0, -int64_t(y));
    const int64_t jEnd = std::min<int64_t>(image.height, int64_t(screen.height) - y);
    if (iBegin >= iEnd) return;
    const int64_t count = iEnd - iBegin;
    for (int64_t j = jBegin; j < jEnd; ++j) {
        const CColor* from = image.pixels.data() + j * image.width + iBegin;
        CColor* to = screen.pixels + (y + j) * screen.width + (x + iBegin);
        for (int64_t i = 0; i < count; ++i)
            if (from[i].A() != 0) to[i] = from[i];
    }
}

CImage CaptureScreen()
{
    if (!HasCanvas()) return CImage{};
    const CColor* begin = screen.pixels;
    return CImage{screen.width, screen.height,
                  std::vector<CColor>(begin, begin + size_t(screen.width) * size_t(screen.height))};
}
