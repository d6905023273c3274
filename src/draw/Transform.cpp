#include "draw/Transform.h"

#include "draw/detail/PutRow.h"
#include "draw/detail/Sample.h"
#include "draw/detail/Trig.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

constexpr int64_t kOffsetLimit = int64_t(1) << 60;

// floor(n / d) for d > 0.
constexpr int64_t FloorDiv(int64_t n, int64_t d)
{
    const int64_t q = n / d;
    return n % d != 0 && n < 0 ? q - 1 : q;
}

// A half-open range of columns, empty when begin >= end.
struct CColumns {
    int64_t begin;
    int64_t end;
};

// The columns X of within with lo <= a * X + c < hi, exactly.
CColumns Solve(int64_t a, int64_t c, int64_t lo, int64_t hi, CColumns within)
{
    if (a == 0) return lo <= c && c < hi ? within : CColumns{within.begin, within.begin};
    int64_t begin, end;
    if (a > 0) {
        // ceil((lo - c) / a) <= X < ceil((hi - c) / a)
        begin = -FloorDiv(c - lo, a);
        end = -FloorDiv(c - hi, a);
    } else {
        // (c - hi) / -a < X <= (c - lo) / -a
        begin = FloorDiv(c - hi, -a) + 1;
        end = FloorDiv(c - lo, -a) + 1;
    }
    return {std::max(begin, within.begin), std::min(end, within.end)};
}

// count samples from (u, v) on, stepping by (du, dv), tinted, into out.
void Sample(const CSampleKernel& kernel, const CSourcePart& part, Sampling sampling, int64_t u, int64_t v,
            int64_t du, int64_t dv, int32_t count, CColor tint, CColor* out)
{
    (sampling == Sampling::Nearest ? kernel.nearest : kernel.bilinear)(part, u, v, du, dv, count, out);
    if (tint != CColor{255, 255, 255, 255})
        for (int32_t k = 0; k < count; ++k) out[k] = Modulate(out[k], tint);
}

// v * 65536 rounded to the nearest integer, halves away from 0, within
// [lo, hi].
int64_t Fixed(double v, double lo, double hi)
{
    return int64_t(std::round(std::clamp(v * 65536.0, lo, hi)));
}

}  // namespace

// sin and cos of angle from their Taylor series on [-pi/4, pi/4] (the
// terms left out are below 2^-60 there) after subtracting the nearest
// multiple of pi/2 in two parts (exact for |angle| below about 2^19):
// plain double arithmetic, the same on every platform.
void SinCos(double angle, double& s, double& c)
{
    constexpr double kTwoOverPi = 6.36619772367581382433e-01;
    constexpr double kHalfPiHigh = 1.57079632673412561417e+00;  // 33 bits
    constexpr double kHalfPiLow = 6.07710050650619224932e-11;   // pi/2 - kHalfPiHigh
    const double k = std::round(angle * kTwoOverPi);
    const double r = (angle - k * kHalfPiHigh) - k * kHalfPiLow, z = r * r;
    // Horner's scheme in z = r^2, the highest term first.
    constexpr double kSin[] = {1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0,
                               -1.0 / 39916800.0,       1.0 / 362880.0,         -1.0 / 5040.0,
                               1.0 / 120.0,             -1.0 / 6.0,             1.0};
    constexpr double kCos[] = {-1.0 / 6402373705728000.0, 1.0 / 20922789888000.0, -1.0 / 87178291200.0,
                               1.0 / 479001600.0,         -1.0 / 3628800.0,       1.0 / 40320.0,
                               -1.0 / 720.0,              1.0 / 24.0,             -1.0 / 2.0,
                               1.0};
    double sr = 0, cr = 0;
    for (const double a : kSin) sr = sr * z + a;
    for (const double a : kCos) cr = cr * z + a;
    sr *= r;
    // The quadrant k mod 4 turns (sin r, cos r) by k quarter turns.
    double quadrant = std::fmod(k, 4.0);
    if (quadrant < 0) quadrant += 4.0;
    switch (int(quadrant)) {
    case 0: s = sr, c = cr; return;
    case 1: s = cr, c = -sr; return;
    case 2: s = -sr, c = -cr; return;
    default: s = -cr, c = sr; return;
    }
}

