#include "math/Geometry.h"

#include <algorithm>

namespace {

// ---- exact arithmetic for whole numbers ----------------------------------------
//
// Differences of int32 coordinates need 33 bits and their products 66, so
// the whole-number tests compute in 128-bit two's complement made of two
// uint64 halves.

struct Wide {
    uint64_t hi;
    uint64_t lo;
};

// The full product of two unsigned 64-bit numbers, from 32-bit halves.
Wide MulUnsigned(uint64_t a, uint64_t b)
{
    const uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (p00 & 0xFFFFFFFFu) | (middle << 32)};
}

Wide Negate(Wide w)
{
    const uint64_t lo = ~w.lo + 1;
    return {~w.hi + (lo == 0 ? 1u : 0u), lo};
}

// a * b for |a|, |b| < 2^63.
Wide Mul(int64_t a, int64_t b)
{
    const Wide m = MulUnsigned(a < 0 ? 0 - uint64_t(a) : uint64_t(a), b < 0 ? 0 - uint64_t(b) : uint64_t(b));
    return (a < 0) != (b < 0) ? Negate(m) : m;
}

Wide Add(Wide a, Wide b)
{
    const uint64_t lo = a.lo + b.lo;
    return {a.hi + b.hi + (lo < a.lo ? 1u : 0u), lo};
}

Wide Sub(Wide a, Wide b) { return Add(a, Negate(b)); }

int Sign(Wide w)
{
    if (int64_t(w.hi) < 0) return -1;
    return (w.hi | w.lo) != 0 ? 1 : 0;
}

bool UnsignedLessEqual(Wide a, Wide b) { return a.hi < b.hi || (a.hi == b.hi && a.lo <= b.lo); }

// ---- the two forms' primitives, overloaded ----------------------------------------

// b - a and c - a, the two arms from a, in int64 (33 bits each) or double.
struct WholeArms {
    int64_t bx, by, cx, cy;
};

WholeArms Arms(CPoint a, CPoint b, CPoint c)
{
    return {int64_t(b.x) - a.x, int64_t(b.y) - a.y, int64_t(c.x) - a.x, int64_t(c.y) - a.y};
}

struct FloatArms {
    double bx, by, cx, cy;
};

FloatArms Arms(const CVector2& a, const CVector2& b, const CVector2& c)
{
    return {double(b.x) - a.x, double(b.y) - a.y, double(c.x) - a.x, double(c.y) - a.y};
}

int SignOf(double v) { return (v > 0.0) - (v < 0.0); }

// The sign of (b - a) x (c - a): which side of the line ab c lies on.
int Orient(CPoint a, CPoint b, CPoint c)
{
    const WholeArms m = Arms(a, b, c);
    return Sign(Sub(Mul(m.bx, m.cy), Mul(m.by, m.cx)));
}

int Orient(const CVector2& a, const CVector2& b, const CVector2& c)
{
    const FloatArms m = Arms(a, b, c);
    return SignOf(m.bx * m.cy - m.by * m.cx);
}

// The sign of (b - a) . (c - a): whether c projects beyond a towards b.
int DotSign(CPoint a, CPoint b, CPoint c)
{
    const WholeArms m = Arms(a, b, c);
    return Sign(Add(Mul(m.bx, m.cx), Mul(m.by, m.cy)));
}

int DotSign(const CVector2& a, const CVector2& b, const CVector2& c)
{
    const FloatArms m = Arms(a, b, c);
    return SignOf(m.bx * m.cx + m.by * m.cy);
}

// |p - q|^2 <= r^2, for 0 <= r < 2^33.
bool Within(CPoint p, CPoint q, int64_t r)
{
    const int64_t dx = int64_t(p.x) - q.x, dy = int64_t(p.y) - q.y;
    return Sign(Sub(Add(Mul(dx, dx), Mul(dy, dy)), Mul(r, r))) <= 0;
}

