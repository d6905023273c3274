#include "draw/Stroke.h"

#include "draw/Raster.h"
#include "draw/Shapes.h"
#include "draw/detail/Span.h"
#include "draw/detail/Strokes.h"
#include "draw/detail/Trig.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace {

__extension__ typedef __int128 Int128;

struct CVec {
    double x, y;
};

// round(v), halves away from 0, clamped to int32. Without a call to
// std::round (not inlined on baseline x86-64): once clamped, v's
// truncation t fits int64 and v - t is exact (both lie within 2^31, and
// v's fraction needs no more bits than v has), so the half decides
// exactly.
int32_t Round(double v)
{
    if (std::isnan(v)) return 0;
    const double c = std::clamp(v, -2147483648.0, 2147483647.0);
    int64_t t = int64_t(c);
    const double f = c - double(t);
    t += f >= 0.5 ? 1 : f <= -0.5 ? -1 : 0;
    return int32_t(t);
}

// Puts each corner of a piece into the outline, rounded as Stroke.h states.
void Put(COutline& outline, CVec c) { outline.Put({Round(c.x), Round(c.y)}); }
void Piece(COutline& outline, std::initializer_list<CVec> corners)
{
    for (const CVec& c : corners) Put(outline, c);
    outline.End(true);
}

// The discs of radius h as Stroke.h states their polygon: the corners'
// cosines and sines, the same for every disc of a stroke, found once.
class CDiscs {
public:
    explicit CDiscs(double h) : h_(h) { unit_.clear(); }
    // The disc about p.
    void Put(COutline& outline, CVec p)
    {
        if (unit_.empty()) Prepare();
        for (const CVec& u : unit_) ::Put(outline, {p.x + h_ * u.x, p.y + h_ * u.y});
        outline.End(true);
    }

private:
    void Prepare()
    {
        const int n = CircleSides(h_);
        unit_.resize(size_t(n));
        for (int k = 0; k < n; ++k) SinCos(2 * std::numbers::pi * k / n, unit_[size_t(k)].y, unit_[size_t(k)].x);
    }

    double h_;
    // Storage kept for the thread's next stroke.
    static thread_local std::vector<CVec> unit_;
};
thread_local std::vector<CVec> CDiscs::unit_;

// The runs of an outer shape minus an inner one: the inner runs are kept
// by row first, then each outer run goes to the sink with the inner run of
// its row cut out (each shape holds one run a row).
struct CRing {
    struct CRun {
        int64_t xa = 1, xb = 0;  // empty
    };
    int64_t top = 0;
    std::vector<CRun> inner;
    SpanSink sink = nullptr;
    void* context = nullptr;

    static void Keep(void* self, int64_t y, int64_t xa, int64_t xb)
    {
        CRing& ring = *static_cast<CRing*>(self);
        ring.inner[size_t(y - ring.top)] = {xa, xb};
    }
    static void Cut(void* self, int64_t y, int64_t xa, int64_t xb)
    {
        const CRing& ring = *static_cast<CRing*>(self);
        const CRun in = ring.inner[size_t(y - ring.top)];
        if (in.xa > in.xb || in.xb < xa || in.xa > xb) {
            ring.sink(ring.context, y, xa, xb);
            return;
        }
        if (xa < in.xa) ring.sink(ring.context, y, xa, in.xa - 1);
        if (in.xb < xb) ring.sink(ring.context, y, in.xb + 1, xb);
    }
};

// Visible rows top..bottom (inclusive) of a shape, as the rows of a ring.
CRect RingRows(const CRect& visible, int64_t top, int64_t bottom)
{
    CRect r = visible;
    r.y0 = int32_t(std::max<int64_t>(visible.y0, top));
    r.y1 = int32_t(std::min<int64_t>(visible.y1, bottom + 1));
    return r;
}

// Draws runs into a view, the colour and mode made ready once per call.
struct CPaint {
    CColor* pixels;
    int64_t width;
    CSpanFill fill;

    CPaint(const CView& view, CColor color, BlendMode mode) : pixels(view.pixels), width(view.width), fill(color, mode)
    {
    }
    static void Run(void* self, int64_t y, int64_t xa, int64_t xb)
    {
        const CPaint& p = *static_cast<CPaint*>(self);
        p.fill(p.pixels + y * p.width + xa, int32_t(xb - xa + 1));
    }
};

}  // namespace

