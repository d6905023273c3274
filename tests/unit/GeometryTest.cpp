/*
 * Pins down the hit tests of math/Geometry.h on hand-worked figures, mostly as tables of
 * whole-number rows. A table's TEST_P body takes one row, asks the whole-number form for the
 * answer, often again with the points reversed or the arguments swapped, and in several tables
 * turns the same row into floats with F for the float form. Small decides where that float run is
 * fair, so rows near the int32 limits test the whole-number arithmetic alone. Plain TESTs hold
 * what does not fit a shared row, such as NaN, fractions and the different edge rules of CRect and
 * CRectF.
 */
#include "CaseName.h"
#include "math/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace {

// The two ends of int32. kMax - kMin is 2^32 - 1, so a difference of coordinates no longer fits
// int32, and its square is already too big for int64.
constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// Every whole-number row is also run in floats where its values are floats
// exactly (|v| <= 2^24), so the two forms are checked against one table.
bool Small(std::initializer_list<int64_t> values)
{
    // The list is int64_t so that coordinates widen without loss. One value past the bound drops
    // the float run for the whole row: 2^24 + 1 would round to 2^24 and move a point that the row
    // places exactly.
    for (const int64_t v : values)
        if (v < -(1 << 24) || v > (1 << 24)) return false;
    return true;
}
// The casts are written out because braces refuse the narrowing from int32_t to float. The result
// is exact only for values that Small accepts.
CVector2 F(CPoint p) { return {float(p.x), float(p.y)}; }

// ---- point in circle ----------------------------------------------------------------

struct CircleCase {
    const char* what;
    CPoint p;
    CPoint centre;
    // May be 0, where the circle is its centre alone, or negative, where it holds no point at all.
    int32_t radius;
    bool inside;
};

// Empty, but needed: gtest ties the TEST_P body to its table of rows through this class name.
class PointInCircleTable : public ::testing::TestWithParam<CircleCase> {};

TEST_P(PointInCircleTable, BoundaryCounts)
{
    const CircleCase& c = GetParam();
    EXPECT_EQ(c.inside, PointInCircle(c.p, c.centre, c.radius));
    // The radius is checked along with the coordinates, since it becomes a float as well.
    if (Small({c.p.x, c.p.y, c.centre.x, c.centre.y, c.radius})) {
        EXPECT_EQ(c.inside, PointInCircle(F(c.p), F(c.centre), float(c.radius)));
    }
}

// on_the_circle has 3*3 + 4*4 = 25 = 5*5 and counts as inside; just_outside has 9 + 25 = 34. In
// one_beyond the point is 2^31 away while the radius is 2^31 - 1, so a single unit decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointInCircleTable,
    ::testing::Values(CircleCase{"on_the_circle", {3, 4}, {0, 0}, 5, true},
                      CircleCase{"just_outside", {3, 5}, {0, 0}, 5, false},
                      CircleCase{"inside_offset", {11, 9}, {10, 10}, 2, true},
                      CircleCase{"radius_zero_centre", {7, -7}, {7, -7}, 0, true},
                      CircleCase{"radius_zero_neighbour", {7, -6}, {7, -7}, 0, false},
                      CircleCase{"negative_radius", {0, 0}, {0, 0}, -1, false},
                      // The squares overflow int64 here.
                      CircleCase{"opposite_corners", {kMax, kMax}, {kMin, kMin}, kMax, false},
                      CircleCase{"touching_at_the_edge", {kMax, 0}, {0, 0}, kMax, true},
                      CircleCase{"one_beyond", {kMin, 0}, {0, 0}, kMax, false}),
    CaseName);

TEST(Geometry, FloatCircleRejectsNaNAndNegativeRadii)
{
    // 0.5 and its square are exact in float, so this point lies on the circle with no rounding
    // involved.
    EXPECT_TRUE(PointInCircle(CVector2(0.5f, 0.0f), CVector2(), 0.5f));
    // The squares add up to 0.25 + 1e-14. Summed in float the small term vanishes and the point
    // would seem to be on the circle, so this needs a wider type.
    EXPECT_FALSE(PointInCircle(CVector2(0.5f, 1e-7f), CVector2(), 0.5f));
    EXPECT_FALSE(PointInCircle(CVector2(), CVector2(), std::nanf("")));
    // Squaring would turn -0.5 into 0.25 and let the centre in, so the sign of the radius has to
    // be looked at before it is squared.
    EXPECT_FALSE(PointInCircle(CVector2(), CVector2(), -0.5f));
    EXPECT_TRUE(PointInCircle(CVector2(), CVector2(), 0.0f));
    EXPECT_FALSE(PointInCircle(CVector2(std::nanf(""), 0.0f), CVector2(), 1.0f));
}

