/*
 * Computes the lengths, angles, turns and reflections of a 2D float vector, widening to double or
 * long double inside most formulas and rounding to float at the end. SetAngle and Normalize change
 * the vector; the others return new values.
 */
#include "math/CVector2.h"

#include <cmath>

namespace {

// float(cos(a) * length), float(sin(a) * length): SetAngle's and
// FromAngle's one formula.
CVector2 AlongAngle(float a, float length)
{
    const double angle = a;
    return {float(static_cast<long double>(std::cos(angle)) * length),
            float(static_cast<long double>(std::sin(angle)) * length)};
}

}  // namespace

CVector2 CVector2::FromAngle(float a, float length)
{
    return AlongAngle(a, length);
}

float CVector2::Length() const
{
    // A component of 1e30 squares to 1e60, past float's range but not this type's.
    const long double squared = static_cast<long double>(x) * x + static_cast<long double>(y) * y;
    return float(std::sqrt(squared));
}

float CVector2::Angle() const
{
    return float(std::atan2(double(y), double(x)));
}

void CVector2::SetAngle(float a)
{
    *this = AlongAngle(a, Length());
}

void CVector2::Normalize()
{
    // Kept in a local because dividing x would already change the length y needs: (3, 4) gives 0.6
    // and 0.8.
    const float length = Length();
    x /= length;
    y /= length;
}

CVector2 CVector2::Normalized() const
{
    if (x == 0.0f && y == 0.0f) return {};
    CVector2 v = *this;
    v.Normalize();
    return v;
}

CVector2 CVector2::Rotated(float a) const
{
    if (a == 0.0f) return *this;
    const double angle = a;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    return {float(double(x) * c - double(y) * s), float(double(x) * s + double(y) * c)};
}

CVector2 CVector2::Reflect(const CVector2& n) const
{
    const float twice = 2.0f * Dot(n);
    // For (3, -4) and n = (0, 1), twice is -8 and the result (3, 4).
    return *this - n * twice;
}

float Distance(const CVector2& a, const CVector2& b)
{
    return (a - b).Length();
}
