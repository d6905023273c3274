// The mix on the real SDL2 and SDL2_mixer, captured by SDL2's disk audio
// driver (raw samples in the device's format) and compared sample for
// sample with the rule CAudio.h states, computed here independently.
#include "Environment.h"
#include "TempDir.h"
#include "audio/CAudio.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Samples = std::vector<int16_t>;  // interleaved stereo

constexpr int32_t kRate = 48000;
constexpr int32_t kBuffer = 1024;

// Frames of noise in -amplitude..amplitude, never 0 in any sample, so that
// a sound starts on a non-zero frame (the capture is aligned on it) and no
// sample is left unchanged by a volume below 128.
Samples Noise(int32_t frames, int32_t amplitude, uint32_t seed)
{
    Samples out(size_t(frames) * 2);
    uint32_t state = seed;
    for (int16_t& s : out) {
        state = state * 1664525u + 1013904223u;
        int32_t v = int32_t((state >> 8) % uint32_t(2 * amplitude + 1)) - amplitude;
        if (v == 0) v = 1;
        s = int16_t(v);
    }
    return out;
}

Samples Silence(int32_t frames, const Samples& then)
{
    Samples out(size_t(frames) * 2, 0);
    out.insert(out.end(), then.begin(), then.end());
    return out;
}

void Put16(std::ofstream& out, uint32_t v) { out.put(char(v & 0xFF)).put(char(v >> 8 & 0xFF)); }
void Put32(std::ofstream& out, uint32_t v) { Put16(out, v & 0xFFFF), Put16(out, v >> 16); }

// A 16-bit PCM WAV file of samples with the given channels and rate.
void WriteWav(const fs::path& path, const Samples& samples, int32_t channels = 2, int32_t rate = kRate)
{
    std::ofstream out(path, std::ios::binary);
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, uint32_t(channels));
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate * channels * 2));
    Put16(out, uint32_t(channels * 2));
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    for (int16_t s : samples) Put16(out, uint16_t(s));
}

int16_t Clamp(int32_t v) { return int16_t(std::clamp(v, -32768, 32767)); }

// A voice as the header's rule mixes it.
struct Voice {
    const Samples* samples;
    int32_t volume = 128;
    int32_t pan = 0;
};

// The header's rule for voices started together, each sound's frame 0
// at frame 0, music none, generator none.
Samples Mix(const std::vector<Voice>& voices, int32_t master, size_t frames)
{
    Samples out(frames * 2, 0);
    for (size_t i = 0; i < out.size(); ++i) {
        int32_t sum = 0;
        for (const Voice& voice : voices) {
            if (i >= voice.samples->size()) continue;
            int32_t s = (*voice.samples)[i];
            const bool right = i % 2 == 1;
            if ((voice.pan > 0 && !right) || (voice.pan < 0 && right)) {
                const float g = float(255 - std::abs(voice.pan)) / 255.0f;
                s = int16_t(float(s) * g);
            }
            const int32_t v = master * voice.volume / 128;
            sum = Clamp(sum + s * v / 128);
        }
        out[i] = int16_t(sum);
    }
    return out;
}

// The audio opened on the disk driver, writing to a file in a fresh
// folder, quickly (1 ms between buffers); Finish closes it and reads the
// capture.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir("lumorb-audio");
        ASSERT_FALSE(dir.empty());
        testing_support::SetEnvironment("SDL_AUDIODRIVER", "disk");
#ifdef _WIN32
        // SDL 2.26's disk driver on Windows reads both variables through
        // one buffer, so the delay's value replaces the file's name: one
        // value serves as both, a name in the current folder that starts
        // with the delay.
        home = fs::current_path();
        fs::current_path(dir);
        capture = (dir / "1-capture.raw").string();
        testing_support::SetEnvironment("SDL_DISKAUDIOFILE", "1-capture.raw");
        testing_support::SetEnvironment("SDL_DISKAUDIODELAY", "1-capture.raw");
#else
        capture = (dir / "capture.raw").string();
        testing_support::SetEnvironment("SDL_DISKAUDIOFILE", capture.c_str());
        testing_support::SetEnvironment("SDL_DISKAUDIODELAY", "1");