// ---- point in triangle --------------------------------------------------------------

struct TriangleCase {
    const char* what;
    CPoint p;
    CPoint a;
    CPoint b;
    CPoint c;
    // Edges and corners count as inside. When the corners fall on one line or one point, that
    // segment or point is the whole triangle.
    bool inside;
};

class PointInTriangleTable : public ::testing::TestWithParam<TriangleCase> {};

TEST_P(PointInTriangleTable, EdgesCountInEitherWinding)
{
    const TriangleCase& t = GetParam();
    EXPECT_EQ(t.inside, PointInTriangle(t.p, t.a, t.b, t.c));
    // Reversing the corners flips the sign of every cross product, so the answer may not depend on
    // which sign means inside.
    EXPECT_EQ(t.inside, PointInTriangle(t.p, t.c, t.b, t.a)) << "reversed";
    if (Small({t.p.x, t.p.y, t.a.x, t.a.y, t.b.x, t.b.y, t.c.x, t.c.y})) {
        EXPECT_EQ(t.inside, PointInTriangle(F(t.p), F(t.a), F(t.b), F(t.c)));
    }
}

// The slanted edge is x + y = 10, so (5, 6) with sum 11 is just past it. With collinear or equal
// corners the cross products against the edges are 0 all along the line, and (11, 11) is refused
// only by looking at the extent as well. In the huge rows (0, 0) has sum 0, one more than the
// edge's -1, and (-5, 3) has sum -2, inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointInTriangleTable,
    ::testing::Values(TriangleCase{"inside", {1, 1}, {0, 0}, {10, 0}, {0, 10}, true},
                      TriangleCase{"vertex", {10, 0}, {0, 0}, {10, 0}, {0, 10}, true},
                      TriangleCase{"on_slanted_edge", {5, 5}, {0, 0}, {10, 0}, {0, 10}, true},
                      TriangleCase{"past_slanted_edge", {5, 6}, {0, 0}, {10, 0}, {0, 10}, false},
                      TriangleCase{"beyond_a_vertex", {-1, 0}, {0, 0}, {10, 0}, {0, 10}, false},
                      TriangleCase{"collinear_on", {3, 3}, {0, 0}, {5, 5}, {10, 10}, true},
                      TriangleCase{"collinear_beyond", {11, 11}, {0, 0}, {5, 5}, {10, 10}, false},
                      TriangleCase{"collinear_off", {3, 4}, {0, 0}, {5, 5}, {10, 10}, false},
                      TriangleCase{"one_point_itself", {2, 2}, {2, 2}, {2, 2}, {2, 2}, true},
                      TriangleCase{"one_point_other", {2, 3}, {2, 2}, {2, 2}, {2, 2}, false},
                      // The long edge is x + y = -1; int64 cross products overflow.
                      TriangleCase{"huge_on_edge", {-1, 0}, {kMin, kMin}, {kMax, kMin}, {kMin, kMax}, true},
                      TriangleCase{"huge_just_outside", {0, 0}, {kMin, kMin}, {kMax, kMin}, {kMin, kMax}, false},
                      TriangleCase{"huge_inside", {-5, 3}, {kMin, kMin}, {kMax, kMin}, {kMin, kMax}, true}),
    CaseName);

// ---- point in polygon ------------------------------------------------------------------

struct PolygonCase {
    const char* what;
    CPoint p;
    // The closing edge from the last point to the first is implied. Fewer than three points are
    // allowed: none holds nothing, one is a point, two are a segment.
    std::vector<CPoint> points;
    bool inside;
};

