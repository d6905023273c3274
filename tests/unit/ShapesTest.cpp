#include "Golden.h"
#include "draw/Blend.h"
#include "draw/CImage.h"
#include "draw/CView.h"
#include "draw/Shapes.h"
#include "draw/detail/ShapeSpans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

__extension__ using Wide = __int128;
__extension__ using UWide = unsigned __int128;

constexpr CColor kPaper{0xFF101820u};
constexpr CColor kInk{0xFFF0E0C0u};

// A picture of one colour and a view of all of it.
struct Picture {
    CImage image;
    Picture(int32_t width, int32_t height, CColor fill = kPaper)
        : image{width, height, std::vector<CColor>(size_t(width) * size_t(height), fill)}
    {
    }
    CView View() { return CView(image); }
    CColor At(int32_t x, int32_t y) const { return image.pixels[size_t(y) * size_t(image.width) + size_t(x)]; }
};

// Which pixels of a picture a shape covers, decided pixel by pixel.
using Mask = std::vector<uint8_t>;
using Rule = std::function<bool(int64_t x, int64_t y)>;

Mask MaskOf(int32_t width, int32_t height, const Rule& in)
{
    Mask m(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) m[size_t(y) * size_t(width) + size_t(x)] = in(x, y) ? 1 : 0;
    return m;
}

// The pixels a drawing call changed from kPaper; each must hold kInk.
using Draw = std::function<void(const CView&, CColor, BlendMode)>;

Mask Drawn(int32_t width, int32_t height, const Draw& draw)
{
    Picture p(width, height);
    draw(p.View(), kInk, BlendMode::Replace);
    Mask m(p.image.pixels.size());
    for (size_t i = 0; i < m.size(); ++i) {
        EXPECT_TRUE(p.image.pixels[i] == kPaper || p.image.pixels[i] == kInk) << "pixel " << i;
        m[i] = p.image.pixels[i] == kInk;
    }
    return m;
}

// The first pixel where two masks differ, for failure messages.
std::string Difference(const Mask& got, const Mask& want, int32_t width)
{
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i])
            return "first difference at (" + std::to_string(i % size_t(width)) + ", " +
                   std::to_string(i / size_t(width)) + "): drawn " + std::to_string(got[i]);
    return "equal";
}

#define EXPECT_MASK_EQ(got, want, width) EXPECT_TRUE((got) == (want)) << Difference((got), (want), (width))

// The stated pixel sets, evaluated directly from the header's formulas in
// 128-bit arithmetic.

bool CircleOutline(int64_t x, int64_t y, int64_t cx, int64_t cy, int64_t r)
{
    if (r < 0) return false;
    const Wide dx = x - cx, dy = y - cy;
    if (r == 0) return dx == 0 && dy == 0;
    const Wide m = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    const Wide d = dx * dx + dy * dy - Wide(r) * r;
    return -m <= d && d < m;
}

bool CircleDisc(int64_t x, int64_t y, int64_t cx, int64_t cy, int64_t r)
{
    if (r < 0) return false;
    const Wide dx = x - cx, dy = y - cy;
    if (r == 0) return dx == 0 && dy == 0;
    const Wide m = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    return dx * dx + dy * dy - Wide(r) * r < m;
}

bool EllipseFill(int64_t x, int64_t y, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    const Wide uS = 2 * x - (x0 + x1), vS = 2 * y - (y0 + y1);
    const UWide u = UWide(uS < 0 ? -uS : uS), v = UWide(vS < 0 ? -vS : vS);
    const UWide a = UWide(x1 > x0 ? x1 - x0 : x0 - x1), b = UWide(y1 > y0 ? y1 - y0 : y0 - y1);
    if (u > a || v > b) return false;
    const bool byRow = u <= 1 || (u - 1) * (u - 1) * b * b <= (b * b - v * v) * a * a;
    const bool byColumn = v <= 1 || (v - 1) * (v - 1) * a * a <= (a * a - u * u) * b * b;
    return byRow || byColumn;
}

bool EllipseOutline(int64_t x, int64_t y, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    auto in = [&](int64_t px, int64_t py) { return EllipseFill(px, py, x0, y0, x1, y1); };
    return in(x, y) && !(in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1));
}

// The top-left rule by edge functions, in doubled coordinates so that the
// centre (x + 1/2, y + 1/2) is whole.
bool TriangleCovers(int64_t x, int64_t y, const CPoint (&v)[3])
{
    const Wide px = 2 * x + 1, py = 2 * y + 1;
    auto e = [&](int i, Wide qx, Wide qy) {
        const CPoint a = v[i], b = v[(i + 1) % 3];
        return Wide(2 * (int64_t(b.x) - a.x)) * (qy - 2 * Wide(a.y)) - Wide(2 * (int64_t(b.y) - a.y)) * (qx - 2 * Wide(a.x));
    };
    const Wide area = e(0, 2 * Wide(v[2].x), 2 * Wide(v[2].y));
    if (area == 0) return false;
    const int s = area > 0 ? 1 : -1;
    for (int i = 0; i < 3; ++i) {
        const Wide ei = e(i, px, py);
        const int64_t dy = int64_t(v[(i + 1) % 3].y) - v[i].y;
        if (!(s * ei > 0 || (ei == 0 && s * dy < 0))) return false;
    }
    return true;
}

// The winding number about the centre moved right by a hair: each edge
// that spans the centre's row counts when it crosses at or left of the
// centre, +1 downwards and -1 upwards.
int64_t Winding(int64_t x, int64_t y, const std::vector<CPoint>& points)
{
    const Wide px = 2 * x + 1, py = 2 * y + 1;
    int64_t w = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        CPoint a = points[i], b = points[(i + 1) % points.size()];
        int dir = 1;
        if (a.y > b.y) {
            std::swap(a, b);
            dir = -1;
        }
        if (!(2 * Wide(a.y) < py && py < 2 * Wide(b.y))) continue;
        // crossing X <= px  <=>  (px - ax)(by - ay) >= (bx - ax)(py - ay)
        if ((px - 2 * Wide(a.x)) * (int64_t(b.y) - a.y) >= Wide(int64_t(b.x) - a.x) * (py - 2 * Wide(a.y))) w += dir;
    }
    return w;
}