#endif
    }

    void TearDown() override
    {
        audio.Close();
        audio.SetGenerator({});
        audio.SetMasterVolume(128);
        audio.SetMusicVolume(128);
        std::error_code ignored;
        if (!home.empty()) fs::current_path(home, ignored);
        fs::remove_all(dir, ignored);
    }

    void Open(int32_t voices = 16)
    {
        std::string error;
        CAudioOptions options;
        options.voices = voices;
        ASSERT_TRUE(audio.Open(error, options)) << error;
        ASSERT_EQ(audio.Rate(), kRate);
        ASSERT_EQ(audio.Channels(), 2);
    }

    CSound Sound(const std::string& name, const Samples& samples)
    {
        const fs::path path = dir / name;
        WriteWav(path, samples);
        CSound sound;
        std::string error;
        EXPECT_TRUE(sound.Load(path.string().c_str(), error)) << error;
        return sound;
    }

    // Waits until the device has written n more buffers: until the
    // capture has grown by them, and one more for the C library's
    // buffering of the file. Paused, the device writes silence.
    void WaitBuffers(int n) const
    {
        const auto size = [&] {
            std::error_code error;
            const uintmax_t bytes = fs::file_size(capture, error);
            return error ? uintmax_t(0) : bytes;
        };
        const uintmax_t target = size() + uintmax_t(n + 1) * kBuffer * 4;
        const uint32_t start = SDL_GetTicks();
        while (size() < target && SDL_GetTicks() - start < 20000) SDL_Delay(1);
    }

    // Waits until every handle's sound has ended, then 5 buffers more.
    void WaitEnd(const std::vector<CSoundHandle>& handles) const
    {
        const uint32_t start = SDL_GetTicks();
        while (std::any_of(handles.begin(), handles.end(), [](CSoundHandle h) { return audio.Playing(h); }) &&
               SDL_GetTicks() - start < 20000)
            SDL_Delay(1);
        WaitBuffers(5);
    }

    // Closes the audio and returns the capture from its first non-zero
    // frame on.
    Samples Finish()
    {
        audio.Close();
        std::ifstream in(capture, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        Samples all(bytes.size() / 2);
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = int16_t(uint16_t(uint8_t(bytes[2 * i])) | uint16_t(uint8_t(bytes[2 * i + 1])) << 8);
        size_t first = 0;
        while (first < all.size() && all[first] == 0) ++first;
        leadFrames = first / 2;
        return Samples(all.begin() + std::ptrdiff_t(leadFrames * 2), all.end());
    }

    // Compares got's first expected.size() samples with expected, and the
    // next `after` samples with silence; reports the first difference.
    static void ExpectCapture(const Samples& got, const Samples& expected, size_t after = 4096)
    {
        ASSERT_GE(got.size(), expected.size() + after) << "capture too short";
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << "frame " << i / 2 << (i % 2 ? " right" : " left");
        for (size_t i = expected.size(); i < expected.size() + after; ++i)
            ASSERT_EQ(got[i], 0) << "not silent after the sound, frame " << i / 2;
    }

    // A sound repeated without end, paused once and stopped: got holds it
    // from its start, then silence, then the rest from where it paused,
    // then silence to the end.
    static void ExpectPausedOnce(const Samples& got, const Samples& sound)
    {
        const auto at = [&](size_t i) { return sound[i % sound.size()]; };
        size_t i = 0;
        while (i < got.size() && got[i] == at(i)) ++i;
        const size_t paused = i;
        while (i < got.size() && got[i] == 0) ++i;
        const size_t gap = i - paused;
        ASSERT_GT(paused, 0u);
        ASSERT_GT(gap, 0u) << "no pause";
        while (i < got.size() && got[i] == at(i - gap)) ++i;
        ASSERT_GT(i, paused + gap) << "nothing after the pause";
        for (; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "frame " << i / 2 << " after the stop";
    }

    // Whether buffer b of got (counted from its first sample) holds the
    // tune, repeated, at volume v.
    static bool HoldsTune(const Samples& got, const Samples& tune, size_t b, int32_t v)
    {
        const size_t n = 2 * kBuffer;
        if ((b + 1) * n > got.size()) return false;
        for (size_t i = b * n; i < (b + 1) * n; ++i)
            if (got[i] != int16_t(tune[i % tune.size()] * v / 128)) return false;
        return true;
    }

    fs::path dir;
    fs::path home;  // the folder current before the test, where it changes it
    std::string capture;
    size_t leadFrames = 0;  // the silent frames before the first sound
};

TEST_F(AudioTest, OneSoundIsCopiedSampleForSample)
{
    Open();
    const Samples noise = Noise(5000, 20000, 1);
    const CSound sound = Sound("one.wav", noise);
    EXPECT_EQ(sound.Frames(), 5000);
    const CSoundHandle handle = audio.Play(sound);
    EXPECT_EQ(handle.voice, 0);
    EXPECT_TRUE(audio.Playing(handle));
    WaitEnd({handle});
    EXPECT_FALSE(audio.Playing(handle));
    ExpectCapture(Finish(), noise);
}

// Sounds started together (under Lock), later ones with leading silence
// so that they begin off any buffer boundary; each case's capture against
// the rule.
TEST_F(AudioTest, OverlappingSoundsFollowTheMixRule)
{
    const Samples a = Noise(3000, 12000, 2);
    const Samples b = Silence(700, Noise(2500, 9000, 3));
    const Samples c = Silence(1500, Noise(2000, 15000, 4));
    const Samples loud1 = Noise(2500, 30000, 5);
    const Samples loud2 = Silence(333, Noise(2500, 30000, 6));
    struct Case {
        const char* name;
        std::vector<Voice> voices;
        int32_t master;
    };
    const std::vector<Case> cases = {
        {"two, volumes", {{&a, 128, 0}, {&b, 77, 0}}, 128},
        {"three, volumes and pans", {{&a, 100, -90}, {&b, 128, 200}, {&c, 51, -255}}, 128},
        {"clipping on both sides", {{&loud1, 128, 0}, {&loud2, 128, 0}, {&a, 128, 0}}, 128},
        {"master volume", {{&a, 128, 30}, {&b, 90, 0}, {&c, 128, 0}}, 45},
        {"master 0 with a pan", {{&a, 128, 255}}, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<CSound> sounds;
        Open();
        audio.SetMasterVolume(test.master);
        size_t frames = 0;
        for (size_t i = 0; i < test.voices.size(); ++i) {
            sounds.push_back(Sound(std::to_string(i) + "-voice.wav", *test.voices[i].samples));
            frames = std::max(frames, test.voices[i].samples->size() / 2);
        }
        std::vector<CSoundHandle> handles;
        audio.Lock();
        for (size_t i = 0; i < sounds.size(); ++i)
            handles.push_back(audio.Play(sounds[i], CPlayOptions{.volume = test.voices[i].volume,
                                                                 .pan = test.voices[i].pan}));
        audio.Unlock();
        for (size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i].voice, int32_t(i));
        WaitEnd(handles);
        const Samples got = Finish();
        if (test.master == 0) {
            EXPECT_TRUE(got.empty()) << "master 0 must be silent";
        } else {
            ExpectCapture(got, Mix(test.voices, test.master, frames));
        }
        audio.SetMasterVolume(128);
    }
}

TEST_F(AudioTest, LoopsPlayTheSoundAgainBackToBack)
{
    Open();
    const Samples noise = Noise(1234, 20000, 7);
    const CSound sound = Sound("loop.wav", noise);
    WaitEnd({audio.Play(sound, CPlayOptions{.loops = 2})});
    Samples expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), noise.begin(), noise.end());
    ExpectCapture(Finish(), expected);
}