class PointInPolygonTable : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(PointInPolygonTable, EdgesAndNonZeroWinding)
{
    const PolygonCase& c = GetParam();
    EXPECT_EQ(c.inside, PointInPolygon(c.p, c.points));
    // Reversal turns a winding number of 2 into -2, so the rule has to be "not zero" and not
    // "greater than zero".
    std::vector<CPoint> reversed(c.points.rbegin(), c.points.rend());
    EXPECT_EQ(c.inside, PointInPolygon(c.p, reversed)) << "reversed";
    std::vector<CVector2> floats;
    // There is no Small check here because the table's coordinates do not go beyond 11 either way.
    // Larger rows belong in the int32 test below, or would need the check added.
    for (const CPoint q : c.points) floats.push_back(F(q));
    EXPECT_EQ(c.inside, PointInPolygon(F(c.p), floats)) << "floats";
}

const std::vector<CPoint> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// A U opening upwards: the notch x 4..6, y 0..6 is outside.
const std::vector<CPoint> kU{{0, 0}, {4, 0}, {4, 6}, {6, 6}, {6, 0}, {10, 0}, {10, 10}, {0, 10}};
// A five-pointed star drawn in one stroke: its centre is wound twice.
const std::vector<CPoint> kStar{{0, -10}, {6, 8}, {-10, -3}, {10, -3}, {-6, 8}};

// From (5, 3) in the notch a ray to the right crosses x = 6 and x = 10 in opposite directions,
// which cancel to 0. From (-1, 10) it runs along the square's top edge through two corners, and
// those must not leave a count behind. The star's centre separates the non-zero rule from the
// even-odd one, which would call a point wound twice outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointInPolygonTable,
    ::testing::Values(PolygonCase{"square_inside", {5, 5}, kSquare, true},
                      PolygonCase{"square_edge", {10, 5}, kSquare, true},
                      PolygonCase{"square_corner", {0, 0}, kSquare, true},
                      PolygonCase{"square_outside", {11, 5}, kSquare, false},
                      PolygonCase{"square_level_with_top", {-1, 10}, kSquare, false},
                      PolygonCase{"u_in_notch", {5, 3}, kU, false},
                      PolygonCase{"u_notch_floor", {5, 6}, kU, true},
                      PolygonCase{"u_arm", {2, 3}, kU, true},
                      PolygonCase{"u_level_with_notch_corners", {8, 6}, kU, true},
                      PolygonCase{"star_centre_wound_twice", {0, 0}, kStar, true},
                      PolygonCase{"star_point", {0, -8}, kStar, true},
                      PolygonCase{"star_between_points", {7, 3}, kStar, false},
                      PolygonCase{"no_points", {0, 0}, {}, false},
                      PolygonCase{"one_point_itself", {3, 4}, {{3, 4}}, true},
                      PolygonCase{"one_point_other", {3, 5}, {{3, 4}}, false},
                      PolygonCase{"two_points_on_segment", {2, 1}, {{0, 0}, {4, 2}}, true},
                      PolygonCase{"two_points_off_segment", {2, 2}, {{0, 0}, {4, 2}}, false}),
    CaseName);

TEST(Geometry, PolygonAtInt32ExtremesIsExact)
{
    // The sides are 2^32 - 1 long, so products of two differences come close to 2^64 and do not
    // fit int64.
    const std::vector<CPoint> big{{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}};
    EXPECT_TRUE(PointInPolygon(CPoint{0, 0}, big));
    EXPECT_TRUE(PointInPolygon(CPoint{kMax, 0}, big));
    EXPECT_TRUE(PointInPolygon(CPoint{kMin, kMax}, big));
    const std::vector<CPoint> diamond{{0, kMin}, {kMax, 0}, {0, kMax}, {kMin, 0}};
    EXPECT_TRUE(PointInPolygon(CPoint{kMin, 0}, diamond));
    // One unit above the diamond's left corner. The side there starts at (kMin, 0) and rises away
    // from x = kMin, so that column holds only the corner itself.
    EXPECT_FALSE(PointInPolygon(CPoint{kMin, 1}, diamond));
    // Within the diamond's bounding box but far outside its slanted side, so a box check alone
    // would get it wrong.
    EXPECT_FALSE(PointInPolygon(CPoint{kMax, kMax}, diamond));
}

// ---- rectangles ---------------------------------------------------------------------------