// Whether (x, y) is a pixel of the line (x0, y0)-(x1, y1) by DrawLine's
// closed form: pixel k is (x0 + sx k, y0 + sy floor((2k ay + ax) / 2ax))
// when ax >= ay, with the axes' roles swapped otherwise.
bool OnLine(int64_t x, int64_t y, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    const int64_t ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
    const int64_t sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    if (ax >= ay) {
        const int64_t k = sx * (x - x0);
        if (k < 0 || k > ax) return false;
        const int64_t minor = ax == 0 ? 0 : int64_t((Wide(2) * k * ay + ax) / (Wide(2) * ax));
        return y == y0 + sy * minor;
    }
    const int64_t k = sy * (y - y0);
    if (k < 0 || k > ay) return false;
    return x == x0 + sx * int64_t((Wide(2) * k * ax + ay) / (Wide(2) * ay));
}

bool TriangleOutline(int64_t x, int64_t y, const CPoint (&v)[3])
{
    for (int i = 0; i < 3; ++i)
        if (OnLine(x, y, v[i].x, v[i].y, v[(i + 1) % 3].x, v[(i + 1) % 3].y)) return true;
    return false;
}

// One call of each kind, for the properties every shape shares.
struct Call {
    enum Kind { Circle, Disc, Ellipse, FilledEllipse, Triangle, FilledTriangle, Polygon } kind;
    std::vector<int32_t> a;  // the arguments after the view, in order; polygons: x, y pairs

    std::vector<CPoint> Points() const
    {
        std::vector<CPoint> p;
        for (size_t i = 0; i + 1 < a.size(); i += 2) p.push_back({a[i], a[i + 1]});
        return p;
    }
    void operator()(const CView& v, CColor c, BlendMode m) const
    {
        switch (kind) {
        case Circle: DrawCircle(v, a[0], a[1], a[2], c, m); break;
        case Disc: FillCircle(v, a[0], a[1], a[2], c, m); break;
        case Ellipse: DrawEllipse(v, a[0], a[1], a[2], a[3], c, m); break;
        case FilledEllipse: FillEllipse(v, a[0], a[1], a[2], a[3], c, m); break;
        case Triangle: DrawTriangle(v, a[0], a[1], a[2], a[3], a[4], a[5], c, m); break;
        case FilledTriangle: FillTriangle(v, a[0], a[1], a[2], a[3], a[4], a[5], c, m); break;
        case Polygon: {
            const std::vector<CPoint> p = Points();
            FillPolygon(v, p, c, m);
            break;
        }
        }
    }
    // The stated set.
    bool Covers(int64_t x, int64_t y) const
    {
        const CPoint t[3] = {{a[0], a[1]}, {a.size() > 2 ? a[2] : 0, a.size() > 3 ? a[3] : 0},
                             {a.size() > 4 ? a[4] : 0, a.size() > 5 ? a[5] : 0}};
        switch (kind) {
        case Circle: return CircleOutline(x, y, a[0], a[1], a[2]);
        case Disc: return CircleDisc(x, y, a[0], a[1], a[2]);
        case Ellipse: return EllipseOutline(x, y, a[0], a[1], a[2], a[3]);
        case FilledEllipse: return EllipseFill(x, y, a[0], a[1], a[2], a[3]);
        case Triangle: return TriangleOutline(x, y, t);
        case FilledTriangle: return TriangleCovers(x, y, t);
        case Polygon: return Points().size() >= 3 && Winding(x, y, Points()) != 0;
        }
        return false;
    }
};

std::ostream& operator<<(std::ostream& os, const Call& c)
{
    const char* names[] = {"DrawCircle", "FillCircle", "DrawEllipse", "FillEllipse",
                           "DrawTriangle", "FillTriangle", "FillPolygon"};
    os << names[c.kind] << "(";
    for (size_t i = 0; i < c.a.size(); ++i) os << (i ? ", " : "") << c.a[i];
    return os << ")";
}

// A random call of each kind with coordinates in lo..hi.
Call RandomCall(Call::Kind kind, std::mt19937& rng, int32_t lo, int32_t hi)
{
    std::uniform_int_distribution<int32_t> coord(lo, hi), radius(-2, (hi - lo) / 2), count(3, 9);
    Call c{kind, {}};
    switch (kind) {
    case Call::Circle:
    case Call::Disc: c.a = {coord(rng), coord(rng), radius(rng)}; break;
    case Call::Ellipse:
    case Call::FilledEllipse: c.a = {coord(rng), coord(rng), coord(rng), coord(rng)}; break;
    case Call::Triangle:
    case Call::FilledTriangle: c.a = {coord(rng), coord(rng), coord(rng), coord(rng), coord(rng), coord(rng)}; break;
    case Call::Polygon:
        for (int i = count(rng) * 2; i > 0; --i) c.a.push_back(coord(rng));
        break;
    }
    return c;
}

constexpr Call::Kind kKinds[] = {Call::Circle,   Call::Disc,           Call::Ellipse, Call::FilledEllipse,
                                 Call::Triangle, Call::FilledTriangle, Call::Polygon};

// Golden pictures: a table of calls per family, among them clipped,
// off-picture and degenerate ones, each in its own colour.

struct GoldenCase {
    const char* name;
    int32_t width, height;
    std::vector<Call> calls;
};

const CColor kPalette[] = {CColor(255, 80, 80, 255),  CColor(80, 220, 80, 255),  CColor(90, 140, 255, 255),
                           CColor(255, 220, 60, 255), CColor(220, 90, 255, 255), CColor(60, 230, 230, 255),
                           CColor(255, 255, 255, 255), CColor(255, 150, 40, 255)};

