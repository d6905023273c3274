#pragma once

// Internal to the framework: the polygon and triangle scanlines of
// FillPolygon and FillTriangle (Shapes.h), written once for the aliased
// fills and for the anti-aliased ones' fine rows (Smooth.h), each with its
// own writer of runs, inlined.

#include "../CView.h"
#include "ShapeSpans.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

// Coordinates are carried in 64 bits, where sums and differences of int32
// values and their doubles fit; the few products that can exceed 64 bits
// are formed in 128 bits, once per edge.
__extension__ typedef __int128 Int128;

// ceil(n / d) for d > 0 (the quotient truncates towards zero), in 64-bit
// division when both fit, which is most calls and several times quicker.
inline Int128 CeilDiv(Int128 n, Int128 d)
{
    if (n == Int128(int64_t(n)) && d == Int128(int64_t(d))) {
        const int64_t n64 = int64_t(n), d64 = int64_t(d);
        return n64 / d64 + (n64 % d64 > 0 ? 1 : 0);
    }
    const Int128 q = n / d;
    return q + (n % d > 0 ? 1 : 0);
}

// c = ceil(n / d) for n = n0, n0 + step, n0 + 2 step, ... with d > 0, one
// term per Next. With step = q * d + r (0 <= r < d) and e = c * d - n kept
// in [0, d), each step is c += q, e -= r, and one carry when e drops below
// 0: that keeps c exact in 64-bit adds. The caller ensures c fits 64 bits.
struct CCeilSteps {
    int64_t c = 0, e = 0, d = 1, q = 0, r = 0;

    CCeilSteps() = default;
    CCeilSteps(Int128 n0, int64_t step, int64_t d_) : d(d_)
    {
        const Int128 c0 = CeilDiv(n0, d);
        c = int64_t(c0);
        e = int64_t(c0 * d - n0);
        q = step / d;
        r = step % d;
        if (r < 0) {
            r += d;
            --q;
        }
    }
    // Without a branch: the carry's direction is as good as random from
    // one step to the next for most slopes.
    void Next()
    {
        e -= r;
        const int64_t borrow = e >> 63;  // -1 when e < 0, else 0
        e += d & borrow;
        c += q - borrow;
    }
};

// The visible rectangle of a scanline, clipped to once per call. A
// writer of runs derives from it and adds Span(y, xa, xb), which takes
// columns xa..xb (inclusive) of visible row y, clipped with Clip.
class CVisibleRows {
public:
    explicit CVisibleRows(const CRect& visible) : vis_(visible) {}
    bool Empty() const { return vis_.Empty(); }
    // The visible columns, x0 <= x < x1.
    int32_t Left() const { return vis_.x0; }
    int32_t Right() const { return vis_.x1; }
    // Rows first..last (inclusive) narrowed to the visible ones.
    int64_t Top(int64_t first) const { return std::max<int64_t>(first, vis_.y0); }
    int64_t Bottom(int64_t last) const { return std::min<int64_t>(last, int64_t(vis_.y1) - 1); }
    // Columns xa..xb narrowed to the visible ones; false when none is left.
    bool Clip(int64_t& xa, int64_t& xb) const
    {
        xa = std::max<int64_t>(xa, vis_.x0);
        xb = std::min<int64_t>(xb, int64_t(vis_.x1) - 1);
        return xa <= xb;
    }

private:
    CRect vis_;
};

// One non-horizontal edge, oriented downwards from (xt, yt) to (xb, yb),
// with the direction it was given in (+1 down, -1 up). On row y, yt <= y <
// yb, it crosses the centre line y + 1/2 at
//   X = xt + (xb - xt) (y + 1/2 - yt) / (yb - yt),
// and the centres x + 1/2 at or right of X are x >= c = ceil(X - 1/2)
//   = ceil(((2 xt - 1) dy + dx (2 (y - yt) + 1)) / 2dy),
// dx = xb - xt, dy = yb - yt: a ceiling that grows by 2dx per row.
struct CEdge {
    int64_t xt, yt, xb, yb;
    int dir;
    CCeilSteps cross;

    void Start(int64_t y)
    {
        const int64_t dx = xb - xt, dy = yb - yt;
        cross = CCeilSteps(Int128(2 * xt - 1) * dy + Int128(dx) * (2 * (y - yt) + 1), 2 * dx, 2 * dy);
    }
};

// An edge that crosses the current row: its crossing's ceiling, the row
// below its last, its direction, and its place in FillContourRows' table
// of edges (which a writer of rows may key its own state by).
struct CActiveEdge {
    CCeilSteps cross;
    int64_t yEnd;
    int dir;
    uint32_t id;
};

