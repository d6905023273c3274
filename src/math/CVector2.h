#pragma once

#include "Numbers.h"

// A point or direction in the plane: two single-precision components.
// Angles are in radians and grow from +x towards +y, so on screen (y
// down) a positive angle turns clockwise.
//
// Rounding: a component that takes one arithmetic step (+, -, *, /) is the
// plain single-precision result. Squared length, length, dot and cross keep
// their products and sums unrounded in long double (64-bit significand on
// x86-64, 113-bit on aarch64) and round once to float, so neither overflows
// nor underflows where only the squares would. (x86-64's 64-bit
// significand holds the sum exactly only while the two products' scales
// differ by less than 2^16; beyond that the sum rounds there first, and in
// the rare case that this lands on a tie between two floats, such as
// Dot((24929 / 2^14, 2^-35), (673 / 2^10, 2^-35)), 1 there and 1 + 2^-23
// on aarch64, the last place differs from the other platforms'.) Each
// other operation states its steps below. Angle, SetAngle, Rotated and
// FromAngle take their sine, cosine or arc tangent from the C library in
// double. Apart from these and the x86-64 case above (which Distance,
// DistanceSquared, Normalize, Normalized, SetAngle and Reflect share
// through Length, LengthSquared and Dot), every result is the same bit for
// bit wherever IEEE float and double are. No operation checks its input;
// IEEE results (infinities, NaN) stand.
//
// A plain value, trivially copyable: the default is the zero vector, and
// {x, y} makes any other.
class CVector2 {
public:
    float x;
    float y;

    constexpr CVector2() : x(0.0f), y(0.0f) {}
    constexpr CVector2(float x_, float y_) : x(x_), y(y_) {}

    // The unit vector at angle a, times length: the components are
    // float(cos(a) * length) and float(sin(a) * length), cos and sin in
    // double and the product in long double, as SetAngle computes them.
    static CVector2 FromAngle(float a, float length = 1.0f);

    CVector2 operator+(const CVector2& b) const { return {x + b.x, y + b.y}; }
    CVector2& operator+=(const CVector2& b)
    {
        x += b.x;
        y += b.y;
        return *this;
    }
    CVector2 operator-() const { return {-x, -y}; }
    CVector2 operator-(const CVector2& b) const { return {x - b.x, y - b.y}; }
    CVector2& operator-=(const CVector2& b)
    {
        x -= b.x;
        y -= b.y;
        return *this;
    }
    CVector2 operator*(float s) const { return {x * s, y * s}; }
    // s * v is v * s (float multiplication commutes bit for bit).
    friend CVector2 operator*(float s, const CVector2& v) { return v * s; }
    CVector2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    // Divides each component by s; never multiplies by a reciprocal.
    CVector2 operator/(float s) const { return {x / s, y / s}; }
    CVector2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    // Component by component: (x * b.x, y * b.y) and (x / b.x, y / b.y).
    CVector2 operator*(const CVector2& b) const { return {x * b.x, y * b.y}; }
    CVector2& operator*=(const CVector2& b)
    {
        x *= b.x;
        y *= b.y;
        return *this;
    }
    CVector2 operator/(const CVector2& b) const { return {x / b.x, y / b.y}; }
    CVector2& operator/=(const CVector2& b)
    {
        x /= b.x;
        y /= b.y;
        return *this;
    }

    // Both components equal as floats: -0 equals +0, and a NaN component
    // makes the vectors unequal (also to themselves).
    friend constexpr bool operator==(const CVector2& a, const CVector2& b) { return a.x == b.x && a.y == b.y; }
    friend constexpr bool operator!=(const CVector2& a, const CVector2& b) { return !(a == b); }

    float LengthSquared() const
    {
        return float(static_cast<long double>(x) * x + static_cast<long double>(y) * y);
    }
    float Length() const;
    // atan2(y, x) in radians, from -pi to pi.
    float Angle() const;
    // Points the vector along angle a (radians), keeping its length.
    void SetAngle(float a);
    // Divides by the length; the zero vector becomes (NaN, NaN).
    void Normalize();
    // A copy divided by the length, bit for bit as Normalize, except that
    // a vector of length 0 (both components zero, of either sign) gives the
    // zero vector (+0, +0) instead of NaNs.
    CVector2 Normalized() const;
    float Dot(const CVector2& b) const
    {
        return float(static_cast<long double>(x) * b.x + static_cast<long double>(y) * b.y);
    }
    // x * b.y - y * b.x: positive when b lies clockwise on screen (y down).
    float Cross(const CVector2& b) const
    {
        return float(static_cast<long double>(x) * b.y - static_cast<long double>(y) * b.x);
    }
    // A quarter turn towards positive angles, (-y, x), exact: clockwise on
    // screen, and v.Cross(v.Perpendicular()) is v's squared length.
    constexpr CVector2 Perpendicular() const { return {-y, x}; }
    // Turned by angle a (radians): with c = cos(a), s = sin(a) in double,
    // (x * c - y * s, x * s + y * c), each component's products and sum in
    // double, rounded once to float. Turning by 0 returns the vector
    // unchanged; other angles follow the C library's cos and sin (a quarter
    // turn's cosine of the float nearest pi/2 is -4.4e-8, not 0: use
    // Perpendicular for exact quarter turns).
    CVector2 Rotated(float a) const;
    // Mirrored in a line whose unit normal is n: v - (2 * v.Dot(n)) * n,
    // the dot product as Dot, then each step in float. n is not normalised
    // here: pass a unit vector.
    CVector2 Reflect(const CVector2& n) const;
};

// The length of a - b: (a - b).Length(), the difference rounded to float
// per component first, so a difference beyond float's range gives infinity.
float Distance(const CVector2& a, const CVector2& b);
// The squared length of a - b: (a - b).LengthSquared().
inline float DistanceSquared(const CVector2& a, const CVector2& b) { return (a - b).LengthSquared(); }
// Each component by Lerp(float, float, float) of Numbers.h: exactly a at
// t = 0 and b at t = 1.
inline CVector2 Lerp(const CVector2& a, const CVector2& b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t)}; }