const GoldenCase kGolden[] = {
    {"shapes_circles",
     48,
     40,
     {
         {Call::Circle, {4, 4, 0}},         // radius 0: one pixel
         {Call::Circle, {10, 4, -3}},       // negative: nothing
         {Call::Circle, {10, 4, 1}},        // four pixels
         {Call::Circle, {14, 5, 2}},        //
         {Call::Circle, {29, 7, 5}},        //
         {Call::Disc, {42, 7, 4}},          //
         {Call::Disc, {5, 17, 1}},          // a plus
         {Call::Disc, {14, 17, 3}},         //
         {Call::Circle, {30, 22, 8}},       // with a disc inside
         {Call::Disc, {30, 22, 6}},         //
         {Call::Circle, {0, 38, 6}},        // clipped at the left and bottom
         {Call::Disc, {47, 30, 7}},         // clipped at the right
         {Call::Circle, {-150, 28, 170}},   // an arc of a large circle
         {Call::Disc, {-100, -100, 3}},     // off the picture
     }},
    {"shapes_ellipses",
     48,
     40,
     {
         {Call::Ellipse, {1, 1, 8, 4}},        // 8 x 4, even sizes
         {Call::FilledEllipse, {11, 1, 19, 5}},  // 9 x 5, odd sizes
         {Call::Ellipse, {22, 1, 22, 6}},      // 1 wide: a line
         {Call::FilledEllipse, {24, 3, 31, 3}},  // 1 high: a line
         {Call::Ellipse, {34, 2, 34, 2}},      // one pixel
         {Call::Ellipse, {37, 1, 38, 6}},      // 2 wide
         {Call::FilledEllipse, {46, 6, 41, 1}},  // corners given in reverse
         {Call::Ellipse, {1, 9, 20, 18}},      // wide
         {Call::FilledEllipse, {23, 9, 28, 24}},  // tall
         {Call::Ellipse, {31, 9, 46, 24}},     // 16 x 16
         {Call::FilledEllipse, {34, 12, 43, 21}},  // 10 x 10 inside it
         {Call::FilledEllipse, {-6, 21, 9, 46}},   // clipped
         {Call::Ellipse, {12, 28, 60, 60}},    // clipped at the right and bottom
         {Call::Ellipse, {-50, -50, -10, -20}},  // off the picture
     }},
    {"shapes_triangles",
     48,
     40,
     {
         {Call::FilledTriangle, {1, 1, 12, 3, 4, 12}},     // clockwise on screen
         {Call::Triangle, {14, 1, 14, 12, 25, 6}},          //
         {Call::FilledTriangle, {27, 12, 38, 1, 38, 12}},   // counter-clockwise, right angle
         {Call::FilledTriangle, {40, 1, 47, 1, 47, 8}},     // shares the hypotenuse
         {Call::Triangle, {40, 1, 47, 8, 40, 8}},           // ... with this outline
         {Call::FilledTriangle, {1, 15, 20, 15, 10, 15}},   // collinear: nothing
         {Call::Triangle, {1, 17, 20, 17, 10, 17}},         // collinear outline: a line
         {Call::Triangle, {2, 20, 2, 20, 2, 20}},           // one pixel
         {Call::FilledTriangle, {22, 15, 23, 27, 24, 16}},  // thin
         {Call::Triangle, {26, 15, 46, 17, 27, 18}},        // sharp corners
         {Call::FilledTriangle, {-10, 22, 12, 30, -5, 60}}, // clipped left and bottom
         {Call::Triangle, {30, 22, 60, 30, 35, 50}},        // clipped right and bottom
         {Call::FilledTriangle, {-30, -30, -2, -40, -20, -3}},  // off the picture
     }},
    {"shapes_polygons",
     48,
     40,
     {
         {Call::Polygon, {2, 2, 10, 2, 10, 8, 2, 8}},                 // square: 8 x 6
         {Call::Polygon, {13, 2, 22, 2, 13, 10, 22, 10}},             // bow-tie
         {Call::Polygon, {34, 1, 38, 14, 26, 6, 42, 6, 30, 14}},      // pentagram: core filled
         {Call::Polygon, {2, 14, 14, 14, 14, 26, 8, 18, 2, 26}},      // concave
         {Call::Polygon, {17, 16, 24, 16}},                           // two points: nothing
         {Call::Polygon, {17, 18, 24, 18, 30, 18}},                   // zero area: nothing
         // A square traced again inside itself: the same way round, filled
         // (winding 2); the other way round, a hole (winding 0).
         {Call::Polygon, {26, 18, 36, 18, 36, 28, 26, 28, 26, 20, 34, 20, 34, 26, 28, 26, 28, 20, 26, 20}},
         {Call::Polygon, {37, 18, 47, 18, 47, 28, 37, 28, 37, 20, 39, 20, 39, 26, 45, 26, 45, 20, 37, 20}},
         {Call::Polygon, {-8, 30, 12, 34, 4, 50}},                    // clipped
         {Call::Polygon, {30, 31, 60, 31, 60, 45, 40, 36}},           // clipped right
     }},
};

TEST(Shapes, GoldenPictures)
{
    for (const GoldenCase& g : kGolden) {
        SCOPED_TRACE(g.name);
        Picture p(g.width, g.height, CColor(0, 0, 0, 255));
        for (size_t i = 0; i < g.calls.size(); ++i) g.calls[i](p.View(), kPalette[i % 8], BlendMode::Replace);
        EXPECT_TRUE(MatchesGolden(p.image, g.name));
    }
}

// Every kind, at random, partly off the picture: exactly the stated set.
TEST(Shapes, RandomCallsDrawTheStatedSet)
{
    constexpr int32_t kW = 24, kH = 20;
    std::mt19937 rng(11);
    for (const Call::Kind kind : kKinds)
        for (int i = 0; i < 400; ++i) {
            const Call c = RandomCall(kind, rng, -12, 34);
            SCOPED_TRACE(testing::Message() << c);
            const Mask want = MaskOf(kW, kH, [&](int64_t x, int64_t y) { return c.Covers(x, y); });
            const Mask got = Drawn(kW, kH, c);
            ASSERT_TRUE(got == want) << Difference(got, want, kW);
        }
}