// Per-thread tables for FillContourRows, kept between calls so that a
// polygon no larger than an earlier one allocates nothing. No sink may
// draw a polygon itself (none does: they only record runs).
struct CPolygonScratch {
    std::vector<CEdge> edges;
    std::vector<CActiveEdge> active, merged;
};
inline CPolygonScratch& PolygonScratch()
{
    thread_local CPolygonScratch scratch;
    return scratch;
}

inline bool ByCrossing(const CActiveEdge& a, const CActiveEdge& b) { return a.cross.c < b.cross.c; }

// Puts the edges first..last in order of their crossings. Stepped from a
// row in order, they are nearly in order (only edges that crossed moved),
// which an insertion pass mends in about one comparison an edge; where
// many moved far (a dense tangle of edges), a full sort takes over.
inline void SortByCrossing(std::vector<CActiveEdge>::iterator first, std::vector<CActiveEdge>::iterator last)
{
    const ptrdiff_t n = last - first;
    ptrdiff_t moves = 0;
    for (ptrdiff_t i = 1; i < n; ++i)
        if (first[i].cross.c < first[i - 1].cross.c) {
            const CActiveEdge moving = first[i];
            ptrdiff_t k = i;
            for (; k > 0 && moving.cross.c < first[k - 1].cross.c; --k) first[k] = first[k - 1];
            first[k] = moving;
            moves += i - k;
            if (moves > 4 * n) {
                std::sort(first, last, ByCrossing);
                return;
            }
        }
}

// The non-zero rule by scanline: on each visible row, the crossings of the
// edges that span it, in order; pixel x's winding number is the sum of the
// directions of the crossings with c <= x (the centre at or right of the
// edge, as the nudge to the right in Shapes.h puts it), so the runs where
// the running sum is not 0 are drawn, each once. Centres lie on half rows
// and vertices on whole ones, so no edge starts or ends on a centre line.
// The edges of all contours go into one table, so a pixel's winding number
// is the sum of the contours'. A contour wholly left of the visible columns
// (no x above visible.x0) or wholly right of them (none below visible.x1)
// winds 0 around every visible centre and is left out, as are edges
// without a visible row. The edges that are left are sorted once by their
// first row; the active ones are kept in order of their crossings from row
// to row (SortByCrossing), and the edges joining on a row are sorted among
// themselves and merged in, so that many pieces starting on the rows of
// many others (a long stroke) cost a merge, not a walk each.
template <typename Rows>
void FillContourRows(const Rows& rows, CContours contours)
{
    const std::span<const CPoint> points = contours.points;
    if (rows.Empty() || points.empty()) return;
    int64_t yMin = points[0].y, yMax = points[0].y;
    for (const CPoint p : points) {
        yMin = std::min<int64_t>(yMin, p.y);
        yMax = std::max<int64_t>(yMax, p.y);
    }
    const int64_t yTop = rows.Top(yMin), yBottom = rows.Bottom(yMax - 1);
    if (yTop > yBottom) return;

    CPolygonScratch& scratch = PolygonScratch();
    std::vector<CEdge>& edges = scratch.edges;
    std::vector<CActiveEdge>& active = scratch.active;
    edges.clear();
    active.clear();
    edges.reserve(points.size());  // so that any polygon of as many points fits
    active.reserve(points.size());
    scratch.merged.reserve(points.size());
    size_t begin = 0;
    for (const size_t end : contours.ends) {
        const std::span<const CPoint> contour = points.subspan(begin, end - begin);
        begin = end;
        if (contour.empty()) continue;
        int32_t xMin = contour[0].x, xMax = contour[0].x;
        for (const CPoint p : contour) {
            xMin = std::min(xMin, p.x);
            xMax = std::max(xMax, p.x);
        }
        if (xMax <= rows.Left() || xMin >= rows.Right()) continue;
        for (size_t i = 0; i < contour.size(); ++i) {
            const CPoint p = contour[i], q = contour[i + 1 < contour.size() ? i + 1 : 0];
            // Only edges with a row among the visible ones: yt <= yBottom, yb > yTop.
            if (p.y < q.y) {
                if (p.y <= yBottom && q.y > yTop) edges.push_back({p.x, p.y, q.x, q.y, 1, {}});
            } else if (p.y > q.y) {
                if (q.y <= yBottom && p.y > yTop) edges.push_back({q.x, q.y, p.x, p.y, -1, {}});
            }
        }
    }
    std::sort(edges.begin(), edges.end(), [](const CEdge& a, const CEdge& b) { return a.yt < b.yt; });

    size_t next = 0;
    int64_t firstEnd = INT64_MAX;  // the first row below an active edge's last
    bool ordered = true;           // the active edges' crossings in order
    for (int64_t y = yTop; y <= yBottom; ++y) {
        // Edges that ended above this row leave, those that begin on it (or
        // above the first visible row) join, in their places by crossing.
        if (y >= firstEnd) {
            size_t kept = 0;
            firstEnd = INT64_MAX;
            for (size_t i = 0; i < active.size(); ++i)
                if (active[i].yEnd > y) {
                    firstEnd = std::min(firstEnd, active[i].yEnd);
                    if (kept != i) active[kept] = active[i];
                    ++kept;
                }
            active.resize(kept);
        }
        const size_t stepped = active.size();
        for (; next < edges.size() && edges[next].yt <= y; ++next) {
            CEdge& e = edges[next];
            e.Start(y);
            active.push_back({e.cross, e.yb, e.dir, uint32_t(next)});
            firstEnd = std::min(firstEnd, e.yb);
        }
        if (!ordered) SortByCrossing(active.begin(), active.begin() + ptrdiff_t(stepped));
        if (stepped < active.size()) {
            // The joining edges sorted among themselves, then merged in.
            SortByCrossing(active.begin() + ptrdiff_t(stepped), active.end());
            if (stepped > 0 && active[stepped].cross.c < active[stepped - 1].cross.c) {
                std::vector<CActiveEdge>& merged = scratch.merged;
                merged.clear();
                std::merge(active.begin(), active.begin() + ptrdiff_t(stepped), active.begin() + ptrdiff_t(stepped),
                           active.end(), std::back_inserter(merged), ByCrossing);
                active.swap(merged);
            }
        }
        // A writer of fine rows (Smooth.h) may take a whole band of 16 rows
        // at once where no edge joins or leaves inside it; it steps the
        // edges past the band and says whether they stay in order. (An id
        // is the edge's place in the table where the table fits 32 bits.)
        if constexpr (requires { rows.Band(y, active, std::span<const CEdge>(edges), ordered); }) {
            if ((y & 15) == 0 && y + 15 <= yBottom && firstEnd >= y + 16 &&
                (next == edges.size() || edges[next].yt > y + 15) && edges.size() <= UINT32_MAX &&
                rows.Band(y, active, std::span<const CEdge>(edges), ordered)) {
                y += 15;
                continue;
            }
        }
        // The runs; in the same pass each edge steps to the next row, noting
        // whether the crossings stay in order there (removing edges keeps
        // the order; joining ones are merged in above).
        int64_t winding = 0, start = 0, previous = INT64_MIN;
        ordered = true;
        for (CActiveEdge& e : active) {
            const int64_t before = winding, c = e.cross.c;
            winding += e.dir;
            e.cross.Next();
            ordered &= previous <= e.cross.c;
            previous = e.cross.c;
            if (before == 0) start = c;
            else if (winding == 0) rows.Span(y, start, c - 1);
        }
    }
}