TEST(Geometry, WholeRectanglesShareAPixelAndSideBySideDoNot)
{
    // A CRect leaves out its right and bottom edges: this one holds the pixels 0 to 9 each way,
    // which is why a neighbour starting at 10 does not overlap it.
    const CRect a{0, 0, 10, 10};
    EXPECT_TRUE(RectsOverlap(a, CRect{9, 9, 20, 20}));
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((CRect{9, 9, 10, 10}), Intersect(a, CRect{9, 9, 20, 20}));
    EXPECT_FALSE(RectsOverlap(a, CRect{10, 0, 20, 10}));
    // From 5 to 5 there is no column, so the rectangle is empty and overlaps nothing although it
    // lies within a.
    EXPECT_FALSE(RectsOverlap(a, CRect{5, 5, 5, 8}));
    // The second rectangle is the single pixel (kMax - 1, kMax - 1), the last one the first holds.
    // The first one's width does not fit int32, so the edges have to be compared directly.
    EXPECT_TRUE(RectsOverlap(CRect{kMin, kMin, kMax, kMax}, CRect{kMax - 1, kMax - 1, kMax, kMax}));
    EXPECT_TRUE(PointInRect(CPoint{9, 0}, a));
    EXPECT_FALSE(PointInRect(CPoint{10, 0}, a));
}

TEST(Geometry, FloatRectanglesTouchingOverlapInASegment)
{
    // Unlike CRect, a CRectF includes all four of its edges, so a shared edge or corner is already
    // an overlap.
    const CRectF a = CRectF::Sized(0.0f, 0.0f, 1.0f, 1.0f);
    const CRectF beside{1.0f, 0.5f, 2.0f, 3.0f};
    EXPECT_TRUE(RectsOverlap(a, beside));
    // What is shared is a segment of zero width, x = 1 with y from 0.5 to 1. For floats that is a
    // real result and not an empty one.
    EXPECT_EQ((CRectF{1.0f, 0.5f, 1.0f, 1.0f}), Intersect(a, beside));
    EXPECT_TRUE(RectsOverlap(a, CRectF{1.0f, 1.0f, 1.0f, 1.0f}));
    // 1e-7 is more than half a float step at 1, so the sum rounds up to the next float after 1.
    // The smallest possible gap is enough to separate the two.
    EXPECT_FALSE(RectsOverlap(a, CRectF{1.0f + 1e-7f, 0.0f, 2.0f, 1.0f}));
    // The left edge 0.5 is beyond the right edge 0.4, so the rectangle holds no point.
    EXPECT_FALSE(RectsOverlap(a, CRectF{0.5f, 0.5f, 0.4f, 0.6f}));
    // Comparisons with NaN are false, so the test has to be put as "these conditions hold" and not
    // as "none of these keeps them apart".
    EXPECT_FALSE(RectsOverlap(a, CRectF{std::nanf(""), 0.0f, 1.0f, 1.0f}));
    EXPECT_TRUE(PointInRect(CVector2(1.0f, 0.0f), a));
    EXPECT_FALSE(PointInRect(CVector2(1.0f, -1e-30f), a));
}

// ---- circles against circles and rectangles --------------------------------------------

struct CirclesCase {
    const char* what;
    CPoint a;
    int32_t ra;
    CPoint b;
    int32_t rb;
    bool overlap;
};

class CirclesOverlapTable : public ::testing::TestWithParam<CirclesCase> {};

TEST_P(CirclesOverlapTable, TouchingCounts)
{
    const CirclesCase& c = GetParam();
    EXPECT_EQ(c.overlap, CirclesOverlap(c.a, c.ra, c.b, c.rb));
    // The answer must be the same whichever circle comes first.
    EXPECT_EQ(c.overlap, CirclesOverlap(c.b, c.rb, c.a, c.ra));
    if (Small({c.a.x, c.a.y, c.b.x, c.b.y, c.ra, c.rb})) {
        EXPECT_EQ(c.overlap, CirclesOverlap(F(c.a), float(c.ra), F(c.b), float(c.rb)));
    }
}

// Touching means that the distance equals the sum of the radii, 3 + 2 = 5. In negative_radius the
// sum -1 + 5 is still positive, so each radius needs its own sign check. huge_apart has a distance
// of 2^32 - 1 against radii adding to 2^32 - 2, which does not fit int32 either; huge_touching
// moves one centre by 1 and makes them equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, CirclesOverlapTable,
    ::testing::Values(CirclesCase{"touching", {0, 0}, 3, {5, 0}, 2, true},
                      CirclesCase{"apart", {0, 0}, 3, {5, 0}, 1, false},
                      CirclesCase{"touching_diagonal", {0, 0}, 2, {3, 4}, 3, true},
                      CirclesCase{"one_inside_other", {0, 0}, 10, {1, 1}, 1, true},
                      CirclesCase{"points_same", {4, 4}, 0, {4, 4}, 0, true},
                      CirclesCase{"negative_radius", {0, 0}, -1, {0, 0}, 5, false},
                      CirclesCase{"huge_apart", {kMin, 0}, kMax, {kMax, 0}, kMax, false},
                      CirclesCase{"huge_touching", {kMin, 0}, kMax, {kMax - 1, 0}, kMax, true}),
    CaseName);

