/*
 * Builds the outlines of regular polygons, rounded rectangles, pies, arcs and rings as lists of
 * integer points, then fills or strokes them. A shape function calls one builder and passes its
 * list on; the Smooth versions differ only in the routine that receives it. Points on circles are
 * computed in double by CCircle and rounded in CPoints::Add, after any turn. The builders return
 * an empty list for input they refuse, such as an angle that is not finite, and closed strokes
 * then end in Closed without drawing.
 */
#include "draw/MoreShapes.h"

#include "draw/Shapes.h"
#include "draw/Smooth.h"
#include "draw/detail/Trig.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int32_t kMaxSides = 1024;

// round(v), halves away from 0, clamped to int32; NaN gives 0.
int32_t Nearest(double v)
{
    // Tested first, since clamp lets NaN through and converting NaN to int32_t is undefined.
    if (std::isnan(v)) return 0;
    return int32_t(std::round(std::clamp(v, -2147483648.0, 2147483647.0)));
}

// Sides(r) of MoreShapes.h: the framework's circles' corner count.
int32_t Sides(double r) { return CircleSides(r); }

// A point list built from unrounded points, each turned (when a turn is
// set) and rounded as it is added.
struct CPoints {
    std::vector<CPoint> list;
    bool turned = false;
    // Sine and cosine of the turn and the centre it goes about; read only when turned is set.
    double s = 0, c = 1, mx = 0, my = 0;

    void Add(double x, double y)
    {
        // The turn works on the unrounded point, so rounding happens once. With s 1 and c 0, a
        // point 1 right of the centre lands 1 below it, y growing downwards.
        if (turned) {
            const double dx = x - mx, dy = y - my;
            x = mx + (c * dx - s * dy);
            y = my + (s * dx + c * dy);
        }
        list.push_back({Nearest(x), Nearest(y)});
    }
};

// The circle of radius r about (cx, cy) as MoreShapes.h states its points.
struct CCircle {
    double cx, cy, r;
    void Add(double t, CPoints& out) const
    {
        double s, c;
        SinCos(t, s, c);
        out.Add(cx + r * c, cy + r * s);
    }
    // The arc's n + 1 points, or for a full turn the Sides(r) corners and,
    // when closed, corner 0 again.
    void Arc(double start, double sweep, CPoints& out, bool closed = false) const
    {
        // A sweep of a full turn or more becomes exactly one turn, so its corners do not overlap.
        // k stops short of n, because k = n would be corner 0 again.
        if (std::fabs(sweep) >= kTwoPi) {
            const int32_t n = Sides(r);
            const size_t first = out.list.size();
            for (int32_t k = 0; k < n; ++k) Add(start + kTwoPi * k / n, out);
            if (closed) out.list.push_back(out.list[first]);
            return;
        }
        // The share of the full circle's sides, rounded up: with 32 sides a quarter turn gets 8
        // segments and 9 points. At least one segment remains for a tiny sweep.
        const int32_t n = std::max(1, int32_t(std::ceil(Sides(r) * std::fabs(sweep) / kTwoPi)));
        for (int32_t k = 0; k <= n; ++k) Add(start + sweep * k / n, out);
    }
};

bool Finite(double a, double b = 0) { return std::isfinite(a) && std::isfinite(b); }

// The closed outline of points: the list with its first two points added
// again, drawn with Butt caps so that every corner gets the join.
template <class Draw>
void Closed(std::span<const CPoint> points, const CStroke& stroke, Draw draw)
{
    // Also stops the empty list of a refused shape before points[0] and points[1] are read.
    if (points.size() < 2) return;
    std::vector<CPoint> list(points.begin(), points.end());
    // A, B, C becomes A, B, C, A, B: the corner at A now lies inside the list and gets a join, and
    // both butt ends fall on the repeated side A-B.
    list.push_back(points[0]);
    list.push_back(points[1]);
    CStroke butt = stroke;
    butt.cap = LineCap::Butt;
    draw(list, butt);
}

std::vector<CPoint> RegularPolygon(int32_t cx, int32_t cy, int32_t radius, int32_t sides, double angle)
{
    CPoints points;
    if (sides < 3 || radius < 1 || !Finite(angle)) return {};
    // Larger counts are drawn with kMaxSides corners, not refused.
    sides = std::min(sides, kMaxSides);
    points.list.reserve(size_t(sides));
    const CCircle circle{double(cx), double(cy), double(radius)};
    // Corner 0 lies at angle. Four sides of radius 10 about (0, 0) at angle 0 give (10, 0), (0,
    // 10), (-10, 0) and (0, -10).
    for (int32_t k = 0; k < sides; ++k) circle.Add(angle + kTwoPi * k / sides, points);
    return std::move(points.list);
}

