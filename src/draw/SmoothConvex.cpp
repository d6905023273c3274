#include "draw/detail/SmoothConvex.h"

#include "draw/detail/Coverage.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

// A polygon whose edges, horizontal ones aside, go down in one stretch of
// the outline and up in the rest (the signs of their dy change twice round
// it: every convex polygon, and any other monotone in y) has two chains,
// each running from its top row to its bottom one, whose edges cover
// those rows one after the other: every fine row of the polygon is
// crossed by exactly one edge going down and one going up. By the
// non-zero rule its run is then min(c) .. max(c) - 1 of their crossings,
// whichever is left and even where the chains cross, as for a triangle.
// Each pixel row takes the 16 runs at once (PutBand), both chains' current
// edges stepped in lanes a pixel row at a time, an edge handing the lanes
// after its last row to the next one, as often as edges end in the row.

namespace {

// m ? a : b lane by lane (m -1 or 0), in bit operations: a select GCC
// takes for a min or a max it lowers to scalar moves, lane by lane, where
// the target has no such vector instruction (SSE2's 32-bit lanes).
#define LUMORB_SELECT(m, a, b) ((b) ^ (((a) ^ (b)) & (m)))

// The chains' lanes (down: 0, up: 1), kept per thread, so that a polygon
// no larger than an earlier one allocates nothing (no polygon is drawn
// inside another).
struct CChains {
    std::vector<CLaneSteps> lanes[2];
    std::vector<int64_t> ends[2];
};

CChains& Chains()
{
    thread_local CChains chains;
    return chains;
}

// A chain's edges with a visible row (fine rows yTop..yBottom among
// theirs), top to bottom: the outline's from edge from on, forwards
// (down) or backwards, up to the first going the other way. Into lanes
// their lanes from the pixel row each begins on (or the first visible
// one), into ends the fine row below each one's last; the count, or
// SIZE_MAX where some lanes might leave 32 bits (StartEdgeLanes).
size_t ChainLanes(std::span<const CPoint> points, size_t from, bool down, int64_t yTop, int64_t yBottom, int64_t base,
                  CLaneSteps* lanes, int64_t* ends)
{
    const size_t n = points.size();
    size_t count = 0;
    for (size_t j = 0, i = from; j < n; ++j, i = down ? (i + 1 < n ? i + 1 : 0) : (i > 0 ? i - 1 : n - 1)) {
        const CPoint p = points[i], q = points[i + 1 < n ? i + 1 : 0];
        if (p.y == q.y) continue;
        if ((p.y < q.y) != down) break;
        CEdge e = down ? CEdge{p.x, p.y, q.x, q.y, 1, {}} : CEdge{q.x, q.y, p.x, p.y, -1, {}};
        if (e.yb <= yTop) continue;
        if (e.yt > yBottom) break;
        e.Start(16 * (std::max(e.yt, yTop) >> 4));
        if (!StartEdgeLanes(e, e.cross, base, lanes[count])) return SIZE_MAX;
        ends[count++] = e.yb;
    }
    return count;
}

// One chain's lanes on pixel row row (fine rows from 16 row): its current
// edge's, those of the edges after it from the rows they begin on. Moves
// on to the edge crossing the next pixel row's first fine row, and says
// whether the lanes came from more than one edge.
struct CChainLanes {
    const CLaneSteps* lanes;
    const int64_t* ends;
    size_t count, at = 0;
    CLaneSteps steps = lanes[0];

    bool Take(int64_t row, CLanes& out)
    {
        const CLanes lane = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        const int64_t next = 16 * row + 16;
        out = steps.c;
        bool turned = false;
        // An edge ending inside the row: lanes from its end row on are the
        // next edge's (the last edge may end inside the last visible row,
        // where the lanes past it are not drawn).
        while (ends[at] < next && at + 1 < count) {
            const int32_t turn = int32_t(ends[at] - 16 * row);
            steps = lanes[++at];
            out = lane >= LUMORB_SPLAT(turn) ? steps.c : out;
            turned = true;
        }
        steps.Next();
        if (ends[at] == next && at + 1 < count) steps = lanes[++at];
        return turned;
    }
};

}  // namespace

