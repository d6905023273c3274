#include "draw/Smooth.h"

#include "draw/detail/BlendRow.h"
#include "draw/detail/PolygonRows.h"
#include "draw/detail/ShapeSpans.h"
#include "draw/detail/Span.h"
#include "draw/detail/Strokes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Sixteen 32-bit lanes, one per fine row of a pixel row, in the compiler's
// vectors of the target (two AVX2 or four SSE2, NEON or WebAssembly ones).
typedef int32_t CLanes __attribute__((vector_size(64)));
typedef int32_t CHalf8 __attribute__((vector_size(32)));
typedef int32_t CHalf4 __attribute__((vector_size(16)));
// The same in 16 bits, for counts within a pixel row's fringe.
typedef int16_t CLanes16 __attribute__((vector_size(32)));
typedef int16_t CShort8 __attribute__((vector_size(16)));
typedef int16_t CShort4 __attribute__((vector_size(8)));
// Eight pixels' counts, and bytes for sixteen lanes or eight pixels.
typedef uint16_t CWide8 __attribute__((vector_size(16)));
typedef uint8_t CBytes16 __attribute__((vector_size(16)));
typedef uint8_t CBytes8 __attribute__((vector_size(8)));

// Sixteen lanes of s, broadcast in the target's own vector width (a
// broadcast straight into a wider vector goes through memory).
#define LUMORB_SPLAT16(s) \
    __builtin_shufflevector(CShort8{} + int16_t(s), CShort8{} + int16_t(s), 0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7)
#define LUMORB_SPLAT(s) \
    __builtin_shufflevector(CHalf4{} + int32_t(s), CHalf4{} + int32_t(s), 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3)

// An edge's crossings (CEdge) on the 16 fine rows of a pixel row, less a
// base column, as lanes stepped a pixel row at a time: lane j is the
// CCeilSteps of rows 16 k + j, whose step over 16 rows is 16 (q d + r) =
// (16 q + 16 r / d) d + 16 r % d, the same for every lane.
struct CLaneSteps {
    CLanes c, e, d, q, r;  // d, q, r the same in every lane
    void Next()
    {
        e -= r;
        const CLanes borrow = e >> 31;  // -1 where e < 0, else 0
        e += d & borrow;
        c += q - borrow;
    }
};

// An edge's lanes (CLaneSteps) kept from one band to the next, for the
// pixel row row; kNoLanes before the first band that takes them, kWide
// where they would leave 32 bits.
struct CEdgeLanes {
    static constexpr int64_t kNoLanes = INT64_MIN, kWide = INT64_MIN + 1;
    CLaneSteps steps;
    int64_t row;
};