void COutline::End(bool turn)
{
    const size_t start = ends_.empty() ? 0 : ends_.back();
    const std::span<CPoint> piece(points_.data() + start, points_.size() - start);
    if (turn) {
        // Twice the signed area (products of int32 values, summed in 128
        // bits).
        Int128 area = 0;
        for (size_t i = 0; i < piece.size(); ++i) {
            const CPoint p = piece[i], q = piece[i + 1 < piece.size() ? i + 1 : 0];
            area += Int128(p.x) * q.y - Int128(q.x) * p.y;
        }
        if (area == 0) {
            points_.resize(start);
            return;
        }
        if (area < 0) std::reverse(piece.begin(), piece.end());
    }
    ends_.push_back(points_.size());
}

COutline& ThreadOutline()
{
    thread_local COutline outline;
    return outline;
}

void StrokeOutline(std::span<const CPoint> points, const CStroke& stroke, const CRect& keep, COutline& outline)
{
    outline.Clear();
    if (stroke.width < 1) return;
    // The distinct points, in storage kept for the thread's next stroke.
    thread_local std::vector<CVec> p;
    p.clear();
    for (const CPoint q : points)
        if (p.empty() || q.x != p.back().x || q.y != p.back().y) p.push_back({double(q.x), double(q.y)});
    if (p.size() < 2) return;
    const double h = stroke.width / 2.0;
    CDiscs discs(h);
    // Whether a piece whose corners lie within margin of the box lo..hi
    // before rounding (so within margin + 1/2 after it) is wholly left of,
    // right of, above or below keep; such a piece is not built. A
    // segment's corners lie within h sqrt(2) of its ends (square caps
    // included), a disc's or bevel's within h of its centre, a miter's tip
    // within miterLimit h (an infinite limit never lets its joins go).
    auto outside = [&](CVec lo, CVec hi, double margin) {
        margin += 1;
        return hi.x + margin <= keep.x0 || lo.x - margin >= keep.x1 || hi.y + margin <= keep.y0 ||
               lo.y - margin >= keep.y1;
    };
    const double segmentMargin = 1.5 * h;
    const double joinMargin = (stroke.join == LineJoin::Miter && stroke.miterLimit > 1 ? stroke.miterLimit : 1) * 1.5 * h;
    auto unit = [](CVec a, CVec b) {
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
        return CVec{dx / length, dy / length};
    };
    const size_t last = p.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const CVec lo{std::min(p[i].x, p[i + 1].x), std::min(p[i].y, p[i + 1].y)};
        const CVec hi{std::max(p[i].x, p[i + 1].x), std::max(p[i].y, p[i + 1].y)};
        if (outside(lo, hi, segmentMargin)) continue;
        const CVec d = unit(p[i], p[i + 1]), n{-d.y * h, d.x * h};
        CVec a = p[i], b = p[i + 1];
        if (stroke.cap == LineCap::Square) {
            if (i == 0) a = {a.x - d.x * h, a.y - d.y * h};
            if (i + 1 == last) b = {b.x + d.x * h, b.y + d.y * h};
        }
        Piece(outline, {{a.x + n.x, a.y + n.y}, {a.x - n.x, a.y - n.y}, {b.x - n.x, b.y - n.y}, {b.x + n.x, b.y + n.y}});
    }
    if (stroke.cap == LineCap::Round) {
        if (!outside(p[0], p[0], h)) discs.Put(outline, p[0]);
        if (!outside(p[last], p[last], h)) discs.Put(outline, p[last]);
    }
    for (size_t i = 1; i < last; ++i) {
        if (outside(p[i], p[i], joinMargin)) continue;
        const CVec before = unit(p[i - 1], p[i]), after = unit(p[i], p[i + 1]);
        const double cross = before.x * after.y - before.y * after.x;
        const double dot = before.x * after.x + before.y * after.y;
        if (cross == 0 && dot > 0) continue;  // straight on
        if (stroke.join == LineJoin::Round) {
            discs.Put(outline, p[i]);
            continue;
        }
        const double o = cross > 0 ? -1 : 1;
        const CVec nb{-before.y * h * o, before.x * h * o}, na{-after.y * h * o, after.x * h * o};
        const CVec c = p[i], eb{c.x + nb.x, c.y + nb.y}, ea{c.x + na.x, c.y + na.y};
        // The outer edges meet at c + (nb + na) / (1 + cos), cos the cosine
        // of the turn, at (h / cos(half the turn's supplement)) from c.
        const double cosTurn = dot;
        if (stroke.join == LineJoin::Miter && 1 + cosTurn > 0 &&
            std::sqrt(2 / (1 + cosTurn)) <= stroke.miterLimit) {
            const CVec tip{c.x + (nb.x + na.x) / (1 + cosTurn), c.y + (nb.y + na.y) / (1 + cosTurn)};
            Piece(outline, {c, eb, tip, ea});
        } else {
            Piece(outline, {c, eb, ea});
        }
    }
}

void FrameOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness, COutline& outline)
{
    outline.Clear();
    if (thickness < 1) return;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x0 == x1 || y0 == y1) return;
    for (const CPoint p : {CPoint{x0, y0}, CPoint{x1, y0}, CPoint{x1, y1}, CPoint{x0, y1}}) outline.Put(p);
    outline.End(false);
    const int64_t ix0 = int64_t(x0) + thickness, iy0 = int64_t(y0) + thickness;
    const int64_t ix1 = int64_t(x1) - thickness, iy1 = int64_t(y1) - thickness;
    if (ix0 < ix1 && iy0 < iy1) {
        // The hole, wound the other way.
        const int32_t a = int32_t(ix0), b = int32_t(iy0), c = int32_t(ix1), d = int32_t(iy1);
        for (const CPoint p : {CPoint{a, b}, CPoint{a, d}, CPoint{c, d}, CPoint{c, b}}) outline.Put(p);
        outline.End(false);
    }
}

void CircleRingSpans(const CRect& visible, int32_t cx, int32_t cy, int32_t radius, int32_t thickness, SpanSink sink,
                     void* context)
{
    if (radius < 0 || thickness < 1) return;
    const CRect rows = RingRows(visible, int64_t(cy) - radius, int64_t(cy) + radius);
    if (rows.Empty()) return;
    CRing ring{rows.y0, std::vector<CRing::CRun>(size_t(rows.y1 - rows.y0)), sink, context};
    if (int64_t(radius) - thickness >= 0) CircleSpans(rows, cx, cy, radius - thickness, CRing::Keep, &ring);
    CircleSpans(rows, cx, cy, radius, CRing::Cut, &ring);
}

void EllipseRingSpans(const CRect& visible, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                      SpanSink sink, void* context)
{
    if (thickness < 1) return;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    const CRect rows = RingRows(visible, y0, y1);
    if (rows.Empty()) return;
    CRing ring{rows.y0, std::vector<CRing::CRun>(size_t(rows.y1 - rows.y0)), sink, context};
    const int64_t ix0 = int64_t(x0) + thickness, iy0 = int64_t(y0) + thickness;
    const int64_t ix1 = int64_t(x1) - thickness, iy1 = int64_t(y1) - thickness;
    if (ix0 <= ix1 && iy0 <= iy1)
        EllipseSpans(rows, int32_t(ix0), int32_t(iy0), int32_t(ix1), int32_t(iy1), CRing::Keep, &ring);
    EllipseSpans(rows, x0, y0, x1, y1, CRing::Cut, &ring);
}

void DrawThickPolyline(const CView& view, std::span<const CPoint> points, const CStroke& stroke, CColor color,
                       BlendMode mode)
{
    COutline& outline = ThreadOutline();
    StrokeOutline(points, stroke, view.Visible(), outline);
    FillContours(view, outline.Contours(), color, mode);
}

void DrawThickLine(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CStroke& stroke,
                   CColor color, BlendMode mode)
{
    const CPoint points[2] = {{x0, y0}, {x1, y1}};
    DrawThickPolyline(view, points, stroke, color, mode);
}

void DrawThickRect(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                   CColor color, BlendMode mode)
{
    COutline& outline = ThreadOutline();
    FrameOutline(x0, y0, x1, y1, thickness, outline);
    FillContours(view, outline.Contours(), color, mode);
}

void DrawThickCircle(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t thickness, CColor color,
                     BlendMode mode)
{
    CPaint paint(view, color, mode);
    CircleRingSpans(view.Visible(), cx, cy, radius, thickness, CPaint::Run, &paint);
}

void DrawThickEllipse(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                      CColor color, BlendMode mode)
{
    CPaint paint(view, color, mode);
    EllipseRingSpans(view.Visible(), x0, y0, x1, y1, thickness, CPaint::Run, &paint);
}