// Radii 0 to 40: the disc is the outline and what lies inside it, the
// outline the disc's pixels with a 4-neighbour outside, each row of the
// disc one run reaching the outline's outermost pixels, and both are the
// midpoint circle's pixels, walked here by the textbook algorithm.
TEST(Shapes, CirclesAreMidpointCirclesAndDiscsTheirInsides)
{
    constexpr int32_t kC = 42, kS = 2 * kC + 1;
    for (int32_t r = 0; r <= 40; ++r) {
        SCOPED_TRACE(testing::Message() << "radius " << r);
        const Mask outline = Drawn(kS, kS, [&](const CView& v, CColor c, BlendMode m) { DrawCircle(v, kC, kC, r, c, m); });
        const Mask disc = Drawn(kS, kS, [&](const CView& v, CColor c, BlendMode m) { FillCircle(v, kC, kC, r, c, m); });
        auto at = [&](const Mask& m, int32_t x, int32_t y) { return m[size_t(y) * kS + size_t(x)] != 0; };

        Mask midpoint(disc.size());
        for (int32_t x = r, y = 0, d = 1 - r; y <= x;) {
            for (const auto& [a, b] : {std::pair(x, y), std::pair(y, x)})
                for (const int32_t sa : {-1, 1})
                    for (const int32_t sb : {-1, 1}) midpoint[size_t(kC + sb * b) * kS + size_t(kC + sa * a)] = 1;
            ++y;
            if (d < 0) {
                d += 2 * y + 1;
            } else {
                --x;
                d += 2 * (y - x) + 1;
            }
        }
        EXPECT_MASK_EQ(outline, midpoint, kS);

        for (int32_t y = 0; y < kS; ++y) {
            int32_t first = kS, last = -1, count = 0;
            for (int32_t x = 0; x < kS; ++x) {
                if (at(outline, x, y)) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                    ASSERT_TRUE(at(disc, x, y)) << x << "," << y;
                }
                count += at(disc, x, y);
                if (at(disc, x, y)) {
                    const bool boundary = !(at(disc, x - 1, y) && at(disc, x + 1, y) && at(disc, x, y - 1) &&
                                            at(disc, x, y + 1));
                    ASSERT_EQ(boundary, at(outline, x, y)) << x << "," << y;
                }
            }
            ASSERT_EQ(count, last < 0 ? 0 : last - first + 1) << "row " << y;
            for (int32_t x = first; x <= last; ++x) ASSERT_TRUE(at(disc, x, y)) << x << "," << y;
        }
    }
}

// A circle is the ellipse of its bounding box, outline and fill.
TEST(Shapes, CircleIsTheEllipseOfItsBox)
{
    constexpr int32_t kS = 70;
    for (int32_t r = 0; r <= 33; ++r) {
        SCOPED_TRACE(testing::Message() << "radius " << r);
        const int32_t c = 34;
        for (const bool fill : {false, true}) {
            const Mask circle = Drawn(kS, kS, [&](const CView& v, CColor ink, BlendMode m) {
                fill ? FillCircle(v, c, c, r, ink, m) : DrawCircle(v, c, c, r, ink, m);
            });
            const Mask ellipse = Drawn(kS, kS, [&](const CView& v, CColor ink, BlendMode m) {
                fill ? FillEllipse(v, c - r, c - r, c + r, c + r, ink, m) : DrawEllipse(v, c - r, c - r, c + r, c + r, ink, m);
            });
            EXPECT_MASK_EQ(circle, ellipse, kS);
        }
    }
}

// Every box from 1 x 1 to 21 x 17: symmetric under both mirrors of the box,
// the fill's rows and columns single runs that reach the box's four sides,
// the outline inside the fill, and a box 1 wide or high a full line.
TEST(Shapes, EllipsesAreSymmetricRunsFillingTheirBox)
{
    constexpr int32_t kW = 24, kH = 20, kX = 1, kY = 1;
    for (int32_t w = 1; w <= 21; ++w)
        for (int32_t h = 1; h <= 17; ++h) {
            SCOPED_TRACE(testing::Message() << w << " x " << h);
            const int32_t x1 = kX + w - 1, y1 = kY + h - 1;
            const Mask fill = Drawn(kW, kH, [&](const CView& v, CColor c, BlendMode m) { FillEllipse(v, kX, kY, x1, y1, c, m); });
            const Mask outline = Drawn(kW, kH, [&](const CView& v, CColor c, BlendMode m) { DrawEllipse(v, x1, y1, kX, kY, c, m); });
            auto at = [&](const Mask& m, int32_t x, int32_t y) { return m[size_t(y) * kW + size_t(x)] != 0; };
            int32_t top = 0, bottom = 0, left = 0, right = 0;
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) {
                    const int32_t mx = kX + x1 - x, my = kY + y1 - y;
                    const bool inBox = x >= kX && x <= x1 && y >= kY && y <= y1;
                    if (!inBox) {
                        ASSERT_FALSE(at(fill, x, y));
                        continue;
                    }
                    ASSERT_EQ(at(fill, x, y), at(fill, mx, y));
                    ASSERT_EQ(at(fill, x, y), at(fill, x, my));
                    ASSERT_EQ(at(outline, x, y), at(outline, mx, y));
                    ASSERT_EQ(at(outline, x, y), at(outline, x, my));
                    ASSERT_TRUE(!at(outline, x, y) || at(fill, x, y));
                    ASSERT_TRUE((w > 1 && h > 1) || at(outline, x, y));
                    // runs: a gap between two filled pixels of a row or column
                    ASSERT_FALSE(x > kX && x < x1 && !at(fill, x, y) && at(fill, x - 1, y) && at(fill, x + 1, y));
                    ASSERT_FALSE(y > kY && y < y1 && !at(fill, x, y) && at(fill, x, y - 1) && at(fill, x, y + 1));
                    top += y == kY && at(fill, x, y);
                    bottom += y == y1 && at(fill, x, y);
                    left += x == kX && at(fill, x, y);
                    right += x == x1 && at(fill, x, y);
                }
            EXPECT_GT(top * bottom * left * right, 0);
        }
}

// Drawn once per triangle into counters: pixels inside the union are hit
// exactly once, whatever the vertices' order.
struct Coverage {
    int32_t width, height;
    std::vector<int> hits;
    Coverage(int32_t w, int32_t h) : width(w), height(h), hits(size_t(w) * size_t(h)) {}
    void Add(CPoint a, CPoint b, CPoint c)
    {
        const Mask m = Drawn(width, height, [&](const CView& v, CColor ink, BlendMode mode) {
            FillTriangle(v, a.x, a.y, b.x, b.y, c.x, c.y, ink, mode);
        });
        for (size_t i = 0; i < m.size(); ++i) hits[i] += m[i];
    }
};