// Fine coordinate v clamped to int32.
int32_t FineClamped(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Counts a shape's fine pixels pixel by pixel, one pixel row at a time, and
// draws each row once its 16 fine rows are in.
class CCoverage {
public:
    // The fine-grid box of the shape, inclusive, in 64 bits.
    CCoverage(const CView& view, int64_t fx0, int64_t fy0, int64_t fx1, int64_t fy1, CColor color, BlendMode mode)
        : view_(view), color_(color), mode_(mode), fill_(color, mode),
          cover_(BlendRowKernels().front().blendCoverage), opaque_(color.packed | 0xFF000000u)
    {
        const CRect vis = view.Visible();
        if (vis.Empty()) return;
        // The pixels the box touches, within the visible ones.
        x0_ = std::max<int64_t>(vis.x0, fx0 >> 4);
        x1_ = std::min<int64_t>(int64_t(vis.x1) - 1, fx1 >> 4);
        const int64_t y0 = std::max<int64_t>(vis.y0, fy0 >> 4), y1 = std::min<int64_t>(int64_t(vis.y1) - 1, fy1 >> 4);
        if (x0_ > x1_ || y0 > y1) return;
        // Their fine pixels, within int32 (a multiple of 16 at the low end,
        // one less at the high end, so only INT32_MAX itself is left out).
        fine_ = {FineClamped(16 * x0_), FineClamped(16 * y0), FineClamped(16 * x1_ + 16), FineClamped(16 * y1 + 16)};
        CCounts& counts = Counts();
        counts.partial.assign(size_t(x1_ - x0_ + 1), 0);
        counts.full.assign(size_t(x1_ - x0_ + 2), 0);
        counts.marked.assign(size_t((x1_ - x0_) / 64 + 1), 0);
        partial_ = counts.partial.data();
        full_ = counts.full.data();
        marked_ = counts.marked.data();
        // Bands take fine columns from 16 x0_ in int32 lanes, which holds
        // any row narrower than 2^26 pixels whose fine columns are all
        // within int32 (else the fine rows go one by one).
        if (x1_ - x0_ < (int64_t(1) << 26) && 16 * x0_ == fine_.x0 && 16 * x1_ + 16 == fine_.x1) {
            bandLeft_ = 0;
            bandRight_ = int32_t(fine_.x1 - 16 * x0_);
        }
    }

    // Room for the bands of a shape of n edges, so that one no larger
    // than an earlier one allocates nothing, and no edge's lanes kept.
    void ReserveBands(size_t n)
    {
        CCounts& counts = Counts();
        counts.lanes.reserve(n);
        counts.saved.reserve(2 * n);
        counts.runs.reserve(n);
        if (counts.edgeLanes.size() < n) counts.edgeLanes.resize(n);
        for (size_t i = 0; i < n; ++i) counts.edgeLanes[i].row = CEdgeLanes::kNoLanes;
    }
    // The lanes kept per edge, by the edge's id, for as many edges as
    // ReserveBands was given.
    CEdgeLanes* EdgeLanes() { return Counts().edgeLanes.data(); }
    // A band's crossings (one lane set per active edge) and the edges'
    // steps before it, in the counts' storage.
    std::vector<CLanes>& BandLanes() { return Counts().lanes; }
    std::vector<int64_t>& BandSaved() { return Counts().saved; }
    std::vector<size_t>& BandRuns() { return Counts().runs; }
    bool Banded() const { return bandRight_ > bandLeft_; }
    int64_t BandBase() const { return 16 * x0_; }
    int32_t BandLeft() const { return bandLeft_; }
    int32_t BandRight() const { return bandRight_; }

    // The runs L[j] <= x < R[j] of the 16 fine rows of pixel row y (fine
    // columns from BandBase(), within BandLeft()..BandRight(); a lane with
    // R[j] <= L[j] holds none), each of L and R one edge's crossings,
    // which run one way over the lanes, so that their bounds are their
    // ends. The pixels every lane covers wholly are one span of the
    // difference array; only the others are counted, each by its 16 lanes
    // at once, as PutBand counts them.
    void AddBand(int64_t y, const CLanes& L, const CLanes& R)
    {
        const auto [minL, maxL] = std::minmax(L[0], L[15]);
        const auto [minR, maxR] = std::minmax(R[0], R[15]);
        if (maxR <= minL) return;
        StartRow(y);
        const int64_t first = minL >> 4, last = (maxR - 1) >> 4;
        const int64_t fa = (maxL + 15) >> 4, fb = (minR >> 4) - 1;  // the full pixels
        const auto add = [this](int64_t c, const int16_t* counts, int32_t n) {
            for (int32_t i = 0; i < n; ++i) partial_[size_t(c + i)] += counts[i];
        };
        lo_ = std::min(lo_, first);
        hi_ = std::max(hi_, last);
        if (fa > fb) {
            CountBand(L, R, first, last, add);
            MarkRange(first, last);
            return;
        }
        CountSide<true>(L, first, fa - 1, add);
        MarkRange(first, fa);
        full_[size_t(fa)] += 256;
        if (fb + 1 <= x1_ - x0_) {
            full_[size_t(fb + 1)] -= 256;
            hi_ = std::max(hi_, fb + 1);
        }
        MarkRange(fb + 1, std::max(last, fb + 1));
        CountSide<false>(R, fb + 1, last, add);
    }

    // Pixel row y from its 16 fine rows' runs as AddBand takes them, when
    // they are all the row holds (a triangle's, a disc's): drawn at once,
    // the full pixels as one span and the others counted eight at a time
    // and put together (PutPieces), without the counts' rows. Each pixel
    // is put once. Where each of L and R runs one way over the lanes (one
    // straight edge), monotone says so, and their ends are their bounds.
    // (Inlined into each caller, whose row loop then keeps the lanes and
    // the constants in registers.)
    __attribute__((always_inline)) void PutBand(int64_t y, const CLanes& L, const CLanes& R, bool monotone) const
    {
        int32_t minL, maxL, minR, maxR;
        if (monotone) {
            std::tie(minL, maxL) = std::minmax(L[0], L[15]);
            std::tie(minR, maxR) = std::minmax(R[0], R[15]);
        } else {
            minL = Least(L);
            maxL = -Least(-L);
            minR = Least(R);
            maxR = -Least(-R);
        }
        if (maxR <= minL) return;
        const int64_t first = minL >> 4, last = (maxR - 1) >> 4;
        const int64_t fa = (maxL + 15) >> 4, fb = (minR >> 4) - 1;  // the full pixels
        CColor* const line = view_.pixels + y * view_.width + x0_;
        const auto put = [&](int64_t c, const int16_t* counts, int32_t n) { PutPieces(line + c, 0, counts, n, 1); };
        if (fa <= fb) {
            // Both sides as pieces of the same width, whole blocks of 8
            // pixels reaching into the full span where it is short (a left
            // side's formula holds left of every run's end, a right one's
            // right of every run's start), counted into one buffer and put
            // as a block of two rows, strided, with the span between them;
            // else each side by itself, in chunks.
            const int64_t w = (std::max(fa - first, last - fb) + 7) & ~int64_t(7);
            const int64_t right = last + 1 - w;
            if (w <= kPiece && right - first >= w) {
                alignas(16) int16_t counts[2 * kPiece];
                CLanes16 l = __builtin_convertvector(L, CLanes16) - LUMORB_SPLAT16(int16_t(16 * first));
                CLanes16 r = __builtin_convertvector(R, CLanes16) - LUMORB_SPLAT16(int16_t(16 * right));
                if (w == 8) {
                    // A side within one pixel (most rows of a steep edge)
                    // holds the columns its lanes leave of that pixel, from
                    // their sum: no block to count.
                    CWide8 a = kFull8, b = kFull8;
                    if (fa - first == 1) a[0] = uint16_t(256 - Sum(l));
                    else a = SideBlock<true>(l);
                    if (last - fb == 1) b[7] = uint16_t(Sum(r - int16_t(112)));
                    else b = SideBlock<false>(r);
                    Store(counts, a);
                    Store(counts + 8, b);
                } else {
                    for (int32_t k = 0; k < int32_t(w); k += 8, l -= kBlock, r -= kBlock) {
                        Store(counts + k, SideBlock<true>(l));
                        Store(counts + w + k, SideBlock<false>(r));
                    }
                }
                fill_(line + first + w, int32_t(right - first - w));
                PutPieces(line + first, right - first, counts, int32_t(w), 2);
                return;
            }
            CountSide<true>(L, first, fa - 1, put);
            fill_(line + fa, int32_t(fb - fa + 1));
            CountSide<false>(R, fb + 1, last, put);
            return;
        }
        CountBand(L, R, first, last, put);
    }

    const CRect& Fine() const { return fine_; }

    // Alpha mode: pixels x .. x + count - 1 of row y put with the alphas
    // ShadeAlpha gives their coverage (0 for none), which in that mode
    // draws them as Put would (for shapes counted otherwise).
    bool Shaded() const { return mode_ == BlendMode::Alpha; }
    uint8_t ShadeAlpha(int32_t n) const { return uint8_t((uint32_t(color_.A()) * uint32_t(n) + 128) >> 8); }
    void PutShades(int64_t y, int64_t x, const uint8_t* alphas, int32_t count) const
    {
        CColor* const line = view_.pixels + y * view_.width + x;
        if (count >= 8) {
            BlendShades(line, alphas, count);
            return;
        }
        // Too few for the vector blend's set-up: one by one.
        for (int32_t i = 0; i < count; ++i)
            if (alphas[i] != 0) FillSpan(line + i, 1, CColor((color_.packed & 0x00FFFFFFu) | uint32_t(alphas[i]) << 24), mode_);
    }

    // Room for rows' half-widths (FillCircleSmooth's), kept with the
    // counts.
    static int32_t* Mirror(int64_t rows)
    {
        std::vector<int32_t>& mirror = Counts().mirror;
        if (size_t(rows) > mirror.size()) mirror.resize(size_t(rows));
        return mirror.data();
    }

    // Pixel (x, y) with coverage n, 0 < n <= 256, and the pixels xa..xb of
    // row y wholly covered, drawn at once (for shapes counted otherwise).
    void Put(int64_t y, int64_t x, int32_t n) const
    {
        FillSpan(view_.pixels + y * view_.width + x, 1, n == 256 ? color_ : Shade(n), mode_);
    }
    void PutFull(int64_t y, int64_t xa, int64_t xb) const
    {
        fill_(view_.pixels + y * view_.width + xa, int32_t(xb - xa + 1));
    }

    static void Add(void* self, int64_t y, int64_t xa, int64_t xb)
    {
        static_cast<CCoverage*>(self)->AddRun(y, xa, xb);
    }

    // Fine columns xa..xb of fine row y, within Fine(); rows in order.
    void AddRun(int64_t y, int64_t xa, int64_t xb)
    {
        StartRow(y);
        // The pixels at either end get their share, those between 16 each,
        // through a difference array; the pixels whose counts change are
        // marked.
        const int64_t pa = (xa >> 4) - x0_, pb = (xb >> 4) - x0_;
        if (pa == pb) {
            partial_[size_t(pa)] += int32_t(xb - xa + 1);
        } else {
            partial_[size_t(pa)] += int32_t(16 - (xa & 15));
            partial_[size_t(pb)] += int32_t((xb & 15) + 1);
            full_[size_t(pa + 1)] += 16;
            full_[size_t(pb)] -= 16;
            Mark(pa + 1);
            Mark(pb);
        }
        Mark(pa);
        lo_ = std::min(lo_, pa);
        hi_ = std::max(hi_, pb);
    }

    // Draws the last row.
    void Finish()
    {
        if (row_ != kNoRow) Flush();
        row_ = kNoRow;
    }

private:
    static constexpr int64_t kNoRow = INT64_MIN;
    static constexpr int64_t kPiece = 64;  // the widest sides PutBand puts as one block
    // A block's 8 pixels of columns, the step of lanes taken from it.
    static constexpr CLanes16 kBlock = {128, 128, 128, 128, 128, 128, 128, 128,
                                        128, 128, 128, 128, 128, 128, 128, 128};
    static constexpr CWide8 kFull8 = {256, 256, 256, 256, 256, 256, 256, 256};

    // Fine row y's pixel row made the current one, the one before drawn.
    void StartRow(int64_t y)
    {
        if (y >> 4 != row_) {
            if (row_ != kNoRow) Flush();
            row_ = y >> 4;
            lo_ = INT64_MAX;
            hi_ = INT64_MIN;
        }
    }

    // The pixels from..to left of a full span (Left) or right of it, by
    // the run starts L or ends R only: every run reaches past them on the
    // other side, so pixel p holds clamp(16 (p + 1) - L[j], 0, 16) of run
    // j's columns left of the span, clamp(R[j] - 16 p, 0, 16) right of it.
    // Less 16 from, those lanes lie within 0 .. 16 (to - from + 1), in 16
    // bits for sides of fewer than 2,000 pixels (wider ones as CountBand),
    // modulo 2^16, which keeps their differences from the pixels' columns
    // exact. Eight pixels are counted at a time (SideBlock).
    template <bool Left, typename Out>
    static void CountSide(const CLanes& V, int64_t from, int64_t to, Out&& out)
    {
        if (to - from >= 2000) {
            CountBand(Left ? V : CLanes{}, Left ? LUMORB_SPLAT(INT32_MAX) : V, from, to, out);
            return;
        }
        CLanes16 v = __builtin_convertvector(V, CLanes16) - LUMORB_SPLAT16(int16_t(16 * from));
        Counted(from, to, out, [&](int64_t, int16_t* out) {
            Store(out, SideBlock<Left>(v));
            v -= kBlock;
        });
    }

    // The counts of eight pixels of a side, v its lanes less their first
    // column (as CountSide's, less 128 a block). Clamped to 0..255, as
    // bytes, the lanes count the same in those pixels, whose columns lie
    // within 0..128 from there: one left of them covers them all (Left) or
    // none, one beyond them none (Left) or all.
    // Left, pixel i holds min(max(16 (i + 1), v) - v, 16) of a lane's
    // columns, else min(max(v, 16 i) - 16 i, 16).
    template <bool Left>
    static CWide8 SideBlock(const CLanes16& v)
    {
        const CBytes16 b = Bytes(v);
        CBytes16 t[8];
        for (int i = 0; i < 8; ++i) {
            const CBytes16 x = CBytes16{} + uint8_t(Left ? 16 * (i + 1) : 16 * i);
            t[i] = Left ? (b > x ? b : x) - b : (b > x ? b : x) - x;
            t[i] = t[i] > 16 ? 16 : t[i];
        }
        return Sum8(t);
    }

    // Pixels from..to (from the band's base) with their counts of the
    // lanes' runs. Counted in 16-bit lanes, taken from a base column at
    // most 2,000 pixels left of them: a lane clamped to 0..32767 from
    // there counts the same in those pixels (one left of them covers them
    // from their left edge, one right of them none).
    template <typename Out>
    static void CountBand(const CLanes& L, const CLanes& R, int64_t from, int64_t to, Out&& out)
    {
        CLanes16 l, r;
        int64_t base = from;
        Narrow(L, int32_t(16 * base), l);
        Narrow(R, int32_t(16 * base), r);
        Counted(from, to, out, [&](int64_t p, int16_t* out) {
            if (p - base >= 1990) {
                base = p;
                Narrow(L, int32_t(16 * base), l);
                Narrow(R, int32_t(16 * base), r);
            }
            // As bytes from pixel p's first column (see SideBlock), pixel
            // i holds a lane's max(a, b) - a, a = max(l, 16 i) and
            // b = min(r, 16 i + 16).
            const CBytes16 lb = Bytes(l), rb = Bytes(r);
            l -= kBlock;
            r -= kBlock;
            CBytes16 t[8];
            for (int i = 0; i < 8; ++i) {
                const CBytes16 x = CBytes16{} + uint8_t(16 * i), y = CBytes16{} + uint8_t(16 * i + 16);
                const CBytes16 a = lb > x ? lb : x, b = rb < y ? rb : y;
                t[i] = (a > b ? a : b) - a;
            }
            Store(out, Sum8(t));
        });
    }

    // The counts of pixels from..to, which count(p, counts) writes eight
    // at a time (pixels p .. p + 7, in order; those past to are not
    // given), given to out(c, counts, n) in chunks of n pixels from c.
    template <typename Out, typename Count>
    static void Counted(int64_t from, int64_t to, Out&& out, Count&& count)
    {
        constexpr int32_t kChunk = 256;
        alignas(16) int16_t counts[kChunk];
        for (int64_t c = from; c <= to; c += kChunk) {
            const int32_t n = int32_t(std::min<int64_t>(kChunk, to - c + 1));
            for (int32_t i = 0; i < n; i += 8) count(c + i, counts + i);
            out(c, counts, n);
        }
    }

    // A block of height rows of width pixels, stride apart from dst on, by
    // their counts, row after row. In Alpha mode they are blended at once
    // with the coverage kernel, as FillSpan of Shade(n) one by one would:
    // the opaque colour at cover a blends with alpha DivRound255(a * 255)
    // = a, here Shade(n)'s alpha, and alpha 0 (n = 0, or a faint colour)
    // leaves a pixel as it is, as not putting it does. Else each covered
    // pixel is put by itself.
    void PutPieces(CColor* dst, ptrdiff_t stride, const int16_t* counts, int32_t width, int32_t height) const
    {
        const int32_t total = width * height;
        if (mode_ != BlendMode::Alpha) {
            for (int32_t i = 0; i < total; ++i)
                if (const int32_t k = counts[i]; k > 0)
                    FillSpan(dst + (i / width) * stride + i % width, 1, k == 256 ? color_ : Shade(k), mode_);
            return;
        }
        // Shade's alpha (A n + 128) >> 8 in 16 bits: A n + 128 <= 65,408.
        alignas(16) uint8_t alphas[256];
        const uint16_t alpha = color_.A();
        for (int32_t i = 0; i < total; i += 8) {
            CWide8 w;
            std::memcpy(&w, counts + i, sizeof w);
            const CBytes8 s = __builtin_convertvector((w * alpha + 128) >> 8, CBytes8);
            std::memcpy(alphas + i, &s, sizeof s);
        }
        cover_(dst, stride, alphas, width, width, height, opaque_);
    }

    // Eight pixels' counts, lane i the sum of t[i]'s 16 byte lanes (each
    // at most 16): pairs of pixels interleaved and added three times,
    // which leaves each pixel's sum in two lanes eight apart, each of 8
    // lanes (at most 128, so a byte holds it); taken in bit-reversed
    // order, pixel i ends in lanes i and i + 8, added in 16 bits.
    static CWide8 Sum8(const CBytes16* t)
    {
        auto pair = [](const CBytes16& a, const CBytes16& b) {
            return CBytes16(__builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23) +
                            __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
        };
        const CBytes16 s = pair(pair(pair(t[0], t[4]), pair(t[2], t[6])), pair(pair(t[1], t[5]), pair(t[3], t[7])));
        return __builtin_convertvector(__builtin_shufflevector(s, s, 0, 1, 2, 3, 4, 5, 6, 7), CWide8) +
               __builtin_convertvector(__builtin_shufflevector(s, s, 8, 9, 10, 11, 12, 13, 14, 15), CWide8);
    }

    // Lanes clamped to 0..255, as bytes.
    static CBytes16 Bytes(const CLanes16& v)
    {
        CLanes16 t = v < 0 ? 0 : v;
        t = t > 255 ? 255 : t;
        return __builtin_convertvector(t, CBytes16);
    }

    static void Store(int16_t* out, const CWide8& counts) { std::memcpy(out, &counts, sizeof counts); }

    // The least lane, folded by halves.
    static int32_t Least(const CLanes& v)
    {
        const CHalf8 a = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
        const CHalf8 b = __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
        const CHalf8 m = a < b ? a : b;
        const CHalf4 c = __builtin_shufflevector(m, m, 0, 1, 2, 3), d = __builtin_shufflevector(m, m, 4, 5, 6, 7);
        const CHalf4 n = c < d ? c : d;
        return std::min(std::min(n[0], n[1]), std::min(n[2], n[3]));
    }

    // Lanes less base, clamped to 0..32767, in 16 bits.
    static void Narrow(const CLanes& v, int32_t base, CLanes16& out)
    {
        CLanes t = v - LUMORB_SPLAT(base);
        t = t < 0 ? 0 : t;
        t = t > 32767 ? 32767 : t;
        out = __builtin_convertvector(t, CLanes16);
    }

    // The sum of lanes of at most 16 each.
    static int32_t Sum(const CLanes16& v)
    {
        const CShort8 a = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7) +
                          __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
        const CShort4 b = __builtin_shufflevector(a, a, 0, 1, 2, 3) + __builtin_shufflevector(a, a, 4, 5, 6, 7);
        return b[0] + b[1] + b[2] + b[3];
    }

    void Mark(int64_t x) { marked_[size_t(x >> 6)] |= uint64_t(1) << (x & 63); }
    // Pixels a..b marked (none where b < a), a word at a time.
    void MarkRange(int64_t a, int64_t b)
    {
        for (int64_t x = a; x <= b;) {
            const int64_t end = std::min(b, x | 63);
            marked_[size_t(x >> 6)] |= (~uint64_t(0) >> (63 - (end - x))) << (x & 63);
            x = end + 1;
        }
    }

    // The first marked pixel from x on, or end when none is before end.
    int64_t NextMarked(int64_t x, int64_t end) const
    {
        size_t w = size_t(x >> 6);
        uint64_t bits = marked_[w] & (~uint64_t(0) << (x & 63));
        while (bits == 0) {
            if (int64_t(++w) << 6 >= end) return end;
            bits = marked_[w];
        }
        return std::min(end, int64_t(w << 6) + std::countr_zero(bits));
    }

    // Pixels line[0..count) blended with the colour at alphas[i] (0..255) each, as FillSpan of the colour with
    // that alpha, one by one, would (Alpha mode). BlendCoverage blends the
    // colour at alpha DivRound255(c * A) for cover byte c: with A = 255
    // that is c itself, and alpha 0 leaves a pixel as it was.
    void BlendShades(CColor* line, const uint8_t* alphas, int32_t count) const
    {
        BlendCoverage(line, 0, alphas, 0, count, 1, CColor(color_.packed | 0xFF000000u));
    }

    // The colour with coverage n, 0 < n < 256.
    CColor Shade(int32_t n) const
    {
        return CColor((color_.packed & 0x00FFFFFFu) | ((uint32_t(color_.A()) * uint32_t(n) + 128) >> 8) << 24);
    }

    // Draws the pixels of the current row by their counts, and clears the
    // counts and marks. Between marked pixels the count does not change
    // (no run starts or ends there), so each stretch between them is drawn
    // at once: skipped at 0, one span of the colour at full coverage
    // (joined with the full pixels either side), one span of its shade
    // otherwise. Only the marked pixels are counted one by one.
    void Flush()
    {
        CColor* const line = view_.pixels + row_ * view_.width + x0_;
        int32_t running = 0;     // the difference array's sum
        int64_t fullFrom = -1;   // start of the current run of full pixels
        auto stretch = [&](int64_t from, int64_t to, int32_t n) {  // pixels from..to - 1 with count n
            if (n == 256) {
                if (fullFrom < 0) fullFrom = from;
                return;
            }
            if (fullFrom >= 0) {
                FillSpan(line + fullFrom, int32_t(from - fullFrom), color_, mode_);
                fullFrom = -1;
            }
            if (n > 0) FillSpan(line + from, int32_t(to - from), Shade(n), mode_);
        };
        const int64_t end = hi_ + 1;
        for (int64_t x = lo_; x < end;) {
            const int64_t next = NextMarked(x, end);
            if (next > x) stretch(x, next, running);
            if (next == end) break;
            running += full_[size_t(next)];
            stretch(next, next + 1, partial_[size_t(next)] + running);
            partial_[size_t(next)] = 0;
            full_[size_t(next)] = 0;
            x = next + 1;
        }
        if (fullFrom >= 0) FillSpan(line + fullFrom, int32_t(end - fullFrom), color_, mode_);
        std::fill(marked_ + (lo_ >> 6), marked_ + (hi_ >> 6) + 1, 0);
    }

    CView view_;
    CColor color_;
    BlendMode mode_;
    CSpanFill fill_;  // the full spans' fill, made ready once
    decltype(CBlendRowKernel::blendCoverage) cover_;  // the edges' blend (PutPieces), resolved once
    CColor opaque_;  // the colour with alpha 255
    CRect fine_{};
    int64_t x0_ = 0, x1_ = -1;
    int64_t row_ = kNoRow, lo_ = 0, hi_ = 0;
    int32_t bandLeft_ = 0, bandRight_ = 0;  // none: no bands
    // The counts, in storage kept for the thread's next shape (no shape
    // is counted inside another), so that one no wider than an earlier
    // one allocates nothing.
    struct CCounts {
        std::vector<int32_t> partial, full;
        std::vector<uint64_t> marked;  // a bit per pixel
        std::vector<CLanes> lanes;
        std::vector<int64_t> saved;
        std::vector<size_t> runs;
        std::vector<CEdgeLanes> edgeLanes;
        std::vector<int32_t> mirror;
    };
    static CCounts& Counts()
    {
        thread_local CCounts counts;
        return counts;
    }
    int32_t* partial_ = nullptr;  // the counts' rows, in Counts()
    int32_t* full_ = nullptr;
    uint64_t* marked_ = nullptr;
};