std::vector<CPoint> RoundedRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius, double angle)
{
    // Any two opposite corners will do; the code below needs left < right and top < bottom.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (x0 == x1 || y0 == y1 || radius < 0 || !Finite(angle)) return {};
    // Taken as doubles so that the widths and sums below cannot overflow int32_t.
    const double left = x0, top = y0, right = x1, bottom = y1;
    CPoints points;
    if (angle != 0) {
        points.turned = true;
        SinCos(angle, points.s, points.c);
        // The centre may lie on a half: edges 0 and 5 turn about 2.5.
        points.mx = (left + right) / 2;
        points.my = (top + bottom) / 2;
    }
    // At most half the shorter side, so neighbouring corner arcs can meet but not cross: a 10 by
    // 40 rectangle with radius 8 gets 5.
    const double r = std::min({double(radius), (right - left) / 2, (bottom - top) / 2});
    if (r == 0) {
        points.Add(left, top);
        points.Add(right, top);
        points.Add(right, bottom);
        points.Add(left, bottom);
        return std::move(points.list);
    }
    const double half = std::numbers::pi / 2;
    const CCircle corners[] = {
        {left + r, top + r, r}, {right - r, top + r, r}, {right - r, bottom - r, r}, {left + r, bottom - r, r}};
    // The quarter arcs run from top left through top right and bottom right to bottom left, each
    // starting where the straight side before it ends. Those sides need no points of their own.
    const double starts[] = {2 * half, 3 * half, 0, half};
    // Steps per quarter: 32 sides give 8, so 9 points a corner and 36 in all. It must be at least
    // 1, as the loop divides by n.
    const int32_t n = Sides(r) / 4;
    for (int i = 0; i < 4; ++i)
        for (int32_t k = 0; k <= n; ++k) corners[i].Add(starts[i] + half * k / n, points);
    return std::move(points.list);
}

std::vector<CPoint> Pie(int32_t cx, int32_t cy, int32_t radius, double start, double sweep, bool centre = true)
{
    CPoints points;
    if (radius < 1 || sweep == 0 || !Finite(start, sweep)) return {};
    // A part turn starts at the centre, which gives the outline its two straight edges. A full
    // turn leaves it out, or a cut from the rim to the centre would appear in the outline.
    if (centre && std::fabs(sweep) < kTwoPi) points.list.push_back({cx, cy});
    CCircle{double(cx), double(cy), double(radius)}.Arc(start, sweep, points);
    return std::move(points.list);
}

// The arc's points: the pie's without the centre.
std::vector<CPoint> Arc(int32_t cx, int32_t cy, int32_t radius, double start, double sweep)
{
    return Pie(cx, cy, radius, start, sweep, false);
}

std::vector<CPoint> Ring(int32_t cx, int32_t cy, int32_t inner, int32_t outer, double start, double sweep)
{
    // Without a hole the ring is a pie of the outer radius, which makes its own checks.
    if (inner < 1) return Pie(cx, cy, outer, start, sweep);
    if (inner >= outer || sweep == 0 || !Finite(start, sweep)) return {};
    // For a full ring both circles repeat corner 0. The outline goes round the outer one, crosses
    // to the inner one, goes round it backwards and returns along the same seam, leaving the hole
    // outside the fill.
    const bool full = std::fabs(sweep) >= kTwoPi;
    CPoints points;
    CCircle{double(cx), double(cy), double(outer)}.Arc(start, sweep, points, full);
    // Marks where the inner points begin, so that only they are reversed. The two arcs may have
    // different point counts.
    const size_t innerFirst = points.list.size();
    CCircle{double(cx), double(cy), double(inner)}.Arc(start, sweep, points, full);
    // The inner arc backwards (a full turn's from corner 0 back to it).
    std::reverse(points.list.begin() + ptrdiff_t(innerFirst), points.list.end());
    return std::move(points.list);
}

}  // namespace

void DrawPolygon(const CView& view, std::span<const CPoint> points, const CStroke& stroke, CColor color,
                 BlendMode mode)
{
    // The captures by reference hold because Closed calls the lambda before it returns.
    Closed(points, stroke, [&](std::span<const CPoint> list, const CStroke& s) {
        DrawThickPolyline(view, list, s, color, mode);
    });
}