TEST(Shapes, TriangleFanAroundAPointCoversEachPixelOnce)
{
    constexpr int32_t kS = 40;
    // A convex ring of points around (19, 21), all orders of the vertices.
    const CPoint centre{19, 21};
    const CPoint ring[] = {{35, 21}, {33, 29}, {27, 35}, {19, 37}, {9, 34}, {4, 27}, {3, 17},
                           {8, 8},   {15, 5},  {21, 4},  {30, 8},  {34, 13}};
    constexpr size_t n = std::size(ring);
    Coverage cover(kS, kS);
    for (size_t i = 0; i < n; ++i) {
        const CPoint a = ring[i], b = ring[(i + 1) % n];
        if (i % 3 == 0) cover.Add(centre, a, b);
        else if (i % 3 == 1) cover.Add(b, centre, a);  // the opposite winding
        else cover.Add(a, b, centre);
        if (i % 2) cover.Add(centre, centre, a);  // degenerate: adds nothing
    }
    std::vector<int32_t> ringXY;
    for (const CPoint p : ring) {
        ringXY.push_back(p.x);
        ringXY.push_back(p.y);
    }
    const Call whole{Call::Polygon, ringXY};
    for (int32_t y = 0; y < kS; ++y)
        for (int32_t x = 0; x < kS; ++x)
            ASSERT_EQ(cover.hits[size_t(y) * kS + size_t(x)], whole.Covers(x, y) ? 1 : 0) << x << "," << y;
}

// A grid of quads with jittered corners, each split into two triangles
// along a random diagonal, with random vertex order: inside the grid's
// outline every pixel is drawn exactly once.
TEST(Shapes, TriangleGridCoversEachPixelOnce)
{
    constexpr int32_t kCells = 6, kStep = 7, kS = kCells * kStep + 8;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int32_t> jitter(-2, 2), coin(0, 1);
    for (int round = 0; round < 20; ++round) {
        CPoint grid[kCells + 1][kCells + 1];
        for (int32_t j = 0; j <= kCells; ++j)
            for (int32_t i = 0; i <= kCells; ++i) {
                const bool edgeX = i == 0 || i == kCells, edgeY = j == 0 || j == kCells;
                grid[j][i] = {3 + i * kStep + (edgeX ? 0 : jitter(rng)), 3 + j * kStep + (edgeY ? 0 : jitter(rng))};
            }
        Coverage cover(kS, kS);
        auto add = [&](CPoint a, CPoint b, CPoint c) {
            if (coin(rng)) std::swap(a, b);
            cover.Add(a, b, c);
        };
        for (int32_t j = 0; j < kCells; ++j)
            for (int32_t i = 0; i < kCells; ++i) {
                const CPoint p = grid[j][i], q = grid[j][i + 1], r = grid[j + 1][i + 1], s = grid[j + 1][i];
                if (coin(rng)) {
                    add(p, q, r);
                    add(p, r, s);
                } else {
                    add(p, q, s);
                    add(q, r, s);
                }
            }
        // The outline is the square 3..3 + kCells * kStep: half-open.
        for (int32_t y = 0; y < kS; ++y)
            for (int32_t x = 0; x < kS; ++x) {
                const bool inside = x >= 3 && x < 3 + kCells * kStep && y >= 3 && y < 3 + kCells * kStep;
                ASSERT_EQ(cover.hits[size_t(y) * kS + size_t(x)], inside ? 1 : 0) << x << "," << y;
            }
    }
}

TEST(Shapes, TriangleIsTheThreePointPolygon)
{
    constexpr int32_t kW = 30, kH = 26;
    std::mt19937 rng(6);
    for (int i = 0; i < 1500; ++i) {
        const Call t = RandomCall(Call::FilledTriangle, rng, -6, 34);
        const Call p{Call::Polygon, t.a};
        SCOPED_TRACE(testing::Message() << t);
        const Mask a = Drawn(kW, kH, t), b = Drawn(kW, kH, p);
        ASSERT_TRUE(a == b) << Difference(a, b, kW);
    }
}

// A rectangle as a polygon, in both orders, is FillRect's half-open set.
TEST(Shapes, SquarePolygonIsTheHalfOpenRectangle)
{
    constexpr int32_t kW = 20, kH = 16;
    for (const CRect r : {CRect{2, 3, 9, 7}, CRect{-5, -5, 4, 40}, CRect{0, 0, 20, 16}, CRect{5, 5, 6, 6},
                          CRect{12, 1, 30, 2}})
        for (const bool reverse : {false, true}) {
            std::vector<CPoint> pts = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
            if (reverse) std::reverse(pts.begin(), pts.end());
            const Mask got = Drawn(kW, kH, [&](const CView& v, CColor c, BlendMode m) { FillPolygon(v, pts, c, m); });
            const Mask want =
                MaskOf(kW, kH, [&](int64_t x, int64_t y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; });
            EXPECT_MASK_EQ(got, want, kW);
        }
}

// Non-zero winding: a pentagram's core (wound twice) is filled, and a
// bow-tie is its two triangles, whose windings differ in sign.
TEST(Shapes, SelfIntersectingPolygonsFillByNonZeroWinding)
{
    constexpr int32_t kS = 40;
    const std::vector<CPoint> star = {{20, 1}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};
    const Mask got = Drawn(kS, kS, [&](const CView& v, CColor c, BlendMode m) { FillPolygon(v, star, c, m); });
    // The polygon winds once around the five points and twice around the
    // core pentagon, which even-odd would leave empty: all of it is drawn.
    int core = 0;
    for (int32_t y = 0; y < kS; ++y)
        for (int32_t x = 0; x < kS; ++x) {
            const int64_t w = Winding(x, y, star);
            ASSERT_EQ(got[size_t(y) * kS + size_t(x)], w != 0 ? 1 : 0) << x << "," << y;
            core += w == 2 || w == -2;
        }
    EXPECT_GT(core, 50);

    const std::vector<CPoint> bow = {{2, 2}, {30, 2}, {2, 30}, {30, 30}};
    const Mask tie = Drawn(kS, kS, [&](const CView& v, CColor c, BlendMode m) { FillPolygon(v, bow, c, m); });
    // The two triangles meet at (16, 16): top (2,2)-(30,2)-(16,16), bottom
    // (16,16)-(2,30)-(30,30).
    Coverage cover(kS, kS);
    cover.Add({2, 2}, {30, 2}, {16, 16});
    cover.Add({16, 16}, {2, 30}, {30, 30});
    for (size_t i = 0; i < tie.size(); ++i) ASSERT_EQ(int(tie[i]), cover.hits[i]) << i;
}