struct CircleRectCase {
    const char* what;
    CPoint centre;
    int32_t radius;
    CRect r;
    bool meet;
};

class CircleMeetsRectTable : public ::testing::TestWithParam<CircleRectCase> {};

TEST_P(CircleMeetsRectTable, NearestPixelDecides)
{
    // These rows are not repeated in floats because the edges differ: a circle at (12, 5) with
    // radius 2 misses the last pixel column 9, but touches a CRectF's closed edge at 10.
    const CircleRectCase& c = GetParam();
    EXPECT_EQ(c.meet, CircleMeetsRect(c.centre, c.radius, c.r));
}

// The circle is measured to the nearest pixel. From (12, 12) that is (9, 9), with a squared
// distance of 9 + 9 = 18, so radius 4 (16) falls short and 5 (25) reaches. From (kMax, kMax) it is
// one step away each way, a squared distance of 2, between the squares of 1 and 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CircleMeetsRectTable,
    ::testing::Values(CircleRectCase{"side_touching_last_column", {12, 5}, 3, {0, 0, 10, 10}, true},
                      CircleRectCase{"side_short", {12, 5}, 2, {0, 0, 10, 10}, false},
                      CircleRectCase{"corner_short", {12, 12}, 4, {0, 0, 10, 10}, false},
                      CircleRectCase{"corner_reaches", {12, 12}, 5, {0, 0, 10, 10}, true},
                      CircleRectCase{"centre_inside", {3, 3}, 0, {0, 0, 10, 10}, true},
                      CircleRectCase{"empty_rect", {0, 0}, 100, {0, 0, 0, 10}, false},
                      CircleRectCase{"negative_radius", {3, 3}, -1, {0, 0, 10, 10}, false},
                      CircleRectCase{"huge_corner_short", {kMax, kMax}, 1, {kMin, kMin, kMax, kMax}, false},
                      CircleRectCase{"huge_corner_reaches", {kMax, kMax}, 2, {kMin, kMin, kMax, kMax}, true},
                      CircleRectCase{"far_left", {kMin, 0}, kMax, {kMax - 1, 0, kMax, 1}, false}),
    CaseName);

TEST(Geometry, FloatCircleMeetsRectOnItsClosedEdge)
{
    const CRectF r{0.0f, 0.0f, 10.0f, 10.0f};
    EXPECT_TRUE(CircleMeetsRect(CVector2(12.0f, 5.0f), 2.0f, r));
    EXPECT_FALSE(CircleMeetsRect(CVector2(12.0f, 5.0f), 1.99f, r));
    // The nearest point is the corner (10, 10), 3 and 4 away, so the distance is exactly 5.
    EXPECT_TRUE(CircleMeetsRect(CVector2(13.0f, 14.0f), 5.0f, r));
    EXPECT_FALSE(CircleMeetsRect(CVector2(13.0f, 14.0f), 4.99f, r));
    EXPECT_TRUE(CircleMeetsRect(CVector2(5.0f, 5.0f), 0.0f, r));
    EXPECT_FALSE(CircleMeetsRect(CVector2(5.0f, 5.0f), 1.0f, CRectF{1.0f, 0.0f, 0.0f, 1.0f}));
    // Even a radius covering the whole rectangle must not let a NaN centre through.
    EXPECT_FALSE(CircleMeetsRect(CVector2(std::nanf(""), 5.0f), 100.0f, r));
}

// ---- segments ----------------------------------------------------------------------------

struct SegmentsCase {
    const char* what;
    CPoint a;
    CPoint b;
    CPoint c;
    CPoint d;
    bool meet;
    // Left as {} where nothing reads it: in rows that do not meet, and in the huge rows, which
    // stop before the float form.
    CVector2 point;  // where SegmentIntersection finds them (when they meet)
};

