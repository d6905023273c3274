// The anti-aliased shapes' time by the wall clock, each beside memset of the
// pixels it writes: one program for the native build and the web build, so
// that scripts/bench-web.sh shows our drawing in the browser (WebAssembly
// SIMD128) against native, each over the floor of its own machine. The
// shapes are bench/smooth_bench's (SmoothShapes.h). Prints first, for each
// shape, "picture/<shape>" and "picture/<shape>_alpha" with a checksum of a
// fresh picture the shape was drawn on once, opaque and with alpha 128 (the
// drawing is exact integer arithmetic: every build prints the same sums),
// then "ref/memset_<shape>", "smooth/<shape>" and "smooth/<shape>_alpha",
// each with its median microseconds and its cost over the memset. Each round
// times every case in turn, so that other work on a shared machine slows
// each alike.
//
// Usage: smooth_time [ROUNDS]   (on the web: smooth_time.html?ROUNDS=N)

#include "SmoothShapes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using CClock = std::chrono::steady_clock;

struct CCase {
    std::string name;
    std::function<void()> run;  // the shape, or its floor, once
    size_t floor;               // the case of the floor's memset
    int repeats = 1;            // calls per timing
    std::vector<double> us;     // per call, one a round
};

uint32_t Checksum(const CImage& image)
{
    uint32_t sum = 0;
    for (const CColor c : image.pixels) sum = sum * 31 + c.packed;
    return sum;
}

double Microseconds(CClock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

}  // namespace

int main(int argc, char* argv[])
{
    const char* rounds_text = argc > 1 ? argv[1] : std::getenv("ROUNDS");
    const int rounds = std::max(1, rounds_text != nullptr ? std::atoi(rounds_text) : 15);
    constexpr std::chrono::milliseconds kWarmUp{1000};
    // Each timing takes at least this long: a browser's clock may step by
    // 0.1 ms, 1 % of it.
    constexpr double kTimingUs = 10000;

    for (const CNamedShape& s : SmoothShapes()) {
        for (const bool alpha : {false, true}) {
            CImage picture = Paper();
            DrawOurs(CView(picture), s.shape, alpha ? kHalf : kOpaque);
            std::printf("picture/%s%s %08x\n", s.name, alpha ? "_alpha" : "", unsigned(Checksum(picture)));
        }
    }

    CImage target = Paper();
    const CView view(target);
    std::vector<CCase> cases;
    for (const CNamedShape& s : SmoothShapes()) {
        const std::string name = s.name;
        const size_t floor = cases.size();
        auto add = [&](std::string caseName, std::function<void()> run) {
            cases.push_back({std::move(caseName), std::move(run), floor, 1, {}});
        };
        add("ref/memset_" + name, [&target, runs = WrittenRuns(s.shape)] {
            for (const CRun& r : runs)
                std::memset(static_cast<void*>(target.pixels.data() + r.offset), 0x5A, r.count * sizeof(CColor));
        });
        add("smooth/" + name, [&view, &s] { DrawOurs(view, s.shape, kOpaque); });
        add("smooth/" + name + "_alpha", [&view, &s] { DrawOurs(view, s.shape, kHalf); });
    }

    // A second of every case first: a browser runs WebAssembly from a quick
    // compile until its optimised code is ready. Then each case's calls per
    // timing, doubled until a timing takes kTimingUs.
    const auto warm = CClock::now();
    while (CClock::now() - warm < kWarmUp)
        for (CCase& c : cases) c.run();
    for (CCase& c : cases) {
        for (;; c.repeats *= 2) {
            const auto start = CClock::now();
            for (int k = 0; k < c.repeats; ++k) c.run();
            if (Microseconds(CClock::now() - start) >= kTimingUs) break;
        }
    }
    for (int r = 0; r < rounds; ++r)
        for (CCase& c : cases) {
            const auto start = CClock::now();
            for (int k = 0; k < c.repeats; ++k) c.run();
            c.us.push_back(Microseconds(CClock::now() - start) / c.repeats);
        }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (const CCase& c : cases) {
        const double us = median(c.us);
        std::printf("%s %.3f %.2f\n", c.name.c_str(), us, us / median(cases[c.floor].us));
    }
    return 0;
}
