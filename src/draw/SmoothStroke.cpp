#include "draw/Smooth.h"

#include "draw/detail/Coverage.h"
#include "draw/detail/Strokes.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
        bool convex;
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
        bool convex = false;
    };
    struct CScratch {
        std::vector<int32_t> lefts, rights;
        size_t used = 0;  // of lefts and rights, for this stroke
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
          right_(coverage.BandRight()), fine_(coverage.Fine()), fullAlpha_(coverage.ShadeAlpha(256))
    {
        s_.used = 0;
        s_.pieces.clear();
        s_.disc.corners.clear();
    }

    // Room for rows top..bottom - 1 and 16 rows either side, which hold no
    // run; returns the offset of row top. Runs writes every row of a
    // piece (monotone in y, each row is crossed by an edge going down and
    // one going up), so only the pads are filled here.
    size_t Room(int64_t rows)
    {
        const size_t at = s_.used + 16, end = at + size_t(rows) + 16;
        if (s_.lefts.size() < end) {
            s_.lefts.resize(end);
            s_.rights.resize(end);
        }
        for (const size_t pad : {at - 16, end - 16}) {
            std::fill_n(s_.lefts.data() + pad, 16, kNoLeft);
            std::fill_n(s_.rights.data() + pad, 16, kNoRight);
        }
        s_.used = end;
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
    // offset + y - origin, each crossing c as value(c), and whether it is
    // convex; false when the contour is not monotone in y or a run is
    // reversed.
    template <typename Value>
    bool Runs(std::span<const CPoint> contour, int64_t y0, int64_t y1, int64_t origin, size_t offset, Value value,
              bool& convex)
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
        convex = true;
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
                    if (!Runs(contour, y0, y1, y0, t.offset, CFrom{first.x}, t.convex)) return false;
                }
                s_.pieces.push_back({top, bottom, t.top + first.y, t.offset, int32_t(shift), clipped, t.convex});
                continue;
            }
            const size_t offset = Room(bottom - top);
            bool convex = false;
            if (!(clipped ? Runs(contour, top, bottom, top, offset, CClamped{base_, left_, right_}, convex)
                          : Runs(contour, top, bottom, top, offset, CFrom{base_}, convex)))
                return false;
            s_.pieces.push_back({top, bottom, top, offset, 0, clipped, convex});
        }
        return true;
    }

    // The least lane of A and the greatest of B. On x86 by 16-byte parts:
    // GCC takes the compare and select of 32-byte halves lane by lane.
    static void MinMax(const CLanes& A, const CLanes& B, int32_t& minA, int32_t& maxB)
    {
#if defined(__SSE2__)
        __m128i a[4], b[4];
        std::memcpy(a, &A, sizeof a);
        std::memcpy(b, &B, sizeof b);
        const auto min = [](__m128i x, __m128i y) {
            const __m128i m = _mm_cmpgt_epi32(x, y);
            return _mm_or_si128(_mm_and_si128(m, y), _mm_andnot_si128(m, x));
        };
        const auto max = [](__m128i x, __m128i y) {
            const __m128i m = _mm_cmpgt_epi32(x, y);
            return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y));
        };
        const __m128i lo = min(min(a[0], a[1]), min(a[2], a[3]));
        // The greatest of B as the least of -B, beside A's (no lane is
        // INT32_MIN).
        const __m128i hi = _mm_sub_epi32(_mm_setzero_si128(), max(max(b[0], b[1]), max(b[2], b[3])));
        const __m128i u = min(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
        const __m128i v = min(u, _mm_shuffle_epi32(u, _MM_SHUFFLE(2, 3, 0, 1)));
        minA = _mm_cvtsi128_si32(v);
        maxB = -_mm_cvtsi128_si32(_mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
#else
        const CHalf8 a = __builtin_shufflevector(A, A, 0, 1, 2, 3, 4, 5, 6, 7);
        const CHalf8 a2 = __builtin_shufflevector(A, A, 8, 9, 10, 11, 12, 13, 14, 15);
        const CHalf8 b = __builtin_shufflevector(B, B, 0, 1, 2, 3, 4, 5, 6, 7);
        const CHalf8 b2 = __builtin_shufflevector(B, B, 8, 9, 10, 11, 12, 13, 14, 15);
        const CHalf8 lo = a < a2 ? a : a2, hi = b > b2 ? b : b2;
        const CHalf4 c = __builtin_shufflevector(lo, lo, 0, 1, 2, 3), c2 = __builtin_shufflevector(lo, lo, 4, 5, 6, 7);
        const CHalf4 d = __builtin_shufflevector(hi, hi, 0, 1, 2, 3), d2 = __builtin_shufflevector(hi, hi, 4, 5, 6, 7);
        const CHalf4 m = c < c2 ? c : c2, M = d > d2 ? d : d2;
        minA = std::min(std::min(m[0], m[1]), std::min(m[2], m[3]));
        maxB = std::max(std::max(M[0], M[1]), std::max(M[2], M[3]));
#endif
    }

    // The least and greatest lanes of L and R.
    static void Bounds(const CLanes& L, const CLanes& R, int32_t& minL, int32_t& maxL, int32_t& minR, int32_t& maxR)
    {
        MinMax(L, R, minL, maxR);
        MinMax(R, L, minR, maxL);
    }

    // The same for a convex piece's lanes. Its crossings are the ceilings
    // of its left side's x, a convex function of y, and of its right
    // side's, a concave one, on the fine rows that cross it; its rows are
    // one stretch of the lanes, the others holding a start above and an
    // end below every crossing. So the greatest start and the least end
    // are those of lane 0 or 15 (clamping and shifting keep that order),
    // and only the least start and the greatest end are folded.
    static void ConvexBounds(const CLanes& L, const CLanes& R, int32_t& minL, int32_t& maxL, int32_t& minR,
                             int32_t& maxR)
    {
        maxL = std::max(L[0], L[15]);
        minR = std::min(R[0], R[15]);
        MinMax(L, R, minL, maxR);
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

    // In Alpha mode the row's pixels between full runs are put together
    // by their shades' alphas, from shadeFrom_ to shadeTo_ - 1 (those no
    // piece touches at alpha 0, which leaves them as they are), put when
    // the next piece starts more than kGap pixels on or the row ends. A
    // full run of at least kLong pixels is filled by itself; a shorter
    // one takes the colour's own alpha, ShadeAlpha(256), as a shade.
    static constexpr int64_t kGap = 16, kLong = 16;

    // Pixels first..last of row y about to be shaded.
    void OpenShades(int64_t y, int64_t first, int64_t last)
    {
        if (shadeTo_ > shadeFrom_ && first - shadeTo_ > kGap) FlushShades(y);
        if (shadeTo_ <= shadeFrom_) shadeFrom_ = shadeTo_ = first;
        if (s_.alphas.size() < size_t(last - shadeFrom_ + 1)) s_.alphas.resize(size_t(last - shadeFrom_ + 1));
        // The pixels since the last ones opened (the row's pieces come in
        // order), left as they are.
        std::memset(s_.alphas.data() + (shadeTo_ - shadeFrom_), 0, size_t(first - shadeTo_));
        shadeTo_ = last + 1;
    }
    void FlushShades(int64_t y)
    {
        if (shadeTo_ > shadeFrom_)
            coverage_.PutShades(y, (base_ >> 4) + shadeFrom_, s_.alphas.data(), int32_t(shadeTo_ - shadeFrom_));
        shadeFrom_ = shadeTo_;
    }
    // Full pixels a..b of row y, among those opened.
    void FullRun(int64_t y, int64_t a, int64_t b)
    {
        if (!coverage_.Shaded()) {
            coverage_.PutFull(y, (base_ >> 4) + a, (base_ >> 4) + b);
        } else if (b - a + 1 < kLong) {
            std::memset(s_.alphas.data() + (a - shadeFrom_), fullAlpha_, size_t(b - a + 1));
        } else {
            const int64_t to = shadeTo_;
            shadeTo_ = a;
            FlushShades(y);
            coverage_.PutFull(y, (base_ >> 4) + a, (base_ >> 4) + b);
            shadeFrom_ = b + 1;
            shadeTo_ = to;
        }
    }
    // Pixel p of row y, among those opened, with coverage n.
    void Pixel(int64_t y, int64_t p, int32_t n)
    {
        if (coverage_.Shaded()) s_.alphas[size_t(p - shadeFrom_)] = coverage_.ShadeAlpha(n);
        else if (n > 0) coverage_.Put(y, (base_ >> 4) + p, n);
    }

    // Pixels first..last of one piece, narrower than 2,000 pixels: those
    // left and right of its full run counted from its lanes alone, in 16
    // bits from pixel first (as CCoverage::CountBand).
    void DrawLone(int64_t y, const CRowPiece& piece)
    {
        if (coverage_.Shaded()) Lone<true>(y, piece);
        else Lone<false>(y, piece);
    }
    template <bool Shaded>
    void Lone(int64_t y, const CRowPiece& piece)
    {
        const int64_t first = piece.first, last = piece.last;
        CLanes16 l, r;
        NarrowLanes(piece.L, int32_t(16 * first), l);
        NarrowLanes(piece.R, int32_t(16 * first), r);
        const CLanes16 kStep = LUMORB_SPLAT16(16);
        CLanes16 k = {};
        // The shades in order from pixel first, through a pointer of its
        // own (the buffer's, reloaded after every byte stored otherwise).
        uint8_t* shade = Shaded ? s_.alphas.data() + (first - shadeFrom_) : nullptr;
        // Inlined into its three loops, which keep the lanes in registers.
        auto one = [&](int64_t p) __attribute__((always_inline)) {
            CLanes16 a = l - k, b = r - k;
            a = a < 0 ? 0 : a;
            a = a > 16 ? 16 : a;
            b = b < 0 ? 0 : b;
            b = b > 16 ? 16 : b;
            b -= a;
            const int32_t n = Sum16(b < 0 ? 0 : b);
            if (Shaded) *shade++ = coverage_.ShadeAlpha(n);
            else if (n > 0) coverage_.Put(y, (base_ >> 4) + p, n);
            k += kStep;
        };
        if (piece.full > piece.fullEnd) {
            for (int64_t p = first; p <= last; ++p) one(p);
            return;
        }
        for (int64_t p = first; p < piece.full; ++p) one(p);
        FullRun(y, piece.full, piece.fullEnd);
        if (Shaded) shade = s_.alphas.data() + (piece.fullEnd + 1 - shadeFrom_);
        k += kStep * int16_t(piece.fullEnd + 1 - piece.full);
        for (int64_t p = piece.fullEnd + 1; p <= last; ++p) one(p);
    }

    // Pixels first..last of the row's pieces (those touching them and no
    // other pixel of the row), each once: a run some piece covers wholly
    // is full; a pixel that a single piece touches holds that piece's
    // count; one that several touch holds their union's, by inclusion and
    // exclusion (the runs' common part on a fine row is a run again) for
    // up to 4, by bits beyond. The lanes are taken in 16 bits from a base
    // pixel at most 2,000 pixels left, as in CCoverage::CountBand.
    void DrawCluster(int64_t y, const CRowPiece* const* pieces, size_t count, int64_t first, int64_t last)
    {
        constexpr size_t kMost = 8;
        if (coverage_.Shaded()) OpenShades(y, first, last);
        if (count == 1 && last - first < 2000) {
            DrawLone(y, *pieces[0]);
            return;
        }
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
                FullRun(y, p, fullEnd);
                if (fullEnd + 1 - base >= 2000) {
                    base = fullEnd + 1;
                    narrow();
                    k = -kStep;
                } else {
                    k += kStep * int16_t(fullEnd - p);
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
            Pixel(y, p, n);
        }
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
                if (piece.convex) ConvexBounds(L, R, minL, maxL, minR, maxR);
                else Bounds(L, R, minL, maxL, minR, maxR);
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
            FlushShades(row);
        }
    }

    CCoverage& coverage_;
    CScratch& s_;
    int64_t base_;
    int32_t left_, right_;
    CRect fine_;
    uint8_t fullAlpha_;
    int64_t shadeFrom_ = 0, shadeTo_ = 0;  // the row's shades not put yet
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
