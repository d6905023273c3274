#include "audio/CAudio.h"

#include "audio/detail/Mp3Tags.h"
#include "audio/detail/SoundCheck.h"
#include "draw/detail/Files.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

constinit CAudio audio;

namespace {

// SDL2 gives each open device an id below this (its table of open devices).
constexpr SDL_AudioDeviceID kMaxDeviceIds = 16;

// Counts the openings of the device: sounds and music decoded for one
// opening play only during it, since the next may have another format.
uint64_t openings = 0;

// What the mix callback reads on the audio thread. The callback runs with
// the device locked; the program's thread changes these under the same
// lock (or while the device is closed).
AudioGenerator generator;
std::vector<int16_t> generated;
int32_t generatorMaster = kAudioMaxVolume;
// Set when the generator threw: it is not called again until replaced.
bool generatorThrew = false;

// The music last given to SDL2_mixer to play: freeing it must halt it
// first, since SDL2_mixer's Mix_FreeMusic waits for a fade-out to end
// (forever while the device is paused).
Mix_Music* playedMusic = nullptr;

// The most buffers a fade takes: SDL2_mixer multiplies a fade's step count
// by the music volume (up to 128) and, when a fade-out starts during a
// fade, by the old step count, in int.
constexpr int64_t kMaxFadeBuffers = 46340;

// Step 3 of the mix: SDL2_mixer calls this after the music and the voices.
void SDLCALL MixGenerated(void*, Uint8* stream, int len)
{
    if (!generator || generatorThrew) return;
    const int channels = audio.Channels();
    if (channels == 0) return;
    const size_t frameBytes = sizeof(int16_t) * size_t(channels);
    size_t done = 0;
    while (done < size_t(len)) {
        const size_t bytes = std::min(size_t(len) - done, generated.size() * sizeof(int16_t));
        std::fill(generated.begin(), generated.end(), int16_t(0));
        // An exception must not unwind through SDL2's C code: it ends the
        // generator instead, and its last samples are dropped.
        try {
            generator(generated.data(), int32_t(bytes / frameBytes));
        } catch (...) {
            generatorThrew = true;
            return;
        }
        SDL_MixAudioFormat(stream + done, reinterpret_cast<const Uint8*>(generated.data()), AUDIO_S16SYS,
                           Uint32(bytes), generatorMaster);
        done += bytes;
    }
}

// The MP3 reader whose walk of the tags is made before SDL2_mixer reads
// them: where it leaks on the tags it refuses (mpg123 or dr_mp3 in 2.6.2),
// found at Open; none elsewhere.
std::optional<Mp3Reader> mp3Reader;

// What must hold of a file's bytes before SDL2_mixer reads them: the
// headers (CheckSoundFile) and, where its MP3 reader is the one that leaks
// on bad tags, an MP3's tags (CheckMp3Tags), checked on the bytes it gets:
// their ID3v2 text frames renamed first, which it reads past its buffers
// (QuietId3v2Texts).
bool CheckForMixer(std::vector<uint8_t>& bytes, SoundUse use, std::string& cause)
{
    if (!CheckSoundFile(bytes, use, cause)) return false;
    if (!mp3Reader || !IsMixerMp3(bytes)) return true;
    QuietId3v2Texts(bytes);
    return CheckMp3Tags(bytes, *mp3Reader, cause);
}

bool Undecodable(std::string& error, const char* path)
{
    return Fail(error, path, std::string("not a sound SDL2_mixer can decode: ") + Mix_GetError());
}

}  // namespace

// ---------------------------------------------------------------- CSound

struct CSound::Impl {
    Mix_Chunk* chunk = nullptr;
    uint64_t opening = 0;
    ~Impl()
    {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    }
};

CSound::CSound() = default;
CSound::~CSound() = default;
CSound::CSound(CSound&& other) noexcept = default;
CSound& CSound::operator=(CSound&& other) noexcept = default;

bool CSound::Load(const char* path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, "a sound file", kAudioMaxFileBytes, bytes, error)) return false;
    auto loaded = std::make_unique<Impl>();
    if (audio.IsOpen()) {
        std::string cause;
        if (!CheckForMixer(bytes, SoundUse::Sound, cause)) return Fail(error, path, cause);
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
        if (rw == nullptr) return Fail(error, path, SDL_GetError());
        // SDL2 reads a WAV file cut short up to the cut unless told not to.
        const char* const truncation = SDL_GetHint(SDL_HINT_WAVE_TRUNCATION);
        const std::string previous = truncation != nullptr ? truncation : "";
        SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
        // Closed here: SDL2_mixer 2.6.2 leaves it open when it cannot tell
        // the format.
        loaded->chunk = Mix_LoadWAV_RW(rw, 0);
        SDL_RWclose(rw);
        SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, truncation != nullptr ? previous.c_str() : nullptr);
        if (loaded->chunk == nullptr) return Undecodable(error, path);
        loaded->opening = openings;
    }
    impl_ = std::move(loaded);
    return true;
}

