// Synth: notes played from the keyboard through generated audio, with the
// sound's waveform drawn as it plays.
//
//   A S D F G H J K   the white keys, C4 to C5
//   W E   T Y U       the black keys
//   Escape            quits, as closing the window does
//
// Every note is a sine wave made on the audio thread (CAudio's generator),
// rising in 5 ms when its key goes down and dying away in 80 ms when it
// comes up; any number sound together. Without an audio device the
// program runs on and says so.

#include <lumorb/audio/CAudio.h>
#include <lumorb/draw/Raster.h>
#include <lumorb/draw/Text.h>
#include <lumorb/platform/CFrameClock.h>
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main; scancodes

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 180;
constexpr int kNotes = 13;  // C4 to C5
// Each note's key, by semitone from C4.
constexpr SDL_Scancode kKeys[kNotes] = {
    SDL_SCANCODE_A, SDL_SCANCODE_W, SDL_SCANCODE_S, SDL_SCANCODE_E, SDL_SCANCODE_D, SDL_SCANCODE_F, SDL_SCANCODE_T,
    SDL_SCANCODE_G, SDL_SCANCODE_Y, SDL_SCANCODE_H, SDL_SCANCODE_U, SDL_SCANCODE_J, SDL_SCANCODE_K};
constexpr const char* kKeyNames = "AWSEDFTGYHUJK";
constexpr bool kBlack[kNotes] = {false, true, false, true, false, false, true, false, true, false, true, false, false};

constexpr int32_t kWaveTop = 16, kWaveBottom = 116;  // the waveform's band: full scale
constexpr int32_t kKeysTop = 122;
constexpr int32_t kWhiteW = kWidth / 8, kBlackW = 24, kBlackH = 34;

constexpr CColor kBackground{0xFF14141Eu};
constexpr CColor kWave{0xFF7CFC9Au};
constexpr CColor kAxis{0xFF3A3A50u};
constexpr CColor kWhiteKey{0xFFF0F0F0u}, kBlackKey{0xFF202020u}, kDown{0xFFFFB347u}, kEdge{0xFF606060u};
constexpr CColor kText{0xFFFFFFFFu}, kInk{0xFF000000u};

// The generator's state: the main thread changes held, and reads recent,
// under the audio lock only.
struct Synth {
    int32_t rate = 48000;
    uint32_t held = 0;  // bit n: note n's key is down
    std::array<double, kNotes> phase{};
    std::array<double, kNotes> level{};
    std::array<int16_t, kWidth> recent{};  // the latest left samples, oldest at recentAt
    int32_t recentAt = 0;
};
Synth synth;

void Generate(int16_t* samples, int32_t frames)
{
    const double rise = 1.0 / (0.005 * synth.rate), fall = 1.0 / (0.080 * synth.rate);
    for (int32_t i = 0; i < frames; ++i) {
        double sum = 0;
        for (int n = 0; n < kNotes; ++n) {
            double& level = synth.level[size_t(n)];
            level = synth.held >> n & 1 ? std::min(1.0, level + rise) : std::max(0.0, level - fall);
            if (level == 0) continue;
            double& phase = synth.phase[size_t(n)];
            sum += level * std::sin(phase);
            phase += 2 * std::numbers::pi * 261.6256 * std::exp2(n / 12.0) / synth.rate;
            if (phase > 2 * std::numbers::pi) phase -= 2 * std::numbers::pi;
        }
        const auto s = int16_t(std::clamp(std::lround(sum * 6000), -32768L, 32767L));
        samples[2 * i] = samples[2 * i + 1] = s;
        synth.recent[size_t(synth.recentAt)] = s;
        synth.recentAt = (synth.recentAt + 1) % kWidth;
    }
}

// A key's rectangle on the keyboard.
CRect KeyRect(int note)
{
    int white = 0;
    for (int n = 0; n < note; ++n) white += !kBlack[n];
    if (!kBlack[note]) return {white * kWhiteW, kKeysTop, (white + 1) * kWhiteW - 1, kHeight - 2};
    const int32_t x = white * kWhiteW - kBlackW / 2;
    return {x, kKeysTop, x + kBlackW, kKeysTop + kBlackH};
}

void DrawKey(const CView& view, int note, uint32_t held)
{
    const CRect r = KeyRect(note);
    const bool down = held >> note & 1;
    FillRect(view, r.x0, r.y0, r.x1, r.y1, down ? kDown : kBlack[note] ? kBlackKey : kWhiteKey);
    DrawRect(view, r.x0, r.y0, r.x1, r.y1, kEdge);
    const char name[2] = {kKeyNames[note], 0};
    DrawText(view, (r.x0 + r.x1) / 2 - 3, r.y1 - 14, name, kBlack[note] && !down ? kText : kInk);
}

void Draw(const CView& view, const std::array<int16_t, kWidth>& wave, uint32_t held, const std::string& status)
{
    FillRect(view, 0, 0, kWidth, kHeight, kBackground);
    DrawText(view, 4, 2, status, kText);
    const int32_t middle = (kWaveTop + kWaveBottom) / 2;
    DrawLine(view, 0, middle, kWidth - 1, middle, kAxis);
    const auto y = [&](int16_t s) { return middle - s * (kWaveBottom - kWaveTop) / 65536; };
    for (int32_t x = 1; x < kWidth; ++x) DrawLine(view, x - 1, y(wave[size_t(x - 1)]), x, y(wave[size_t(x)]), kWave);
    for (int n = 0; n < kNotes; ++n)
        if (!kBlack[n]) DrawKey(view, n, held);
    for (int n = 0; n < kNotes; ++n)
        if (kBlack[n]) DrawKey(view, n, held);
}

}  // namespace

int main(int, char**)
{
    screen.Init("Lumorb synth", kWidth, kHeight, CWindowOptions{.scale = 3, .resizable = true});
    screen.CreateBuffer();
    std::string status = "Keys A to K play, Esc quits";
    std::string error;
    if (!audio.Open(error)) {
        std::printf("%s\n", error.c_str());
        status = "No audio device: silent";
    }
    synth.rate = audio.IsOpen() ? audio.Rate() : 48000;
    audio.SetGenerator(Generate);

    CFrameClock clock;
    clock.Start(60.0);
    std::array<int16_t, kWidth> wave{};
    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        input.Update();
        uint32_t held = 0;
        for (int n = 0; n < kNotes; ++n) held |= uint32_t(input.KeyHeld(kKeys[n])) << n;
        audio.Lock();
        synth.held = held;
        for (int32_t x = 0; x < kWidth; ++x) wave[size_t(x)] = synth.recent[size_t((synth.recentAt + x) % kWidth)];
        audio.Unlock();
        Draw(screen.View(), wave, held, status);
        screen.Present();
        clock.Wait();
    }
    audio.Close();
    screen.Destroy();
    return 0;
}