// A clip rectangle changes nothing but which pixels are written: drawing
// into a clipped view is drawing unclipped and putting back what lies
// outside the clip.
TEST(Shapes, ClippedDrawingIsUnclippedDrawingCutToTheClip)
{
    constexpr int32_t kW = 26, kH = 22;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int32_t> edge(-3, 28);
    const CColor translucent(200, 120, 40, 100);
    for (const Call::Kind kind : kKinds)
        for (int i = 0; i < 150; ++i) {
            const Call c = RandomCall(kind, rng, -8, 32);
            const CRect clip{edge(rng), edge(rng), edge(rng), edge(rng)};
            SCOPED_TRACE(testing::Message() << c << " clip " << clip.x0 << "," << clip.y0 << "," << clip.x1 << ","
                                            << clip.y1);
            Picture whole(kW, kH), clipped(kW, kH);
            for (size_t k = 0; k < whole.image.pixels.size(); ++k)
                whole.image.pixels[k] = clipped.image.pixels[k] = CColor(uint32_t(k * 2654435761u) | 0xFF000000u);
            const std::vector<CColor> before = whole.image.pixels;
            const BlendMode mode = i % 2 ? BlendMode::Alpha : BlendMode::Replace;
            c(whole.View(), translucent, mode);
            CView view = clipped.View();
            view.clip = clip;  // may reach past the picture
            c(view, translucent, mode);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) {
                    const size_t k = size_t(y) * kW + size_t(x);
                    const CColor want = view.Visible().Contains(x, y) ? whole.image.pixels[k] : before[k];
                    ASSERT_EQ(clipped.image.pixels[k].packed, want.packed) << x << "," << y;
                }
        }
}

// Alpha blends each pixel of the set once: every written pixel is the
// colour over the paper, never the colour over itself.
TEST(Shapes, AlphaBlendsEachPixelOnce)
{
    constexpr int32_t kW = 30, kH = 26;
    const CColor translucent(255, 255, 255, 96);
    const CColor once = BlendOver(kPaper, translucent);
    std::mt19937 rng(8);
    std::vector<Call> calls;
    for (const Call::Kind kind : kKinds)
        for (int i = 0; i < 200; ++i) calls.push_back(RandomCall(kind, rng, -4, 33));
    // Overlaps on purpose: sharp and degenerate triangles, small circles.
    calls.push_back({Call::Triangle, {2, 2, 25, 4, 2, 5}});
    calls.push_back({Call::Triangle, {1, 1, 20, 20, 10, 10}});
    calls.push_back({Call::Triangle, {5, 5, 5, 5, 20, 9}});
    for (int32_t r = 0; r < 12; ++r) calls.push_back({Call::Circle, {14, 12, r}});
    for (const Call& c : calls) {
        SCOPED_TRACE(testing::Message() << c);
        Picture p(kW, kH);
        c(p.View(), translucent, BlendMode::Alpha);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t x = 0; x < kW; ++x) {
                const CColor got = p.At(x, y);
                ASSERT_EQ(got.packed, c.Covers(x, y) ? once.packed : kPaper.packed) << x << "," << y;
            }
    }
}

// Mask skips a colour of alpha 0; Replace stores it.
TEST(Shapes, MaskSkipsClearColourReplaceStoresIt)
{
    const CColor clear(1, 2, 3, 0);
    for (const Call::Kind kind : kKinds) {
        std::mt19937 rng(9);
        const Call c = RandomCall(kind, rng, 0, 15);
        Picture masked(16, 16), replaced(16, 16);
        c(masked.View(), clear, BlendMode::Mask);
        c(replaced.View(), clear, BlendMode::Replace);
        for (size_t k = 0; k < masked.image.pixels.size(); ++k) {
            EXPECT_EQ(masked.image.pixels[k], kPaper);
            EXPECT_EQ(replaced.image.pixels[k] == clear, c.Covers(int64_t(k % 16), int64_t(k / 16))) << c;
        }
    }
}

// Extreme int32 arguments: the visible part is exactly the stated set, and
// the cost is that of the visible rows (a loop over the shape's full
// extent would take minutes).
int32_t Negated(int32_t v) { return v == INT32_MIN ? INT32_MAX : -v; }

