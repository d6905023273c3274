// The mixer's cost: 16 voices (each a second of stereo noise repeated, at
// its own volume and pan) mixed for 10 s of 48 kHz stereo, against the
// plain sum of the same samples (16 additions per sample, clamped once)
// in the same iteration. The device is SDL2's disk driver writing to
// /dev/null as fast as it can; the mix's time is the audio thread's CPU
// time while it produced those 10 s (the whole callback: SDL2_mixer's
// mix, SDL2's and the driver's own work), the sum's this thread's.
// Run: build/bench/audio_bench

#include "audio/CAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kVoices = 16;
constexpr int64_t kFrames = int64_t(kRate) * 10;

double CpuMicroseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Frames mixed so far and the audio thread's CPU time after them, kept by
// the callback SDL2_mixer runs last in each buffer.
std::atomic<int64_t> mixedFrames{0};
std::atomic<double> mixCpu{0};

void SDLCALL Count(void*, Uint8*, int len)
{
    mixCpu.store(CpuMicroseconds());
    mixedFrames.fetch_add(len / 4);
}

std::vector<int16_t> Noise(uint32_t seed)
{
    std::vector<int16_t> out(size_t(kRate) * 2);
    uint32_t state = seed;
    for (int16_t& s : out) {
        state = state * 1664525u + 1013904223u;
        s = int16_t(int32_t(state >> 16) - 32768) / 8;
    }
    return out;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples)
{
    std::ofstream out(path, std::ios::binary);
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(char(v >> (8 * i) & 0xFF));
    };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4), put(36 + bytes, 4), out.write("WAVEfmt ", 8), put(16, 4), put(1, 2), put(2, 2);
    put(kRate, 4), put(kRate * 4, 4), put(4, 2), put(16, 2), out.write("data", 4), put(bytes, 4);
    for (int16_t s : samples) put(uint16_t(s), 2);
}

void BM_Mix16Voices(benchmark::State& state)
{
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "0", 1);
    std::string error;
    if (!audio.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    std::vector<std::vector<int16_t>> samples;
    std::vector<CSound> sounds(kVoices);
    for (int32_t i = 0; i < kVoices; ++i) {
        samples.push_back(Noise(uint32_t(i + 1)));
        const std::string path = (dir / ("lumorb-audio-bench-" + std::to_string(i) + ".wav")).string();
        WriteWav(path, samples.back());
        const bool ok = sounds[size_t(i)].Load(path.c_str(), error);
        std::filesystem::remove(path);
        if (!ok) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
    Mix_SetPostMix(Count, nullptr);
    audio.Lock();
    for (int32_t i = 0; i < kVoices; ++i)
        audio.Play(sounds[size_t(i)], CPlayOptions{.volume = 64 + 4 * i, .pan = (i % 5 - 2) * 60, .loops = -1});
    audio.Unlock();

    std::vector<int16_t> sum(size_t(kFrames) * 2);
    double mix = 0, plain = 0;
    for (auto _ : state) {
        const int64_t from = mixedFrames.load();
        const double cpu0 = mixCpu.load();
        while (mixedFrames.load() < from + kFrames) SDL_Delay(1);
        const int64_t got = mixedFrames.load() - from;
        mix += (mixCpu.load() - cpu0) * double(kFrames) / double(got);

        const double t0 = CpuMicroseconds();
        for (size_t i = 0; i < sum.size(); ++i) {
            const size_t at = i % samples[0].size();
            int32_t s = 0;
            for (const auto& voice : samples) s += voice[at];
            sum[i] = int16_t(std::clamp(s, -32768, 32767));
        }
        benchmark::DoNotOptimize(sum.data());
        benchmark::ClobberMemory();
        plain += CpuMicroseconds() - t0;
    }
    audio.Close();
    const double n = double(state.iterations());
    state.counters["mix_ms"] = mix / n / 1e3;
    state.counters["plain_sum_ms"] = plain / n / 1e3;
    state.counters["mix_per_plain_sum"] = mix / plain;
    state.counters["mix_percent_of_10s"] = mix / n / 1e3 / 10000.0 * 100.0;
}

}  // namespace

BENCHMARK(BM_Mix16Voices)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