class SegmentsTable : public ::testing::TestWithParam<SegmentsCase> {};

TEST_P(SegmentsTable, MeetInEveryOrderAndTheFloatPointAgrees)
{
    const SegmentsCase& s = GetParam();
    EXPECT_EQ(s.meet, SegmentsIntersect(s.a, s.b, s.c, s.d));
    // Swapping the ends of one segment, or the two segments, changes signs and the order of the
    // work but may not change the answer.
    EXPECT_EQ(s.meet, SegmentsIntersect(s.b, s.a, s.c, s.d));
    EXPECT_EQ(s.meet, SegmentsIntersect(s.c, s.d, s.a, s.b));
    if (!Small({s.a.x, s.a.y, s.b.x, s.b.y, s.c.x, s.c.y, s.d.x, s.d.y})) return;
    EXPECT_EQ(s.meet, SegmentsIntersect(F(s.a), F(s.b), F(s.c), F(s.d)));
    const std::optional<CVector2> at = SegmentIntersection(F(s.a), F(s.b), F(s.c), F(s.d));
    // Both float functions have to agree on whether there is a meeting at all; the assert also
    // stops the row before a wrong point is looked at.
    ASSERT_EQ(s.meet, at.has_value());
    if (at) {
        // Compared exactly, since the expected points are exact floats. In cross_thirds the
        // crossing lies a third of the way along the second segment, a fraction that binary cannot
        // hold, and must still come out as 0. In collinear_overlap the shared part is x 5 to 10
        // and the point expected is its end at 10. The order a, b, c, d is the only one checked
        // for the point.
        EXPECT_EQ(s.point.x, at->x);
        EXPECT_EQ(s.point.y, at->y);
    }
}

// The two points found on the int32 line from (kMin, kMin) to
// (kMax, kMax - 2): (0, -1) is one unit of cross product off it, which
// double arithmetic rounds to 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentsTable,
    ::testing::Values(SegmentsCase{"cross", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5.0f, 5.0f}},
                      SegmentsCase{"cross_off_grid", {0, 0}, {3, 1}, {0, 1}, {3, 0}, true, {1.5f, 0.5f}},
                      SegmentsCase{"cross_thirds", {0, 0}, {1, 0}, {1, -1}, {-2, 2}, true, {0.0f, 0.0f}},
                      SegmentsCase{"t_touch", {0, 0}, {10, 0}, {5, 0}, {5, 5}, true, {5.0f, 0.0f}},
                      SegmentsCase{"t_short", {0, 0}, {10, 0}, {5, 1}, {5, 5}, false, {}},
                      SegmentsCase{"parallel", {0, 0}, {10, 0}, {0, 1}, {10, 1}, false, {}},
                      SegmentsCase{"collinear_overlap", {0, 0}, {10, 0}, {5, 0}, {15, 0}, true, {10.0f, 0.0f}},
                      SegmentsCase{"collinear_apart", {0, 0}, {4, 0}, {5, 0}, {9, 0}, false, {}},
                      SegmentsCase{"end_to_end", {0, 0}, {5, 0}, {5, 0}, {9, 3}, true, {5.0f, 0.0f}},
                      SegmentsCase{"point_on_segment", {3, 3}, {3, 3}, {0, 0}, {6, 6}, true, {3.0f, 3.0f}},
                      SegmentsCase{"point_off_segment", {3, 4}, {3, 4}, {0, 0}, {6, 6}, false, {}},
                      SegmentsCase{"points_same", {1, 1}, {1, 1}, {1, 1}, {1, 1}, true, {1.0f, 1.0f}},
                      SegmentsCase{"huge_cross", {kMin, kMin}, {kMax, kMax}, {kMin, kMax}, {kMax, kMin}, true, {}},
                      SegmentsCase{"huge_point_on", {kMin, kMin}, {kMax, kMax}, {0, 0}, {0, 0}, true, {}},
                      SegmentsCase{"huge_point_one_off", {kMin, kMin}, {kMax, kMax - 2}, {0, -1}, {0, -1}, false, {}},
                      SegmentsCase{"huge_point_on_other_line", {kMin, kMin}, {kMax, kMax - 2}, {kMax, kMax - 2}, {0, -1}, true, {}}),
    CaseName);

