// Image file loading: a 1920 x 1080 picture (smooth gradients, a ripple
// and a little noise, as a photograph or painting has) saved as PNG (with
// SavePng) and as JPEG (quality 90, with SDL2_image's IMG_SaveJPG), read
// in each iteration, one after the other, by:
//   - LoadImageFile into a CImage (ours);
//   - SDL2_image's IMG_Load of the same file, the surface in whatever
//     format its decoder gives (the peer);
//   - IMG_Load and SDL_ConvertSurfaceFormat to ARGB8888, the pixels
//     LoadImageFile gives (the peer with our result).
// The counters give each part's mean time (name_us) and the ratios
// img_load_per_ours and img_load_argb_per_ours (above 1: ours is faster),
// within the same run. Times are the thread's CPU time, so that other work
// on a shared machine does not count.
// Run: build/bench/image_bench

#include "TempDir.h"
#include "draw/CImage.h"
#include "image/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

double CpuMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

CImage Picture()
{
    CImage image{kWidth, kHeight, std::vector<CColor>(size_t(kWidth) * kHeight)};
    uint32_t noise = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 29) - 4;
            const double ripple = 24.0 * std::sin(x * 0.013 + y * 0.007) * std::cos(y * 0.011);
            auto channel = [&](double v) { return uint8_t(std::clamp(int(v + ripple) + grain, 0, 255)); };
            image.pixels[size_t(y) * kWidth + x] =
                CColor(channel(40 + 180.0 * x / kWidth), channel(60 + 120.0 * y / kHeight),
                       channel(200 - 150.0 * (x + y) / (kWidth + kHeight)), 255);
        }
    return image;
}

// The picture's two files, made once in a temporary folder.
struct Files {
    std::filesystem::path dir = MakeTempDir("lumorb-image-bench");
    std::string png = (dir / "picture.png").string();
    std::string jpeg = (dir / "picture.jpg").string();
    bool made = false;

    Files()
    {
        CImage image = Picture();
        std::string error;
        if (!SavePng(png.c_str(), image, error)) return;
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image.pixels.data(), kWidth, kHeight, 32, kWidth * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888);
        made = surface != nullptr && IMG_SaveJPG(surface, jpeg.c_str(), 90) == 0;
        SDL_FreeSurface(surface);
    }
    ~Files()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

void BM_Load(benchmark::State& state, bool jpeg)
{
    const Files& files = TheFiles();
    if (!files.made) {
        state.SkipWithError("cannot make the picture's files");
        return;
    }
    const char* path = jpeg ? files.jpeg.c_str() : files.png.c_str();
    CImage image;
    std::string error;
    bool ok = true;
    const std::vector<std::function<void()>> parts{
        [&] { ok = LoadImageFile(path, image, error) && ok; },
        [&] {
            SDL_Surface* s = IMG_Load(path);
            ok = s != nullptr && ok;
            SDL_FreeSurface(s);
        },
        [&] {
            SDL_Surface* s = IMG_Load(path);
            SDL_Surface* argb = s != nullptr ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
            ok = argb != nullptr && ok;
            SDL_FreeSurface(argb);
            SDL_FreeSurface(s);
        }};
    std::vector<double> total(parts.size());
    for (auto _ : state)
        for (size_t i = 0; i < parts.size(); ++i) {
            const double t0 = CpuMicroseconds();
            parts[i]();
            benchmark::ClobberMemory();
            total[i] += CpuMicroseconds() - t0;
        }
    if (!ok || image.width != kWidth || image.height != kHeight) {
        state.SkipWithError(("a load failed: " + error).c_str());
        return;
    }
    const double n = double(state.iterations());
    state.counters["ours_us"] = total[0] / n;
    state.counters["img_load_us"] = total[1] / n;
    state.counters["img_load_argb_us"] = total[2] / n;
    state.counters["img_load_per_ours"] = total[1] / total[0];
    state.counters["img_load_argb_per_ours"] = total[2] / total[0];
}

}  // namespace

BENCHMARK_CAPTURE(BM_Load, png, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, jpeg, true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
