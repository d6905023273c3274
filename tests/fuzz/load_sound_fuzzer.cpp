// Feeds any bytes, as a file, to CSound::Load and CMusic::Load on an open
// device (SDL2's disk driver writing to /dev/null with no delay, so that
// the mix runs as fast as it can), then plays what loaded: the sound on a
// voice, the music once through, for at most 8 buffers of the mix.
// Checks what a caller is promised: on failure one line naming the file
// and the sound or music held before untouched; music refuses what a sound
// refuses from the file's start (the headers), and an MP3 for its tags
// exactly when SDL2_mixer's own reader would. A crash, leak or undefined
// behaviour aborts, and a mix that stalls (the audio lock held) runs into
// libFuzzer's -timeout.

#include "audio/CAudio.h"
#include "audio/detail/Mp3Tags.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sanitizer/lsan_interface.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

bool WriteFile(const std::string& path, const void* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Whether SDL2_mixer itself refuses bytes for their MP3 tags, asked with
// the leak checker off: it leaks the tag texts then (the reason the
// loader checks them first). Only this reference call is exempt; the
// loader's own loads are always leak-checked.
bool MixerRefusesTags(const uint8_t* data, size_t size)
{
    __lsan::ScopedDisabler off;
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (rw == nullptr) return false;
    Mix_Music* music = Mix_LoadMUSType_RW(rw, MUS_MP3, 0);
    const bool refused = music == nullptr && std::strstr(Mix_GetError(), "(bad tags") != nullptr;
    Mix_FreeMusic(music);
    SDL_RWclose(rw);
    return refused;
}

// The buffers mixed so far, counted by a generator.
std::atomic<uint64_t> buffers{0};

struct Setup {
    std::string file, good;
    CSound sound;  // a good sound and music, loaded before each input
    CMusic music;
    std::optional<Mp3Reader> mp3Reader;
    Setup()
    {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", "0", 1);
        std::string error;
        Check(audio.Open(error), "the audio device opens");
        audio.SetGenerator([](int16_t*, int32_t) { ++buffers; });
        mp3Reader = MixerMp3Reader();
        const std::string dir = std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp");
        file = dir + "/load_sound_fuzzer-" + std::to_string(getpid()) + ".bin";
        good = dir + "/load_sound_fuzzer-" + std::to_string(getpid()) + ".wav";
        // 16 frames of 16-bit stereo silence at 48 kHz.
        const unsigned char wav[44] = {'R', 'I', 'F', 'F', 100, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                       16, 0, 0, 0, 1, 0, 2, 0, 0x80, 0xBB, 0, 0, 0, 0xEE, 2, 0,
                                       4, 0, 16, 0, 'd', 'a', 't', 'a', 64, 0, 0, 0};
        std::string bytes(reinterpret_cast<const char*>(wav), sizeof(wav));
        bytes.append(64, '\0');
        Check(WriteFile(good, bytes.data(), bytes.size()), "write the good file");
    }
    ~Setup()
    {
        std::remove(good.c_str());
        audio.Close();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    if (!WriteFile(setup.file, data, size)) return 0;
    const char* path = setup.file.c_str();
    const std::string prefix = setup.file + ": ";

    std::string soundError, musicError;
    Check(setup.sound.Load(setup.good.c_str(), soundError) && setup.music.Load(setup.good.c_str(), musicError),
          "the good file loads");
    const bool soundLoaded = setup.sound.Load(path, soundError);
    const bool musicLoaded = setup.music.Load(path, musicError);
    std::remove(path);
    if (!soundLoaded) {
        Check(soundError.rfind(prefix, 0) == 0, "the sound's error names the file");
        Check(soundError.find('\n') == std::string::npos, "the sound's error is one line");
        Check(setup.sound.Frames() == 16, "a failed load changed the sound");
        // What the checks before the decoders refuse, music refuses alike,
        // but for damage further on: a FLAC frame after the first, an
        // AIFF's sound data cut short.
        const bool further = (soundError.find("FLAC frame ") != std::string::npos &&
                              soundError.find("FLAC frame 0 ") == std::string::npos) ||
                             soundError.find("sound data runs past") != std::string::npos;
        if (soundError.find("damaged sound file: ") != std::string::npos && !further)
            Check(!musicLoaded && musicError == soundError, "music loads a file whose header a sound refuses");
    }
    if (!musicLoaded) {
        Check(musicError.rfind(prefix, 0) == 0, "the music's error names the file");
        Check(musicError.find('\n') == std::string::npos, "the music's error is one line");
    }
    // MP3 tags: the tag check refuses exactly the files that SDL2_mixer's
    // reader refuses (and leaks on) for their tags, and the loader refuses
    // them itself. SDL2_mixer is asked about the bytes the loader gives it,
    // their ID3v2 text frames renamed.
    std::vector<uint8_t> bytes(data, data + size);
    if (setup.mp3Reader && IsMixerMp3(bytes)) {
        QuietId3v2Texts(bytes);
        std::string cause;
        const bool tagsRefused = !CheckMp3Tags(bytes, *setup.mp3Reader, cause);
        Check(tagsRefused == MixerRefusesTags(bytes.data(), bytes.size()), "the MP3 tag check and SDL2_mixer disagree");
        Check(!tagsRefused || (!soundLoaded && !musicLoaded), "the loader let through MP3 tags the check refuses");
        Check(musicError.find("(bad tags") == std::string::npos, "SDL2_mixer refused MP3 tags the check let through");
    }

    // Plays them for up to 8 buffers (the disk driver mixes one in well
    // under a millisecond): music may loop by itself (a WAV's sampler
    // loops), and a stalled mix holds the lock that MusicPlaying takes.
    const CSoundHandle handle = audio.Play(setup.sound);
    audio.PlayMusic(setup.music, 0);
    const uint64_t start = buffers;
    while ((audio.MusicPlaying() || audio.Playing(handle)) && buffers < start + 8) SDL_Delay(0);
    audio.StopMusic();
    audio.StopAll();
    return 0;
}