// round(v), halves away from 0, clamped to int32.
int32_t RoundClamped(double v)
{
    if (std::isnan(v)) return 0;
    return int32_t(std::round(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// Whether some lane of a is right of b's.
bool OutOfOrder(const CLanes& a, const CLanes& b)
{
    const CLanes behind = a > b;
    const CHalf8 h = __builtin_shufflevector(behind, behind, 0, 1, 2, 3, 4, 5, 6, 7) |
                     __builtin_shufflevector(behind, behind, 8, 9, 10, 11, 12, 13, 14, 15);
    const CHalf4 q = __builtin_shufflevector(h, h, 0, 1, 2, 3) | __builtin_shufflevector(h, h, 4, 5, 6, 7);
    return (q[0] | q[1] | q[2] | q[3]) != 0;
}

// The lanes of edge from its crossing s on fine row 16 k (the first of a
// pixel row) on, less base, or false where they might leave 32 bits: the
// lanes run at most 15 fine rows beyond the edge's own (a pixel row's
// first and last), where the crossing lies within 16 (|q| + 1) columns of
// the edge's ends.
bool StartEdgeLanes(const CEdge& edge, CCeilSteps s, int64_t base, CLaneSteps& out)
{
    constexpr int64_t kBound = int64_t(1) << 29;
    if (s.d >= kBound || std::abs(s.q) >= (int64_t(1) << 20)) return false;
    const int64_t margin = 16 * (std::abs(s.q) + 1);
    if (std::min(edge.xt, edge.xb) - base - margin < -kBound || std::max(edge.xt, edge.xb) - base + margin > kBound)
        return false;
    out.d = LUMORB_SPLAT(int32_t(s.d));
    out.q = LUMORB_SPLAT(int32_t(16 * s.q + 16 * s.r / s.d));
    out.r = LUMORB_SPLAT(int32_t(16 * s.r % s.d));
    for (int j = 0; j < 16; ++j) {
        out.c[j] = int32_t(s.c - base);
        out.e[j] = int32_t(s.e);
        s.Next();
    }
    return true;
}

// The scanlines' runs (PolygonRows.h) straight into the counts, inlined.
struct CFineRows : CVisibleRows {
    explicit CFineRows(CCoverage& c) : CVisibleRows(c.Fine()), coverage(&c) {}
    CCoverage* coverage;
    void Span(int64_t y, int64_t xa, int64_t xb) const
    {
        if (Clip(xa, xb)) coverage->AddRun(y, xa, xb);
    }

    // Fine rows y..y + 15 at once (FillContourRows), when the active
    // edges' crossings, clipped to the visible columns, stay in order on
    // all of them; else false, nothing changed. Clipping keeps each
    // visible centre's winding (a crossing left of the view counts for
    // all of them, one right of it for none), and in order on every row
    // the runs pair the same edges on all 16, so each run is one band.
    // Out of line, so that the PutBand inlined here does not grow the
    // polygon loop (which costs the triangles' loop its speed).
    [[gnu::noinline]] bool Band(int64_t y, std::vector<CActiveEdge>& active, std::span<const CEdge> edges,
                                bool& ordered) const
    {
        CCoverage& c = *coverage;
        if (!c.Banded()) return false;
        std::vector<CLanes>& lanes = c.BandLanes();
        lanes.resize(active.size());
        const int64_t base = c.BandBase(), left = c.BandLeft(), right = c.BandRight(), row = y >> 4;
        CEdgeLanes* const kept = c.EdgeLanes();
        // Each edge steps past the band as its lanes are taken; a band out
        // of order puts the steps back. The lanes kept are those of a
        // pixel row, right whichever way the edge got there.
        std::vector<int64_t>& saved = c.BandSaved();
        saved.resize(2 * active.size());
        for (size_t i = 0; i < active.size(); ++i) {
            CCeilSteps& s = active[i].cross;
            saved[2 * i] = s.c;
            saved[2 * i + 1] = s.e;
            CLanes& v = lanes[i];
            CEdgeLanes& k = kept[active[i].id];
            if (k.row != row && k.row != CEdgeLanes::kWide)
                k.row = StartEdgeLanes(edges[active[i].id], s, base, k.steps) ? row : CEdgeLanes::kWide;
            if (k.row == row) {
                // The lanes run one way, so their bounds are their ends.
                v = k.steps.c;
                if (std::min(v[0], v[15]) < left || std::max(v[0], v[15]) > right) {
                    v = v < LUMORB_SPLAT(left) ? LUMORB_SPLAT(left) : v;
                    v = v > LUMORB_SPLAT(right) ? LUMORB_SPLAT(right) : v;
                }
                k.steps.Next();
                k.row = row + 1;
                s.c = k.steps.c[0] + base;
                s.e = k.steps.e[0];
            } else {
                // The crossings move one way over the band, by q or q + 1
                // a row, so they stay between c and c + 15 (q + 1): where
                // those lie within the visible columns, none is clipped.
                const int64_t far = s.c + 15 * s.q;
                if (std::min(s.c, far) - base >= left && std::max(s.c, far + 15) - base <= right) {
                    for (int j = 0; j < 16; ++j) {
                        v[j] = int32_t(s.c - base);
                        s.Next();
                    }
                } else {
                    for (int j = 0; j < 16; ++j) {
                        v[j] = int32_t(std::clamp(s.c - base, left, right));
                        s.Next();
                    }
                }
            }
            // Strictly in order on the band's first and last rows, two
            // edges are so on all of them: a crossing c = ceil(X) left of
            // another, even clipped, means X left of the other's, and the
            // two X are straight lines over the band. Else every lane is
            // compared.
            if (i > 0 && !(lanes[i - 1][0] < v[0] && lanes[i - 1][15] < v[15]) && OutOfOrder(lanes[i - 1], v)) {
                for (size_t k = 0; k <= i; ++k) {
                    active[k].cross.c = saved[2 * k];
                    active[k].cross.e = saved[2 * k + 1];
                }
                return false;
            }
        }
        // The runs, as the pairs of their edges' lanes.
        std::vector<size_t>& runs = c.BandRuns();
        runs.clear();
        int64_t winding = 0, previous = INT64_MIN;
        size_t start = 0;
        ordered = true;
        for (size_t i = 0; i < active.size(); ++i) {
            CActiveEdge& e = active[i];
            ordered &= previous <= e.cross.c;
            previous = e.cross.c;
            const int64_t before = winding;
            winding += e.dir;
            if (before == 0) {
                start = i;
            } else if (winding == 0) {
                runs.push_back(start);
                runs.push_back(i);
            }
        }
        // The band is the whole pixel row, so where no two runs touch the
        // same pixel, each pixel is one run's, which PutBand draws at once
        // without the counts. The runs go left to right (their lanes in
        // order), so comparing each non-empty one's first pixel with the
        // last pixel of those before it finds any shared one.
        int64_t reached = INT64_MIN;  // the last pixel of the runs so far
        bool apart = true;
        for (size_t k = 0; apart && k < runs.size(); k += 2) {
            const CLanes &L = lanes[runs[k]], &R = lanes[runs[k + 1]];
            const int32_t minL = std::min(L[0], L[15]), maxR = std::max(R[0], R[15]);
            if (maxR <= minL) continue;
            apart = reached < minL >> 4;
            reached = (maxR - 1) >> 4;
        }
        for (size_t k = 0; k < runs.size(); k += 2) {
            if (apart) c.PutBand(y >> 4, lanes[runs[k]], lanes[runs[k + 1]], true);
            else c.AddBand(y, lanes[runs[k]], lanes[runs[k + 1]]);
        }
        return true;
    }
};

// The lanes of edge from pixel row row on, or false where they might leave
// 32 bits (StartEdgeLanes).
bool StartLanes(CEdge edge, int64_t row, int64_t base, CLaneSteps& out)
{
    edge.Start(16 * row);
    return StartEdgeLanes(edge, edge.cross, base, out);
}

// A triangle's pixel rows from its edges' lanes (FillTriangleSmooth): fine
// row y's run is FillTriangleRows', c(along) .. c(side) - 1 or the other
// way round, of the long edge's crossing and the short edge's (side: top
// to middle above the middle corner's row, lower: middle to bottom from
// it on), clipped to the visible fine columns; a fine row outside the
// triangle or the view holds an empty run that moves no lane's bounds
// (from the right end to the left one).
struct CTriangleLanes {
    CLaneSteps along, side, lower;
    int64_t yTop = 0, yBottom = -1, rowTurn = INT64_MAX;  // rowTurn: where lower takes over, from lane turn
    int32_t turn = 0, left = 0, right = 0;
    bool alongLeft = true, clipped = false;

    void Draw(CCoverage& coverage)
    {
        const CLanes lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const CLanes leftLanes = LUMORB_SPLAT(left), rightLanes = LUMORB_SPLAT(right);
        const int64_t rowTop = yTop >> 4, rowBottom = yBottom >> 4;
        for (int64_t row = rowTop; row <= rowBottom; ++row) {
            CLanes a = along.c, b = side.c;
            const bool turning = row == rowTurn;
            if (turning) {
                b = lane >= LUMORB_SPLAT(turn) ? lower.c : b;
                side = lower;
            }
            along.Next();
            side.Next();
            CLanes L = alongLeft ? a : b, R = alongLeft ? b : a;
            if (clipped) {
                L = L < leftLanes ? leftLanes : L;
                L = L > rightLanes ? rightLanes : L;
                R = R < leftLanes ? leftLanes : R;
                R = R > rightLanes ? rightLanes : R;
            }
            const bool partial = row == rowTop || row == rowBottom;
            if (partial) {
                const CLanes in = (lane >= LUMORB_SPLAT(int32_t(std::max<int64_t>(yTop - 16 * row, 0)))) &
                                  (lane <= LUMORB_SPLAT(int32_t(std::min<int64_t>(yBottom - 16 * row, 15))));
                L = in ? L : rightLanes;
                R = in ? R : leftLanes;
            }
            coverage.PutBand(row, L, R, !turning && !partial);
        }
    }
};

// The counts of contours (at least one point), over the box of their
// points.
CCoverage ContoursCoverage(const CView& view, CContours contours, CColor color, BlendMode mode)
{
    int64_t x0 = contours.points[0].x, y0 = contours.points[0].y, x1 = x0, y1 = y0;
    for (const CPoint p : contours.points) {
        x0 = std::min<int64_t>(x0, p.x);
        x1 = std::max<int64_t>(x1, p.x);
        y0 = std::min<int64_t>(y0, p.y);
        y1 = std::max<int64_t>(y1, p.y);
    }
    return CCoverage(view, x0, y0, x1, y1, color, mode);
}

// The contours' fill (ShapeSpans.h) on the fine grid into their counts,
// as Smooth.h states.
void FillContourCounts(CCoverage& coverage, CContours contours)
{
    coverage.ReserveBands(contours.points.size());
    FillContourRows(CFineRows(coverage), contours);
    coverage.Finish();
}

// FillContourCounts over the contours' own box.
void FillContoursSmooth(const CView& view, CContours contours, CColor color, BlendMode mode)
{
    if (contours.points.empty()) return;
    CCoverage coverage = ContoursCoverage(view, contours, color, mode);
    FillContourCounts(coverage, contours);
}

}  // namespace

int32_t SubPixel(double v) { return RoundClamped(v * kSubPixel); }

void FillPolygonSmooth(const CView& view, std::span<const CPoint> points, CColor color, BlendMode mode)
{
    if (points.size() < 3) return;
    const size_t end = points.size();
    FillContoursSmooth(view, {points, {&end, 1}}, color, mode);
}

void FillTriangleSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        CColor color, BlendMode mode)
{
    CCoverage coverage(view, std::min({x0, x1, x2}), std::min({y0, y1, y2}), std::max({x0, x1, x2}),
                       std::max({y0, y1, y2}), color, mode);
    // Each pixel row's 16 crossings of both edges at once, stepped a pixel
    // row at a time in 32-bit lanes (StartLanes' bounds) and drawn at once
    // (PutBand).
    CPoint p0{x0, y0}, p1{x1, y1}, p2{x2, y2};
    if (p1.y < p0.y) std::swap(p0, p1);
    if (p2.y < p1.y) std::swap(p1, p2);
    if (p1.y < p0.y) std::swap(p0, p1);
    const CRect fine = coverage.Fine();
    CTriangleLanes t;
    t.yTop = std::max<int64_t>(p0.y, fine.y0);
    t.yBottom = std::min<int64_t>(int64_t(p2.y) - 1, int64_t(fine.y1) - 1);
    if (t.yTop > t.yBottom) return;
    const int64_t base = coverage.BandBase();
    t.left = coverage.BandLeft();
    t.right = coverage.BandRight();
    const CEdge along{p0.x, p0.y, p2.x, p2.y, 1, {}}, upper{p0.x, p0.y, p1.x, p1.y, 1, {}},
        lower{p1.x, p1.y, p2.x, p2.y, 1, {}};
    const bool turns = p1.y > t.yTop && p1.y <= t.yBottom;  // the short edge changes on a visible row
    t.rowTurn = turns ? int64_t(p1.y) >> 4 : INT64_MAX;
    t.turn = int32_t(p1.y & 15);
    // The long edge is left of the short ones on every row of the
    // triangle, or right of them, by the side the middle corner is on
    // (their crossings c = ceil(X - 1/2) keep the order of X; collinear
    // corners give equal ones). A triangle within the visible columns has
    // its crossings there too (ceil(X - 1/2) of min x <= X <= max x is
    // within min x .. max x), and needs no clipping.
    t.alongLeft = Int128(p2.x - int64_t(p0.x)) * (p1.y - int64_t(p0.y)) <=
                  Int128(p1.x - int64_t(p0.x)) * (p2.y - int64_t(p0.y));
    t.clipped = std::min({x0, x1, x2}) - base < t.left || std::max({x0, x1, x2}) - base > t.right;
    if (coverage.Banded() && StartLanes(along, t.yTop >> 4, base, t.along) &&
        StartLanes(p1.y > t.yTop ? upper : lower, t.yTop >> 4, base, t.side) &&
        (!turns || StartLanes(lower, t.rowTurn, base, t.lower))) {
        t.Draw(coverage);
        return;
    }
    // Beyond the lanes' 32 bits: FillTriangle's rows (the polygon's set)
    // fine row by fine row.
    FillTriangleRows(CFineRows(coverage), {x0, y0}, {x1, y1}, {x2, y2});
    coverage.Finish();
}

void FillCircleSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, CColor color, BlendMode mode)
{
    if (radius < 0) return;
    CCoverage coverage(view, int64_t(cx) - radius, int64_t(cy) - radius, int64_t(cx) + radius,
                       int64_t(cy) + radius, color, mode);
    const CRect fine = coverage.Fine();
    // The rows' runs as lanes from the band's base (PutBand) need the
    // columns cx - radius .. cx + radius + 1 from there within int32; else
    // (a view beyond the bands' reach, a centre 2^31 fine columns off) the
    // fine rows go one by one.
    const int64_t centre = int64_t(cx) - coverage.BandBase();
    if (radius > (1 << 30) || radius == 0 || !coverage.Banded() || centre - radius < INT32_MIN ||
        centre + radius + 1 > INT32_MAX) {
        CircleSpans(fine, cx, cy, radius, CCoverage::Add, &coverage);
    } else {
        // FillCircle's rows (Shapes.h): row dy holds |dx| <= h for the
        // largest h with h^2 + dy^2 - r^2 < max(h, |dy|); squares of at
        // most 2^30 stay within 64 bits. Going outwards from the centre row
        // h never grows. The side rows' h (those whose run reaches beyond
        // |dy|) are stepped from row to row, and the top and bottom rows'
        // come from the side rows of the columns, the test being symmetric
        // in h and |dy|; the first visible row takes its closed form, so
        // the work is bounded by the visible rows. Each pixel row takes its
        // 16 fine rows' h at once, as a triangle's rows (PutBand).
        const int64_t r = radius, r2 = r * r;
        const int64_t yTop = std::max<int64_t>(int64_t(cy) - r, fine.y0);
        const int64_t yBottom = std::min<int64_t>(int64_t(cy) + r, int64_t(fine.y1) - 1);
        // floor(sqrt(n)) for n < 2^62: the double's root is within one of
        // it (n and the root are rounded to 53 bits, the root is below
        // 2^31), corrected in integers.
        auto Root = [](int64_t n) {
            int64_t root = int64_t(std::sqrt(double(n)));
            while (root * root > n) --root;
            while ((root + 1) * (root + 1) <= n) ++root;
            return root;
        };
        // h in closed form. With s = r^2 - dy^2: up to |dy| the test is
        // w^2 <= s + |dy| - 1, beyond it w (w - 1) <= s - 1, that is
        // (2w - 1)^2 <= 4s - 3; both grow with w, and the first holds
        // wherever the second does, so h is the larger root where the
        // second holds at w = |dy| + 1, else the smaller one up to |dy|.
        auto closed = [&](int64_t ady) {
            const int64_t s2 = r2 - ady * ady;
            return ady * ady + ady < s2 ? (Root(4 * s2 - 3) + 1) >> 1 : std::min(Root(s2 + ady - 1), ady);
        };
        // The half-widths of the visible rows by |dy|, dMin..dMax, in a
        // table kept per thread with the counts: rows dy and -dy hold the
        // same run.
        if (yTop > yBottom) {
            coverage.Finish();
            return;
        }
        const int64_t rows = yBottom - yTop + 1;
        const int64_t dMin = yTop <= cy && cy <= yBottom ? 0 : std::min(std::abs(yTop - cy), std::abs(yBottom - cy));
        const int64_t dMax = std::max(std::abs(yTop - cy), std::abs(yBottom - cy));
        // Room for them (at most rows) and for the column half-widths the
        // top rows are derived from (at most 4 rows + 65, see below).
        int32_t* const table = CCoverage::Mirror(5 * rows + 65);
        // h for |dy| = d0..d1 into out, going outwards. On the side rows
        // (h > |dy|) the test of w is w (w - 1) < r^2 - dy^2 and h moves by
        // at most one a row: f = h^2 - h + dy^2 - r^2 of the row before's h
        // gains 2|dy| - 1, h stays in while f < 0, and a step down takes
        // 2 (h - 1) from f. A row where one step leaves h out, or not
        // beyond |dy|, takes h in closed form. Four stretches are stepped
        // side by side, each from its closed form, so that their chains of
        // dependent steps overlap (the last may start inside the third:
        // the rows both hold get the same h twice).
        struct CChain {
            int64_t start, h, f;
        };
        auto outwards = [&](int64_t d0, int64_t d1, int32_t* out) {
            const int64_t length = (d1 - d0 + 4) / 4;
            auto begin = [&](int64_t s) {
                const int64_t d = std::min(d0 + s * length, d1 - length + 1), h = closed(d);
                out[d - d0] = int32_t(h);
                return CChain{d, h, h * h - h + d * d - r2};
            };
            auto advance = [&](CChain& c, int64_t j) {
                const int64_t d = c.start + j;
                c.f += 2 * d - 1;
                const int64_t down = c.f >= 0;
                c.f -= -down & (2 * c.h - 2);
                c.h -= down;
                if (c.f >= 0 || c.h <= d) {
                    c.h = closed(d);
                    c.f = c.h * c.h - c.h + d * d - r2;
                }
                out[d - d0] = int32_t(c.h);
            };
            CChain c0 = begin(0), c1 = begin(1), c2 = begin(2), c3 = begin(3);
            for (int64_t j = 1; j < length; ++j) {
                advance(c0, j);
                advance(c1, j);
                advance(c2, j);
                advance(c3, j);
            }
        };
        // The side rows are those with d + 1 in, 2 d^2 + d < r^2: up to
        // dSide.
        int64_t dSide = int64_t((std::sqrt(8.0 * double(r2) + 1) - 1) / 4);
        while (dSide > 0 && 2 * dSide * dSide + dSide >= r2) --dSide;
        while (2 * (dSide + 1) * (dSide + 1) + dSide + 1 < r2) ++dSide;
        const int64_t dTop = std::max(dMin, dSide + 1);
        if (dMin <= dSide) outwards(dMin, std::min(dSide, dMax), table);
        if (dTop <= dMax) {
            // The test is symmetric in w and |dy|, so row d holds w exactly
            // when row w's half-width H(w) reaches d: h(d) is the largest w
            // with H(w) >= d. From dTop on the rows' h lie in
            // h(dMax)..h(dTop), whose rows are side rows of the columns and
            // are stepped (or already in the table); each w is put at its
            // H(w) (clamped to dTop..dMax; w grows, so the largest stays),
            // and a row no H(w) ends on takes the next row's h outwards.
            // (Read from the table, the last column may be row dTop's,
            // which the puts before it change; but any value there is at
            // most dTop and is put at dTop all the same.)
            const int64_t wLo = closed(dMax), wHi = closed(dTop);
            const int64_t count = wHi - wLo + 1;
            table[dTop - dMin] = int32_t(wHi);
            const int32_t* columns = nullptr;
            if (wLo >= dMin && wHi <= dTop) {
                columns = table + (wLo - dMin);
            } else if (count <= 4 * (dMax - dTop) + 64) {
                outwards(wLo, wHi, table + rows);
                columns = table + rows;
            }
            if (columns != nullptr) {
                std::fill(table + (dTop + 1 - dMin), table + (dMax + 1 - dMin), -1);
                for (int64_t i = 0; i < count; ++i)
                    table[std::clamp<int64_t>(columns[i], dTop, dMax) - dMin] = int32_t(wLo + i);
                table[dTop - dMin] = int32_t(wHi);
                int32_t outer = table[dMax - dMin];
                for (int64_t d = dMax - 1; d > dTop; --d) {
                    outer = std::max(outer, table[d - dMin]);
                    table[d - dMin] = outer;
                }
            } else {
                // Columns far more than the rows (the top of a huge disc):
                // each row in closed form.
                for (int64_t d = dTop + 1; d <= dMax; ++d) table[d - dMin] = int32_t(closed(d));
            }
        }
        const CLanes lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const CLanes left = LUMORB_SPLAT(coverage.BandLeft()), right = LUMORB_SPLAT(coverage.BandRight());
        const CLanes centreLeft = LUMORB_SPLAT(int32_t(centre)), centreRight = LUMORB_SPLAT(int32_t(centre + 1));
        for (int64_t row = yTop >> 4; row <= yBottom >> 4; ++row) {
            CLanes widths = {};  // h <= r <= 2^30
            const int64_t ya = std::max(yTop, 16 * row), yb = std::min(yBottom, 16 * row + 15);
            const int n = int(yb - ya + 1);
            if (ya > cy) {
                std::memcpy(&widths, table + (ya - cy - dMin), sizeof(int32_t) * size_t(n));
            } else if (yb < cy) {
                for (int k = 0; k < n; ++k) widths[k] = table[cy - ya - k - dMin];
            } else {
                for (int k = 0; k < n; ++k) widths[k] = table[std::abs(ya + k - cy) - dMin];
            }
            // Fine row ya + k holds columns x - h .. x + h, the run
            // L .. R - 1 from the band's base, cut to its columns; a fine
            // row not in the disc or the view holds an empty run that moves
            // no bound (from the right end to the left one). h grows up to
            // the centre row and shrinks past it, so the lanes of 16 rows
            // on one side of it run one way.
            CLanes L = centreLeft - widths, R = centreRight + widths;
            L = L < left ? left : L;
            L = L > right ? right : L;
            R = R < left ? left : R;
            R = R > right ? right : R;
            if (n < 16) {
                const CLanes in = lane < LUMORB_SPLAT(n);
                L = in ? L : right;
                R = in ? R : left;
            }
            coverage.PutBand(row, L, R, n == 16 && (yb < cy || ya > cy));
        }
    }
    coverage.Finish();
}

void FillEllipseSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color,
                       BlendMode mode)
{
    CCoverage coverage(view, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), color, mode);
    EllipseSpans(coverage.Fine(), x0, y0, x1, y1, CCoverage::Add, &coverage);
    coverage.Finish();
}

namespace {

// Lanes v plus s, and v less s clamped to 0..32767 in 16 bits. On x86 by
// 16-byte parts: GCC builds a broadcast into the 64-byte lanes lane by lane
// in memory, and the wide loads then wait on the narrow stores.
void AddToLanes(CLanes& v, int32_t s)
{
#if defined(__SSE2__)
    __m128i q[4];
    std::memcpy(q, &v, sizeof q);
    const __m128i b = _mm_shuffle_epi32(_mm_cvtsi32_si128(s), 0);
    for (__m128i& x : q) x = _mm_add_epi32(x, b);
    std::memcpy(&v, q, sizeof q);
#else
    v += s;
#endif
}
void NarrowLanes(const CLanes& v, int32_t s, CLanes16& out)
{
#if defined(__SSE2__)
    __m128i q[4];
    std::memcpy(q, &v, sizeof q);
    const __m128i b = _mm_shuffle_epi32(_mm_cvtsi32_si128(s), 0), zero = _mm_setzero_si128();
    for (__m128i& x : q) {
        x = _mm_sub_epi32(x, b);
        x = _mm_and_si128(x, _mm_cmpgt_epi32(x, zero));
    }
    // Signed saturation is the clamp at 32767.
    const __m128i half[2] = {_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3])};
    std::memcpy(&out, half, sizeof out);