// A sound repeated forever, turned down, then stopped: both changes fall
// on buffer boundaries (the mix holds the device's lock), the second
// leaves silence.
TEST_F(AudioTest, VolumeChangeAndStopTakeEffectAtTheNextBuffer)
{
    Open();
    const Samples noise = Noise(3000, 20000, 8);
    const CSound sound = Sound("forever.wav", noise);
    const CSoundHandle handle = audio.Play(sound, CPlayOptions{.loops = -1});
    WaitBuffers(4);
    audio.SetVolume(handle, 32);
    WaitBuffers(4);
    ASSERT_TRUE(audio.Playing(handle));
    audio.Stop(handle);
    EXPECT_FALSE(audio.Playing(handle));
    WaitBuffers(4);
    const Samples got = Finish();
    const auto full = [&](size_t i) { return noise[i % noise.size()]; };
    const auto quiet = [&](size_t i) { return int16_t(noise[i % noise.size()] * 32 / 128); };
    size_t i = 0;
    while (i < got.size() && got[i] == full(i)) ++i;
    const size_t turned = i / 2;
    while (i < got.size() && got[i] == quiet(i)) ++i;
    const size_t stopped = i / 2;
    EXPECT_GT(turned, 0u);
    EXPECT_GT(stopped, turned);
    EXPECT_EQ((leadFrames + turned) % kBuffer, 0u) << "volume changed inside a buffer";
    EXPECT_EQ((leadFrames + stopped) % kBuffer, 0u) << "stopped inside a buffer";
    ASSERT_GE(got.size(), i + 4096);
    for (size_t k = i; k < got.size(); ++k) ASSERT_EQ(got[k], 0) << "sound after the stop, frame " << k / 2;
}

TEST_F(AudioTest, BusyVoicesRefuseNewSoundsAndOldHandlesStayInert)
{
    Open(2);
    const CSound shortSound = Sound("short.wav", Noise(200, 1000, 9));
    const CSound longSound = Sound("long.wav", Noise(48000, 1000, 10));
    const CSoundHandle first = audio.Play(shortSound);
    WaitEnd({first});
    const CSoundHandle second = audio.Play(longSound, CPlayOptions{.loops = -1});
    const CSoundHandle third = audio.Play(longSound, CPlayOptions{.loops = -1});
    EXPECT_EQ(second.voice, 0);  // the lowest free voice, the first's again
    EXPECT_EQ(third.voice, 1);
    const CSoundHandle refused = audio.Play(shortSound);
    EXPECT_EQ(refused.voice, -1);
    EXPECT_FALSE(audio.Playing(refused));
    // The first handle names voice 0, which now plays the second sound:
    // nothing it asks for reaches that sound.
    EXPECT_FALSE(audio.Playing(first));
    audio.Stop(first);
    audio.SetVolume(first, 0);
    EXPECT_TRUE(audio.Playing(second));
    audio.Stop(third);
    EXPECT_FALSE(audio.Playing(third));
    EXPECT_EQ(audio.Play(shortSound).voice, 1);
    audio.StopAll();
    EXPECT_FALSE(audio.Playing(second));
}

TEST_F(AudioTest, MusicIsMixedFirstAtItsVolume)
{
    Open();
    const Samples tune = Noise(6000, 20000, 11);
    const Samples effect = Silence(900, Noise(1000, 20000, 12));
    WriteWav(dir / "tune.wav", tune);
    CMusic music;
    std::string error;
    ASSERT_TRUE(music.Load((dir / "tune.wav").string().c_str(), error)) << error;
    const CSound sound = Sound("effect.wav", effect);
    audio.SetMusicVolume(96);
    audio.SetMasterVolume(100);
    audio.Lock();
    ASSERT_TRUE(audio.PlayMusic(music, 1));
    const CSoundHandle handle = audio.Play(sound, CPlayOptions{.volume = 64});
    audio.Unlock();
    EXPECT_TRUE(audio.MusicPlaying());
    const uint32_t start = SDL_GetTicks();
    while (audio.MusicPlaying() && SDL_GetTicks() - start < 20000) SDL_Delay(1);
    WaitEnd({handle});
    Samples expected(tune.size() * 2);
    const int32_t mv = 96 * 100 / 128;
    for (size_t i = 0; i < expected.size(); ++i) {
        int32_t out = tune[i % tune.size()] * mv / 128;
        if (i < effect.size()) out = Clamp(out + effect[i] * (100 * 64 / 128) / 128);
        expected[i] = int16_t(out);
    }
    ExpectCapture(Finish(), expected);
}

TEST_F(AudioTest, PausedMusicKeepsItsPlace)
{
    Open();
    const Samples tune = Noise(4000, 20000, 13);
    WriteWav(dir / "tune.wav", tune);
    CMusic music;
    std::string error;
    ASSERT_TRUE(music.Load((dir / "tune.wav").string().c_str(), error)) << error;
    ASSERT_TRUE(audio.PlayMusic(music, -1));
    WaitBuffers(3);
    audio.PauseMusic();
    EXPECT_TRUE(audio.MusicPlaying());
    WaitBuffers(3);
    audio.ResumeMusic();
    WaitBuffers(3);
    audio.StopMusic();
    WaitBuffers(3);
    ExpectPausedOnce(Finish(), tune);
}

