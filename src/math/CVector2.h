#pragma once

// A point or direction in the plane: two single-precision components.
//
// Rounding: a component that takes one arithmetic step (+, -, *, /) is the
// plain single-precision result. Squared length, length, dot and cross keep
// their products and sums unrounded in long double (64-bit significand on
// x86-64, 113-bit on aarch64) and round once to float, so neither overflows
// nor underflows where only the squares would. No operation checks its
// input; IEEE results (infinities, NaN) stand.
class CVector2 {
public:
    float x;
    float y;

    constexpr CVector2(float x_, float y_) : x(x_), y(y_) {}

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
    float Dot(const CVector2& b) const
    {
        return float(static_cast<long double>(x) * b.x + static_cast<long double>(y) * b.y);
    }
    // x * b.y - y * b.x: positive when b lies clockwise on screen (y down).
    float Cross(const CVector2& b) const
    {
        return float(static_cast<long double>(x) * b.y - static_cast<long double>(y) * b.x);
    }
};