// Filled triangles: FillContourRows for three points without its tables.
// With the corners ordered by row (top, middle, bottom), every row of the
// triangle is crossed by the long edge, top to bottom, and by one short
// edge, top to middle above the middle corner's row and middle to bottom
// from it on; horizontal edges cross no row. Going round the triangle the
// long edge runs the other way to the two short ones, so the winding is
// non-zero exactly between the two crossings: the row's run is
// min(c) .. max(c) - 1, empty where they meet (a zero-area triangle's
// crossings meet on every row).
template <typename Rows>
void FillTriangleRows(const Rows& rows, CPoint p0, CPoint p1, CPoint p2)
{
    if (rows.Empty()) return;
    if (p1.y < p0.y) std::swap(p0, p1);
    if (p2.y < p1.y) std::swap(p1, p2);
    if (p1.y < p0.y) std::swap(p0, p1);
    int64_t y = rows.Top(p0.y);
    const int64_t yBottom = rows.Bottom(int64_t(p2.y) - 1);
    if (y > yBottom) return;
    CEdge along{p0.x, p0.y, p2.x, p2.y, 1, {}};
    along.Start(y);
    const auto walk = [&](CEdge&& side, int64_t last) {
        if (y > last) return;
        side.Start(y);
        for (; y <= last; ++y) {
            const int64_t a = along.cross.c, b = side.cross.c;
            rows.Span(y, std::min(a, b), std::max(a, b) - 1);
            along.cross.Next();
            side.cross.Next();
        }
    };
    walk(CEdge{p0.x, p0.y, p1.x, p1.y, 1, {}}, std::min<int64_t>(int64_t(p1.y) - 1, yBottom));
    walk(CEdge{p1.x, p1.y, p2.x, p2.y, 1, {}}, yBottom);
}
