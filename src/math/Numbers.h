#pragma once

#include <cmath>
#include <numbers>

// Small number helpers for programs: interpolation, clamping, stepping
// towards a target and angles. Each computes in double from float
// arguments and rounds once to float where it says so; fmod is exact in
// IEEE arithmetic, so every function here gives the same bits on every
// platform (no other C library call is made).

// a + t * (b - a), computed as (1 - t) * a + t * b in double and rounded
// once to float: exactly a at t = 0 and exactly b at t = 1 (for finite a
// and b), a whenever a == b and 0 <= t <= 1, and t outside [0, 1]
// extrapolates.
constexpr float Lerp(float a, float b, float t)
{
    const double u = t;
    return float((1.0 - u) * a + u * b);
}

// Where v lies from a to b: (v - a) / (b - a) in double, rounded once to
// float; 0 at v == a, 1 at v == b, unclamped outside. a == b gives 0.
constexpr float InverseLerp(float a, float b, float v)
{
    if (a == b) return 0.0f;
    return float((double(v) - a) / (double(b) - a));
}

// v moved from the range a0..a1 to the range b0..b1:
// Lerp(b0, b1, InverseLerp(a0, a1, v)), unclamped.
constexpr float Remap(float v, float a0, float a1, float b0, float b1)
{
    return Lerp(b0, b1, InverseLerp(a0, a1, v));
}

// lo when v < lo, else hi when hi < v, else v; tested in that order, so
// lo wins when lo > hi, and a NaN v stays NaN. Any type with <.
template <class T>
constexpr T Clamp(T v, T lo, T hi)
{
    if (v < lo) return lo;
    if (hi < v) return hi;
    return v;
}

// current moved towards target by step at most, never past it: target
// when |target - current| <= step, else current +- step (in float).
// A negative step counts as 0.
constexpr float Approach(float current, float target, float step)
{
    if (!(step > 0.0f)) return current;
    if (current < target) return target - current <= step ? target : current + step;
    if (target < current) return current - target <= step ? target : current - step;
    return current;
}

namespace lumorb_numbers_detail {

// a wrapped into [-pi, pi] in double: fmod is exact, and each + - rounds.
inline double Wrap(double a)
{
    constexpr double pi = std::numbers::pi;
    double r = std::fmod(a + pi, 2.0 * pi);
    if (r < 0.0) r += 2.0 * pi;
    return r - pi;
}

}  // namespace lumorb_numbers_detail

// Angle a (radians) wrapped into [-pi, pi]: a - 2 * pi * k for the whole k
// that brings it there, computed as fmod(a + pi, 2 * pi) - pi in double
// (a negative remainder shifted by 2 * pi first) and rounded once to
// float; the float nearest pi may come out at either end. Infinities and
// NaN give NaN.
inline float WrapAngle(float a)
{
    return float(lumorb_numbers_detail::Wrap(a));
}

// The shortest turn from angle from to angle to: to - from (in double)
// wrapped as WrapAngle, so positive turns towards positive
// angles and |result| <= pi. Adding it to from reaches to, up to a whole
// number of turns.
inline float AngleDifference(float from, float to)
{
    return float(lumorb_numbers_detail::Wrap(double(to) - double(from)));
}
