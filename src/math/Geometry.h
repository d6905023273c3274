#pragma once

#include "../draw/CView.h"
#include "CVector2.h"

#include <optional>
#include <span>

// Hit tests for programs: points in shapes, shapes against shapes. Every
// test counts touching as meeting (a point on a boundary is inside, shapes
// that share only a boundary point overlap), except where CRect's
// half-open pixel set says otherwise.
//
// Each test comes in two forms:
// - Whole numbers: CPoint, CRect and int32 radii, exact for any int32
//   values (128-bit products made of 64-bit ones, no overflow). Points are
//   the points of the plane with those coordinates (not the pixels a
//   drawing function would fill), and a CRect stands for its pixels'
//   positions: the points (x, y) with x0 <= x < x1, y0 <= y < y1.
// - Floats: CVector2, CRectF and float radii, computed in double from the
//   float values. The sums and products are exact, and so the answer is,
//   whenever the coordinates and radii are whole numbers of magnitude up
//   to 2^24 (2^11 for SegmentMeetsCircle); otherwise a boundary case may
//   go either way by a double rounding, the same way on every platform.
// A negative radius is an empty circle: it contains and meets nothing.
// Radius 0 is the centre alone. A polygon's points may come in either
// order; a polygon, triangle or segment may be degenerate (points that
// coincide or lie on one line), and is then the points of its edges.

// A rectangle of float coordinates with closed bounds: the points
// x0 <= x <= x1, y0 <= y <= y1. Empty when x1 < x0 or y1 < y0 (or a bound
// is NaN); zero width or height is a segment or a point, not empty.
struct CRectF {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;

    // The rectangle with top-left corner (x, y) and the given size.
    static constexpr CRectF Sized(float x, float y, float width, float height)
    {
        return {x, y, x + width, y + height};
    }
    constexpr bool Empty() const { return !(x0 <= x1 && y0 <= y1); }
    friend constexpr bool operator==(const CRectF&, const CRectF&) = default;
};

// The points in both: max of the low bounds, min of the high bounds, exact;
// empty (as Empty() says) when they do not meet. Touching rectangles meet in
// a segment or a point. (For CRect, Intersect in CView.h.)
constexpr CRectF Intersect(const CRectF& a, const CRectF& b)
{
    return {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1,
            a.y1 < b.y1 ? a.y1 : b.y1};
}

// ---- points in shapes ----------------------------------------------------------

// CRect::Contains: x0 <= x < x1 and y0 <= y < y1.
constexpr bool PointInRect(CPoint p, const CRect& r) { return r.Contains(p.x, p.y); }
// x0 <= x <= x1 and y0 <= y <= y1, exact.
constexpr bool PointInRect(const CVector2& p, const CRectF& r)
{
    return r.x0 <= p.x && p.x <= r.x1 && r.y0 <= p.y && p.y <= r.y1;
}

// |p - centre|^2 <= radius^2.
bool PointInCircle(CPoint p, CPoint centre, int32_t radius);
bool PointInCircle(const CVector2& p, const CVector2& centre, float radius);

// Inside the triangle abc or on its edges; a degenerate triangle is the
// points of its three edges.
bool PointInTriangle(CPoint p, CPoint a, CPoint b, CPoint c);
bool PointInTriangle(const CVector2& p, const CVector2& a, const CVector2& b, const CVector2& c);

// On an edge of the closed polygon points[0], points[1], ..., back to
// points[0], or inside it by the non-zero winding rule (as FillPolygon,
// so a self-crossing polygon's doubly wound parts are inside). No points
// contain nothing, one point itself.
bool PointInPolygon(CPoint p, std::span<const CPoint> points);
bool PointInPolygon(const CVector2& p, std::span<const CVector2> points);

// ---- shapes against shapes ---------------------------------------------------------

// Share a pixel (a point): !Intersect(a, b).Empty(). Rectangles side by
// side (a.x1 == b.x0) share none.
constexpr bool RectsOverlap(const CRect& a, const CRect& b) { return !Intersect(a, b).Empty(); }
// Share a point, touching included: !Intersect(a, b).Empty().
constexpr bool RectsOverlap(const CRectF& a, const CRectF& b) { return !Intersect(a, b).Empty(); }

// |a - b| <= ra + rb: the discs share a point.
bool CirclesOverlap(CPoint a, int32_t ra, CPoint b, int32_t rb);
bool CirclesOverlap(const CVector2& a, float ra, const CVector2& b, float rb);

// The disc holds a point of the rectangle: the rectangle's point nearest
// the centre (the centre clamped into x0..x1 - 1, y0..y1 - 1 for CRect,
// x0..x1, y0..y1 for CRectF) is in the circle. False for an empty
// rectangle.
bool CircleMeetsRect(CPoint centre, int32_t radius, const CRect& r);
bool CircleMeetsRect(const CVector2& centre, float radius, const CRectF& r);

// The closed segments ab and cd share a point: they cross, touch, or
// overlap along one line; a segment whose ends coincide is a point.
bool SegmentsIntersect(CPoint a, CPoint b, CPoint c, CPoint d);
bool SegmentsIntersect(const CVector2& a, const CVector2& b, const CVector2& c, const CVector2& d);
// Where they meet, or nothing when SegmentsIntersect is false (the same
// test, so the two always agree). When an end of one segment lies on the
// other, it is the first of a, b, c, d that does, exactly (so segments
// that overlap along a line give one of their shared ends); otherwise the
// crossing a + t * (b - a), t = ((c - a) x (d - c)) / ((b - a) x (d - c)),
// in double, rounded to float.
std::optional<CVector2> SegmentIntersection(const CVector2& a, const CVector2& b, const CVector2& c,
                                            const CVector2& d);

// The closed segment ab has a point in the disc: its point nearest the
// centre is within radius (an end, when the centre projects beyond it;
// else |(b - a) x (centre - a)|^2 <= radius^2 * |b - a|^2).
bool SegmentMeetsCircle(CPoint a, CPoint b, CPoint centre, int32_t radius);
bool SegmentMeetsCircle(const CVector2& a, const CVector2& b, const CVector2& centre, float radius);