bool Within(const CVector2& p, const CVector2& q, double r)
{
    const double dx = double(p.x) - q.x, dy = double(p.y) - q.y;
    return dx * dx + dy * dy <= r * r;
}

// ((b - a) x (c - a))^2 <= r^2 * |b - a|^2: c within r of the line ab.
// |cross| < 2^65, r^2 < 2^62 and |b - a|^2 < 2^65, so a cross of 2^64 or
// more is too far, and below that both sides fit 128 bits unsigned.
bool LineWithin(CPoint a, CPoint b, CPoint c, int32_t r)
{
    const WholeArms m = Arms(a, b, c);
    Wide cross = Sub(Mul(m.bx, m.cy), Mul(m.by, m.cx));
    if (Sign(cross) < 0) cross = Negate(cross);
    if (cross.hi != 0) return false;
    const Wide crossSquared = MulUnsigned(cross.lo, cross.lo);
    const uint64_t rSquared = uint64_t(int64_t(r) * r);
    const Wide lengthSquared = Add(Mul(m.bx, m.bx), Mul(m.by, m.by));
    Wide bound = MulUnsigned(lengthSquared.lo, rSquared);
    bound.hi += lengthSquared.hi * rSquared;
    return UnsignedLessEqual(crossSquared, bound);
}

bool LineWithin(const CVector2& a, const CVector2& b, const CVector2& c, float r)
{
    const FloatArms m = Arms(a, b, c);
    const double cross = m.bx * m.cy - m.by * m.cx;
    const double rr = double(r) * r;
    return cross * cross <= rr * (m.bx * m.bx + m.by * m.by);
}

bool NegativeRadius(int32_t r) { return r < 0; }
bool NegativeRadius(float r) { return !(r >= 0.0f); }

// ---- the tests, written once for both forms --------------------------------------

// p within the bounding box of a and b (so, when on line ab, on the segment).
template <class P>
bool InBox(const P& p, const P& a, const P& b)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}

template <class P>
bool OnSegment(const P& p, const P& a, const P& b)
{
    return Orient(a, b, p) == 0 && InBox(p, a, b);
}

template <class P>
bool TriangleHas(const P& p, const P& a, const P& b, const P& c)
{
    const int s = Orient(a, b, c);
    if (s == 0) return OnSegment(p, a, b) || OnSegment(p, b, c) || OnSegment(p, c, a);
    return Orient(a, b, p) * s >= 0 && Orient(b, c, p) * s >= 0 && Orient(c, a, p) * s >= 0;
}

// Edges first, then the winding number counted over the edges that cross
// the row of p (upwards ones with p on their left, downwards ones with p
// on their right).
template <class P>
bool PolygonHas(const P& p, std::span<const P> points)
{
    int64_t winding = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const P& a = points[i];
        const P& b = points[i + 1 < points.size() ? i + 1 : 0];
        const int side = Orient(a, b, p);
        if (side == 0 && InBox(p, a, b)) return true;
        if (a.y <= p.y) {
            if (p.y < b.y && side > 0) ++winding;
        } else if (b.y <= p.y && side < 0) {
            --winding;
        }
    }
    return winding != 0;
}

// The orientations of the ends of each segment against the other's line.
template <class P>
struct Crossing {
    int abc, abd, cda, cdb;

    Crossing(const P& a, const P& b, const P& c, const P& d)
        : abc(Orient(a, b, c)), abd(Orient(a, b, d)), cda(Orient(c, d, a)), cdb(Orient(c, d, b))
    {
    }
    bool Proper() const { return abc * abd < 0 && cda * cdb < 0; }
};

template <class P>
bool SegmentsMeet(const P& a, const P& b, const P& c, const P& d)
{
    const Crossing<P> k(a, b, c, d);
    return k.Proper() || (k.cda == 0 && InBox(a, c, d)) || (k.cdb == 0 && InBox(b, c, d)) ||
           (k.abc == 0 && InBox(c, a, b)) || (k.abd == 0 && InBox(d, a, b));
}