void DrawPolygonSmooth(const CView& view, std::span<const CPoint> points, const CStroke& stroke, CColor color,
                       BlendMode mode)
{
    Closed(points, stroke, [&](std::span<const CPoint> list, const CStroke& s) {
        DrawPolylineSmooth(view, list, s, color, mode);
    });
}

void FillRegularPolygon(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t sides, double angle,
                        CColor color, BlendMode mode)
{
    FillPolygon(view, RegularPolygon(cx, cy, radius, sides, angle), color, mode);
}

void DrawRegularPolygon(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t sides, double angle,
                        const CStroke& stroke, CColor color, BlendMode mode)
{
    DrawPolygon(view, RegularPolygon(cx, cy, radius, sides, angle), stroke, color, mode);
}

void FillRegularPolygonSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t sides, double angle,
                              CColor color, BlendMode mode)
{
    FillPolygonSmooth(view, RegularPolygon(cx, cy, radius, sides, angle), color, mode);
}

void DrawRegularPolygonSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t sides, double angle,
                              const CStroke& stroke, CColor color, BlendMode mode)
{
    DrawPolygonSmooth(view, RegularPolygon(cx, cy, radius, sides, angle), stroke, color, mode);
}

void FillRoundedRect(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius, CColor color,
                     BlendMode mode, double angle)
{
    FillPolygon(view, RoundedRect(x0, y0, x1, y1, radius, angle), color, mode);
}

void DrawRoundedRect(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius,
                     const CStroke& stroke, CColor color, BlendMode mode, double angle)
{
    DrawPolygon(view, RoundedRect(x0, y0, x1, y1, radius, angle), stroke, color, mode);
}

void FillRoundedRectSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius,
                           CColor color, BlendMode mode, double angle)
{
    FillPolygonSmooth(view, RoundedRect(x0, y0, x1, y1, radius, angle), color, mode);
}

void DrawRoundedRectSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t radius,
                           const CStroke& stroke, CColor color, BlendMode mode, double angle)
{
    DrawPolygonSmooth(view, RoundedRect(x0, y0, x1, y1, radius, angle), stroke, color, mode);
}

void DrawArc(const CView& view, int32_t cx, int32_t cy, int32_t radius, double start, double sweep,
             const CStroke& stroke, CColor color, BlendMode mode)
{
    const std::vector<CPoint> points = Arc(cx, cy, radius, start, sweep);
    // A full turn has no ends, so it is closed and joined at corner 0; a shorter arc stays open
    // and keeps the stroke's own caps.
    if (std::fabs(sweep) >= kTwoPi) DrawPolygon(view, points, stroke, color, mode);
    else DrawThickPolyline(view, points, stroke, color, mode);
}

void DrawArcSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, double start, double sweep,
                   const CStroke& stroke, CColor color, BlendMode mode)
{
    const std::vector<CPoint> points = Arc(cx, cy, radius, start, sweep);
    // The same choice as in DrawArc, made on the sweep and not on the points, since a full turn's
    // list does not repeat corner 0.
    if (std::fabs(sweep) >= kTwoPi) DrawPolygonSmooth(view, points, stroke, color, mode);
    else DrawPolylineSmooth(view, points, stroke, color, mode);
}

void FillPie(const CView& view, int32_t cx, int32_t cy, int32_t radius, double start, double sweep, CColor color,
             BlendMode mode)
{
    FillPolygon(view, Pie(cx, cy, radius, start, sweep), color, mode);
}

void FillPieSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, double start, double sweep, CColor color,
                   BlendMode mode)
{
    FillPolygonSmooth(view, Pie(cx, cy, radius, start, sweep), color, mode);
}

void FillRing(const CView& view, int32_t cx, int32_t cy, int32_t inner, int32_t outer, double start, double sweep,
              CColor color, BlendMode mode)
{
    // One outline holds both rims, so the hole needs no second fill.
    FillPolygon(view, Ring(cx, cy, inner, outer, start, sweep), color, mode);
}

void FillRingSmooth(const CView& view, int32_t cx, int32_t cy, int32_t inner, int32_t outer, double start,
                    double sweep, CColor color, BlendMode mode)
{
    FillPolygonSmooth(view, Ring(cx, cy, inner, outer, start, sweep), color, mode);
}