// A fade of 105 ms at 1,024 frames a buffer (21 ms): 5 buffers at 1/5,
// 2/5, ... of the volume in, then whole, then 4/5 ... 0 out and silence.
TEST_F(AudioTest, MusicFadesInAndOutOneStepABuffer)
{
    Open();
    Samples tune = Noise(48000, 20000, 19);
    tune[0] = 30000;  // loud enough to be heard at a fifth of the volume
    tune[1] = -30000;
    WriteWav(dir / "tune.wav", tune);
    CMusic music;
    std::string error;
    ASSERT_TRUE(music.Load((dir / "tune.wav").string().c_str(), error)) << error;
    ASSERT_TRUE(audio.PlayMusic(music, -1, 105));
    WaitBuffers(10);
    audio.StopMusic(105);
    EXPECT_TRUE(audio.MusicPlaying()) << "stopped before its fade";
    const uint32_t start = SDL_GetTicks();
    while (audio.MusicPlaying() && SDL_GetTicks() - start < 20000) SDL_Delay(1);
    WaitBuffers(4);
    const Samples got = Finish();
    EXPECT_EQ(leadFrames % kBuffer, 0u) << "the music began inside a buffer";
    const size_t n = 2 * kBuffer;
    const auto buffer = [&](size_t b, int32_t v) { return HoldsTune(got, tune, b, v); };
    for (size_t b = 0; b < 5; ++b) ASSERT_TRUE(buffer(b, 128 * int32_t(b + 1) / 5)) << "fading in, buffer " << b;
    size_t out = 5;
    while (buffer(out, 128)) ++out;
    EXPECT_GT(out, 5u) << "no buffer at the whole volume between the fades";
    for (size_t k = 1; k < 5; ++k)
        ASSERT_TRUE(buffer(out + k - 1, 128 * int32_t(5 - k) / 5)) << "fading out, step " << k;
    const size_t silent = (out + 4) * n;
    ASSERT_GE(got.size(), silent + 4096);
    for (size_t i = silent; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "frame " << i / 2 << " after the fade";
}

// The generator's samples after the voices, scaled by the master volume,
// clamped; it starts in the same buffer as a sound started with it.
TEST_F(AudioTest, GeneratedSamplesAreAddedAfterTheVoices)
{
    Open();
    const auto wave = [](size_t k) { return int16_t(int32_t(k * 7919 % 40001) - 20000); };
    size_t produced = 0;
    const Samples noise = Noise(4000, 25000, 14);
    const CSound sound = Sound("under.wav", noise);
    audio.SetMasterVolume(120);
    audio.Lock();
    audio.SetGenerator([&](int16_t* samples, int32_t frames) {
        for (int32_t i = 0; i < frames * 2; ++i) samples[i] = wave(produced++);
    });
    const CSoundHandle handle = audio.Play(sound, CPlayOptions{.volume = 128});
    audio.Unlock();
    WaitEnd({handle});
    WaitBuffers(20);
    audio.SetGenerator({});
    const Samples got = Finish();
    const size_t check = 20000 * 2;
    ASSERT_GE(got.size(), check);
    for (size_t i = 0; i < check; ++i) {
        int32_t out = i < noise.size() ? noise[i] * (120 * 128 / 128) / 128 : 0;
        out = Clamp(out + wave(i) * 120 / 128);
        ASSERT_EQ(got[i], out) << "frame " << i / 2;
    }
}

TEST_F(AudioTest, PauseGivesSilenceAndKeepsThePlace)
{
    Open();
    const Samples noise = Noise(4000, 20000, 15);
    const CSound sound = Sound("long.wav", noise);
    const CSoundHandle handle = audio.Play(sound, CPlayOptions{.loops = -1});
    WaitBuffers(3);
    audio.Pause(true);
    EXPECT_TRUE(audio.Paused());
    WaitBuffers(3);
    EXPECT_TRUE(audio.Playing(handle));
    audio.Pause(false);
    WaitBuffers(3);
    audio.Stop(handle);
    WaitBuffers(3);
    ExpectPausedOnce(Finish(), noise);
}

// Other formats through sox (a Linux tool): FLAC decodes bit for bit; OGG
// Vorbis is lossy, so it is compared by its signal-to-noise ratio.
#ifndef _WIN32
TEST_F(AudioTest, FlacIsExactAndOggIsClose)
{
    Samples tone(size_t(9600) * 2);
    for (size_t f = 0; f < tone.size() / 2; ++f) {
        const double t = double(f) / kRate;
        tone[2 * f] = int16_t(std::lround(12000 * std::cos(2 * std::numbers::pi * 440 * t) + 3000));
        tone[2 * f + 1] = int16_t(std::lround(9000 * std::cos(2 * std::numbers::pi * 660 * t) - 2000));
    }
    WriteWav(dir / "tone.wav", tone);
    for (const char* format : {"flac", "ogg"}) {
        SCOPED_TRACE(format);
        const fs::path path = dir / (std::string("tone.") + format);
        const std::string command = "sox '" + (dir / "tone.wav").string() + "' '" + path.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Open();
        CSound sound;
        std::string error;
        ASSERT_TRUE(sound.Load(path.string().c_str(), error)) << error;
        WaitEnd({audio.Play(sound)});
        const Samples got = Finish();
        if (std::string(format) == "flac") {
            ExpectCapture(got, tone);
            continue;
        }
        ASSERT_GE(got.size(), tone.size());
        double signal = 0, noise = 0;
        for (size_t i = 0; i < tone.size(); ++i) {
            signal += double(tone[i]) * tone[i];
            noise += (double(got[i]) - tone[i]) * (double(got[i]) - tone[i]);
        }
        EXPECT_GT(10 * std::log10(signal / std::max(noise, 1.0)), 30.0);
    }
}
#endif

TEST_F(AudioTest, BadFilesAreRefusedAndChangeNothing)
{
    Open();
    const Samples noise = Noise(100, 1000, 16);
    WriteWav(dir / "good.wav", noise);
    WriteWav(dir / "truncated.wav", Noise(5000, 1000, 17));
    fs::resize_file(dir / "truncated.wav", 44 + 5000);
    std::ofstream(dir / "empty.wav").close();
    std::ofstream(dir / "garbage.wav", std::ios::binary) << std::string(3000, '\x5a');
    std::ofstream(dir / "text.ogg") << "not a sound\n";
    fs::create_directory(dir / "folder.wav");
    struct Case {
        const char* name;
        const char* cause;
        bool music;  // music is decoded while it plays: only what its opening sees
    };
    const Case cases[] = {
        {"missing.wav", "cannot open", true},
        {"folder.wav", "is a directory", true},
        {"empty.wav", "empty file", true},
        {"garbage.wav", "not a sound SDL2_mixer can decode", true},
        {"text.ogg", "not a sound SDL2_mixer can decode", true},
        {"truncated.wav", "not a sound SDL2_mixer can decode", false},
    };
    CSound sound;
    CMusic music;
    std::string error;
    const std::string good = (dir / "good.wav").string();
    ASSERT_TRUE(sound.Load(good.c_str(), error)) << error;
    ASSERT_TRUE(music.Load(good.c_str(), error)) << error;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = (dir / test.name).string();
        error.clear();
        EXPECT_FALSE(sound.Load(path.c_str(), error));
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(test.cause), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(sound.Frames(), 100);
        if (test.music) {
            error.clear();
            EXPECT_FALSE(music.Load(path.c_str(), error));
            EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(test.cause), std::string::npos) << error;
        }
    }
    // What was loaded before still plays.
    EXPECT_TRUE(audio.PlayMusic(music, 0));
    audio.StopMusic();
    WaitEnd({audio.Play(sound)});
    ExpectCapture(Finish(), noise);
}