template <class P, class R>
bool SegmentCircle(const P& a, const P& b, const P& centre, R radius)
{
    if (NegativeRadius(radius)) return false;
    if (DotSign(a, b, centre) <= 0) return Within(centre, a, radius);
    if (DotSign(b, a, centre) <= 0) return Within(centre, b, radius);
    return LineWithin(a, b, centre, radius);
}

}  // namespace

bool PointInCircle(CPoint p, CPoint centre, int32_t radius)
{
    return !NegativeRadius(radius) && Within(p, centre, radius);
}

bool PointInCircle(const CVector2& p, const CVector2& centre, float radius)
{
    return !NegativeRadius(radius) && Within(p, centre, radius);
}

bool PointInTriangle(CPoint p, CPoint a, CPoint b, CPoint c) { return TriangleHas(p, a, b, c); }

bool PointInTriangle(const CVector2& p, const CVector2& a, const CVector2& b, const CVector2& c)
{
    return TriangleHas(p, a, b, c);
}

bool PointInPolygon(CPoint p, std::span<const CPoint> points) { return PolygonHas(p, points); }

bool PointInPolygon(const CVector2& p, std::span<const CVector2> points) { return PolygonHas(p, points); }

bool CirclesOverlap(CPoint a, int32_t ra, CPoint b, int32_t rb)
{
    return !NegativeRadius(ra) && !NegativeRadius(rb) && Within(a, b, int64_t(ra) + rb);
}

bool CirclesOverlap(const CVector2& a, float ra, const CVector2& b, float rb)
{
    return !NegativeRadius(ra) && !NegativeRadius(rb) && Within(a, b, double(ra) + rb);
}

bool CircleMeetsRect(CPoint centre, int32_t radius, const CRect& r)
{
    if (NegativeRadius(radius) || r.Empty()) return false;
    const CPoint nearest{std::clamp(centre.x, r.x0, r.x1 - 1), std::clamp(centre.y, r.y0, r.y1 - 1)};
    return Within(centre, nearest, radius);
}

bool CircleMeetsRect(const CVector2& centre, float radius, const CRectF& r)
{
    if (NegativeRadius(radius) || r.Empty()) return false;
    const CVector2 nearest{std::clamp(centre.x, r.x0, r.x1), std::clamp(centre.y, r.y0, r.y1)};
    return Within(centre, nearest, radius);
}

bool SegmentsIntersect(CPoint a, CPoint b, CPoint c, CPoint d) { return SegmentsMeet(a, b, c, d); }

bool SegmentsIntersect(const CVector2& a, const CVector2& b, const CVector2& c, const CVector2& d)
{
    return SegmentsMeet(a, b, c, d);
}

std::optional<CVector2> SegmentIntersection(const CVector2& a, const CVector2& b, const CVector2& c,
                                            const CVector2& d)
{
    const Crossing<CVector2> k(a, b, c, d);
    if (k.cda == 0 && InBox(a, c, d)) return a;
    if (k.cdb == 0 && InBox(b, c, d)) return b;
    if (k.abc == 0 && InBox(c, a, b)) return c;
    if (k.abd == 0 && InBox(d, a, b)) return d;
    if (!k.Proper()) return std::nullopt;
    // e = b - a and g = c - a, f = d - c.
    const FloatArms m = Arms(a, b, c);
    const double fx = double(d.x) - c.x, fy = double(d.y) - c.y;
    const double t = (m.cx * fy - m.cy * fx) / (m.bx * fy - m.by * fx);
    return CVector2{float(a.x + t * m.bx), float(a.y + t * m.by)};
}

bool SegmentMeetsCircle(CPoint a, CPoint b, CPoint centre, int32_t radius)
{
    return SegmentCircle(a, b, centre, radius);
}

bool SegmentMeetsCircle(const CVector2& a, const CVector2& b, const CVector2& centre, float radius)
{
    return SegmentCircle(a, b, centre, radius);
}