#else
    CLanes t = v - s;
    t = t < 0 ? 0 : t;
    out = __builtin_convertvector(t > 32767 ? 32767 : t, CLanes16);
#endif
}

// A stroke's pieces (StrokeOutline) as runs: each piece that is monotone in
// y (its corners, from the topmost, go down and then back up) crosses every
// fine row it spans in one edge going down and one going up, so on that row
// it winds around the centres between the two crossings and no others. The
// pieces are put in the order of positive area, where the edge going down is
// the right one; a row where it lies left of the other (a corner rounded
// across) would wind the other way, and sends the whole stroke back to the
// general fill. Else every piece winds +1 or 0 around each centre, so the
// non-zero rule's set is exactly the union of the pieces' runs, which is
// counted here one pixel row at a time from the pieces' 16 fine rows at
// once, with no sorting of edges.
class CPieceRows {
public:
    // Whether contours were all such pieces and have been drawn.
    static bool Fill(CCoverage& coverage, CContours contours)
    {
        if (!coverage.Banded()) return false;
        CPieceRows rows(coverage);
        if (!rows.Build(contours)) return false;
        rows.Draw();
        return true;
    }

private:
    // A piece's rows top..bottom - 1 (fine, visible) and where its runs
    // are: fine row y's start and end at lefts / rights[offset + y - origin],
    // plus shift, clamped to the band's columns.
    struct CPiece {
        int64_t top, bottom, origin;
        size_t offset;
        int32_t shift;
        bool clipped;  // some column of the piece beyond the band's
    };
    // A piece on the current pixel row: its lanes, the pixels they touch
    // (first..last) and those all of them cover wholly (full..fullEnd).
    struct CRowPiece {
        CLanes L, R;
        int64_t first, last, full, fullEnd;
    };
    // The last piece of many corners whose runs were found relative to its
    // first corner (a round join's or cap's disc: every one of a stroke has
    // the same corners about its centre but where rounding differs), used
    // again for any piece of the same corners moved by whole units: the
    // crossings move with them exactly.
    struct CTemplate {
        std::vector<CPoint> corners;  // less the first
        int64_t top = 0, bottom = 0;  // rows, less the first corner's
        size_t offset = 0;
    };
    struct CScratch {
        std::vector<int32_t> lefts, rights;
        std::vector<CPiece> pieces;
        std::vector<size_t> active;
        std::vector<CRowPiece> row;
        std::vector<const CRowPiece*> order;
        std::vector<uint8_t> alphas;
        CTemplate disc;
    };
    static CScratch& Scratch()
    {
        thread_local CScratch scratch;
        return scratch;
    }

