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

// round(v), halves away from 0, clamped to int32.
int32_t Round(double v)
{
    if (std::isnan(v)) return 0;
    return int32_t(std::round(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// The pieces of a stroke, each a polygon in one winding order, joined into
// one list: the first piece, back to its first point, then each further
// piece and back to the first piece's first point; the edges there and
// back cancel under the non-zero rule.
class COutline {
public:
    void Add(std::initializer_list<CVec> corners) { Add(std::vector<CVec>(corners)); }
    void Add(const std::vector<CVec>& corners)
    {
        std::vector<CPoint> piece;
        piece.reserve(corners.size());
        for (const CVec& c : corners) piece.push_back({Round(c.x), Round(c.y)});
        // Twice the signed area (products of int32 values, summed in 128
        // bits).
        Int128 area = 0;
        for (size_t i = 0; i < piece.size(); ++i) {
            const CPoint p = piece[i], q = piece[(i + 1) % piece.size()];
            area += Int128(p.x) * q.y - Int128(q.x) * p.y;
        }
        if (area == 0) return;
        if (area < 0) std::reverse(piece.begin(), piece.end());
        if (points_.empty()) {
            points_ = piece;
            points_.push_back(piece[0]);
            return;
        }
        const CPoint home = points_[0];
        points_.insert(points_.end(), piece.begin(), piece.end());
        points_.push_back(piece[0]);
        points_.push_back(home);
    }
    std::vector<CPoint> Take() { return std::move(points_); }

private:
    std::vector<CPoint> points_;
};

// The disc of radius h about p as Stroke.h states its polygon.
std::vector<CVec> Disc(CVec p, double h)
{
    int n = 8;
    while (n < 1024) {
        double s, c;
        SinCos(std::numbers::pi / n, s, c);
        if (h * (1 - c) <= 0.25) break;
        n *= 2;
    }
    std::vector<CVec> corners(size_t(n), CVec{});
    for (int k = 0; k < n; ++k) {
        double s, c;
        SinCos(2 * std::numbers::pi * k / n, s, c);
        corners[size_t(k)] = {p.x + h * c, p.y + h * s};
    }
    return corners;
}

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

std::vector<CPoint> StrokeOutline(std::span<const CPoint> points, const CStroke& stroke)
{
    if (stroke.width < 1) return {};
    std::vector<CVec> p;
    for (const CPoint q : points)
        if (p.empty() || q.x != p.back().x || q.y != p.back().y) p.push_back({double(q.x), double(q.y)});
    if (p.size() < 2) return {};
    const double h = stroke.width / 2.0;
    auto unit = [](CVec a, CVec b) {
        const double dx = b.x - a.x, dy = b.y - a.y, length = std::sqrt(dx * dx + dy * dy);
        return CVec{dx / length, dy / length};
    };
    COutline outline;
    const size_t last = p.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const CVec d = unit(p[i], p[i + 1]), n{-d.y * h, d.x * h};
        CVec a = p[i], b = p[i + 1];
        if (stroke.cap == LineCap::Square) {
            if (i == 0) a = {a.x - d.x * h, a.y - d.y * h};
            if (i + 1 == last) b = {b.x + d.x * h, b.y + d.y * h};
        }
        outline.Add({{a.x + n.x, a.y + n.y}, {a.x - n.x, a.y - n.y}, {b.x - n.x, b.y - n.y}, {b.x + n.x, b.y + n.y}});
    }
    if (stroke.cap == LineCap::Round) {
        outline.Add(Disc(p[0], h));
        outline.Add(Disc(p[last], h));
    }
    for (size_t i = 1; i < last; ++i) {
        const CVec before = unit(p[i - 1], p[i]), after = unit(p[i], p[i + 1]);
        const double cross = before.x * after.y - before.y * after.x;
        const double dot = before.x * after.x + before.y * after.y;
        if (cross == 0 && dot > 0) continue;  // straight on
        if (stroke.join == LineJoin::Round) {
            outline.Add(Disc(p[i], h));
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
            outline.Add({c, eb, tip, ea});
        } else {
            outline.Add({c, eb, ea});
        }
    }
    return outline.Take();
}

std::vector<CPoint> FrameOutline(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness)
{
    if (thickness < 1) return {};
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x0 == x1 || y0 == y1) return {};
    std::vector<CPoint> points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    const int64_t ix0 = int64_t(x0) + thickness, iy0 = int64_t(y0) + thickness;
    const int64_t ix1 = int64_t(x1) - thickness, iy1 = int64_t(y1) - thickness;
    if (ix0 < ix1 && iy0 < iy1) {
        // The hole, wound the other way, and back.
        const CPoint hole[] = {{int32_t(ix0), int32_t(iy0)}, {int32_t(ix0), int32_t(iy1)}, {int32_t(ix1), int32_t(iy1)},
                               {int32_t(ix1), int32_t(iy0)}, {int32_t(ix0), int32_t(iy0)}, {x0, y0}};
        points.insert(points.end(), std::begin(hole), std::end(hole));
    }
    return points;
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
    FillPolygon(view, StrokeOutline(points, stroke), color, mode);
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
    FillPolygon(view, FrameOutline(x0, y0, x1, y1, thickness), color, mode);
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
