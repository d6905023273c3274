#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <type_traits>

// Random numbers that are the same on every platform: PCG32 (O'Neill,
// "PCG: A Family of Simple Fast Space-Efficient Statistically Good
// Algorithms for Random Number Generation", 2014), the XSH-RR output on a
// 64-bit linear congruential state:
//   state' = state * 6364136223846793005 + increment   (mod 2^64)
//   output = rotr32(((state ^ (state >> 18)) >> 27) as 32 bits, state >> 59)
// taken from the state before the step. Seeding is the reference
// pcg32_srandom_r: increment = 2 * stream + 1, state = 0, one step,
// state += seed, one step. So CRandom(42, 54) gives the reference demo's
// 0xa15c02b7, 0x7b47f409, 0xba1d3330, ...
//
// Everything below is built from Next() with integer arithmetic and
// exact float conversions only, so a seed gives the same numbers, floats
// included, on x86-64, aarch64, the web and Windows (no library
// distribution, whose results differ between standard libraries). Each
// function states how many outputs it draws. A plain value: a copy goes
// on with the same sequence. Not for cryptography; one generator must not
// be used from two threads at once.
class CRandom {
public:
    // Seeded from the clock (and a count of generators made so far, so two
    // made in the same tick differ): a different sequence each run.
    CRandom();
    // The sequence of seed in stream (2^63 streams, the top bit of stream
    // is ignored): the same sequence every time.
    explicit CRandom(uint64_t seed, uint64_t stream = 0) { Seed(seed, stream); }

    void Seed(uint64_t seed, uint64_t stream = 0);

    // The next 32 random bits.
    uint32_t Next()
    {
        const uint64_t old = state;
        state = old * 6364136223846793005u + increment;
        const uint32_t shifted = uint32_t(((old >> 18) ^ old) >> 27);
        const uint32_t rotation = uint32_t(old >> 59);
        return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
    }

    // A whole number in [a, b], both ends included (a and b are swapped when
    // b < a), every value equally likely, for any int32 ends including
    // the full range. Lemire's method ("Fast Random Integer Generation in
    // an Interval", 2019): with n = b - a + 1 and x = Next(), the high 32
    // bits of x * n, drawing again while the low 32 bits are below
    // 2^32 mod n. One output, more only in the rare rejections (never when
    // n is a power of two).
    int32_t Int(int32_t a, int32_t b);

    // A whole number in [0, n), every value equally likely; 0 when n is 0
    // (and then nothing is drawn). For n up to 2^32 as Int(0, n - 1);
    // above, the remainder of two outputs (high then low 32 bits) by n,
    // drawing again while the pair is below 2^64 mod n.
    uint64_t Index(uint64_t n);

    // A float in [0, 1): the top 24 bits of one output times 2^-24, so
    // every multiple of 2^-24 below 1 is equally likely and all 24
    // significand bits are random.
    float Float() { return float(Next() >> 8) * 0x1p-24f; }
    // A double in [0, 1): the top 53 bits of two outputs (the first gives
    // the high bits) times 2^-53.
    double Double();

    // A float in [lo, hi): with u = Float(), lo * (1 - u) + hi * u in
    // double (no overflow for any finite ends), rounded to float and kept
    // in [lo, hi): a result rounded up to hi becomes the float just below
    // hi. lo when hi <= lo (or either is NaN). One output always.
    float Float(float lo, float hi);
    // A double in [lo, hi) the same way from u = Double() (two outputs).
    double Double(double lo, double hi);

    // True with probability p: Float() < p, so never for p <= 0, always for
    // p >= 1. One output always.
    bool Chance(float p) { return Float() < p; }

    // A pointer to an element chosen by Index(size), or null (and nothing
    // drawn) for an empty range. Any random-access range whose elements
    // outlive the call: an array, a std::vector, a std::span.
    template <std::ranges::random_access_range R>
        requires std::ranges::sized_range<R> && std::ranges::borrowed_range<R>
    auto Pick(R&& items) -> std::remove_reference_t<std::ranges::range_reference_t<R>>*
    {
        const auto n = uint64_t(std::ranges::size(items));
        if (n == 0) return nullptr;
        return &std::ranges::begin(items)[std::ranges::range_difference_t<R>(Index(n))];
    }

    // Every order equally likely: Fisher-Yates from the back, for i = n - 1
    // down to 1 swapping element i with element Index(i + 1). n - 1 draws
    // of Index.
    template <std::ranges::random_access_range R>
        requires std::ranges::sized_range<R>
    void Shuffle(R&& items)
    {
        const auto first = std::ranges::begin(items);
        using Difference = std::ranges::range_difference_t<R>;
        for (uint64_t i = uint64_t(std::ranges::size(items)); i > 1; --i) {
            const uint64_t j = Index(i);
            std::ranges::iter_swap(first + Difference(i - 1), first + Difference(j));
        }
    }

private:
    // Lemire's method for 1 <= n <= 2^32: [0, n).
    uint32_t Below(uint64_t n);

    uint64_t state = 0;
    uint64_t increment = 1;
};

// The program's shared generator, made at the first call and seeded from
// the clock; Seed it for a repeatable run. For one thread.
CRandom& DefaultRandom();
