#include "draw/Shapes.h"

#include "draw/detail/PolygonRows.h"
#include "draw/detail/ShapeSpans.h"
#include "draw/detail/Span.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <vector>

// Coordinates are carried in 64 bits, where sums and differences of int32
// values and their doubles fit. The few products that can exceed 64 bits
// (a difference of 2^33 times another) are formed in 128 bits, once per
// edge or per row; the row loops themselves add and compare in 64 bits.

namespace {

__extension__ typedef unsigned __int128 UInt128;

// The visible rectangle, clipped once per call, and the writes into it, or
// the runs handed to a sink instead (ShapeSpans.h).
class CRows : public CVisibleRows {
public:
    CRows(const CView& view, CColor color, BlendMode mode)
        : CVisibleRows(view.Visible()), pixels_(view.pixels), width_(view.width), fill_(color, mode)
    {
    }
    CRows(const CRect& visible, SpanSink sink, void* context)
        : CVisibleRows(visible), pixels_(nullptr), width_(0), fill_(CColor(), BlendMode::Mask), sink_(sink),
          context_(context)
    {
    }
    // Columns xa..xb (inclusive) of visible row y.
    void Span(int64_t y, int64_t xa, int64_t xb) const
    {
        if (!Clip(xa, xb)) return;
        if (sink_ != nullptr) {
            sink_(context_, y, xa, xb);
            return;
        }
        fill_(pixels_ + ptrdiff_t(y) * width_ + xa, int32_t(xb - xa + 1));
    }

private:
    CColor* pixels_;
    ptrdiff_t width_;
    CSpanFill fill_;  // the colour and mode, made ready once per call
    SpanSink sink_ = nullptr;
    void* context_ = nullptr;
};

// floor(sqrt(n)), digit by digit in integers, from the highest power of 4
// not above n.
uint64_t ISqrt(uint64_t n)
{
    if (n == 0) return 0;
    uint64_t root = 0;
    uint64_t bit = uint64_t(1) << ((std::bit_width(n) - 1) & ~1);
    while (bit != 0) {
        if (n >= root + bit) {
            n -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

// Ellipses and circles.

// The ellipse of the box whose doubled centre is (s, t), with A, B the
// box's width and height less one (see Shapes.h): A, B < 2^32.
struct CEllipse {
    int64_t s, t;
    uint64_t a, b;
    UInt128 a2, b2;

    CEllipse(int64_t s_, int64_t t_, uint64_t a_, uint64_t b_)
        : s(s_), t(t_), a(a_), b(b_), a2(UInt128(a_) * a_), b2(UInt128(b_) * b_)
    {
    }

    // The largest |u| of the fill on row y, or -1 when the row misses the
    // box. From the row test, |u| <= 1 + floor(sqrt((B^2 - v^2) A^2 / B^2))
    // (|u| - 1 is a whole number, so flooring the quotient loses nothing);
    // from the column test at fixed v, u^2 <= A^2 (B^2 - (|v| - 1)^2) / B^2.
    // Both tests keep a run about the centre, so the larger bound, taken
    // down to u's parity (that of A) and to A, is the row's half-width.
    // The products stay below 2^128 as A, B < 2^32 and |v| <= B, and the
    // quotients below 2^64.
    int64_t HalfWidth(int64_t y) const
    {
        const int64_t vSigned = 2 * y - t;
        const uint64_t v = uint64_t(vSigned < 0 ? -vSigned : vSigned);
        if (v > b) return -1;
        if (v <= 1) return int64_t(a);
        const UInt128 v2 = UInt128(v) * v, w2 = UInt128(v - 1) * (v - 1);
        const uint64_t byRow = 1 + ISqrt(uint64_t((b2 - v2) * a2 / b2));
        const uint64_t byColumn = ISqrt(uint64_t(a2 * (b2 - w2) / b2));
        uint64_t u = std::min(a, std::max(byRow, byColumn));
        if ((u ^ a) & 1) --u;
        return int64_t(u);
    }
};

// The half-width U(y) of each row from the row above's, by integer
// steps. With v > 1 inside the box (the other rows are HalfWidth's first
// two cases), HalfWidth's two bounds are the largest u passing the row
// test and the column test at fixed v, so with
//   R = (B^2 - v^2) A^2   and   C = (B^2 - (v - 1)^2) A^2
// u <= U(y) exactly when u <= A has A's parity and
//   u <= 1  or  (u - 1)^2 B^2 <= R  or  u^2 B^2 <= C          (In below).
// In holds for every u up to U(y) and for none above it, so from any
// start of A's parity U(y) is reached by stepping u by 2: up while In
// holds two further out, then down while In fails. Rows next to each
// other differ by a step or two except near the box's top and bottom,
// where the run widens fast: past a few steps the walk restarts from an
// estimate (a floating-point square root where T is 64 bits, HalfWidth
// itself otherwise) and steps from there, so the result is exact either
// way. T holds A^2 B^2 and every product of the test: 64 bits
// when A B < 2^32, 128 otherwise, chosen once per shape. A circle's box
// is square (A = B), and dividing both sides of each test by A^2 = B^2
// leaves (u - 1)^2 <= B^2 - v^2 and u^2 <= B^2 - (v - 1)^2, in 64 bits
// for any radius (kSquare).
template <typename T, bool kSquare>
class CHalfWidths {
public:
    explicit CHalfWidths(const CEllipse& e)
        : e_(e), b2_(T(e.b) * e.b), scaleA_(kSquare ? T(1) : T(e.a) * e.a), scaleB_(kSquare ? T(1) : b2_)
    {
    }

    // U(y), given U of row y - 1 as near (or -1, none).
    int64_t At(int64_t y, int64_t near) const
    {
        const int64_t vSigned = 2 * y - e_.t;
        const uint64_t v = uint64_t(vSigned < 0 ? -vSigned : vSigned);
        if (v > e_.b) return -1;
        if (v <= 1) return int64_t(e_.a);
        const T r = (b2_ - T(v) * v) * scaleA_, c = (b2_ - T(v - 1) * (v - 1)) * scaleA_;
        const auto in = [&](uint64_t u) {
            return u <= 1 || T(u - 1) * (u - 1) * scaleB_ <= r || T(u) * u * scaleB_ <= c;
        };
        const uint64_t a = e_.a;
        uint64_t u = uint64_t(near);
        if (near >= 0) {
            // R and C shrink as |v| grows, and In with them, so U never
            // shrinks from the row above towards the centre row and never
            // grows past it: one direction to step in.
            constexpr int kSteps = 4;
            int steps = 0;
            if (vSigned < 0) {
                while (steps <= kSteps && u + 2 <= a && in(u + 2)) u += 2, ++steps;
            } else {
                while (steps <= kSteps && !in(u)) u -= 2, ++steps;
            }
            if (steps <= kSteps) return int64_t(u);
        }
        u = Estimate(y, r, c);
        while (u + 2 <= a && in(u + 2)) u += 2;
        while (!in(u)) u -= 2;
        return int64_t(u);
    }

private:
    // A start of A's parity near U(y), at most A.
    uint64_t Estimate(int64_t y, T r, T c) const
    {
        if constexpr (sizeof(T) == sizeof(uint64_t)) {
            const double scale = double(scaleB_);
            const double u = std::max(1 + std::sqrt(double(r) / scale), std::sqrt(double(c) / scale));
            uint64_t start = u < double(e_.a) ? uint64_t(u) : e_.a;
            if ((start ^ e_.a) & 1) start = start == 0 ? 1 : start - 1;
            return std::min(start, e_.a);
        } else {
            return uint64_t(e_.HalfWidth(y));
        }
    }

    const CEllipse& e_;
    T b2_, scaleA_, scaleB_;
};

// Draws the fill, or its outline: the fill's pixels with a 4-neighbour
// outside. On row y the fill is |u| <= U(y); a pixel of it is interior
// when it is not the row's end and the rows above and below hold it, so
// the interior is |u| <= min(U(y) - 2, U(y - 1), U(y + 1)) (all of A's
// parity; U = -1 off the box) and the outline is the rest of the row, one
// run either side, or the whole row when the interior is empty.
template <typename T, bool kSquare>
void DrawEllipseRowsIn(const CRows& rows, const CEllipse& e, bool outline, int64_t yTop, int64_t yBottom)
{
    const CHalfWidths<T, kSquare> widths(e);
    if (!outline) {
        // The fill alone: one run a row. e.s and U share A's parity, so
        // the halvings are exact.
        int64_t here = widths.At(yTop, -1);
        for (int64_t y = yTop;; ++y) {
            rows.Span(y, (e.s - here) >> 1, (e.s + here) >> 1);
            if (y == yBottom) return;
            here = widths.At(y + 1, here);
        }
    }
    int64_t above = widths.At(yTop - 1, -1), here = widths.At(yTop, above);
    for (int64_t y = yTop; y <= yBottom; ++y) {
        const int64_t below = widths.At(y + 1, here);
        const int64_t inner = std::min({here - 2, above, below});
        if (inner < 0) {
            rows.Span(y, (e.s - here) / 2, (e.s + here) / 2);
        } else {
            rows.Span(y, (e.s - here) / 2, (e.s - inner) / 2 - 1);
            rows.Span(y, (e.s + inner) / 2 + 1, (e.s + here) / 2);
        }
        above = here;
        here = below;
    }
}

void DrawEllipseRows(const CRows& rows, const CEllipse& e, bool outline)
{
    if (rows.Empty()) return;
    const int64_t bi = int64_t(e.b);
    const int64_t yTop = rows.Top((e.t - bi) / 2);
    const int64_t yBottom = rows.Bottom((e.t + bi) / 2);
    if (yTop > yBottom) return;
    if (e.a == e.b) DrawEllipseRowsIn<uint64_t, true>(rows, e, outline, yTop, yBottom);
    else if (e.a * e.b < (uint64_t(1) << 32)) DrawEllipseRowsIn<uint64_t, false>(rows, e, outline, yTop, yBottom);
    else DrawEllipseRowsIn<UInt128, false>(rows, e, outline, yTop, yBottom);
}

CEllipse BoxEllipse(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return CEllipse(int64_t(x0) + x1, int64_t(y0) + y1, uint64_t(std::abs(int64_t(x1) - x0)),
                    uint64_t(std::abs(int64_t(y1) - y0)));
}

// The circle is the ellipse of its bounding box (cx - r .. cx + r), whose
// test reduces to the midpoint circle's (see Shapes.h); A = B = 2r.
CEllipse CircleEllipse(int32_t cx, int32_t cy, int32_t radius)
{
    return CEllipse(2 * int64_t(cx), 2 * int64_t(cy), 2 * uint64_t(radius), 2 * uint64_t(radius));
}

// Triangle outlines.

// The pixels of one Bresenham line (Shapes.h, DrawTriangle) row by row,
// top to bottom: on each row it crosses, a run of columns xa..xb. With
// j = |y - y0| the row's offset along the line, pixel k of a line with
// ax >= ay lies on row offset floor((2k ay + ax) / 2ax), so row offset j
// holds k from first(j) = ceil((2j - 1) ax / 2ay) to first(j + 1) - 1;
// with ay > ax, row j holds the one pixel k = j, at column offset
// floor((2j ax + ay) / 2ay) = ceil((2j ax - ay + 1) / 2ay). Either way a
// ceiling that moves by 2ax per row, followed with CCeilSteps; j grows
// down the rows when the line runs downwards, and shrinks otherwise.
class CLineRows {
public:
    CLineRows(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
        : x0_(x0), y0_(y0), y1_(y1), sx_(x1 < x0 ? -1 : 1), sy_(y1 < y0 ? -1 : 1),
          ax_(std::abs(int64_t(x1) - x0)), ay_(std::abs(int64_t(y1) - y0))
    {
    }
    int64_t Top() const { return std::min(y0_, y1_); }
    int64_t Bottom() const { return std::max(y0_, y1_); }

    // Prepares row y, Top() <= y <= Bottom(); Next moves to row y + 1.
    void Start(int64_t y)
    {
        const int64_t j = sy_ * (y - y0_);
        if (ax_ < ay_) {
            steps_ = CCeilSteps(Int128(2 * j) * ax_ - ay_ + 1, sy_ * 2 * ax_, 2 * ay_);
        } else if (ay_ != 0) {
            // The sequence runs over the boundary that row y + 1 takes
            // from row y: first(j + 1) going down the line, first(j) up.
            const int64_t held = sy_ > 0 ? j : j + 1;
            const int64_t moving = sy_ > 0 ? j + 1 : j;
            kHeld_ = int64_t(CeilDiv(Int128(2 * held - 1) * ax_, 2 * ay_));
            steps_ = CCeilSteps(Int128(2 * moving - 1) * ax_, sy_ * 2 * ax_, 2 * ay_);
        }
    }
    // The run of the current row.
    void Run(int64_t& xa, int64_t& xb) const
    {
        int64_t ka = 0, kb = ax_;
        if (ax_ < ay_) {
            ka = kb = steps_.c;
        } else if (ay_ != 0) {
            const int64_t first = sy_ > 0 ? kHeld_ : steps_.c;
            const int64_t firstOfNext = sy_ > 0 ? steps_.c : kHeld_;
            ka = std::max<int64_t>(first, 0);
            kb = std::min(firstOfNext - 1, ax_);
        }
        xa = x0_ + sx_ * ka;
        xb = x0_ + sx_ * kb;
        if (xa > xb) std::swap(xa, xb);
    }
    void Next()
    {
        if (ax_ >= ay_) kHeld_ = steps_.c;
        steps_.Next();
    }

private:
    int64_t x0_, y0_, y1_, sx_, sy_, ax_, ay_;
    int64_t kHeld_ = 0;
    CCeilSteps steps_;
};

}  // namespace

void DrawCircle(const CView& view, int32_t cx, int32_t cy, int32_t radius, CColor color, BlendMode mode)
{
    if (radius < 0) return;
    DrawEllipseRows(CRows(view, color, mode), CircleEllipse(cx, cy, radius), true);
}

void FillCircle(const CView& view, int32_t cx, int32_t cy, int32_t radius, CColor color, BlendMode mode)
{
    if (radius < 0) return;
    DrawEllipseRows(CRows(view, color, mode), CircleEllipse(cx, cy, radius), false);
}

void DrawEllipse(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color,
                 BlendMode mode)
{
    DrawEllipseRows(CRows(view, color, mode), BoxEllipse(x0, y0, x1, y1), true);
}

void FillEllipse(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color,
                 BlendMode mode)
{
    DrawEllipseRows(CRows(view, color, mode), BoxEllipse(x0, y0, x1, y1), false);
}

// Each visible row takes the runs of the three lines that cross it and
// writes their union, so that pixels the lines share (the corners, the
// overlap near a sharp corner, a degenerate triangle's doubled line) are
// written once.
void DrawTriangle(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, CColor color, BlendMode mode)
{
    const CRows rows(view, color, mode);
    if (rows.Empty()) return;
    CLineRows lines[3] = {{x0, y0, x1, y1}, {x1, y1, x2, y2}, {x2, y2, x0, y0}};
    int64_t top[3], bottom[3];
    for (int i = 0; i < 3; ++i) {
        top[i] = rows.Top(lines[i].Top());
        bottom[i] = rows.Bottom(lines[i].Bottom());
    }
    const int64_t yTop = std::min({top[0], top[1], top[2]});
    const int64_t yBottom = std::max({bottom[0], bottom[1], bottom[2]});
    for (int64_t y = yTop; y <= yBottom; ++y) {
        struct CRun {
            int64_t xa, xb;
        } runs[3];
        int count = 0;
        for (int i = 0; i < 3; ++i) {
            if (y < top[i] || y > bottom[i]) continue;
            if (y == top[i]) lines[i].Start(y);
            else lines[i].Next();
            lines[i].Run(runs[count].xa, runs[count].xb);
            ++count;
        }
        for (int i = 1; i < count; ++i)  // at most three runs: insertion sort by start
            for (int k = i; k > 0 && runs[k].xa < runs[k - 1].xa; --k) std::swap(runs[k], runs[k - 1]);
        for (int i = 0; i < count;) {
            const int64_t xa = runs[i].xa;
            int64_t xb = runs[i].xb;
            for (++i; i < count && runs[i].xa <= xb + 1; ++i) xb = std::max(xb, runs[i].xb);
            rows.Span(y, xa, xb);
        }
    }
}

void FillTriangle(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2,
                  int32_t y2, CColor color, BlendMode mode)
{
    FillTriangleRows(CRows(view, color, mode), {x0, y0}, {x1, y1}, {x2, y2});
}

void FillPolygon(const CView& view, std::span<const CPoint> points, CColor color, BlendMode mode)
{
    if (points.size() < 3) return;
    const size_t end = points.size();
    FillContourRows(CRows(view, color, mode), {points, {&end, 1}});
}

void FillContours(const CView& view, CContours contours, CColor color, BlendMode mode)
{
    FillContourRows(CRows(view, color, mode), contours);
}

void PolygonSpans(const CRect& visible, std::span<const CPoint> points, SpanSink sink, void* context)
{
    if (points.size() < 3) return;
    const size_t end = points.size();
    FillContourRows(CRows(visible, sink, context), {points, {&end, 1}});
}


void CircleSpans(const CRect& visible, int32_t cx, int32_t cy, int32_t radius, SpanSink sink, void* context)
{
    if (radius < 0) return;
    DrawEllipseRows(CRows(visible, sink, context), CircleEllipse(cx, cy, radius), false);
}

void EllipseSpans(const CRect& visible, int32_t x0, int32_t y0, int32_t x1, int32_t y1, SpanSink sink,
                  void* context)
{
    DrawEllipseRows(CRows(visible, sink, context), BoxEllipse(x0, y0, x1, y1), false);
}