    // A run's end stands beyond every column of a row with no run: the
    // lanes clamp it to the band's bounds (empty), and any shift (below
    // 2^29) keeps it within int32.
    static constexpr int32_t kNoLeft = 1 << 30, kNoRight = -(1 << 30);
    static constexpr int64_t kShiftBound = int64_t(1) << 29, kTemplateSize = 4096;

    explicit CPieceRows(CCoverage& coverage)
        : coverage_(coverage), s_(Scratch()), base_(coverage.BandBase()), left_(coverage.BandLeft()),
          right_(coverage.BandRight()), fine_(coverage.Fine())
    {
        s_.lefts.clear();
        s_.rights.clear();
        s_.pieces.clear();
        s_.disc.corners.clear();
    }

    // Room for rows top..bottom - 1 and 16 rows either side, which hold no
    // run; returns the offset of row top.
    size_t Room(int64_t rows)
    {
        const size_t at = s_.lefts.size() + 16;
        s_.lefts.resize(at + size_t(rows) + 16, kNoLeft);
        s_.rights.resize(at + size_t(rows) + 16, kNoRight);
        return at;
    }

    // A crossing as stored: less a reference column (whole blocks of rows
    // may then be stepped as lanes), or less the band's base and clamped to
    // its columns.
    struct CFrom {
        int64_t reference;
        static constexpr bool kLanes = true;
        int32_t operator()(int64_t c) const { return int32_t(c - reference); }
    };
    struct CClamped {
        int64_t reference;
        int32_t left, right;
        static constexpr bool kLanes = false;
        int32_t operator()(int64_t c) const { return int32_t(std::clamp<int64_t>(c - reference, left, right)); }
    };

    // The runs of contour on fine rows y0..y1 - 1 into the tables at
    // offset + y - origin, each crossing c as value(c); false when the
    // contour is not monotone in y or a run is reversed.
    template <typename Value>
    bool Runs(std::span<const CPoint> contour, int64_t y0, int64_t y1, int64_t origin, size_t offset, Value value)
    {
        const size_t n = contour.size();
        size_t top = 0;
        for (size_t i = 1; i < n; ++i)
            if (contour[i].y < contour[top].y) top = i;
        bool down = true;
        for (size_t k = 0; k < n; ++k) {
            const CPoint p = contour[(top + k) % n], q = contour[(top + k + 1) % n];
            if (p.y == q.y) continue;
            if (p.y > q.y) down = false;
            else if (!down) return false;
            const bool right = p.y < q.y;
            CEdge e = right ? CEdge{p.x, p.y, q.x, q.y, 1, {}} : CEdge{q.x, q.y, p.x, p.y, 1, {}};
            const int64_t a = std::max(e.yt, y0), b = std::min(e.yb, y1);
            if (a >= b) continue;
            e.Start(a);
            int32_t* out = (right ? s_.rights : s_.lefts).data() + offset + size_t(a - origin);
            int64_t y = a;
            // Whole blocks of 16 rows as lanes (CLaneSteps), where the
            // crossings stay within 2^29 of the reference column (those of
            // rows a .. b + 15 lie within 16 (|q| + 1) columns of the
            // edge's ends) and value is the difference from it.
            CCeilSteps& c = e.cross;
            constexpr int64_t kBound = int64_t(1) << 29;
            const int64_t margin = 16 * (std::abs(c.q) + 1);
            if (b - a >= 32 && Value::kLanes && c.d < kBound && std::abs(c.q) < (int64_t(1) << 20) &&
                std::min(e.xt, e.xb) - margin - value.reference > -kBound &&
                std::max(e.xt, e.xb) + margin - value.reference < kBound) {
                CLaneSteps lanes{};
                lanes.d = LUMORB_SPLAT(int32_t(c.d));
                lanes.q = LUMORB_SPLAT(int32_t(16 * c.q + 16 * c.r / c.d));
                lanes.r = LUMORB_SPLAT(int32_t(16 * c.r % c.d));
                for (int j = 0; j < 16; ++j) {
                    lanes.c[j] = int32_t(c.c - value.reference);
                    lanes.e[j] = int32_t(c.e);
                    c.Next();
                }
                for (; y + 16 <= b; y += 16, out += 16) {
                    std::memcpy(out, &lanes.c, sizeof lanes.c);
                    lanes.Next();
                }
                // The rest, from the lane of row y.
                c.c = lanes.c[0] + value.reference;
                c.e = lanes.e[0];
            }
            for (; y < b; ++y) {
                *out++ = value(c.c);
                c.Next();
            }
        }
        // Monotone in y and turning the way of positive area (or straight
        // on) at every corner, the contour is convex: its direction turns
        // by less than half a turn at each corner, one way, and goes round
        // once, as it goes down and up once. Each centre line then meets
        // it in one stretch, whose ends' ceilings c = ceil(X - 1/2) keep
        // their order, and no row needs a look.
        int64_t bx = 0, by = 0;  // the last edge that moves
        for (size_t k = n; k-- > 0 && bx == 0 && by == 0;) {
            bx = int64_t(contour[(k + 1) % n].x) - contour[k].x;
            by = int64_t(contour[(k + 1) % n].y) - contour[k].y;
        }
        bool convex = true;
        for (size_t k = 0; k < n && convex; ++k) {
            const int64_t dx = int64_t(contour[(k + 1) % n].x) - contour[k].x;
            const int64_t dy = int64_t(contour[(k + 1) % n].y) - contour[k].y;
            if (dx == 0 && dy == 0) continue;
            const Int128 cross = Int128(bx) * dy - Int128(by) * dx, dot = Int128(bx) * dx + Int128(by) * dy;
            convex = cross > 0 || (cross == 0 && dot > 0);
            bx = dx;
            by = dy;
        }
        if (convex) return true;
        const int32_t* const l = s_.lefts.data() + offset + size_t(y0 - origin);
        const int32_t* const r = s_.rights.data() + offset + size_t(y0 - origin);
        const int64_t rows = y1 - y0;
        CLanes reversed = {};
        int64_t i = 0;
        for (; i + 16 <= rows; i += 16) {
            CLanes a, b;
            std::memcpy(&a, l + i, sizeof a);
            std::memcpy(&b, r + i, sizeof b);
            reversed |= a > b;
        }
        for (; i < rows; ++i) reversed[0] |= -int32_t(l[i] > r[i]);
        return !OutOfOrder(CLanes{}, reversed);  // no lane -1
    }

