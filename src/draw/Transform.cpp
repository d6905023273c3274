#include "draw/Transform.h"

#include "draw/detail/PutRow.h"
#include "draw/detail/Sample.h"
#include "draw/detail/Trig.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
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

namespace {

// 2/pi in binary, the most significant bits first: element i holds the
// bits of weight 2^-(32i + 1) to 2^-(32i + 32). Enough for every double.
constexpr uint32_t kTwoOverPi[] = {
    0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A,
    0x424DD2E0, 0x06492EEA, 0x09D1921C, 0xFE1DEB1C, 0xB129A73E, 0xE88235F5, 0x2EBB4484, 0xE99C7026, 0xB45F7E41,
    0x3991D639, 0x835339F4, 0x9C845F8B, 0xBDF9283B, 0x1FF897FF, 0xDE05980F, 0xEF2F118B, 0x5A0A6D1F, 0x6D367ECF,
    0x27CB09B7, 0x4F463F66, 0x9E5FEA2D, 0x7527BAC7, 0xEBE5F17B, 0x3D0739F7, 0x8A5292EA, 0x6BFB5FB1, 0x1F8D5D08};

// The product of ReduceHuge: 224 bits, 32 an element, least significant
// first, and two elements of zeros above so that Bits64 may read past the
// top.
using Product = uint32_t[9];

// 64 bits of n from bit pos on (pos < 224).
uint64_t Bits64(const Product& n, int pos)
{
    const int i = pos / 32, shift = pos % 32;
    const uint64_t low = (uint64_t(n[i + 1]) << 32 | n[i]) >> shift;
    return shift == 0 ? low : low | uint64_t(n[i + 2]) << (64 - shift);
}

// A finite angle with |angle| >= 2^19 as k * pi/2 + r, |r| <= pi/4 (a
// hair more from rounding): returns k mod 4 and sets r, within 2^-52 of
// the exact remainder of the double's own value. |angle| = m * 2^e with m
// a 53-bit integer; angle * 2/pi mod 4 needs only the bits of 2/pi from
// weight 2^-(e - 1) on (the earlier ones give multiples of 4), and 160 of
// them leave the fraction exact to 2^-70: integer arithmetic, the same
// on every platform.
int ReduceHuge(double angle, double& r)
{
    int exponent;
    const double fraction = std::frexp(std::fabs(angle), &exponent);
    const uint64_t m = uint64_t(std::ldexp(fraction, 53));
    const int e = exponent - 53;
    // Five elements of 2/pi from the one holding bit e - 1 (or the first).
    const int first = e >= 2 ? (e - 2) / 32 : 0;
    Product n = {};
    const uint64_t mParts[2] = {m & 0xFFFFFFFFu, m >> 32};
    for (int j = 0; j < 2; ++j) {
        uint64_t carry = 0;
        for (int i = 0; i < 5; ++i) {
            const uint64_t t = uint64_t(kTwoOverPi[first + 4 - i]) * mParts[j] + n[i + j] + carry;
            n[i + j] = uint32_t(t);
            carry = t >> 32;
        }
        n[j + 5] = uint32_t(carry);
    }
    // n * 2^(e - 32 * first - 160) = |angle| * 2/pi mod 4 (plus multiples
    // of 4): the binary point lies point bits up.
    const int point = 32 * first + 160 - e;
    int quadrant = int(Bits64(n, point) & 3);
    // The fraction's 64 bits as a signed number: a fraction of one half or
    // more is the next quadrant's negative remainder.
    const uint64_t bits = Bits64(n, point - 64);
    if (bits >> 63 != 0) quadrant = (quadrant + 1) & 3;
    constexpr double kHalfPiOver2To64 = 1.57079632679489661923 * 0x1p-64;
    r = double(int64_t(bits)) * kHalfPiOver2To64;
    if (angle < 0) {
        r = -r;
        quadrant = (4 - quadrant) & 3;
    }
    return quadrant;
}

}  // namespace

// sin and cos of angle from their Taylor series on [-pi/4, pi/4] (the
// terms left out are below 2^-60 there) after subtracting the nearest
// multiple of pi/2: below 2^19 in two parts of pi/2 (exact there), above
// with 2/pi to as many bits as the angle needs (ReduceHuge). Plain double
// and integer arithmetic, the same on every platform.
void SinCos(double angle, double& s, double& c)
{
    if (!std::isfinite(angle)) {
        s = c = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    int quadrant;
    double r;
    if (std::fabs(angle) < 0x1p19) {
        constexpr double kTwoOverPiDouble = 6.36619772367581382433e-01;
        constexpr double kHalfPiHigh = 1.57079632673412561417e+00;  // 33 bits
        constexpr double kHalfPiLow = 6.07710050650619224932e-11;   // pi/2 - kHalfPiHigh
        const double k = std::round(angle * kTwoOverPiDouble);
        r = (angle - k * kHalfPiHigh) - k * kHalfPiLow;
        double q = std::fmod(k, 4.0);
        if (q < 0) q += 4.0;
        quadrant = int(q);
    } else {
        quadrant = ReduceHuge(angle, r);
    }
    const double z = r * r;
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
    switch (quadrant) {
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

int CircleSides(double r)
{
    int n = 8;
    for (; n < 1024; n *= 2) {
        double s, c;
        SinCos(std::numbers::pi / n, s, c);
        if (r * (1 - c) <= 0.25) break;
    }
    return n;
}