CAffineMap PlaceSprite(double x, double y, double pivotX, double pivotY, double scaleX, double scaleY, double angle)
{
    constexpr CAffineMap kNothing{0, 0, 0, 0, -kOffsetLimit, -kOffsetLimit};
    for (const double v : {x, y, pivotX, pivotY, scaleX, scaleY, angle})
        if (!std::isfinite(v)) return kNothing;
    if (scaleX == 0 || scaleY == 0) return kNothing;
    double s, c;
    SinCos(angle, s, c);
    const double xx = c / scaleX, xy = s / scaleX, yx = -s / scaleY, yy = c / scaleY;
    const double x0 = pivotX + xx * (0.5 - x) + xy * (0.5 - y);
    const double y0 = pivotY + yx * (0.5 - x) + yy * (0.5 - y);
    // Huge arguments can overflow to infinities whose sum is not a number.
    if (std::isnan(x0) || std::isnan(y0)) return kNothing;
    constexpr double kLo32 = -2147483648.0, kHi32 = 2147483647.0, kLimit = double(kOffsetLimit);
    return {int32_t(Fixed(xx, kLo32, kHi32)), int32_t(Fixed(xy, kLo32, kHi32)), int32_t(Fixed(yx, kLo32, kHi32)),
            int32_t(Fixed(yy, kLo32, kHi32)),  Fixed(x0, -kLimit, kLimit),       Fixed(y0, -kLimit, kLimit)};
}

void BlitTransformed(const CView& view, const CImage& image, const CAffineMap& map, const CTransformOptions& options)
{
    const CRect source = BlitSource(image, options.source);
    const CRect clip = view.Visible();
    if (source.Empty() || clip.Empty()) return;

    const CSampleKernel& kernel = SampleKernels().front();
    const CSourcePart part{image.pixels.data() + int64_t(source.y0) * image.width + source.x0, image.width,
                     int64_t(source.x1) - source.x0, int64_t(source.y1) - source.y0};
    // The range of U and V whose pixels are visited.
    const int64_t margin = options.sampling == Sampling::Bilinear ? 32768 : 0;
    const int64_t uLo = -margin, uHi = part.w * 65536 + margin;
    const int64_t vLo = -margin, vHi = part.h * 65536 + margin;
    const int64_t x0 = std::clamp(map.x0, -kOffsetLimit, kOffsetLimit);
    const int64_t y0 = std::clamp(map.y0, -kOffsetLimit, kOffsetLimit);

    // Nearest with no turn: every row that draws covers the same columns
    // and takes one source row, so that a source row's samples serve every
    // view row that maps into it (integer up-scaling costs a put per row).
    const bool rowsRepeat = options.sampling == Sampling::Nearest && map.xy == 0 && map.yx == 0;
    std::vector<CColor> repeated;
    int64_t repeatedRow = -1;
    const CColor* sampled = nullptr;

    // Where rows do not move U (no turn or shear), every row's U range gives
    // the same columns: solved once, not with two divisions a row.
    const CColumns sameColumns = Solve(map.xx, x0, uLo, uHi, {clip.x0, clip.x1});

    // The buffer for other rows' samples, made once per call (CColor's
    // constructor fills it).
    constexpr int32_t kPiece = 256;
    CColor piece[kPiece];

    for (int64_t y = clip.y0; y < clip.y1; ++y) {
        const int64_t cu = int64_t(map.xy) * y + x0, cv = int64_t(map.yy) * y + y0;
        CColumns columns = map.xy == 0 ? sameColumns : Solve(map.xx, cu, uLo, uHi, {clip.x0, clip.x1});
        columns = Solve(map.yx, cv, vLo, vHi, columns);
        if (columns.begin >= columns.end) continue;
        const int32_t count = int32_t(columns.end - columns.begin);
        const int64_t u = map.xx * columns.begin + cu, v = map.yx * columns.begin + cv;
        CColor* to = view.pixels + y * view.width + columns.begin;
        if (rowsRepeat) {
            if (v >> 16 != repeatedRow) {
                repeatedRow = v >> 16;
                // Replace puts samples as they are: the first view row of
                // a source row takes them in place, the next ones copy it.
                if (options.mode == BlendMode::Replace) {
                    Sample(kernel, part, options.sampling, u, v, map.xx, 0, count, options.tint, to);
                    sampled = to;
                    continue;
                }
                repeated.resize(size_t(count));
                Sample(kernel, part, options.sampling, u, v, map.xx, 0, count, options.tint, repeated.data());
                sampled = repeated.data();
            }
            PutRow(to, sampled, count, options.mode);
            continue;
        }
        // Replace puts samples as they are, so they go straight to the
        // row; other modes take them through a small buffer in pieces.
        if (options.mode == BlendMode::Replace) {
            Sample(kernel, part, options.sampling, u, v, map.xx, map.yx, count, options.tint, to);
            continue;
        }
        for (int32_t done = 0; done < count; done += kPiece) {
            const int32_t n = std::min(kPiece, count - done);
            Sample(kernel, part, options.sampling, u + int64_t(map.xx) * done, v + int64_t(map.yx) * done, map.xx, map.yx,
                   n, options.tint, piece);
            PutRow(to + done, piece, n, options.mode);
        }
    }
}

void BlitTransformed(const CView& view, const CImage& image, double x, double y, double pivotX, double pivotY,
                     double scaleX, double scaleY, double angle, const CTransformOptions& options)
{
    BlitTransformed(view, image, PlaceSprite(x, y, pivotX, pivotY, scaleX, scaleY, angle), options);
}