TEST(Geometry, SegmentIntersectionRoundsTheCrossingOnce)
{
    // The lines cross at (10/3, 10/3).
    const std::optional<CVector2> at =
        SegmentIntersection(CVector2(0.0f, 0.0f), CVector2(10.0f, 10.0f), CVector2(0.0f, 5.0f), CVector2(10.0f, 0.0f));
    // Has to stop the test on failure, because reading through an empty optional is undefined.
    ASSERT_TRUE(at.has_value());
    // The lines are y = x and y = 5 - x / 2. The quotient is taken in double and rounded to float
    // at the end; rounding intermediate steps to float could land on a neighbouring value, which
    // this exact comparison would refuse.
    EXPECT_EQ(float(10.0 / 3.0), at->x);
    EXPECT_EQ(float(10.0 / 3.0), at->y);
}

// ---- segment against circle ------------------------------------------------------------

struct SegmentCircleCase {
    const char* what;
    CPoint a;
    // May equal a, in which case the segment is a single point and has no direction to divide by.
    CPoint b;
    CPoint centre;
    int32_t radius;
    bool meet;
};

class SegmentMeetsCircleTable : public ::testing::TestWithParam<SegmentCircleCase> {};

TEST_P(SegmentMeetsCircleTable, NearestPointOfTheSegmentDecides)
{
    const SegmentCircleCase& c = GetParam();
    EXPECT_EQ(c.meet, SegmentMeetsCircle(c.a, c.b, c.centre, c.radius));
    // The same segment walked from its other end, so what was before the start is now beyond the
    // end.
    EXPECT_EQ(c.meet, SegmentMeetsCircle(c.b, c.a, c.centre, c.radius));
    // The float form is exact up to 2^11.
    if (Small({c.a.x, c.a.y, c.b.x, c.b.y, c.centre.x, c.centre.y, c.radius})) {
        EXPECT_EQ(c.meet, SegmentMeetsCircle(F(c.a), F(c.b), F(c.centre), float(c.radius)));
    }
}

// In beyond_end_line_close the endless line passes 1 away from the centre, but the nearest point
// of the segment is its end (10, 0), with a squared distance of 9 + 1 = 10 against 4. In the
// slanted rows the end (8, 6) is nearest, 25 + 64 = 89, between 9*9 = 81 and 10*10 = 100.
// huge_short differs from huge_touching by one unit: the centre is 2^31 away instead of 2^31 - 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentMeetsCircleTable,
    ::testing::Values(SegmentCircleCase{"touching_side", {0, 0}, {10, 0}, {5, 3}, 3, true},
                      SegmentCircleCase{"short_of_side", {0, 0}, {10, 0}, {5, 3}, 2, false},
                      SegmentCircleCase{"touching_before_end", {0, 0}, {10, 0}, {-3, 4}, 5, true},
                      SegmentCircleCase{"short_before_end", {0, 0}, {10, 0}, {-3, 4}, 4, false},
                      SegmentCircleCase{"beyond_end_line_close", {0, 0}, {10, 0}, {13, 1}, 2, false},
                      SegmentCircleCase{"slanted_touching", {0, 0}, {8, 6}, {3, 14}, 10, true},
                      SegmentCircleCase{"slanted_short", {0, 0}, {8, 6}, {3, 14}, 9, false},
                      SegmentCircleCase{"point_segment", {2, 2}, {2, 2}, {5, 6}, 5, true},
                      SegmentCircleCase{"point_segment_short", {2, 2}, {2, 2}, {5, 6}, 4, false},
                      SegmentCircleCase{"negative_radius", {0, 0}, {10, 0}, {5, 0}, -1, false},
                      SegmentCircleCase{"huge_touching", {kMin, 0}, {kMax, 0}, {0, kMax}, kMax, true},
                      SegmentCircleCase{"huge_short", {kMin, 0}, {kMax, 0}, {0, kMin}, kMax, false},
                      // Distance 2^30 * sqrt(2) = 1518500249.988 from the diagonal.
                      SegmentCircleCase{"huge_diagonal_reaches", {kMin, kMin}, {kMax, kMax}, {-(1 << 30), 1 << 30}, 1518500250, true},
                      SegmentCircleCase{"huge_diagonal_short", {kMin, kMin}, {kMax, kMax}, {-(1 << 30), 1 << 30}, 1518500249, false}),
    CaseName);

}  // namespace
