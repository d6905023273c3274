// The field pass's time per frame on every instruction set the kernel runs
// here, by the wall clock: one program for the native build and the web
// build, so that scripts/bench-web.sh compares the same work. Prints one
// line per set, "pass/<set> <median ms> <exact pixels per frame>", then
// "done".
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

    for (const int64_t target : FieldKernelTargets()) {
        ForceFieldKernelTarget(target);
        std::vector<double> ms;
        int32_t exact = FieldPass(balls);  // warm-up
        for (int r = 0; r < rounds; ++r) {
            const auto start = std::chrono::steady_clock::now();
            for (int p = 0; p < kPassesPerRound; ++p) exact = FieldPass(balls);
            const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
            ms.push_back(spent.count() / kPassesPerRound);
        }
        std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
        std::printf("pass/%s %.3f %d\n", FieldKernelTargetName(target), ms[ms.size() / 2], int(exact));
        std::fflush(stdout);
    }
    ForceFieldKernelTarget(0);
    screen.pixels = nullptr;
    std::printf("done\n");
    return 0;
}
