#include "draw/Smooth.h"

#include "draw/detail/Coverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The lanes of edge from pixel row row on, or false where they might leave
// 32 bits (StartEdgeLanes).
bool StartLanes(CEdge edge, int64_t row, int64_t base, CLaneSteps& out)
{
    edge.Start(16 * row);
    return StartEdgeLanes(edge, edge.cross, base, out);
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
            if (partial) EmptyOutside(row, yTop, yBottom, leftLanes, rightLanes, L, R);
            coverage.PutBand(row, L, R, !turning && !partial);
        }
    }
};

}  // namespace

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
        // A disc within the band's columns has every run there already.
        const bool clipped = centre - r < coverage.BandLeft() || centre + r + 1 > coverage.BandRight();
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
            if (clipped) {
                L = L < left ? left : L;
                L = L > right ? right : L;
                R = R < left ? left : R;
                R = R > right ? right : R;
            }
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
