/*
 * Maps progress t to eased progress, one stateless function per curve. Each hands its formula to
 * Eased, which settles the ends, so a formula sees only values strictly between 0 and 1. The Out
 * curves are the In curves turned about the middle, 1 - f(1 - x), and the InOut curves switch
 * formula at x = 0.5, or use one that covers both halves. Back and elastic curves leave the range
 * 0 to 1 on the way.
 */
#include "math/Ease.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;
constexpr double kBackInOut = kBack * 1.525;

// The common ends: 0 up to t = 0 (and for NaN), 1 from t = 1; the curve in
// double between.
template <class Curve>
float Eased(float t, Curve curve)
{
    // Negated because a comparison with NaN is false, so NaN also returns here.
    if (!(t > 0.0f)) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    return float(curve(double(t)));
}

// Four parabolas of one steepness. As n = d * d, the first reaches 1 at t = 1 / d; each later one
// is centred by its shift and raised so that it starts from 1 again: 0.25 + 0.75, 0.0625 + 0.9375,
// 0.015625 + 0.984375.
double OutBounce(double t)
{
    constexpr double n = 7.5625, d = 2.75;
    if (t < 1.0 / d) return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

}  // namespace

float EaseInQuad(float t)
{
    return Eased(t, [](double x) { return x * x; });
}

float EaseOutQuad(float t)
{
    return Eased(t, [](double x) { return 1.0 - (1.0 - x) * (1.0 - x); });
}

float EaseInOutQuad(float t)
{
    return Eased(t, [](double x) {
        // y falls from 1 at the middle to 0 at the end, so both halves give 0.5 where they meet.
        const double y = -2.0 * x + 2.0;
        return x < 0.5 ? 2.0 * x * x : 1.0 - y * y / 2.0;
    });
}

float EaseInCubic(float t)
{
    return Eased(t, [](double x) { return x * x * x; });
}

float EaseOutCubic(float t)
{
    return Eased(t, [](double x) {
        const double y = 1.0 - x;
        return 1.0 - y * y * y;
    });
}

float EaseInOutCubic(float t)
{
    return Eased(t, [](double x) {
        const double y = -2.0 * x + 2.0;
        return x < 0.5 ? 4.0 * x * x * x : 1.0 - y * y * y / 2.0;
    });
}

float EaseInSine(float t)
{
    return Eased(t, [](double x) { return 1.0 - std::cos(x * kPi / 2.0); });
}

float EaseOutSine(float t)
{
    return Eased(t, [](double x) { return std::sin(x * kPi / 2.0); });
}

float EaseInOutSine(float t)
{
    return Eased(t, [](double x) { return -(std::cos(kPi * x) - 1.0) / 2.0; });
}

float EaseInExpo(float t)
{
    // Just above t = 0 this is about 2^-10, so the curve steps up slightly from Eased's exact 0.
    return Eased(t, [](double x) { return std::exp2(10.0 * x - 10.0); });
}

float EaseOutExpo(float t)
{
    return Eased(t, [](double x) { return 1.0 - std::exp2(-10.0 * x); });
}

float EaseInOutExpo(float t)
{
    return Eased(t, [](double x) {
        return x < 0.5 ? std::exp2(20.0 * x - 10.0) / 2.0 : (2.0 - std::exp2(-20.0 * x + 10.0)) / 2.0;
    });
}

float EaseInBack(float t)
{
    // Negative until x passes kBack / (kBack + 1), about 0.63.
    return Eased(t, [](double x) { return (kBack + 1.0) * x * x * x - kBack * x * x; });
}

float EaseOutBack(float t)
{
    return Eased(t, [](double x) {
        const double y = x - 1.0;
        return 1.0 + (kBack + 1.0) * y * y * y + kBack * y * y;
    });
}

float EaseInOutBack(float t)
{
    return Eased(t, [](double x) {
        const double y = 2.0 * x;
        const double z = 2.0 * x - 2.0;
        // At x = 0.5 kBackInOut cancels out of both halves, leaving 0.5, so changing it keeps them
        // joined.
        return x < 0.5 ? y * y * ((kBackInOut + 1.0) * y - kBackInOut) / 2.0
                       : (z * z * ((kBackInOut + 1.0) * z + kBackInOut) + 2.0) / 2.0;
    });
}

float EaseInElastic(float t)
{
    return Eased(t, [](double x) {
        // The phase 10.75 brings the sine to -1 at x = 1, where the curve must arrive at 1.
        return -std::exp2(10.0 * x - 10.0) * std::sin((x * 10.0 - 10.75) * (2.0 * kPi / 3.0));
    });
}

float EaseOutElastic(float t)
{
    return Eased(t, [](double x) {
        return std::exp2(-10.0 * x) * std::sin((x * 10.0 - 0.75) * (2.0 * kPi / 3.0)) + 1.0;
    });
}

float EaseInOutElastic(float t)
{
    return Eased(t, [](double x) {
        // At x = 0.5 the angle is -pi/2 and s is -1, which makes both halves 0.5.
        const double s = std::sin((20.0 * x - 11.125) * (2.0 * kPi / 4.5));
        return x < 0.5 ? -(std::exp2(20.0 * x - 10.0) * s) / 2.0 : std::exp2(-20.0 * x + 10.0) * s / 2.0 + 1.0;
    });
}

float EaseInBounce(float t)
{
    return Eased(t, [](double x) { return 1.0 - OutBounce(1.0 - x); });
}

float EaseOutBounce(float t)
{
    return Eased(t, OutBounce);
}

float EaseInOutBounce(float t)
{
    return Eased(t, [](double x) {
        // Each half stretches its part of x over OutBounce's whole range; both give 0.5 at the
        // middle, where OutBounce gets 0.
        return x < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * x)) / 2.0 : (1.0 + OutBounce(2.0 * x - 1.0)) / 2.0;
    });
}
