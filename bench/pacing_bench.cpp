// How steadily CFrameClock paces an empty loop on the real SDL2, and what
// it costs: over a number of frames at a target rate it prints the mean
// period against the target, the 99th percentile and the largest
// deviation of a period from the target (and the median), and the process's CPU time
// (getrusage, user + system) as a share of one core. For comparison the
// same for a loop paced the simple way, CTimer and Delay of the whole
// milliseconds left.
//
// Usage: pacing_bench [FRAMES [RATE]]   (default 600 frames at 60 per second)
// Runs on SDL2's dummy video driver with the software renderer unless the
// environment chooses others. Not a test: scripts/bench.sh runs it.

#include <lumorb/platform/CFrameClock.h>
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CSDL.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/CTimer.h>
#include <lumorb/platform/Delay.h>

#include <SDL.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Runs frames with pace() at the end of each and reports on the periods
// between the counter readings taken after it.
template <typename Pace>
void Measure(const char* name, int frames, double rate, Pace pace)
{
    const double frequency = double(sdl.GetPerformanceFrequency());
    std::vector<double> periods;  // ms
    periods.reserve(size_t(frames));
    const double cpuStart = CpuSeconds();
    uint64_t last = sdl.GetPerformanceCounter();
    const uint64_t first = last;
    for (int i = 0; i < frames; ++i) {
        input.Update();
        const uint64_t now = pace();
        periods.push_back(double(now - last) * 1000.0 / frequency);
        last = now;
    }
    const double wall = double(last - first) / frequency;
    const double cpu = CpuSeconds() - cpuStart;

    const double target = 1000.0 / rate;
    double sum = 0.0;
    std::vector<double> deviation;
    for (const double p : periods) {
        sum += p;
        deviation.push_back(std::fabs(p - target));
    }
    std::sort(deviation.begin(), deviation.end());
    const double mean = sum / double(periods.size());
    const auto percentile = [&](double q) {
        return deviation[size_t(std::ceil(q * double(deviation.size()))) - 1];
    };
    std::printf("%-16s mean period %8.4f ms (target %.4f, %+.3f %%)  deviation: median %6.3f  "
                "p99 %6.3f  max %7.3f ms  CPU %5.2f %% of a core\n",
                name, mean, target, (mean / target - 1.0) * 100.0, percentile(0.5), percentile(0.99),
                deviation.back(), cpu / wall * 100.0);
}

}  // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 600;
    const double rate = argc > 2 ? std::atof(argv[2]) : 60.0;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    screen.Init("pacing", 64, 48, CWindowOptions{});
    screen.CreateBuffer();

    std::printf("%d frames at %g per second\n", frames, rate);
    CFrameClock clock;
    clock.Start(rate);
    Measure("CFrameClock", frames, rate, [&] {
        clock.Wait();
        return sdl.GetPerformanceCounter();
    });

    CTimer timer;
    const float frameMs = float(1000.0 / rate);
    timer.Start();
    Measure("CTimer + Delay", frames, rate, [&] {
        const float spent = timer.ElapsedMs();
        if (spent < frameMs) Delay(uint32_t(frameMs - spent));
        timer.Start();
        return timer.startCount;
    });

    screen.Destroy();
    return 0;
}
