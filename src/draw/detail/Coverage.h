#pragma once

// Internal to the framework: the fine-grid counts the smooth shapes
// (Smooth.h) are drawn through, and the lanes of 16 fine rows they take a
// pixel row at a time, shared by the fills (Smooth.cpp), the triangles and
// discs (SmoothDisc.cpp) and the strokes (SmoothStroke.cpp).

#include "../Smooth.h"
#include "BlendRow.h"
#include "PolygonRows.h"
#include "ShapeSpans.h"
#include "Span.h"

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
inline int32_t FineClamped(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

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
            // as a block of two rows, strided, with the span between them.
            // Where two blocks of 8 would overlap (a full span shorter than
            // them, near a corner), sides of fewer than 8 pixels take their
            // own width; else each side by itself, in chunks.
            const int64_t sides = std::max(fa - first, last - fb);
            int64_t w = (sides + 7) & ~int64_t(7);
            if (w == 8 && last + 1 - first < 16) w = sides;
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
                } else if (w > 0 && w < 8) {
                    // The right block's counts from w on cover the left
                    // one's beyond its width. (No sides, w = 0: nothing.)
                    Store(counts, SideBlock<true>(l));
                    Store(counts + w, SideBlock<false>(r));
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

    // Pixel row y's run of lanes L and R as PutBand takes it (minL the
    // least of L, maxR the greatest of R), where its pixels lie within
    // two blocks of 8 and the row holds as many: counted as one piece of
    // whole blocks (RunBlock) and put at once; else false, nothing drawn.
    // (PutBand puts a run narrower than two sides' blocks as two pieces
    // and a span.) The blocks' pixels outside the run count 0, left as
    // they are.
    bool PutNarrow(int64_t y, const CLanes& L, const CLanes& R, int32_t minL, int32_t maxR) const
    {
        if (maxR <= minL) return true;
        const int64_t first = minL >> 4, last = (maxR - 1) >> 4, row = x1_ - x0_ + 1;
        const int64_t width = last - first < 8 ? 8 : 16;
        if (last - first >= 16 || row < width) return false;
        const int64_t start = std::min(first, row - width);
        CLanes16 l = __builtin_convertvector(L, CLanes16) - LUMORB_SPLAT16(int16_t(16 * start));
        CLanes16 r = __builtin_convertvector(R, CLanes16) - LUMORB_SPLAT16(int16_t(16 * start));
        alignas(16) int16_t counts[16];
        for (int32_t k = 0; k < int32_t(width); k += 8, l -= kBlock, r -= kBlock) Store(counts + k, RunBlock(l, r));
        PutPieces(view_.pixels + y * view_.width + x0_ + start, 0, counts, int32_t(width), 1);
        return true;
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
    // Out of line, as PutPieces: inlined into a triangle's or a disc's row
    // loop, their 16-lane vectors crowd its registers (the loop 1.3 times
    // slower).
    [[gnu::noinline]] static CWide8 SideBlock(const CLanes16& v)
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

    // The counts of eight pixels of runs l .. r, lanes less the block's
    // first column: as bytes (see SideBlock), pixel i holds a lane's
    // max(a, b) - a, a = max(l, 16 i) and b = min(r, 16 i + 16). Out of
    // line, as SideBlock.
    [[gnu::noinline]] static CWide8 RunBlock(const CLanes16& l, const CLanes16& r)
    {
        const CBytes16 lb = Bytes(l), rb = Bytes(r);
        CBytes16 t[8];
        for (int i = 0; i < 8; ++i) {
            const CBytes16 x = CBytes16{} + uint8_t(16 * i), y = CBytes16{} + uint8_t(16 * i + 16);
            const CBytes16 a = lb > x ? lb : x, b = rb < y ? rb : y;
            t[i] = (a > b ? a : b) - a;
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
            Store(out, RunBlock(l, r));
            l -= kBlock;
            r -= kBlock;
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
    [[gnu::noinline]] void PutPieces(CColor* dst, ptrdiff_t stride, const int16_t* counts, int32_t width,
                                     int32_t height) const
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
inline int32_t RoundClamped(double v)
{
    if (std::isnan(v)) return 0;
    return int32_t(std::round(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// Whether some lane of a is right of b's.
inline bool OutOfOrder(const CLanes& a, const CLanes& b)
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
inline bool StartEdgeLanes(const CEdge& edge, CCeilSteps s, int64_t base, CLaneSteps& out)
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

// Lanes L and R of pixel row row, the first or the last of a shape's fine
// rows yTop..yBottom, with each fine row outside those made an empty run
// that moves no lane's bounds (from the right end to the left one).
inline void EmptyOutside(int64_t row, int64_t yTop, int64_t yBottom, const CLanes& leftLanes, const CLanes& rightLanes,
                         CLanes& L, CLanes& R)
{
    const CLanes lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const CLanes in = (lane >= LUMORB_SPLAT(int32_t(std::max<int64_t>(yTop - 16 * row, 0)))) &
                      (lane <= LUMORB_SPLAT(int32_t(std::min<int64_t>(yBottom - 16 * row, 15))));
    L = in ? L : rightLanes;
    R = in ? R : leftLanes;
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
    // polygon loop.
    [[gnu::noinline]] bool Band(int64_t y, std::vector<CActiveEdge>& active, std::span<const CEdge> edges,
                                bool& ordered) const;
};

// The counts of contours (at least one point), over the box of their
// points.
inline CCoverage ContoursCoverage(const CView& view, CContours contours, CColor color, BlendMode mode)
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
void FillContourCounts(CCoverage& coverage, CContours contours);