    bool Build(CContours contours)
    {
        size_t begin = 0;
        for (const size_t end : contours.ends) {
            const std::span<const CPoint> contour = contours.points.subspan(begin, end - begin);
            begin = end;
            if (contour.size() < 3) continue;
            int64_t x0 = contour[0].x, x1 = x0, y0 = contour[0].y, y1 = y0;
            for (const CPoint p : contour) {
                x0 = std::min<int64_t>(x0, p.x);
                x1 = std::max<int64_t>(x1, p.x);
                y0 = std::min<int64_t>(y0, p.y);
                y1 = std::max<int64_t>(y1, p.y);
            }
            const int64_t top = std::max<int64_t>(y0, fine_.y0), bottom = std::min<int64_t>(y1, fine_.y1);
            if (top >= bottom) continue;
            const CPoint first = contour[0];
            const int64_t shift = first.x - base_;
            // The piece's crossings lie within its columns x0..x1.
            const bool clipped = x0 - base_ < left_ || x1 - base_ > right_;
            if (contour.size() > 4 && x1 - x0 < kTemplateSize && y1 - y0 < kTemplateSize && shift > -kShiftBound &&
                shift < kShiftBound) {
                // Rows and columns relative to the first corner.
                CTemplate& t = s_.disc;
                const bool same = t.corners.size() + 1 == contour.size() &&
                                  std::equal(t.corners.begin(), t.corners.end(), contour.begin() + 1,
                                             [&](CPoint a, CPoint b) { return a.x == b.x - first.x && a.y == b.y - first.y; });
                if (!same) {
                    t.corners.clear();
                    for (size_t i = 1; i < contour.size(); ++i)
                        t.corners.push_back({contour[i].x - first.x, contour[i].y - first.y});
                    t.top = y0 - first.y;
                    t.bottom = y1 - first.y;
                    t.offset = Room(y1 - y0);
                    if (!Runs(contour, y0, y1, y0, t.offset, CFrom{first.x})) return false;
                }
                s_.pieces.push_back({top, bottom, t.top + first.y, t.offset, int32_t(shift), clipped});
                continue;
            }
            const size_t offset = Room(bottom - top);
            if (!(clipped ? Runs(contour, top, bottom, top, offset, CClamped{base_, left_, right_})
                          : Runs(contour, top, bottom, top, offset, CFrom{base_})))
                return false;
            s_.pieces.push_back({top, bottom, top, offset, 0, clipped});
        }
        return true;
    }

    // The least and greatest lanes of L and R.
    static void Bounds(const CLanes& L, const CLanes& R, int32_t& minL, int32_t& maxL, int32_t& minR, int32_t& maxR)
    {
        const CHalf8 la = __builtin_shufflevector(L, L, 0, 1, 2, 3, 4, 5, 6, 7);
        const CHalf8 lb = __builtin_shufflevector(L, L, 8, 9, 10, 11, 12, 13, 14, 15);
        const CHalf8 ra = __builtin_shufflevector(R, R, 0, 1, 2, 3, 4, 5, 6, 7);
        const CHalf8 rb = __builtin_shufflevector(R, R, 8, 9, 10, 11, 12, 13, 14, 15);
        const CHalf8 l0 = la < lb ? la : lb, l1 = la > lb ? la : lb, r0 = ra < rb ? ra : rb, r1 = ra > rb ? ra : rb;
        // Folded again, the four halves side by side in two vectors.
        const CHalf8 lo = __builtin_shufflevector(l0, r0, 0, 1, 2, 3, 8, 9, 10, 11);
        const CHalf8 lo2 = __builtin_shufflevector(l0, r0, 4, 5, 6, 7, 12, 13, 14, 15);
        const CHalf8 hi = __builtin_shufflevector(l1, r1, 0, 1, 2, 3, 8, 9, 10, 11);
        const CHalf8 hi2 = __builtin_shufflevector(l1, r1, 4, 5, 6, 7, 12, 13, 14, 15);
        const CHalf8 m = lo < lo2 ? lo : lo2, M = hi > hi2 ? hi : hi2;
        minL = std::min(std::min(m[0], m[1]), std::min(m[2], m[3]));
        minR = std::min(std::min(m[4], m[5]), std::min(m[6], m[7]));
        maxL = std::max(std::max(M[0], M[1]), std::max(M[2], M[3]));
        maxR = std::max(std::max(M[4], M[5]), std::max(M[6], M[7]));
    }

    static int32_t SumLanes(const CLanes& v)
    {
        const CHalf8 a = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7) +
                         __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
        const CHalf4 b = __builtin_shufflevector(a, a, 0, 1, 2, 3) + __builtin_shufflevector(a, a, 4, 5, 6, 7);
        return b[0] + b[1] + b[2] + b[3];
    }

    // Lane j of a run's columns within pixel p: clamp(v - 16 p, 0, 16).
    static void Within(const CLanes& v, int64_t p, CLanes& out)
    {
        out = v - int32_t(16 * p);
        out = out < 0 ? 0 : out;
        out = out > 16 ? 16 : out;
    }

    // 2^k for lanes 0 <= k <= 16: the float of exponent k, whose
    // conversion is exact.
    static void Power(const CLanes& k, CLanes& out)
    {
        typedef float CFloats __attribute__((vector_size(64)));
        const CLanes bits = (k + 127) << 23;
        CFloats f;
        std::memcpy(&f, &bits, sizeof f);
        out = __builtin_convertvector(f, CLanes);
    }

    // The centres of pixel p (of the band) in the union of the pieces'
    // runs that touch it: each fine row's 16 columns as bits, OR-ed and
    // counted.
    static int32_t Union(const CRowPiece* const* pieces, size_t count, int64_t p)
    {
        CLanes bits = {};
        for (size_t i = 0; i < count; ++i) {
            const CRowPiece& piece = *pieces[i];
            if (p < piece.first || p > piece.last) continue;
            CLanes a, b, pa, pb;
            Within(piece.L, p, a);
            Within(piece.R, p, b);
            b = b < a ? a : b;
            Power(a, pa);
            Power(b, pb);
            bits |= pb - pa;
        }
        // Each lane's bits counted by halves, quarters, ... (below 2^16).
        bits = bits - ((bits >> 1) & 0x5555);
        bits = (bits & 0x3333) + ((bits >> 2) & 0x3333);
        bits = (bits + (bits >> 4)) & 0x0F0F;
        bits = (bits + (bits >> 8)) & 0x1F;
        return SumLanes(bits);
    }

    // The sum of 16-bit lanes of at most 16 each.
    static int32_t Sum16(const CLanes16& v)
    {
#if defined(__SSE2__)
        // As bytes (each lane fits one), summed by psadbw in two halves.
        __m128i h[2];
        std::memcpy(h, &v, sizeof h);
        const __m128i sums = _mm_sad_epu8(_mm_packus_epi16(h[0], h[1]), _mm_setzero_si128());
        return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
#else
        const CShort8 a = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7) +
                          __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
        const CShort4 b = __builtin_shufflevector(a, a, 0, 1, 2, 3) + __builtin_shufflevector(a, a, 4, 5, 6, 7);
        return b[0] + b[1] + b[2] + b[3];
