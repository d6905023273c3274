#include "platform/CTimer.h"

#include "platform/CSDL.h"

void CTimer::Start() { startCount = sdl.GetPerformanceCounter(); }

float CTimer::ElapsedMs() const
{
    const uint64_t now = sdl.GetPerformanceCounter();
    const uint64_t ticks = now - startCount;  // modulo 2^64
    // Unsigned conversions throughout: 2^63 ticks and more stay positive.
    const float tickCount = static_cast<float>(ticks);
    // Exact: a 24-bit significand times 1000 fits in 53 bits.
    const double scaled = static_cast<double>(tickCount) * 1000.0;
    const double frequency = static_cast<double>(sdl.GetPerformanceFrequency());
    // The quotient is kept in extended precision and rounded once, to single.
    return static_cast<float>(static_cast<long double>(scaled) / static_cast<long double>(frequency));
}