void FillMonotoneSmooth(const CView& view, std::span<const CPoint> points, CColor color, BlendMode mode)
{
    const size_t end = points.size();
    const CContours contours{points, {&end, 1}};
    // The signs of the edges' dy round the outline, and the points' box;
    // the down chain starts at the edge where the signs turn from up to
    // down.
    const size_t n = points.size();
    int changes = 0, first = 0, last = 0;
    size_t down = 0, firstAt = 0;
    int64_t x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (size_t i = 0; i < n; ++i) {
        const CPoint p = points[i];
        x0 = std::min<int64_t>(x0, p.x);
        x1 = std::max<int64_t>(x1, p.x);
        y0 = std::min<int64_t>(y0, p.y);
        y1 = std::max<int64_t>(y1, p.y);
        const int64_t dy = int64_t(points[i + 1 < n ? i + 1 : 0].y) - p.y;
        if (dy == 0) continue;
        const int sign = dy > 0 ? 1 : -1;
        if (last == 0) {
            first = sign;
            firstAt = i;
        } else if (sign != last) {
            if (++changes > 2) break;
            if (sign > 0) down = i;
        }
        last = sign;
    }
    if (changes <= 2 && last != first) {
        ++changes;
        if (first > 0) down = firstAt;  // the turn to down is where the outline closes
    }
    if (changes != 2) {
        CCoverage coverage = ContoursCoverage(view, contours, color, mode);
        FillContourCounts(coverage, contours);
        return;
    }
    CCoverage coverage(view, x0, y0, x1, y1, color, mode);
    if (!coverage.Banded()) {
        FillContourCounts(coverage, contours);
        return;
    }
    const CRect fine = coverage.Fine();
    const int64_t yTop = std::max<int64_t>(y0, fine.y0), yBottom = std::min<int64_t>(y1 - 1, int64_t(fine.y1) - 1);
    if (yTop > yBottom) return;
    CChains& chains = Chains();
    for (int k = 0; k < 2; ++k) {
        if (chains.lanes[k].size() < n) chains.lanes[k].resize(n);
        if (chains.ends[k].size() < n) chains.ends[k].resize(n);
    }
    const int64_t base = coverage.BandBase();
    const size_t countA = ChainLanes(points, down, true, yTop, yBottom, base, chains.lanes[0].data(), chains.ends[0].data());
    const size_t countB = countA == SIZE_MAX ? SIZE_MAX
                                             : ChainLanes(points, down > 0 ? down - 1 : n - 1, false, yTop, yBottom, base,
                                                          chains.lanes[1].data(), chains.ends[1].data());
    if (countB == SIZE_MAX) {
        FillContourCounts(coverage, contours);
        return;
    }
    // A polygon within the visible columns has its crossings there too
    // (ceil(X - 1/2) of min x <= X <= max x is within min x .. max x), and
    // needs no clipping.
    const int32_t left = coverage.BandLeft(), right = coverage.BandRight();
    const bool clipped = x0 - base < left || x1 - base > right;
    const CLanes leftLanes = LUMORB_SPLAT(left), rightLanes = LUMORB_SPLAT(right);
    CChainLanes a{chains.lanes[0].data(), chains.ends[0].data(), countA};
    CChainLanes b{chains.lanes[1].data(), chains.ends[1].data(), countB};
    const int64_t rowTop = yTop >> 4, rowBottom = yBottom >> 4;
    for (int64_t row = rowTop; row <= rowBottom; ++row) {
        CLanes ca, cb;
        const bool turnedA = a.Take(row, ca), turnedB = b.Take(row, cb);
        // Two single edges strictly in order on the row's first and last
        // fine rows are so on all of them (c = ceil(X - 1/2) left of the
        // other's means X left of it, and the X are straight lines over the
        // row): their lanes are the runs' ends as they are, each running
        // one way. Else each lane takes the lesser and the greater.
        CLanes L, R;
        bool monotone = !turnedA && !turnedB;
        if (monotone && ca[0] < cb[0] && ca[15] < cb[15]) {
            L = ca;
            R = cb;
        } else if (monotone && cb[0] < ca[0] && cb[15] < ca[15]) {
            L = cb;
            R = ca;
        } else {
            const CLanes less = ca < cb;
            L = LUMORB_SELECT(less, ca, cb);
            R = LUMORB_SELECT(less, cb, ca);
            monotone = false;
        }
        if (clipped) {
            L = LUMORB_SELECT(L < leftLanes, leftLanes, L);
            L = LUMORB_SELECT(L > rightLanes, rightLanes, L);
            R = LUMORB_SELECT(R < leftLanes, leftLanes, R);
            R = LUMORB_SELECT(R > rightLanes, rightLanes, R);
        }
        const bool partial = row == rowTop || row == rowBottom;
        if (partial) EmptyOutside(row, yTop, yBottom, leftLanes, rightLanes, L, R);
        coverage.PutBand(row, L, R, monotone && !partial);
    }
}
