// The field pass's time per frame on every instruction set the kernel runs
// here, by the wall clock: one program for the native build and the web
// build, so that scripts/bench-web.sh compares the same work. Prints one
// line per set, "pass/<set> <median ms> <exact pixels per frame> <fastest
// round's ms>", then "done". Each round times four passes on every set in
// turn.
//
// Usage: field_time [ROUNDS]   (on the web: field_time.html?ROUNDS=N)

#include "demo/FieldKernel.h"
#include "demo/Scene.h"
#include "platform/CScreen.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
    const char* rounds_text = argc > 1 ? argv[1] : std::getenv("ROUNDS");
    const int rounds = std::max(1, rounds_text != nullptr ? std::atoi(rounds_text) : 15);
    constexpr int kPassesPerRound = 4;
    constexpr std::chrono::milliseconds kWarmUp{1000};

    // Fixed balls, the same in every build (rand() differs between C libraries).
    CBall balls[kBallCount];
    constexpr float kScene[kBallCount][3] = {{120, 90, 5200},  {480, 150, 3100}, {300, 300, 7999},
                                             {60, 520, 2000},  {555, 470, 6400}, {250, 410, 4500}};
    for (int i = 0; i < kBallCount; ++i) {
        balls[i].position.x = kScene[i][0];
        balls[i].position.y = kScene[i][1];
        balls[i].strength = kScene[i][2];
    }
    // A bare pixel buffer: the pass alone, no window behind it.
    std::vector<CColor> buffer(size_t(kFieldWidth) * kFieldHeight);
    screen.width = kFieldWidth;
    screen.height = kFieldHeight;
    screen.pixels = buffer.data();

    // Warm-up, a second of passes on each set: a browser first runs
    // WebAssembly from a quick baseline compile and swaps in optimised code
    // later, compiled while the program runs; on a busy two-core machine
    // the pass took a second to settle.
    const std::vector<int64_t> targets = FieldKernelTargets();
    for (const int64_t target : targets) {
        ForceFieldKernelTarget(target);
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < kWarmUp) FieldPass(balls);
    }
    // Rounds interleave the sets, so that other work on a shared machine
    // slows each alike.
    std::vector<std::vector<double>> ms(targets.size());
    std::vector<int32_t> exact(targets.size());
    for (int r = 0; r < rounds; ++r) {
        for (size_t t = 0; t < targets.size(); ++t) {
            ForceFieldKernelTarget(targets[t]);
            const auto start = std::chrono::steady_clock::now();
            for (int p = 0; p < kPassesPerRound; ++p) exact[t] = FieldPass(balls);
            const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
            ms[t].push_back(spent.count() / kPassesPerRound);
        }
    }
    for (size_t t = 0; t < targets.size(); ++t) {
        std::sort(ms[t].begin(), ms[t].end());
        std::printf("pass/%s %.3f %d %.3f\n", FieldKernelTargetName(targets[t]), ms[t][ms[t].size() / 2],
                    int(exact[t]), ms[t].front());
    }
    ForceFieldKernelTarget(0);
    screen.pixels = nullptr;
    std::printf("done\n");
    return 0;
}