#ifndef _WIN32
// Files sox makes from a short stereo tone, each format's bytes.
std::vector<uint8_t> SoxFile(const fs::path& dir, const std::string& format, const std::string& options = "")
{
    const fs::path wav = dir / "sox-source.wav";
    if (!fs::exists(wav)) {
        Samples tone(size_t(4800) * 2);
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(int32_t(i * 7919 % 20001) - 10000);
        WriteWav(wav, tone);
    }
    const fs::path out = dir / ("sox-out." + format);
    const std::string command = "sox -q '" + wav.string() + "' " + options + " '" + out.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

size_t Find(const std::vector<uint8_t>& bytes, const char* tag)
{
    const auto at = std::search(bytes.begin(), bytes.end(), tag, tag + std::strlen(tag));
    EXPECT_NE(at, bytes.end()) << tag;
    return size_t(at - bytes.begin());
}

void PutBe(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * (count - 1 - i)));
}

void PutLe(std::vector<uint8_t>& bytes, size_t at, uint64_t value, int count)
{
    for (int i = 0; i < count; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// A FLAC STREAMINFO's channels (1..8) or bits a sample (4..32).
void FlacChannels(std::vector<uint8_t>& f, int channels) { f[20] = uint8_t((f[20] & 0xF1) | (channels - 1) << 1); }
void FlacBits(std::vector<uint8_t>& f, int bits)
{
    f[20] = uint8_t((f[20] & 0xFE) | (bits - 1) >> 4);
    f[21] = uint8_t((f[21] & 0x0F) | ((bits - 1) & 15) << 4);
}

// Files whose headers SDL2_mixer's decoders trust to their harm (a
// division by zero, reads past buffers, seconds of conversion per buffer
// under the audio lock), and other damage: each is refused with one line,
// or plays and ends, as a sound and as music; sox's own files load.
TEST_F(AudioTest, DamagedFilesAreRefusedOrPlaySafely)
{
    Open();
    using Bytes = std::vector<uint8_t>;
    const Bytes wav = SoxFile(dir, "wav"), aiff = SoxFile(dir, "aiff"), flac = SoxFile(dir, "flac");
    const Bytes flacMono = SoxFile(dir, "flac", "-c 1"), flac24 = SoxFile(dir, "flac", "-b 24");
    const Bytes ogg = SoxFile(dir, "ogg"), mp3 = SoxFile(dir, "mp3");
    const size_t comm = Find(aiff, "COMM") + 8;
    struct Case {
        const char* name;
        Bytes bytes;
        const char* cause;  // in both errors; null: loads as a sound and as music
        bool musicLoads = false;  // damage further on: music loads and plays
    };
    const auto with = [](Bytes b, const std::function<void(Bytes&)>& change) {
        change(b);
        return b;
    };
    std::vector<Case> cases = {
        {"sox.wav", wav, nullptr},
        {"sox.aiff", aiff, nullptr},
        {"sox.flac", flac, nullptr},
        {"sox-mono.flac", flacMono, nullptr},
        {"sox-24.flac", flac24, nullptr},
        {"sox.ogg", ogg, nullptr},
        {"sox.mp3", mp3, nullptr},
        {"0ch.wav", with(wav, [](Bytes& b) { PutLe(b, 22, 0, 2); }), "says 0 channels"},
        {"9ch.wav", with(wav, [](Bytes& b) { PutLe(b, 22, 9, 2); }), "says 9 channels"},
        {"1hz.wav", with(wav, [](Bytes& b) { PutLe(b, 24, 1, 4); }), "says 1 frames a second"},
        {"fast.wav", with(wav, [](Bytes& b) { PutLe(b, 24, 0x7FFFFFFF, 4); }), "frames a second"},
        {"0ch.aiff", with(aiff, [&](Bytes& b) { PutBe(b, comm, 0, 2); }), "says 0 channels"},
        // The rate 2^-16382, a denormal: SDL2_mixer's music reader made it
        // 1 Hz, and every buffer took seconds to convert.
        {"denormal.aiff", with(aiff, [&](Bytes& b) { PutBe(b, comm + 8, 0x0001800000000000, 8); }),
         "says 0 frames a second"},
        {"huge-rate.aiff", with(aiff, [&](Bytes& b) { b[comm + 9] = 0x1D; }), "says 0 frames a second"},
        {"cut-comm.aiff", with(aiff, [&](Bytes& b) { b.resize(comm + 10); }), "COMM chunk is cut short"},
        // A chunk's length cut short: read as 0xA2000000 (music took 2.7 GB).
        {"cut-id3.aiff", with(aiff, [](Bytes& b) { b.insert(b.end(), {'I', 'D', '3', ' ', 0xA2, 0, 0}); }),
         "chunk at the file's end is cut short"},
        // An SSND before the COMM, its data far past the end: the sound
        // loader reads that one (it stops there) and leaked its buffer;
        // music plays the later one.
        {"early-ssnd.aiff",
         with(aiff,
              [](Bytes& b) {
                  b.insert(b.begin() + 12, {'S', 'S', 'N', 'D', 0, 0, 0, 8, 0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0});
              }),
         "sound data runs past the file's end", true},
        // Stereo frames under a STREAMINFO of 3..8 channels were read as
        // that many (SIGSEGV); mono ones under 2 likewise.
        {"3ch.flac", with(flac, [](Bytes& b) { FlacChannels(b, 3); }), "frame 0"},
        {"4ch.flac", with(flac, [](Bytes& b) { FlacChannels(b, 4); }), "frame 0"},
        {"8ch.flac", with(flac, [](Bytes& b) { FlacChannels(b, 8); }), "frame 0"},
        {"1ch.flac", with(flac, [](Bytes& b) { FlacChannels(b, 1); }), "frame 0"},
        {"mono-2ch.flac", with(flacMono, [](Bytes& b) { FlacChannels(b, 2); }), "frame 0"},
        {"8bit.flac", with(flac, [](Bytes& b) { FlacBits(b, 8); }), "says 8 bits a sample"},
        {"24-as-16.flac", with(flac24, [](Bytes& b) { FlacBits(b, 16); }), "frame 0"},
        {"slow.flac", with(flac, [](Bytes& b) { PutBe(b, 18, (100u << 4) | (b[20] & 15u), 3); }),
         "says 100 frames a second"},
        // Its Vorbis comments unreadable: SDL2_mixer leaked what the
        // STREAMINFO had set up.
        {"vendor.flac", with(flac, [](Bytes& b) { PutLe(b, Find(b, "reference") - 4, 0xFFFFFFFF, 4); }),
         "Vorbis comments are damaged"},
        // An empty comment: libFLAC gives it no text, and SDL2_mixer's loop
        // tag reader took its length (SIGSEGV). It plays, the comments not
        // read.
        {"empty-comment.flac", with(flac, [](Bytes& b) { PutLe(b, Find(b, "Comment=") - 4, 0, 4); }), nullptr},
        {"no-streaminfo.flac", with(flac, [](Bytes& b) { b[4] = 4; }), "does not start with its STREAMINFO"},
        {"cut-metadata.flac", with(flac, [](Bytes& b) { b.resize(40); }), "does not start with its STREAMINFO"},
        {"damaged-end.flac", with(flac, [](Bytes& b) { b[b.size() - 100] ^= 0x10; }), "is damaged", true},
        {"junk-after.flac", with(flac, [](Bytes& b) { b.insert(b.end(), 300, 0xFF); }), "is damaged", true},
        {"id3v1-after.flac",
         with(flac, [](Bytes& b) {
             b.insert(b.end(), 128, 0xF8);
             std::memcpy(&b[b.size() - 128], "TAG", 3);
         }),
         nullptr},
        // SDL2 allocated the 4 GiB the data chunk claims before it found
        // the chunk cut short; music plays up to the cut.
        {"huge-data.wav", with(wav, [](Bytes& b) { PutLe(b, 40, 0xFFFF0A00, 4); }), "data chunk is cut short", true},
        // SDL2_mixer's music reader read a sampler chunk's loops past it,
        // and a LIST chunk's fields past it; the second is not read now.
        {"smpl.wav",
         with(wav,
              [](Bytes& b) {
                  const uint8_t chunk[44] = {'s', 'm', 'p', 'l', 36, 0, 0, 0};
                  b.insert(b.begin() + 12, chunk, chunk + 44);
                  PutLe(b, 12 + 8 + 28, 1000000, 4);
              }),
         "sampler chunk holds fewer loops"},
        {"short-list.wav",
         with(wav,
              [](Bytes& b) {
                  const uint8_t chunk[10] = {'L', 'I', 'S', 'T', 2, 0, 0, 0, 'I', 'N'};
                  b.insert(b.begin() + 12, chunk, chunk + 10);
              }),
         nullptr},
        // Its AIFF reader copied a NAME chunk of 4 GiB into a buffer of
        // length + 1 bytes, which wraps to 0.
        {"name.aiff",
         with(aiff,
              [](Bytes& b) {
                  const uint8_t chunk[12] = {'N', 'A', 'M', 'E', 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd'};
                  b.insert(b.end(), chunk, chunk + 12);
              }),
         nullptr},
        {"half.ogg", with(ogg, [](Bytes& b) { b.resize(b.size() / 2); }), "not a sound SDL2_mixer can decode"},
        {"half.mp3", with(mp3, [](Bytes& b) { b.resize(b.size() / 2); }), nullptr, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = (dir / test.name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(test.bytes.data()),
                                                    std::streamsize(test.bytes.size()));
        CSound sound;
        CMusic music;
        std::string soundError, musicError;
        const bool soundLoaded = sound.Load(path.c_str(), soundError);
        const bool musicLoaded = music.Load(path.c_str(), musicError);
        if (test.cause == nullptr) {
            EXPECT_TRUE(soundLoaded) << soundError;
        } else {
            ASSERT_FALSE(soundLoaded);
            EXPECT_EQ(soundError.rfind(path + ": ", 0), 0u) << soundError;
            EXPECT_NE(soundError.find(test.cause), std::string::npos) << soundError;
            EXPECT_EQ(soundError.find('\n'), std::string::npos) << soundError;
        }
        if (test.cause == nullptr || test.musicLoads) {
            ASSERT_TRUE(musicLoaded) << musicError;
            ASSERT_TRUE(audio.PlayMusic(music, 0));
            const uint32_t start = SDL_GetTicks();
            while (audio.MusicPlaying() && SDL_GetTicks() - start < 20000) SDL_Delay(1);
            EXPECT_FALSE(audio.MusicPlaying()) << "the music did not end";
        } else {
            ASSERT_FALSE(musicLoaded);
            EXPECT_EQ(musicError.rfind(path + ": ", 0), 0u) << musicError;
            EXPECT_NE(musicError.find(test.cause), std::string::npos) << musicError;
        }
        if (soundLoaded) WaitEnd({audio.Play(sound)});
    }
}
#endif

// Music destroyed, reloaded, replaced or moved onto while it fades out
// over 10 minutes, with the device running or paused: each returns at once
// (SDL2_mixer waited for the fade, forever while paused).
TEST_F(AudioTest, MusicNeverWaitsForAFade)
{
    const Samples tune = Noise(4800, 20000, 20);
    WriteWav(dir / "tune.wav", tune);
    const std::string path = (dir / "tune.wav").string();
    enum class Op { Destroy, Reload, Replace, MoveOnto };
    const Op ops[] = {Op::Destroy, Op::Reload, Op::Replace, Op::MoveOnto};
    for (const bool paused : {false, true}) {
        for (const Op op : ops) {
            SCOPED_TRACE(std::string(paused ? "paused, " : "") + "op " + std::to_string(int(op)));
            Open();
            std::string error;
            auto music = std::make_unique<CMusic>();
            CMusic other;
            ASSERT_TRUE(music->Load(path.c_str(), error)) << error;
            ASSERT_TRUE(other.Load(path.c_str(), error)) << error;
            ASSERT_TRUE(audio.PlayMusic(*music, -1));
            WaitBuffers(2);
            audio.StopMusic(600000);
            WaitBuffers(2);
            ASSERT_TRUE(audio.MusicPlaying()) << "stopped before its fade";
            if (paused) audio.Pause(true);
            const uint32_t start = SDL_GetTicks();
            switch (op) {
            case Op::Destroy: music.reset(); break;
            case Op::Reload: ASSERT_TRUE(music->Load(path.c_str(), error)) << error; break;
            case Op::Replace: ASSERT_TRUE(audio.PlayMusic(other, -1)); break;
            case Op::MoveOnto: *music = std::move(other); break;
            }
            // Far below the fade's 10 minutes, far above any delay of a
            // loaded machine.
            EXPECT_LT(SDL_GetTicks() - start, 60000u);
            EXPECT_EQ(audio.MusicPlaying(), op == Op::Replace);
            audio.Close();
        }
    }
}

// Fades longer than SDL2_mixer's int arithmetic holds are clamped to
// 46,340 buffers: a fade-out of any length starts at 127/128 of the volume
// (at once it stopped, or turned the volume negative), a fade-in starts
// silent (it played at the whole volume at once).
TEST_F(AudioTest, LongFadesAreClamped)
{
    const Samples tune = Noise(48000, 20000, 21);
    WriteWav(dir / "tune.wav", tune);
    const std::string path = (dir / "tune.wav").string();
    for (const int32_t ms : {INT32_MAX, 400000000, 46340 * 21 + 500}) {
        SCOPED_TRACE(ms);
        Open();
        CMusic music;
        std::string error;
        ASSERT_TRUE(music.Load(path.c_str(), error)) << error;
        ASSERT_TRUE(audio.PlayMusic(music, -1));
        WaitBuffers(3);
        audio.StopMusic(ms);
        WaitBuffers(6);
        EXPECT_TRUE(audio.MusicPlaying()) << "stopped at once";
        const Samples got = Finish();
        const auto buffer = [&](size_t b, int32_t v) { return HoldsTune(got, tune, b, v); };
        size_t b = 0;
        while (buffer(b, 128)) ++b;
        EXPECT_GT(b, 0u);
        for (size_t k = 0; k < 4; ++k) EXPECT_TRUE(buffer(b + k, 127)) << "fading out, buffer " << k;

        Open();
        ASSERT_TRUE(music.Load(path.c_str(), error)) << error;  // for this opening
        ASSERT_TRUE(audio.PlayMusic(music, -1, ms));
        WaitBuffers(6);
        EXPECT_TRUE(audio.MusicPlaying());
        EXPECT_TRUE(Finish().empty()) << "heard at the start of a long fade-in";
    }
}

// Any loop count: INT32_MAX plays INT32_MAX times (loops + 1 overflowed).
TEST_F(AudioTest, AnyLoopCountIsSafe)
{
    Open();
    WriteWav(dir / "tune.wav", Noise(480, 20000, 22));
    CMusic music;
    std::string error;
    ASSERT_TRUE(music.Load((dir / "tune.wav").string().c_str(), error)) << error;
    const CSound sound = Sound("sound.wav", Noise(480, 20000, 23));
    for (const int32_t loops : {INT32_MAX, INT32_MAX - 1, INT32_MIN}) {
        SCOPED_TRACE(loops);
        ASSERT_TRUE(audio.PlayMusic(music, loops));
        const CSoundHandle handle = audio.Play(sound, CPlayOptions{.loops = loops});
        WaitBuffers(3);
        EXPECT_TRUE(audio.MusicPlaying());
        EXPECT_TRUE(audio.Playing(handle));
        audio.StopMusic();
        audio.StopAll();
    }
}

// A generator that throws is stopped: the program goes on, the generator is
// not called again until set anew, and the mix is silent after it.
TEST_F(AudioTest, AThrowingGeneratorIsStopped)
{
    Open();
    std::atomic<int> calls{0};
    audio.SetGenerator([&](int16_t* samples, int32_t frames) {
        for (int32_t i = 0; i < frames * 2; ++i) samples[i] = 1000;
        if (++calls == 3) throw std::runtime_error("generator failed");
    });
    while (calls < 3) SDL_Delay(1);
    WaitBuffers(5);
    EXPECT_EQ(calls, 3);
    std::atomic<int> later{0};
    audio.SetGenerator([&](int16_t*, int32_t) { ++later; });
    WaitBuffers(2);
    EXPECT_GT(later, 0);
    audio.SetGenerator({});
    const Samples got = Finish();
    const size_t heard = size_t(2) * kBuffer * 2;  // the two calls before the throw
    ASSERT_GE(got.size(), heard + 4096);
    for (size_t i = 0; i < heard; ++i) ASSERT_EQ(got[i], 1000) << "frame " << i / 2;
    for (size_t i = heard; i < got.size(); ++i) ASSERT_EQ(got[i], 0) << "frame " << i / 2 << " after the throw";
}

// With no audio driver at all the program runs on: Open says why in one
// line, everything else does nothing.
TEST(AudioNoDevice, OpenFailsAndEverythingElseIsSilent)
{
    testing_support::SetEnvironment("SDL_AUDIODRIVER", "no-such-driver");
    const fs::path dir = MakeTempDir("lumorb-audio");
    const std::string path = (dir / "a.wav").string();
    WriteWav(path, Noise(100, 1000, 18));
    std::string error;
    EXPECT_FALSE(audio.Open(error));
    EXPECT_NE(error.find("CAudio::Open"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(audio.IsOpen());
    EXPECT_EQ(audio.Rate(), 0);
    CSound sound;
    CMusic music;
    EXPECT_TRUE(sound.Load(path.c_str(), error)) << error;
    EXPECT_TRUE(music.Load(path.c_str(), error)) << error;
    EXPECT_FALSE(sound.Load((dir / "missing.wav").string().c_str(), error));
    EXPECT_EQ(sound.Frames(), 0);
    const CSoundHandle handle = audio.Play(sound);
    EXPECT_EQ(handle.voice, -1);
    EXPECT_FALSE(audio.Playing(handle));
    EXPECT_FALSE(audio.PlayMusic(music));
    EXPECT_FALSE(audio.MusicPlaying());
    audio.SetGenerator([](int16_t*, int32_t) {});
    audio.SetMasterVolume(64);
    EXPECT_EQ(audio.MasterVolume(), 64);
    audio.Lock();
    audio.Unlock();
    audio.Pause(true);
    audio.StopMusic(100);
    audio.StopAll();
    audio.Close();
    audio.SetGenerator({});
    audio.SetMasterVolume(128);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

// A buffer shorter than a millisecond: SDL2_mixer plays no music then
// (its buffer duration in whole milliseconds is 0), as the header says;
// stopping with a fade does not divide by it.
TEST(AudioOptions, MusicNeedsABufferOfAMillisecond)
{
    testing_support::SetEnvironment("SDL_AUDIODRIVER", "dummy");
    const fs::path dir = MakeTempDir("lumorb-audio");
    const std::string path = (dir / "a.wav").string();
    WriteWav(path, Noise(100, 1000, 24));
    for (const int32_t frames : {64, 128}) {
        SCOPED_TRACE(frames);
        std::string error;
        ASSERT_TRUE(audio.Open(error, CAudioOptions{.rate = 96000, .bufferFrames = frames})) << error;
        CMusic music;
        ASSERT_TRUE(music.Load(path.c_str(), error)) << error;
        EXPECT_EQ(audio.PlayMusic(music, -1, 500), frames == 128);
        audio.StopMusic(500);
        audio.Close();
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST(AudioOptions, OutOfRangeIsRefused)
{
    testing_support::SetEnvironment("SDL_AUDIODRIVER", "dummy");
    const CAudioOptions cases[] = {
        {.rate = 7999}, {.rate = 192001}, {.channels = 0}, {.channels = 3},
        {.bufferFrames = 1000}, {.bufferFrames = 32}, {.bufferFrames = 16384}, {.voices = 0}, {.voices = 257},
    };
    for (const CAudioOptions& options : cases) {
        std::string error;
        EXPECT_FALSE(audio.Open(error, options));
        EXPECT_NE(error.find("out of range"), std::string::npos) << error;
        EXPECT_FALSE(audio.IsOpen());
    }
    std::string error;
    ASSERT_TRUE(audio.Open(error, CAudioOptions{.rate = 44100, .channels = 1, .bufferFrames = 256, .voices = 3}))
        << error;
    EXPECT_EQ(audio.Voices(), 3);
    EXPECT_FALSE(audio.Open(error)) << "opened twice";
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
    audio.Close();
}

}  // namespace
