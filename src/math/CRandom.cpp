/*
 * Seeds a 64-bit state and turns the 32-bit outputs of Next into evenly spread integers and
 * floating-point values. Int, and Index up to 2^32, go through Below; Index handles larger ranges
 * itself with two outputs a try. The floating ranges scale a draw from [0, 1) in Between. Each
 * draw advances the one state, so the order of calls decides the results.
 */
#include "math/CRandom.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace {

// SplitMix64's finaliser: spreads the clock's few changing bits over all 64.
uint64_t Mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

}  // namespace

CRandom::CRandom()
{
    static std::atomic<uint64_t> made{0};
    const auto wall = uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    const auto steady = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    Seed(Mix(wall) ^ steady, made.fetch_add(1, std::memory_order_relaxed));
}

void CRandom::Seed(uint64_t seed, uint64_t stream)
{
    state = 0;
    // An odd increment gives the congruential step its full period of 2^64.
    increment = (stream << 1) | 1u;
    Next();
    state += seed;
    Next();
}

uint32_t CRandom::Below(uint64_t n)
{
    uint64_t m = uint64_t(Next()) * n;
    if (uint32_t(m) < n) {
        // Equals 2^32 mod n (4 for n = 6). It is below n, so the test above skips this division
        // for most draws when n is small.
        const uint32_t threshold = uint32_t(((uint64_t(1) << 32) - n) % n);
        while (uint32_t(m) < threshold) m = uint64_t(Next()) * n;
    }
    return uint32_t(m >> 32);
}

int32_t CRandom::Int(int32_t a, int32_t b)
{
    if (b < a) {
        const int32_t t = a;
        a = b;
        b = t;
    }
    // The width is taken in 64 bits because the full int32 range has 2^32 values.
    return int32_t(int64_t(a) + int64_t(Below(uint64_t(int64_t(b) - int64_t(a)) + 1)));
}

uint64_t CRandom::Index(uint64_t n)
{
    if (n == 0) return 0;
    if (n <= (uint64_t(1) << 32)) return Below(n);
    // 0 - n wraps to 2^64 - n, whose remainder is 2^64 mod n.
    const uint64_t threshold = (0 - n) % n;
    for (;;) {
        // Drawn in its own statement: within one expression the order of two Next calls would be
        // unspecified.
        const uint64_t high = Next();
        const uint64_t x = high << 32 | Next();
        if (x >= threshold) return x % n;
    }
}

double CRandom::Double()
{
    const uint64_t high = Next();
    const uint64_t bits = (high << 32 | Next()) >> 11;
    return double(bits) * 0x1p-53;
}

namespace {

// lo * (1 - u) + hi * u kept in [lo, hi), for lo < hi.
template <class T>
T Between(T lo, T hi, double u)
{
    const T r = T(double(lo) * (1.0 - u) + double(hi) * u);
    if (r < lo) return lo;
    return r < hi ? r : std::nextafter(hi, lo);
}

}  // namespace

float CRandom::Float(float lo, float hi)
{
    // Drawn before the range is tested, so an empty range still advances the sequence.
    const float u = Float();
    return lo < hi ? Between(lo, hi, u) : lo;
}

double CRandom::Double(double lo, double hi)
{
    const double u = Double();
    return lo < hi ? Between(lo, hi, u) : lo;
}

CRandom& DefaultRandom()
{
    static CRandom generator;
    return generator;
}