bool CSound::Loaded() const { return impl_ != nullptr; }

int64_t CSound::Frames() const
{
    if (impl_ == nullptr || impl_->chunk == nullptr || impl_->opening != openings || !audio.IsOpen()) return 0;
    return int64_t(impl_->chunk->alen) / (int64_t(sizeof(int16_t)) * audio.Channels());
}

// ---------------------------------------------------------------- CMusic

struct CMusic::Impl {
    // The file's bytes: SDL2_mixer decodes from them while the music plays.
    std::vector<uint8_t> bytes;
    Mix_Music* music = nullptr;
    uint64_t opening = 0;
    ~Impl()
    {
        if (music == nullptr) return;
        if (music == playedMusic) {
            Mix_HaltMusic();
            playedMusic = nullptr;
        }
        Mix_FreeMusic(music);
    }
};

CMusic::CMusic() = default;
CMusic::~CMusic() = default;
CMusic::CMusic(CMusic&& other) noexcept = default;
CMusic& CMusic::operator=(CMusic&& other) noexcept = default;

bool CMusic::Load(const char* path, std::string& error)
{
    auto loaded = std::make_unique<Impl>();
    if (!ReadWholeFile(path, "a sound file", kAudioMaxFileBytes, loaded->bytes, error)) return false;
    if (audio.IsOpen()) {
        std::string cause;
        if (!CheckForMixer(loaded->bytes, SoundUse::Music, cause)) return Fail(error, path, cause);
        SDL_RWops* rw = SDL_RWFromConstMem(loaded->bytes.data(), int(loaded->bytes.size()));
        if (rw == nullptr) return Fail(error, path, SDL_GetError());
        loaded->music = Mix_LoadMUS_RW(rw, 1);
        if (loaded->music == nullptr) return Undecodable(error, path);
        loaded->opening = openings;
    }
    impl_ = std::move(loaded);
    return true;
}

bool CMusic::Loaded() const { return impl_ != nullptr; }

// ---------------------------------------------------------------- CAudio

