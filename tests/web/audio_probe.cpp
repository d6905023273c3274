// A known mix, played once, the same natively and in the browser, so that
// the two outputs can be compared sample for sample (tests/web/run.mjs):
// a sound made here (a second of noise written as a WAV file and loaded)
// at volume 100 and pan -60, started together with a generator that makes
// half a second of a sawtooth. Both begin on a non-zero frame. When both
// have ended it waits 0.2 s, closes the audio, prints "probe done" and
// ends with status 0; without an audio device it prints why and ends
// with status 1.
#include <lumorb/audio/CAudio.h>
#include <lumorb/platform/Delay.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int64_t kGeneratedFrames = 24000;
int64_t produced = 0;  // frames generated so far, under the audio lock

void Sawtooth(int16_t* samples, int32_t frames)
{
    for (int32_t i = 0; i < frames && produced < kGeneratedFrames; ++i, ++produced) {
        const auto v = int16_t(produced * 97 % 14000 - 7001);
        samples[2 * i] = v;
        samples[2 * i + 1] = int16_t(-v / 2);
    }
}

bool WriteNoise(const std::string& path)
{
    std::vector<int16_t> samples(48000 * 2);
    uint32_t state = 12345;
    for (int16_t& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = int16_t((int32_t(state >> 20) - 2048) | 1);  // odd, so never 0
    }
    std::ofstream out(path, std::ios::binary);
    const auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(char(v >> (8 * i) & 0xFF));
    };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4), put(36 + bytes, 4), out.write("WAVEfmt ", 8), put(16, 4), put(1, 2), put(2, 2);
    put(48000, 4), put(48000 * 4, 4), put(4, 2), put(16, 2), out.write("data", 4), put(bytes, 4);
    for (int16_t s : samples) put(uint16_t(s), 2);
    return bool(out);
}

}  // namespace

int main(int, char**)
{
    std::string error;
    if (!audio.Open(error)) {
        std::printf("%s\n", error.c_str());
        return 1;
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("lumorb-audio-probe-" + std::to_string(SDL_GetTicks64()) + ".wav"))
                                 .string();
    CSound sound;
    const bool loaded = WriteNoise(path) && sound.Load(path.c_str(), error);
    std::filesystem::remove(path);
    if (!loaded) {
        std::printf("%s\n", error.c_str());
        audio.Close();
        return 1;
    }
    audio.Lock();
    audio.SetGenerator(Sawtooth);
    const CSoundHandle handle = audio.Play(sound, CPlayOptions{.volume = 100, .pan = -60});
    audio.Unlock();
    for (bool done = false; !done;) {
        Delay(10);
        audio.Lock();
        done = produced >= kGeneratedFrames && !audio.Playing(handle);
        audio.Unlock();
    }
    Delay(200);
    audio.Close();
    std::printf("probe done\n");
    return 0;
}