#endif
    }

    // Pixels first..last of the row's pieces (those touching them and no
    // other pixel of the row), each once: a run some piece covers wholly is
    // full; a pixel that a single piece touches holds that piece's count;
    // one that several touch holds their union's, by inclusion and
    // exclusion (the runs' common part on a fine row is a run again) for
    // up to 4, by bits beyond. The lanes are taken in 16 bits from a base
    // pixel at most 2,000 pixels left, as in CCoverage::CountBand. In
    // Alpha mode the pixels between full runs are put together by their
    // shades' alphas.
    void DrawCluster(int64_t y, const CRowPiece* const* pieces, size_t count, int64_t first, int64_t last)
    {
        constexpr size_t kMost = 8;
        const int64_t x0 = base_ >> 4;
        const bool shaded = coverage_.Shaded();
        std::vector<uint8_t>& alphas = s_.alphas;
        if (shaded && alphas.size() < size_t(last - first + 1)) alphas.resize(size_t(last - first + 1));
        int64_t from = first;  // the first pixel not drawn yet
        auto shades = [&](int64_t to) {
            if (shaded && to > from) coverage_.PutShades(y, x0 + from, alphas.data() + (from - first), int32_t(to - from));
        };
        CLanes16 l[kMost], r[kMost];
        const CLanes16 kStep = {16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
        CLanes16 k = {};
        int64_t base = first;
        auto narrow = [&] {
            const int32_t from = int32_t(16 * base);
            for (size_t i = 0; i < std::min(count, kMost); ++i) {
                NarrowLanes(pieces[i]->L, from, l[i]);
                NarrowLanes(pieces[i]->R, from, r[i]);
            }
            k = CLanes16{};
        };
        narrow();
        if (count == 1 && last - first < 2000) {
            // One piece: the pixels left and right of its full run counted
            // from its lanes alone.
            const CRowPiece& piece = *pieces[0];
            // Inlined into its three loops, which keep the lanes in registers.
            auto one = [&](int64_t p) __attribute__((always_inline)) {
                CLanes16 a = l[0] - k, b = r[0] - k;
                a = a < 0 ? 0 : a;
                a = a > 16 ? 16 : a;
                b = b < 0 ? 0 : b;
                b = b > 16 ? 16 : b;
                b -= a;
                const int32_t n = Sum16(b < 0 ? 0 : b);
                if (shaded) alphas[size_t(p - first)] = coverage_.ShadeAlpha(n);
                else if (n > 0) coverage_.Put(y, x0 + p, n);
                k += kStep;
            };
            if (piece.full > piece.fullEnd) {
                for (int64_t p = first; p <= last; ++p) one(p);
            } else {
                for (int64_t p = first; p < piece.full; ++p) one(p);
                shades(piece.full);
                coverage_.PutFull(y, x0 + piece.full, x0 + piece.fullEnd);
                from = piece.fullEnd + 1;
                k += kStep * int16_t(piece.fullEnd + 1 - piece.full);
                for (int64_t p = piece.fullEnd + 1; p <= last; ++p) one(p);
            }
            shades(last + 1);
            return;
        }
        for (int64_t p = first; p <= last; ++p, k += kStep) {
            if (p - base >= 2000) {
                base = p;
                narrow();
            }
            int64_t fullEnd = -1;
            size_t touching = 0, which[kMost];
            for (size_t i = 0; i < count; ++i) {
                if (pieces[i]->full <= p && p <= pieces[i]->fullEnd) fullEnd = std::max(fullEnd, pieces[i]->fullEnd);
                if (pieces[i]->first <= p && p <= pieces[i]->last) {
                    if (touching < kMost) which[touching] = i;
                    ++touching;
                }
            }
            if (fullEnd >= p) {
                // Pixels p..fullEnd at once; the lanes taken again from the
                // next pixel on.
                shades(p);
                coverage_.PutFull(y, x0 + p, x0 + fullEnd);
                from = fullEnd + 1;
                if (fullEnd + 1 - base >= 2000) {
                    base = fullEnd + 1;
                    narrow();
                    k = -kStep;
                } else {
                    for (; p < fullEnd; ++p) k += kStep;
                }
                p = fullEnd;
                continue;
            }
            int32_t n = 0;
            if (touching == 0) {
            } else if (touching <= 2 && which[touching - 1] < kMost) {
                // One run, or two: their columns less those both hold.
                auto within = [&](const CLanes16& v, CLanes16& out) {
                    out = v - k < 0 ? 0 : v - k;
                    out = out > 16 ? 16 : out;
                };
                CLanes16 a0, b0, a1, b1;
                within(l[which[0]], a0);
                within(r[which[0]], b0);
                CLanes16 sum = b0 - a0 < 0 ? 0 : b0 - a0;
                if (touching == 2) {
                    within(l[which[1]], a1);
                    within(r[which[1]], b1);
                    const CLanes16 lo = a0 > a1 ? a0 : a1, hi = b0 < b1 ? b0 : b1;
                    const CLanes16 one = b1 - a1 < 0 ? 0 : b1 - a1, both = hi - lo < 0 ? 0 : hi - lo;
                    sum += one - both;
                }
                n = Sum16(sum);
            } else if (touching <= 4 && which[touching - 1] < kMost) {
                // Each run's columns within the pixel, a .. b - 1 of 0..16.
                CLanes16 a[4], b[4];
                for (size_t i = 0; i < touching; ++i) {
                    CLanes16 t = l[which[i]] - k;
                    t = t < 0 ? 0 : t;
                    a[i] = t > 16 ? 16 : t;
                    t = r[which[i]] - k;
                    t = t < 0 ? 0 : t;
                    b[i] = t > 16 ? 16 : t;
                }
                CLanes16 sum = {};
                for (unsigned set = 1; set < 1u << touching; ++set) {
                    CLanes16 lo = {}, hi = kStep;
                    for (size_t i = 0; i < touching; ++i)
                        if (set >> i & 1) {
                            lo = lo > a[i] ? lo : a[i];
                            hi = hi < b[i] ? hi : b[i];
                        }
                    CLanes16 part = hi - lo;
                    part = part < 0 ? 0 : part;
                    if (std::popcount(set) & 1) sum += part;
                    else sum -= part;
                }
                n = Sum16(sum);
            } else {
                n = Union(pieces, count, p);
            }
            if (shaded) alphas[size_t(p - first)] = coverage_.ShadeAlpha(n);
            else if (n > 0) coverage_.Put(y, x0 + p, n);
        }
        shades(last + 1);
    }

    void Draw()
    {
        std::vector<CPiece>& pieces = s_.pieces;
        if (pieces.empty()) return;
        std::sort(pieces.begin(), pieces.end(), [](const CPiece& a, const CPiece& b) { return a.top < b.top; });
        std::vector<size_t>& active = s_.active;
        active.clear();
        const CLanes leftLanes = LUMORB_SPLAT(left_), rightLanes = LUMORB_SPLAT(right_);
        size_t next = 0;
        for (int64_t row = pieces[0].top >> 4; next < pieces.size() || !active.empty(); ++row) {
            if (active.empty()) row = std::max(row, pieces[next].top >> 4);
            for (; next < pieces.size() && pieces[next].top >> 4 <= row; ++next) active.push_back(next);
            // The pieces' lanes on this row, those leaving after it dropped.
            std::vector<CRowPiece>& on = s_.row;
            on.clear();
            size_t kept = 0;
            for (const size_t i : active) {
                const CPiece& piece = pieces[i];
                if ((piece.bottom - 1) >> 4 > row) active[kept++] = i;
                const size_t at = size_t(int64_t(piece.offset) + 16 * row - piece.origin);
                CLanes L, R;
                std::memcpy(&L, s_.lefts.data() + at, sizeof L);
                std::memcpy(&R, s_.rights.data() + at, sizeof R);
                if (piece.shift != 0) {
                    AddToLanes(L, piece.shift);
                    AddToLanes(R, piece.shift);
                }
                // Clamped to the band where the piece reaches beyond it. A
                // piece within it needs none: a row without a run holds a
                // start above every end and an end below every start (its
                // lanes' pads, moved by less than 2^29), which leaves its
                // least start and greatest end to the other rows and only
                // keeps its full run empty, as it is; and its lanes count
                // no column.
                if (piece.clipped) {
                    L = L < leftLanes ? leftLanes : L;
                    L = L > rightLanes ? rightLanes : L;
                    R = R < leftLanes ? leftLanes : R;
                    R = R > rightLanes ? rightLanes : R;
                }
                int32_t minL, maxL, minR, maxR;
                Bounds(L, R, minL, maxL, minR, maxR);
                if (maxR <= minL) continue;
                on.push_back({L, R, minL >> 4, (maxR - 1) >> 4, (maxL + 15) >> 4, (minR >> 4) - 1});
            }
            active.resize(kept);
            // By first pixel; the pieces whose pixels overlap drawn together.
            std::vector<const CRowPiece*>& order = s_.order;
            order.clear();
            for (const CRowPiece& p : on) order.push_back(&p);
            std::sort(order.begin(), order.end(), [](const CRowPiece* a, const CRowPiece* b) { return a->first < b->first; });
            for (size_t i = 0; i < order.size();) {
                size_t j = i + 1;
                int64_t last = order[i]->last;
                for (; j < order.size() && order[j]->first <= last; ++j) last = std::max(last, order[j]->last);
                DrawCluster(row, order.data() + i, j - i, order[i]->first, last);
                i = j;
            }
        }
    }

    CCoverage& coverage_;
    CScratch& s_;
    int64_t base_;
    int32_t left_, right_;
    CRect fine_;
};

// The stroke's pieces filled as FillContoursSmooth would. CPieceRows::Fill
// refuses before it draws anything, so the general fill takes the same
// counts.
void FillPiecesSmooth(const CView& view, CContours contours, CColor color, BlendMode mode)
{
    if (contours.points.empty()) return;
    CCoverage coverage = ContoursCoverage(view, contours, color, mode);
    if (!CPieceRows::Fill(coverage, contours)) FillContourCounts(coverage, contours);
}

}  // namespace

void DrawPolylineSmooth(const CView& view, std::span<const CPoint> points, const CStroke& stroke, CColor color,
                        BlendMode mode)
{
    COutline& outline = ThreadOutline();
    const CRect vis = view.Visible();
    const CRect fine{FineClamped(16 * int64_t(vis.x0)), FineClamped(16 * int64_t(vis.y0)),
                     FineClamped(16 * int64_t(vis.x1)), FineClamped(16 * int64_t(vis.y1))};
    StrokeOutline(points, stroke, fine, outline);
    FillPiecesSmooth(view, outline.Contours(), color, mode);
}

void DrawLineSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CStroke& stroke,
                    CColor color, BlendMode mode)
{
    const CPoint points[2] = {{x0, y0}, {x1, y1}};
    DrawPolylineSmooth(view, points, stroke, color, mode);
}

void DrawRectSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                    CColor color, BlendMode mode)
{
    COutline& outline = ThreadOutline();
    FrameOutline(x0, y0, x1, y1, thickness, outline);
    FillContoursSmooth(view, outline.Contours(), color, mode);
}

void DrawCircleSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t thickness, CColor color,
                      BlendMode mode)
{
    if (radius < 0) return;
    CCoverage coverage(view, int64_t(cx) - radius, int64_t(cy) - radius, int64_t(cx) + radius,
                       int64_t(cy) + radius, color, mode);
    CircleRingSpans(coverage.Fine(), cx, cy, radius, thickness, CCoverage::Add, &coverage);
    coverage.Finish();
}

void DrawEllipseSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                       CColor color, BlendMode mode)
{
    CCoverage coverage(view, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), color, mode);
    EllipseRingSpans(coverage.Fine(), x0, y0, x1, y1, thickness, CCoverage::Add, &coverage);
    coverage.Finish();
}
