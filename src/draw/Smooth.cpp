#include "draw/Smooth.h"

#include "draw/detail/Coverage.h"
#include "draw/detail/SmoothConvex.h"
#include "draw/detail/Strokes.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

bool CFineRows::Band(int64_t y, std::vector<CActiveEdge>& active, std::span<const CEdge> edges,
                     bool& ordered) const
{
    CCoverage& c = *coverage;
    if (!c.Banded()) return false;
    std::vector<CLanes>& lanes = c.BandLanes();
    lanes.resize(active.size());
    const int64_t base = c.BandBase(), left = c.BandLeft(), right = c.BandRight(), row = y >> 4;
    CEdgeLanes* const kept = c.EdgeLanes();
    // Each edge steps past the band as its lanes are taken; a band out
    // of order puts the steps back. The lanes kept are those of a
    // pixel row, right whichever way the edge got there.
    std::vector<int64_t>& saved = c.BandSaved();
    saved.resize(2 * active.size());
    for (size_t i = 0; i < active.size(); ++i) {
        CCeilSteps& s = active[i].cross;
        saved[2 * i] = s.c;
        saved[2 * i + 1] = s.e;
        CLanes& v = lanes[i];
        CEdgeLanes& k = kept[active[i].id];
        if (k.row != row && k.row != CEdgeLanes::kWide)
            k.row = StartEdgeLanes(edges[active[i].id], s, base, k.steps) ? row : CEdgeLanes::kWide;
        if (k.row == row) {
            // The lanes run one way, so their bounds are their ends.
            v = k.steps.c;
            if (std::min(v[0], v[15]) < left || std::max(v[0], v[15]) > right) {
                v = v < LUMORB_SPLAT(left) ? LUMORB_SPLAT(left) : v;
                v = v > LUMORB_SPLAT(right) ? LUMORB_SPLAT(right) : v;
            }
            k.steps.Next();
            k.row = row + 1;
            s.c = k.steps.c[0] + base;
            s.e = k.steps.e[0];
        } else {
            // The crossings move one way over the band, by q or q + 1
            // a row, so they stay between c and c + 15 (q + 1): where
            // those lie within the visible columns, none is clipped.
            const int64_t far = s.c + 15 * s.q;
            if (std::min(s.c, far) - base >= left && std::max(s.c, far + 15) - base <= right) {
                for (int j = 0; j < 16; ++j) {
                    v[j] = int32_t(s.c - base);
                    s.Next();
                }
            } else {
                for (int j = 0; j < 16; ++j) {
                    v[j] = int32_t(std::clamp(s.c - base, left, right));
                    s.Next();
                }
            }
        }
        // Strictly in order on the band's first and last rows, two
        // edges are so on all of them: a crossing c = ceil(X) left of
        // another, even clipped, means X left of the other's, and the
        // two X are straight lines over the band. Else every lane is
        // compared.
        if (i > 0 && !(lanes[i - 1][0] < v[0] && lanes[i - 1][15] < v[15]) && OutOfOrder(lanes[i - 1], v)) {
            for (size_t k = 0; k <= i; ++k) {
                active[k].cross.c = saved[2 * k];
                active[k].cross.e = saved[2 * k + 1];
            }
            return false;
        }
    }
    // The runs, as the pairs of their edges' lanes.
    std::vector<size_t>& runs = c.BandRuns();
    runs.clear();
    int64_t winding = 0, previous = INT64_MIN;
    size_t start = 0;
    ordered = true;
    for (size_t i = 0; i < active.size(); ++i) {
        CActiveEdge& e = active[i];
        ordered &= previous <= e.cross.c;
        previous = e.cross.c;
        const int64_t before = winding;
        winding += e.dir;
        if (before == 0) {
            start = i;
        } else if (winding == 0) {
            runs.push_back(start);
            runs.push_back(i);
        }
    }
    // The band is the whole pixel row, so where no two runs touch the
    // same pixel, each pixel is one run's, which PutBand draws at once
    // without the counts. The runs go left to right (their lanes in
    // order), so comparing each non-empty one's first pixel with the
    // last pixel of those before it finds any shared one.
    int64_t reached = INT64_MIN;  // the last pixel of the runs so far
    bool apart = true;
    for (size_t k = 0; apart && k < runs.size(); k += 2) {
        const CLanes &L = lanes[runs[k]], &R = lanes[runs[k + 1]];
        const int32_t minL = std::min(L[0], L[15]), maxR = std::max(R[0], R[15]);
        if (maxR <= minL) continue;
        apart = reached < minL >> 4;
        reached = (maxR - 1) >> 4;
    }
    // A narrow run (a thin spike's) as one piece (PutNarrow).
    for (size_t k = 0; k < runs.size(); k += 2) {
        const CLanes &L = lanes[runs[k]], &R = lanes[runs[k + 1]];
        if (!apart) c.AddBand(y, L, R);
        else if (!c.PutNarrow(y >> 4, L, R, std::min(L[0], L[15]), std::max(R[0], R[15]))) c.PutBand(y >> 4, L, R, true);
    }
    return true;
}