bool CAudio::Open(std::string& error, const CAudioOptions& options)
{
    if (open) {
        error = "CAudio::Open: the audio is already open";
        return false;
    }
    const int32_t frames = options.bufferFrames;
    if (options.rate < 8000 || options.rate > 192000 || (options.channels != 1 && options.channels != 2) ||
        frames < 64 || frames > 8192 || (frames & (frames - 1)) != 0 || options.voices < 1 ||
        options.voices > kAudioMaxVoices) {
        error = "CAudio::Open: options out of range (rate " + std::to_string(options.rate) + ", channels " +
                std::to_string(options.channels) + ", buffer " + std::to_string(frames) + " frames, " +
                std::to_string(options.voices) + " voices)";
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = "CAudio::Open: no audio: " + OneLine(SDL_GetError());
        return false;
    }
    // Decoders SDL2_mixer loads on demand; those it lacks only narrow the
    // formats Load reads.
    Mix_Init(MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_OPUS);

    // SDL2_mixer keeps its device's id to itself; it is the one that was
    // not open before.
    bool before[kMaxDeviceIds] = {};
    for (SDL_AudioDeviceID id = 1; id < kMaxDeviceIds; ++id)
        before[id] = SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED;
    // No changes allowed: the mix runs in exactly this format, and SDL2
    // converts after it if the device needs another.
    if (Mix_OpenAudioDevice(options.rate, AUDIO_S16SYS, options.channels, frames, nullptr, 0) != 0) {
        error = "CAudio::Open: no audio device: " + OneLine(Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device = 0;
    for (SDL_AudioDeviceID id = 1; id < kMaxDeviceIds && device == 0; ++id)
        if (!before[id] && SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) device = id;

    open = true;
    paused = false;
    ++openings;
    rate = options.rate;
    channels = options.channels;
    bufferFrames = frames;
    voices = options.voices;
    serials.fill(0);
    Mix_AllocateChannels(voices);
    Mix_MasterVolume(masterVolume);
    ApplyMusicVolume();
    Lock();
    generated.assign(size_t(frames) * size_t(channels), 0);
    generatorMaster = masterVolume;
    Unlock();
    Mix_SetPostMix(MixGenerated, nullptr);
    mp3Reader = MixerMp3Reader();
    return true;
}

void CAudio::Close()
{
    if (!open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open = false;
    paused = false;
    mp3Reader.reset();
    device = 0;
    rate = channels = voices = bufferFrames = 0;
    playedMusic = nullptr;
    generated.clear();
    generated.shrink_to_fit();
}

CSoundHandle CAudio::Play(const CSound& sound, const CPlayOptions& options)
{
    if (!open || sound.impl_ == nullptr || sound.impl_->chunk == nullptr || sound.impl_->opening != openings)
        return {};
    int32_t voice = 0;
    while (voice < voices && Mix_Playing(voice) != 0) ++voice;
    if (voice == voices) return {};
    const int32_t pan = std::clamp(options.pan, -255, 255);
    const Uint8 left = Uint8(pan > 0 ? 255 - pan : 255);
    const Uint8 right = Uint8(pan < 0 ? 255 + pan : 255);
    // Both 255 removes the panning left from an earlier sound.
    Mix_SetPanning(voice, left, right);
    Mix_Volume(voice, std::clamp(options.volume, 0, kAudioMaxVolume));
    const int loops = options.loops < 0 ? -1 : options.loops;
    if (Mix_PlayChannel(voice, sound.impl_->chunk, loops) != voice) return {};
    serials[size_t(voice)] = ++nextSerial;
    return {voice, serials[size_t(voice)]};
}

bool CAudio::Playing(CSoundHandle handle) const
{
    return open && handle.voice >= 0 && handle.voice < voices && handle.serial != 0 &&
           serials[size_t(handle.voice)] == handle.serial && Mix_Playing(handle.voice) != 0;
}

void CAudio::Stop(CSoundHandle handle)
{
    if (Playing(handle)) Mix_HaltChannel(handle.voice);
}

void CAudio::SetVolume(CSoundHandle handle, int32_t volume)
{
    if (Playing(handle)) Mix_Volume(handle.voice, std::clamp(volume, 0, kAudioMaxVolume));
}

void CAudio::StopAll()
{
    if (open) Mix_HaltChannel(-1);
}

bool CAudio::PlayMusic(const CMusic& music, int32_t loops, int32_t fadeInMs)
{
    if (!open || music.impl_ == nullptr || music.impl_->music == nullptr || music.impl_->opening != openings)
        return false;
    // loops + 1 plays, at most INT32_MAX of them.
    const int plays = loops < 0 ? -1 : int(std::min(int64_t(loops) + 1, int64_t(INT32_MAX)));
    // SDL2_mixer waits for music fading out to end before it starts other
    // music (forever while the device is paused): it is halted first, under
    // the lock, so that the new music follows it in the same buffer.
    Lock();
    if (Mix_FadingMusic() == MIX_FADING_OUT) Mix_HaltMusic();
    const bool started = Mix_FadeInMusic(music.impl_->music, plays, FadeMs(fadeInMs)) == 0;
    if (started) playedMusic = music.impl_->music;
    Unlock();
    return started;
}

int32_t CAudio::FadeMs(int32_t ms) const
{
    // SDL2_mixer's buffer duration in whole milliseconds, computed as it does.
    const int step = int(float(bufferFrames) * 1000.0f / float(rate));
    if (ms <= 0 || step <= 0) return 0;
    return int32_t(std::min(int64_t(ms), kMaxFadeBuffers * step));
}

void CAudio::PauseMusic()
{
    if (open) Mix_PauseMusic();
}

void CAudio::ResumeMusic()
{
    if (open) Mix_ResumeMusic();
}

void CAudio::StopMusic(int32_t fadeOutMs)
{
    if (!open) return;
    const int32_t ms = FadeMs(fadeOutMs);
    if (ms > 0 && Mix_PlayingMusic() != 0 && Mix_FadeOutMusic(ms) != 0) return;
    Mix_HaltMusic();
}

bool CAudio::MusicPlaying() const { return open && Mix_PlayingMusic() != 0; }

void CAudio::SetMusicVolume(int32_t volume)
{
    musicVolume = std::clamp(volume, 0, kAudioMaxVolume);
    ApplyMusicVolume();
}

void CAudio::ApplyMusicVolume()
{
    if (open) Mix_VolumeMusic(musicVolume * masterVolume / kAudioMaxVolume);
}

void CAudio::SetGenerator(AudioGenerator function)
{
    // The old function is destroyed here, outside the lock.
    Lock();
    std::swap(generator, function);
    generatorThrew = false;
    Unlock();
}

void CAudio::SetMasterVolume(int32_t volume)
{
    masterVolume = std::clamp(volume, 0, kAudioMaxVolume);
    if (!open) return;
    Mix_MasterVolume(masterVolume);
    ApplyMusicVolume();
    Lock();
    generatorMaster = masterVolume;
    Unlock();
}

void CAudio::Pause(bool on)
{
    if (!open) return;
    paused = on;
    SDL_PauseAudioDevice(device, on ? 1 : 0);
}

void CAudio::Lock()
{
    if (open && device != 0) SDL_LockAudioDevice(device);
}

void CAudio::Unlock()
{
    if (open && device != 0) SDL_UnlockAudioDevice(device);
}
