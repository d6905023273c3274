#include "draw/Smooth.h"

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
    // than an earlier one allocates nothing.
    void ReserveBands(size_t n)
    {
        Counts().lanes.reserve(n);
        Counts().saved.reserve(2 * n);
    }
    // A band's crossings (one lane set per active edge) and the edges'
    // steps before it, in the counts' storage.
    std::vector<CLanes>& BandLanes() { return Counts().lanes; }
    std::vector<int64_t>& BandSaved() { return Counts().saved; }
    bool Banded() const { return bandRight_ > bandLeft_; }
    int64_t BandBase() const { return 16 * x0_; }
    int32_t BandLeft() const { return bandLeft_; }
    int32_t BandRight() const { return bandRight_; }

    // The runs L[j] <= x < R[j] of the 16 fine rows of pixel row y (fine
    // columns from BandBase(), within BandLeft()..BandRight(); a lane with
    // R[j] <= L[j] holds none). The pixels every lane covers wholly are
    // one span of the difference array; only the others are counted, each
    // by its 16 lanes at once.
    void AddBand(int64_t y, const CLanes& L, const CLanes& R)
    {
        const int32_t minL = Least(L), maxR = -Least(-R);
        if (maxR <= minL) return;
        StartRow(y);
        const int32_t maxL = -Least(-L), minR = Least(R);
        const int64_t first = minL >> 4, last = (maxR - 1) >> 4;
        const int64_t fa = (maxL + 15) >> 4, fb = (minR >> 4) - 1;  // the full pixels
        // Pixels from..to counted in 16-bit lanes, taken from a base column
        // at most 2,000 pixels left of them (first, for all but the widest
        // runs): a lane clamped to 0..32767 from there counts the same in
        // those pixels (one left of them covers them from their left edge,
        // one right of them none).
        CLanes16 l, r;
        int64_t base = first;
        Narrow(L, int32_t(16 * base), l);
        Narrow(R, int32_t(16 * base), r);
        auto count = [&](int64_t from, int64_t to) {
            for (int64_t p = from; p <= to; ++p) {
                if (p - base >= 2000) {
                    base = p;
                    Narrow(L, int32_t(16 * base), l);
                    Narrow(R, int32_t(16 * base), r);
                }
                const int16_t left = int16_t(16 * (p - base)), right = int16_t(left + 16);
                const CLanes16 a = l < left ? left : l, b = r > right ? right : r;
                CLanes16 v = b - a;
                v = v < 0 ? 0 : v;
                if (const int32_t n = Sum(v); n > 0) {
                    partial_[size_t(p)] += n;
                    Mark(p);
                }
            }
        };
        lo_ = std::min(lo_, first);
        hi_ = std::max(hi_, last);
        if (fa > fb) {
            count(first, last);
            return;
        }
        count(first, fa - 1);
        full_[size_t(fa)] += 256;
        Mark(fa);
        if (fb + 1 <= x1_ - x0_) {
            full_[size_t(fb + 1)] -= 256;
            Mark(fb + 1);
            hi_ = std::max(hi_, fb + 1);
        }
        count(fb + 1, last);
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
            CountSide<true>(L, first, fa - 1, line);
            fill_(line + fa, int32_t(fb - fa + 1));
            CountSide<false>(R, fb + 1, last, line);
            return;
        }
        CountBand(L, R, first, last, line);
    }

    const CRect& Fine() const { return fine_; }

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
    template <bool Left>
    void CountSide(const CLanes& V, int64_t from, int64_t to, CColor* line) const
    {
        if (to - from >= 2000) {
            CountBand(Left ? V : CLanes{}, Left ? LUMORB_SPLAT(INT32_MAX) : V, from, to, line);
            return;
        }
        CLanes16 v = __builtin_convertvector(V, CLanes16) - LUMORB_SPLAT16(int16_t(16 * from));
        PutCounted(line, from, to, [&](int64_t, int16_t* out) {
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
    void CountBand(const CLanes& L, const CLanes& R, int64_t from, int64_t to, CColor* line) const
    {
        CLanes16 l, r;
        int64_t base = from;
        Narrow(L, int32_t(16 * base), l);
        Narrow(R, int32_t(16 * base), r);
        PutCounted(line, from, to, [&](int64_t p, int16_t* out) {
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

    // Pixels line[from..to] by their counts, which count(p, out) writes
    // eight at a time (pixels p .. p + 7, in order; those past to are
    // not put), as PutPieces puts them.
    template <typename Count>
    void PutCounted(CColor* line, int64_t from, int64_t to, Count&& count) const
    {
        constexpr int32_t kChunk = 256;
        alignas(16) int16_t counts[kChunk];
        for (int64_t c = from; c <= to; c += kChunk) {
            const int32_t n = int32_t(std::min<int64_t>(kChunk, to - c + 1));
            for (int32_t i = 0; i < n; i += 8) count(c + i, counts + i);
            PutPieces(line + c, 0, counts, n, 1);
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
    bool Band(int64_t y, std::vector<CActiveEdge>& active, bool& ordered) const
    {
        CCoverage& c = *coverage;
        if (!c.Banded()) return false;
        std::vector<CLanes>& lanes = c.BandLanes();
        lanes.resize(active.size());
        const int64_t base = c.BandBase(), left = c.BandLeft(), right = c.BandRight();
        // Each edge steps past the band as its lanes are taken; a band out
        // of order puts the steps back.
        std::vector<int64_t>& saved = c.BandSaved();
        saved.resize(2 * active.size());
        for (size_t i = 0; i < active.size(); ++i) {
            CCeilSteps& s = active[i].cross;
            saved[2 * i] = s.c;
            saved[2 * i + 1] = s.e;
            CLanes& v = lanes[i];
            // The crossings move one way over the band, by q or q + 1 a
            // row, so they stay between c and c + 15 (q + 1): where those
            // lie within the visible columns, none is clipped.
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
        // The runs.
        int64_t winding = 0, previous = INT64_MIN;
        size_t start = 0;
        ordered = true;
        for (size_t i = 0; i < active.size(); ++i) {
            CActiveEdge& e = active[i];
            ordered &= previous <= e.cross.c;
            previous = e.cross.c;
            const int64_t before = winding;
            winding += e.dir;
            if (before == 0) start = i;
            else if (winding == 0) c.AddBand(y, lanes[start], lanes[i]);
        }
        return true;
    }
};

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

// The lanes of edge from pixel row row on, or false where they might leave
// 32 bits: the lanes run at most 15 fine rows beyond the edge's own (a
// pixel row's first and last), where the crossing lies within 16 (|q| + 1)
// columns of the edge's ends.
bool StartLanes(CEdge edge, int64_t row, int64_t base, CLaneSteps& out)
{
    edge.Start(16 * row);
    CCeilSteps& s = edge.cross;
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

// The contours' fill (ShapeSpans.h) on the fine grid, counted as Smooth.h
// states.
void FillContoursSmooth(const CView& view, CContours contours, CColor color, BlendMode mode)
{
    if (contours.points.empty()) return;
    int64_t x0 = contours.points[0].x, y0 = contours.points[0].y, x1 = x0, y1 = y0;
    for (const CPoint p : contours.points) {
        x0 = std::min<int64_t>(x0, p.x);
        x1 = std::max<int64_t>(x1, p.x);
        y0 = std::min<int64_t>(y0, p.y);
        y1 = std::max<int64_t>(y1, p.y);
    }
    CCoverage coverage(view, x0, y0, x1, y1, color, mode);
    coverage.ReserveBands(contours.points.size());
    FillContourRows(CFineRows(coverage), contours);
    coverage.Finish();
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

void DrawPolylineSmooth(const CView& view, std::span<const CPoint> points, const CStroke& stroke, CColor color,
                        BlendMode mode)
{
    COutline& outline = ThreadOutline();
    const CRect vis = view.Visible();
    const CRect fine{FineClamped(16 * int64_t(vis.x0)), FineClamped(16 * int64_t(vis.y0)),
                     FineClamped(16 * int64_t(vis.x1)), FineClamped(16 * int64_t(vis.y1))};
    StrokeOutline(points, stroke, fine, outline);
    FillContoursSmooth(view, outline.Contours(), color, mode);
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
