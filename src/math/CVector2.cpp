#include "math/CVector2.h"

#include <cmath>

float CVector2::Length() const
{
    const long double squared = static_cast<long double>(x) * x + static_cast<long double>(y) * y;
    return float(std::sqrt(squared));
}

float CVector2::Angle() const
{
    return float(std::atan2(double(y), double(x)));
}

void CVector2::SetAngle(float a)
{
    const float length = Length();
    const double angle = a;
    x = float(static_cast<long double>(std::cos(angle)) * length);
    y = float(static_cast<long double>(std::sin(angle)) * length);
}

void CVector2::Normalize()
{
    const float length = Length();
    x /= length;
    y /= length;
}
