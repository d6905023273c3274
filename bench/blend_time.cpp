// The Alpha row blends' time on the 256 x 256 rows of a 640 x 480 picture,
// by the wall clock, beside memset and memcpy of the same rows: one
// program for the native build and the web build, so that
// scripts/bench-web.sh shows each compiled blend (in the browser the
// portable one, in WebAssembly SIMD128) against the floor of the same
// machine. Prints "floor/memset", "floor/memcpy", then "fill/<kernel>" and
// "blit/<kernel>" for each kernel, each with its median microseconds and
// its cost over its floor (memset for fills, memcpy for blits), then
// "done" with a checksum of the picture. Each round times every case in
// turn, so that other work on a shared machine slows each alike.
//
// Usage: blend_time [ROUNDS]   (on the web: blend_time.html?ROUNDS=N)

#include "draw/CColor.h"
#include "draw/detail/BlendRow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 640, kHeight = 480, kSide = 256, kRepeats = 200;

struct CCase {
    std::string name;
    std::function<void()> run;  // the 256 rows once
    std::vector<double> us;
};

}  // namespace

int main(int argc, char* argv[])
{
    const char* rounds_text = argc > 1 ? argv[1] : std::getenv("ROUNDS");
    const int rounds = std::max(1, rounds_text != nullptr ? std::atoi(rounds_text) : 15);
    constexpr std::chrono::milliseconds kWarmUp{1000};

    std::vector<CColor> picture(size_t(kWidth) * kHeight), sprite(size_t(kSide) * kSide);
    uint32_t seed = 3;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (CColor& c : picture) c = CColor(next());
    for (CColor& c : sprite) c = CColor(next());
    const CColor colour(0x80336699u);
    auto row = [&](int32_t y) { return picture.data() + size_t(y) * kWidth; };

    // The row's bytes as a value the compiler cannot see, so that memset
    // and memcpy are the C library's, as in any program, not inlined.
    volatile size_t rowBytesSeen = kSide * sizeof(CColor);
    const size_t rowBytes = rowBytesSeen;
    std::vector<CCase> cases;
    cases.push_back({"floor/memset", [&] {
                         for (int32_t y = 0; y < kSide; ++y)
                             std::memset(static_cast<void*>(row(y)), 0x5A, rowBytes);
                     }, {}});
    cases.push_back({"floor/memcpy", [&] {
                         for (int32_t y = 0; y < kSide; ++y)
                             std::memcpy(static_cast<void*>(row(y)), sprite.data() + size_t(y) * kSide, rowBytes);
                     }, {}});
    for (const CBlendRowKernel& kernel : BlendRowKernels()) {
        cases.push_back({std::string("fill/") + kernel.name, [&, kernel] {
                             const CColorBlend prepared = PrepareColorBlend(colour, kernel);
                             for (int32_t y = 0; y < kSide; ++y) prepared(row(y), kSide);
                         }, {}});
        cases.push_back({std::string("blit/") + kernel.name, [&, kernel] {
                             for (int32_t y = 0; y < kSide; ++y)
                                 kernel.blendRow(row(y), sprite.data() + size_t(y) * kSide, kSide);
                         }, {}});
    }

    // A second of every case first: a browser runs WebAssembly from a quick
    // compile until its optimised code is ready.
    const auto warm = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - warm < kWarmUp)
        for (CCase& c : cases) c.run();
    for (int r = 0; r < rounds; ++r)
        for (CCase& c : cases) {
            const auto start = std::chrono::steady_clock::now();
            for (int k = 0; k < kRepeats; ++k) c.run();
            const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
            c.us.push_back(spent.count() / kRepeats);
        }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double memsetUs = median(cases[0].us), memcpyUs = median(cases[1].us);
    for (const CCase& c : cases) {
        const double us = median(c.us);
        const double floor = c.name.starts_with("fill/") ? memsetUs : c.name.starts_with("blit/") ? memcpyUs : us;
        std::printf("%s %.2f %.2f\n", c.name.c_str(), us, us / floor);
    }
    uint32_t sum = 0;
    for (const CColor c : picture) sum = sum * 31 + c.packed;
    std::printf("done %08x\n", unsigned(sum));
    return 0;
}