// The contours' fill (ShapeSpans.h) on the fine grid into their counts,
// as Smooth.h states.
void FillContourCounts(CCoverage& coverage, CContours contours)
{
    coverage.ReserveBands(contours.points.size());
    FillContourRows(CFineRows(coverage), contours);
    coverage.Finish();
}

namespace {

// FillContourCounts over the contours' own box.
void FillContoursSmooth(const CView& view, CContours contours, CColor color, BlendMode mode)
{
    if (contours.points.empty()) return;
    CCoverage coverage = ContoursCoverage(view, contours, color, mode);
    FillContourCounts(coverage, contours);
}

// A filled ellipse's runs (EllipseSpans': one a fine row, as the set is
// convex, rows in order) taken a pixel row at a time, as lanes of its 16
// fine rows (a row without one holding an empty run, from the right end to
// the left one) drawn at once by PutBand.
class CEllipseRows {
public:
    explicit CEllipseRows(CCoverage& coverage)
        : coverage_(coverage), base_(coverage.BandBase()), left_(coverage.BandLeft()), right_(coverage.BandRight())
    {
    }
    static void Take(void* self, int64_t y, int64_t xa, int64_t xb)
    {
        static_cast<CEllipseRows*>(self)->Add(y, xa, xb);
    }
    // Draws the last row.
    void Finish() { Draw(); }

private:
    void Add(int64_t y, int64_t xa, int64_t xb)
    {
        if (y >> 4 != row_) {
            Draw();
            row_ = y >> 4;
            std::fill_n(L_, 16, right_);
            std::fill_n(R_, 16, left_);
        }
        // Fine columns within Fine(), so within the band's from its base.
        L_[y & 15] = int32_t(xa - base_);
        R_[y & 15] = int32_t(xb + 1 - base_);
    }
    void Draw()
    {
        if (row_ == kNoRow) return;
        // PutBand takes each side's bounds from its end lanes where they
        // are its bounds (the half-widths grow up to the centre row and
        // shrink past it, so they are on rows on one side of it).
        int32_t minL = L_[0], maxL = L_[0], minR = R_[0], maxR = R_[0];
        for (int j = 1; j < 16; ++j) {
            minL = std::min(minL, L_[j]);
            maxL = std::max(maxL, L_[j]);
            minR = std::min(minR, R_[j]);
            maxR = std::max(maxR, R_[j]);
        }
        const bool ends = std::min(L_[0], L_[15]) == minL && std::max(L_[0], L_[15]) == maxL &&
                          std::min(R_[0], R_[15]) == minR && std::max(R_[0], R_[15]) == maxR;
        CLanes L, R;
        std::memcpy(&L, L_, sizeof L);
        std::memcpy(&R, R_, sizeof R);
        coverage_.PutBand(row_, L, R, ends);
    }

    static constexpr int64_t kNoRow = INT64_MIN;
    CCoverage& coverage_;
    const int64_t base_;
    const int32_t left_, right_;
    int64_t row_ = kNoRow;
    int32_t L_[16], R_[16];
};

}  // namespace

int32_t SubPixel(double v) { return RoundClamped(v * kSubPixel); }

void FillPolygonSmooth(const CView& view, std::span<const CPoint> points, CColor color, BlendMode mode)
{
    if (points.size() < 3) return;
    FillMonotoneSmooth(view, points, color, mode);
}

void FillEllipseSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color,
                       BlendMode mode)
{
    CCoverage coverage(view, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), color, mode);
    if (!coverage.Banded()) {
        EllipseSpans(coverage.Fine(), x0, y0, x1, y1, CCoverage::Add, &coverage);
        coverage.Finish();
        return;
    }
    CEllipseRows rows(coverage);
    EllipseSpans(coverage.Fine(), x0, y0, x1, y1, CEllipseRows::Take, &rows);
    rows.Finish();
}

void DrawRectSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                    CColor color, BlendMode mode)
{
    COutline& outline = ThreadOutline();
    FrameOutline(x0, y0, x1, y1, thickness, outline);
    FillContoursSmooth(view, outline.Contours(), color, mode);
}

void DrawCircleSmooth(const CView& view, int32_t cx, int32_t cy, int32_t radius, int32_t thickness, CColor color,
                      BlendMode mode)
{
    if (radius < 0) return;
    CCoverage coverage(view, int64_t(cx) - radius, int64_t(cy) - radius, int64_t(cx) + radius,
                       int64_t(cy) + radius, color, mode);
    CircleRingSpans(coverage.Fine(), cx, cy, radius, thickness, CCoverage::Add, &coverage);
    coverage.Finish();
}

void DrawEllipseSmooth(const CView& view, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness,
                       CColor color, BlendMode mode)
{
    CCoverage coverage(view, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1), color, mode);
    EllipseRingSpans(coverage.Fine(), x0, y0, x1, y1, thickness, CCoverage::Add, &coverage);
    coverage.Finish();
}