TEST(Shapes, ExtremeArgumentsDrawTheVisiblePartQuickly)
{
    constexpr int32_t kW = 20, kH = 16;
    const int32_t big[] = {INT32_MIN, INT32_MIN + 1, -1'000'000'000, -7, 0, 9, 1'000'000'000, INT32_MAX - 1, INT32_MAX};
    std::vector<Call> calls;
    for (const int32_t r : {INT32_MAX, INT32_MAX - 1, 1'500'000'000, 30})
        for (const int32_t cx : {INT32_MIN, -r, 10, INT32_MAX})
            for (const int32_t cy : {INT32_MIN, 8, INT32_MAX}) {
                calls.push_back({Call::Circle, {cx, cy, r}});
                calls.push_back({Call::Disc, {cx, cy, r}});
            }
    // Circles whose edge crosses the picture.
    for (const int32_t r : {INT32_MAX - 20, 2'000'000'000, 123'456'789}) {
        calls.push_back({Call::Circle, {10 - r, 8, r}});
        calls.push_back({Call::Circle, {10, 8 + r, r}});
        calls.push_back({Call::Disc, {12 + r, 5, r}});
        calls.push_back({Call::Circle, {5, 5 - r / 2, r}});
    }
    for (const int32_t a : big)
        for (const int32_t b : big) {
            calls.push_back({Call::Ellipse, {a, b, 15, 3}});
            calls.push_back({Call::FilledEllipse, {a, -3, b, 20}});
            calls.push_back({Call::Ellipse, {a, b, Negated(a), 20}});
            calls.push_back({Call::FilledEllipse, {INT32_MIN, a, INT32_MAX, b}});
            calls.push_back({Call::Triangle, {a, b, 10, 10, b, a}});
            calls.push_back({Call::FilledTriangle, {a, b, 3, 12, Negated(b), INT32_MAX}});
            calls.push_back({Call::FilledTriangle, {a, INT32_MIN, b, INT32_MAX, 5, 7}});
            calls.push_back({Call::Triangle, {a, INT32_MIN, b, INT32_MAX, INT32_MAX, 7}});
            calls.push_back({Call::Polygon, {a, b, INT32_MAX, INT32_MIN, 12, 8, INT32_MIN, INT32_MAX, b, Negated(a)}});
        }
    const auto start = std::chrono::steady_clock::now();
    int drawn = 0;
    for (const Call& c : calls) {
        SCOPED_TRACE(testing::Message() << c);
        const Mask got = Drawn(kW, kH, c);
        const Mask want = MaskOf(kW, kH, [&](int64_t x, int64_t y) { return c.Covers(x, y); });
        ASSERT_TRUE(got == want) << Difference(got, want, kW);
        drawn += int(std::count(got.begin(), got.end(), 1));
    }
    EXPECT_GT(drawn, 10000);  // the calls do reach the picture
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// The span finders anywhere in the plane, at every scale: the runs a sink
// receives for a window placed on a shape's boundary (where a rounding
// slip would show), anywhere in int32, and FillTriangle with edges that
// come from near the int32 limits through the picture, each against the
// stated set evaluated pixel by pixel. Degenerate, collinear and
// self-intersecting cases come up at random among them.

// The runs a sink receives inside a window, and whether they came in order
// (rows down, runs left to right, apart) and inside it.
struct Runs {
    CRect window;
    Mask mask;
    int64_t lastY = INT64_MIN, lastEnd = INT64_MIN;
    bool ok = true;

    explicit Runs(const CRect& w) : window(w), mask(size_t(w.x1 - w.x0) * size_t(w.y1 - w.y0)) {}
    static void Add(void* context, int64_t y, int64_t xa, int64_t xb)
    {
        Runs& r = *static_cast<Runs*>(context);
        if (y < r.lastY || (y == r.lastY && xa <= r.lastEnd) || xa > xb || y < r.window.y0 || y >= r.window.y1 ||
            xa < r.window.x0 || xb >= r.window.x1) {
            r.ok = false;
            return;
        }
        for (int64_t x = xa; x <= xb; ++x)
            r.mask[size_t(y - r.window.y0) * size_t(r.window.x1 - r.window.x0) + size_t(x - r.window.x0)] = 1;
        r.lastY = y;
        r.lastEnd = xb;
    }
};

// A window of w x h pixels about (x, y), moved to lie inside int32.
CRect WindowAt(int64_t x, int64_t y, int32_t w, int32_t h)
{
    const int64_t x0 = std::clamp<int64_t>(x - w / 2, INT32_MIN, int64_t(INT32_MAX) - w);
    const int64_t y0 = std::clamp<int64_t>(y - h / 2, INT32_MIN, int64_t(INT32_MAX) - h);
    return {int32_t(x0), int32_t(y0), int32_t(x0 + w), int32_t(y0 + h)};
}

// The last column of row y in a set that is one run about column inside,
// searched between inside and limit (outside) by bisection.
int64_t RunEnd(int64_t inside, int64_t limit, int64_t y, const Rule& in)
{
    while (limit - inside > 1 || inside - limit > 1) {
        const int64_t mid = inside + (limit - inside) / 2;
        (in(mid, y) ? inside : limit) = mid;
    }
    return inside;
}

TEST(Shapes, SpanFindersMatchTheStatedSetAnywhere)
{
    constexpr int32_t kW = 40, kH = 28;
    std::mt19937_64 rng(12);
    auto any = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    // A coordinate at one of the scales: small, large, or near a limit.
    auto coord = [&]() -> int32_t {
        switch (any(0, 3)) {
        case 0: return int32_t(any(-40, 40));
        case 1: return int32_t(any(-100'000, 100'000));
        case 2: return int32_t(any(INT32_MIN, INT32_MAX));
        default: return int32_t(any(0, 1) ? INT32_MAX - any(0, 40) : INT32_MIN + any(0, 40));
        }
    };
    int mixed = 0;  // windows holding pixels both in and out of the set
    auto check = [&](const CRect& window, const Rule& in, const std::function<void(Runs&)>& find) {
        Runs runs(window);
        find(runs);
        const Mask want = MaskOf(kW, kH, [&](int64_t x, int64_t y) { return in(x + window.x0, y + window.y0); });
        ASSERT_TRUE(runs.ok);
        ASSERT_TRUE(runs.mask == want) << Difference(runs.mask, want, kW);
        const auto n = std::count(want.begin(), want.end(), 1);
        mixed += n > 0 && n < kW * kH;
    };

    for (int i = 0; i < 2000; ++i) {
        // Discs and filled ellipses: a window on the run's end of a random row.
        const bool circle = i % 2 == 0;
        int32_t cx = coord(), cy = coord(), r = 0, x0 = coord(), y0 = coord(), x1 = coord(), y1 = coord();
        if (circle) {
            r = int32_t(any(0, 3) == 0 ? any(-1, 3) : any(0, 1) ? any(0, 300) : any(0, INT32_MAX));
        } else if (any(0, 1)) {  // a small box near the first corner
            x1 = int32_t(std::clamp<int64_t>(int64_t(x0) + any(-300, 300), INT32_MIN, INT32_MAX));
            y1 = int32_t(std::clamp<int64_t>(int64_t(y0) + any(-300, 300), INT32_MIN, INT32_MAX));
        } else if (any(0, 2) == 0) {  // a box whose sides' product is about 2^32
            x0 = int32_t(any(-1000, 1000)), y0 = int32_t(any(-1000, 1000));
            const int64_t a = any(1 << 10, 1 << 22), b = ((int64_t(1) << 32) + any(-3, 3)) / a;
            x1 = int32_t(x0 + a), y1 = int32_t(y0 + b);
        }
        const Rule in = circle ? Rule([&](int64_t x, int64_t y) { return CircleDisc(x, y, cx, cy, r); })
                               : Rule([&](int64_t x, int64_t y) { return EllipseFill(x, y, x0, y0, x1, y1); });
        const int64_t midX = circle ? cx : (int64_t(x0) + x1) / 2;
        const int64_t top = circle ? int64_t(cy) - r : std::min(y0, y1);
        const int64_t bottom = circle ? int64_t(cy) + r : std::max(y0, y1);
        const int64_t halfWidth = circle ? r : std::abs(int64_t(x1) - x0) / 2 + 1;
        const int64_t y = top <= bottom ? any(top, bottom) : cy;
        const int64_t side = any(0, 1) ? 1 : -1;
        const int64_t x = top <= bottom ? RunEnd(midX, midX + side * (halfWidth + 2), y, in) : cx;
        const CRect window = WindowAt(x + any(-8, 8), y + any(-8, 8), kW, kH);
        SCOPED_TRACE(testing::Message() << (circle ? "circle " : "ellipse ") << cx << "," << cy << "," << r << " / "
                                        << x0 << "," << y0 << "," << x1 << "," << y1 << " window " << window.x0
                                        << "," << window.y0);
        check(window, in, [&](Runs& runs) {
            if (circle) CircleSpans(window, cx, cy, r, Runs::Add, &runs);
            else EllipseSpans(window, x0, y0, x1, y1, Runs::Add, &runs);
        });
    }

    for (int i = 0; i < 2000; ++i) {
        // Polygons: a window on a random point of a random edge; some
        // points repeated or in line with their neighbours.
        std::vector<CPoint> points(size_t(any(3, 9)));
        const int scale = int(any(0, 3));
        for (CPoint& p : points) {
            if (scale == 0) p = {int32_t(any(-30, 30)), int32_t(any(-30, 30))};
            else p = {coord(), coord()};
        }
        if (any(0, 3) == 0) points[1] = points[0];
        if (any(0, 3) == 0) {  // the third point on the line of the first two
            const int64_t x = 2 * int64_t(points[1].x) - points[0].x, y = 2 * int64_t(points[1].y) - points[0].y;
            if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX) points[2] = {int32_t(x), int32_t(y)};
        }
        const size_t k = size_t(any(0, int64_t(points.size()) - 1));
        const CPoint a = points[k], b = points[(k + 1) % points.size()];
        const Wide t = any(0, 1 << 20);
        const int64_t x = int64_t(a.x + (Wide(b.x) - a.x) * t / (1 << 20));
        const int64_t y = int64_t(a.y + (Wide(b.y) - a.y) * t / (1 << 20));
        const CRect window = WindowAt(x + any(-4, 4), y + any(-4, 4), kW, kH);
        Call traced{Call::Polygon, {}};
        for (const CPoint p : points) traced.a.insert(traced.a.end(), {p.x, p.y});
        SCOPED_TRACE(testing::Message() << traced << " window " << window.x0 << "," << window.y0);
        check(window, [&](int64_t px, int64_t py) { return Winding(px, py, points) != 0; },
              [&](Runs& runs) { PolygonSpans(window, points, Runs::Add, &runs); });
    }

    for (int i = 0; i < 2000; ++i) {
        // Triangles: an edge through a point of the picture from far off
        // on both sides, the third corner anywhere, on that line too, or
        // on a corner.
        const int64_t px = any(0, kW - 1), py = any(0, kH - 1);
        const int64_t limit = any(0, 1) ? 40 : any(0, 1) ? 100'000 : INT32_MAX;
        const int64_t dx = any(-limit, limit), dy = any(-limit, limit);
        // The largest multiples of (dx, dy) from p that stay in int32.
        auto reach = [&](int64_t sign) {
            int64_t k = INT32_MAX;
            for (const auto& [p, d] : {std::pair{px, sign * dx}, std::pair{py, sign * dy}})
                if (d != 0) k = std::min(k, d > 0 ? (INT32_MAX - p) / d : (p - INT32_MIN) / -d);
            return any(0, 2) == 0 ? k : any(0, std::min<int64_t>(k, 50));
        };
        const int64_t s = reach(1), u = reach(-1);
        const int32_t t[6] = {int32_t(px + s * dx), int32_t(py + s * dy), int32_t(px - u * dx), int32_t(py - u * dy),
                              coord(), coord()};
        Call c{Call::FilledTriangle, {t, t + 6}};
        if (any(0, 5) == 0) c.a[4] = c.a[0], c.a[5] = c.a[1];
        if (any(0, 5) == 0) c.a[4] = int32_t(px), c.a[5] = int32_t(py);  // in line: zero area
        SCOPED_TRACE(testing::Message() << c);
        const Mask want = MaskOf(kW, kH, [&](int64_t x, int64_t y) { return c.Covers(x, y); });
        const Mask got = Drawn(kW, kH, c);
        ASSERT_TRUE(got == want) << Difference(got, want, kW);
        const auto n = std::count(want.begin(), want.end(), 1);
        mixed += n > 0 && n < kW * kH;
    }
    EXPECT_GT(mixed, 4000);  // most windows do sit on a boundary
}

TEST(Shapes, EmptyViewsDrawNothing)
{
    Picture p(8, 8);
    CView clipped = p.View();
    clipped.SetClip({3, 3, 3, 8});
    const std::vector<CPoint> square = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    for (const CView& v : {CView(), CView(nullptr, 8, 8), clipped}) {
        DrawCircle(v, 4, 4, 3, kInk);
        FillCircle(v, 4, 4, 3, kInk);
        DrawEllipse(v, 0, 0, 7, 7, kInk);
        FillEllipse(v, 0, 0, 7, 7, kInk);
        DrawTriangle(v, 0, 0, 7, 0, 0, 7, kInk);
        FillTriangle(v, 0, 0, 7, 0, 0, 7, kInk);
        FillPolygon(v, square, kInk);
    }
    for (const CColor c : p.image.pixels) EXPECT_EQ(c, kPaper);
}

}  // namespace
