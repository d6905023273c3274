#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Sound on SDL2_mixer: sounds played on voices, one music stream and a
// program's own generated samples, mixed into one output. Everything here
// runs on the program's thread except the generator (see SetGenerator).
//
// The output is 16-bit signed samples, interleaved by channel (left, right
// for stereo), at the rate asked for, exactly: SDL2 converts for the
// device if it must, after the mix.
//
// The mix. Volumes run from 0 (silent) to kAudioMaxVolume (128, as
// loaded); x / 128 below is C's integer division, rounding toward zero,
// and clamp(x) limits x to -32768..32767. Each output sample starts at 0;
// then, in this order:
//   1. the music, if it plays: m' = m * mv / 128, where
//      mv = musicVolume * master / 128;
//   2. the voices, in the order of their numbers, 0 first: for each
//      sample s of the sound (as converted at load, see CSound::Load)
//      a. panned, when the pan p is not 0: the channel away from the side
//         p points to is scaled by g = (float)(255 - |p|) / 255.0f, in
//         single precision, s = (int16_t)((float)s * g), toward zero;
//         the other channel keeps s;
//      b. out = clamp(out + s * v / 128) with v = master * volume / 128;
//   3. the generator's samples g: out = clamp(out + g * master / 128).
// So clamping happens after every addition, and a voice at volume 128 with
// master 128 and no pan adds its samples unchanged.
//
// Fades step once a buffer: a fade over ms milliseconds takes
// n = min(ceil(ms / d), 46,340) buffers, d being a buffer's duration in
// whole milliseconds (21 for 1,024 frames at 48 kHz, so fades last at most
// about 16 minutes there; SDL2_mixer's int arithmetic overflows beyond
// that many steps); in its k-th buffer
// (k = 1..n) the music plays at mv * k / n fading in, mv * (n - k) / n
// fading out, and a fade-out stops the music after its n-th buffer.
// Music needs d of at least 1 ms (bufferFrames >= rate / 1000): with a
// shorter buffer SDL2_mixer plays no music (PlayMusic gives false).

inline constexpr int32_t kAudioMaxVolume = 128;  // MIX_MAX_VOLUME
// The most voices CAudio::Open sets up.
inline constexpr int32_t kAudioMaxVoices = 256;

// How CAudio::Open opens the device.
struct CAudioOptions {
    int32_t rate = 48000;         // frames per second, 8,000..192,000
    int32_t channels = 2;         // 1 (mono) or 2 (stereo)
    int32_t bufferFrames = 1024;  // frames per callback, a power of two 64..8,192
    int32_t voices = 16;          // sounds that can play at once, 1..kAudioMaxVoices
};

// A sound loaded whole into memory, in the open device's format, for
// CAudio::Play. Movable, not copyable; a moved-from sound holds nothing.
class CSound {
public:
    CSound();
    ~CSound();
    CSound(CSound&& other) noexcept;
    CSound& operator=(CSound&& other) noexcept;
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    // Reads and decodes the file at path: WAV, OGG Vorbis, FLAC, MP3 and
    // what else SDL2_mixer reads (AIFF, VOC, MOD, Opus where it has them),
    // by its content, not its name. The samples are converted once, here,
    // to the open device's rate, channels and 16-bit format (SDL2's
    // converter); a file already in that format is taken sample for sample.
    //
    // Needs the open device. With no device open, the file is only read
    // (it must be a non-empty regular file of at most kAudioMaxFileBytes)
    // and true comes back with no sound held: playing it does nothing, as
    // everything else does then.
    //
    // On success returns true and replaces the sound held before. On any
    // failure returns false, leaves this sound as it was and sets error to
    // one line that names the file and the cause: missing, unreadable, a
    // directory or other file that is not a regular one, empty, too large,
    // or not a sound SDL2_mixer can decode (garbage, truncated, another
    // format). A WAV file whose data chunk is cut short is refused (its
    // RIFF size, often wrong in files in the wild, is not checked).
    //
    // WAV, AIFF and FLAC headers are checked before SDL2_mixer reads
    // them, since its decoders trust them: a "damaged sound file" is
    // refused when a header says other than 1..8 channels or a rate
    // outside 1,000..768,000 frames a second, when a chunk SDL2_mixer
    // reads runs past the file's end, when a FLAC file does not start with
    // its STREAMINFO, has damaged metadata blocks or samples of other than
    // 16, 20 or 24 bits, and
    // when a FLAC frame is damaged (its CRC) or not in the STREAMINFO's
    // format (channels, bits, rate, at most its largest block). A FLAC file
    // may end with an ID3v1 tag. Metadata chunks (titles, authors, tags)
    // are not read. Where SDL2_mixer is 2.6.2 reading MP3 through mpg123
    // (Debian 12's), an MP3's tags (ID3v2 at its start; MusicMatch, ID3v1,
    // Lyrics3 and APE at its end) are walked as that reader walks them,
    // and a file it would refuse for them (it leaks then) is a "damaged
    // sound file" whose cause names the tag. Its ID3v2 title, artist,
    // album and copyright frames are renamed unread before (that reader
    // reads them past its buffers; a title declaring 2 GB ended the
    // program). Other formats go to their decoders as they are.
    bool Load(const char* path, std::string& error);

    bool Loaded() const;
    // Its length in frames at the device's rate; 0 when nothing is held.
    int64_t Frames() const;

private:
    friend class CAudio;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A music file kept in memory and decoded while it plays (CAudio::PlayMusic).
// Movable, not copyable. Must outlive its playing: destroying music that
// plays, loading other music into it or moving other music onto it stops
// it first, at once, even while it fades out or the audio is paused.
class CMusic {
public:
    CMusic();
    ~CMusic();
    CMusic(CMusic&& other) noexcept;
    CMusic& operator=(CMusic&& other) noexcept;
    CMusic(const CMusic&) = delete;
    CMusic& operator=(const CMusic&) = delete;

    // Reads the whole file at path and opens it for decoding: the formats
    // of CSound::Load. The same rules for errors and for no open device,
    // except that only the file's start is decoded here: music damaged
    // further on loads and plays up to the damage. So it refuses what
    // CSound::Load refuses in the headers; a FLAC file's frames are
    // checked as there, its first one must be good, and the music ends
    // before the first damaged one (or anything else after the last).
    bool Load(const char* path, std::string& error);
    bool Loaded() const;

private:
    friend class CAudio;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The largest sound or music file Load reads.
inline constexpr int64_t kAudioMaxFileBytes = int64_t(256) << 20;

// How CAudio::Play plays a sound.
struct CPlayOptions {
    int32_t volume = kAudioMaxVolume;  // 0..128, clamped
    // -255 (left only) .. 0 (centre, both channels whole) .. 255 (right
    // only), clamped; see the mix rule above. No effect on mono output.
    int32_t pan = 0;
    // How many times to play it again after the first: 0 plays it once,
    // -1 repeats it until stopped.
    int32_t loops = 0;
};

// A sound started by CAudio::Play: its voice and the start's serial
// number. A handle outlives its sound harmlessly: once the sound ends or
// is stopped, every call with the handle does nothing (Playing is false),
// even after its voice plays another sound. The default handle (and the
// one Play returns when it plays nothing) holds no sound.
struct CSoundHandle {
    int32_t voice = -1;
    uint64_t serial = 0;
};

// Fills frames frames of interleaved 16-bit samples (frames * channels
// values, zeroed before the call) at the device's rate; see SetGenerator.
using AudioGenerator = std::function<void(int16_t* samples, int32_t frames)>;

// The audio device and the mix. Not for use from two threads at once.
class CAudio {
public:
    constexpr CAudio() = default;

    // Opens the default audio device through SDL2_mixer (initialising
    // SDL2's audio subsystem for itself) in the format above with
    // options' rate, channels and buffer, and sets up options.voices
    // voices. Returns true on success. Otherwise (no audio driver or
    // device: a server, a CI machine; options out of range; already open)
    // returns false with one line in error saying why, and the audio stays
    // closed: every other call then does nothing and asks nothing, so a
    // program runs on silently. Close it before the program ends: the
    // generator runs on the audio thread until then.
    bool Open(std::string& error, const CAudioOptions& options = {});
    // Stops everything and closes the device; nothing when closed. Sounds
    // and music stay loaded but play nothing until loaded again after the
    // next Open.
    void Close();
    bool IsOpen() const { return open; }
    // The open device's format; 0 when closed.
    int32_t Rate() const { return open ? rate : 0; }
    int32_t Channels() const { return open ? channels : 0; }
    int32_t Voices() const { return open ? voices : 0; }

    // Plays sound on the free voice with the lowest number. When every
    // voice is busy, the sound is not played: the new sound never cuts an
    // older one off. Returns the handle, or the empty one when nothing was
    // played (closed, no sound held, all voices busy).
    CSoundHandle Play(const CSound& sound, const CPlayOptions& options = {});
    // Whether the handle's sound still plays.
    bool Playing(CSoundHandle handle) const;
    // Stops the handle's sound at once; its voice is free.
    void Stop(CSoundHandle handle);
    // Sets the handle's sound's volume (0..128, clamped) from the next
    // buffer on.
    void SetVolume(CSoundHandle handle, int32_t volume);
    void StopAll();

    // Plays music from its start, repeated loops times after the first
    // (-1: until stopped; INT32_MAX plays INT32_MAX times in all), replacing
    // music that plays at once, even while it fades out; fading in over
    // fadeInMs milliseconds when above 0 (at most 46,340 buffers, see the
    // fade rule). False when closed or nothing is held; true otherwise,
    // unless SDL2_mixer refuses (error in one line then, through the return
    // value only).
    bool PlayMusic(const CMusic& music, int32_t loops = -1, int32_t fadeInMs = 0);
    void PauseMusic();
    void ResumeMusic();
    // Stops the music at once, or fades it out over fadeOutMs milliseconds
    // (at most 46,340 buffers, see the fade rule).
    void StopMusic(int32_t fadeOutMs = 0);
    // Whether music plays (paused music counts as playing).
    bool MusicPlaying() const;
    void SetMusicVolume(int32_t volume);  // 0..128, clamped
    int32_t MusicVolume() const { return musicVolume; }

    // The generator, called on the audio thread once per buffer to add its
    // samples to the mix (step 3 of the rule); an empty function removes
    // it. It must not block nor call CAudio. Set while the audio is closed,
    // it is kept for the next Open. An exception it throws is caught on the
    // audio thread: that call's samples are dropped and the generator is
    // not called again (it stays set, silent) until SetGenerator is called.
    // (The web build is compiled without exception catching, as Emscripten
    // does by default: there any throw ends the program.)
    void SetGenerator(AudioGenerator generator);

    // Scales everything (0..128, clamped), from the next buffer on. Kept
    // across Close and Open.
    void SetMasterVolume(int32_t volume);
    int32_t MasterVolume() const { return masterVolume; }

    // Pauses or resumes every voice, the music and the generator: a paused
    // mix gives silence and keeps its place. Nothing pauses by itself (a
    // program may pause on input.focusLost, for instance).
    void Pause(bool paused);
    bool Paused() const { return paused; }

    // Holds the mix between Lock and Unlock, so that what starts in
    // between (sounds, music) starts in the same sample. Keep it short: the
    // device waits. Pairs must not nest.
    void Lock();
    void Unlock();

private:
    void ApplyMusicVolume();
    // A fade's milliseconds as SDL2_mixer is given them: clamped to the
    // most buffers its arithmetic takes; 0 for none.
    int32_t FadeMs(int32_t ms) const;

    bool open = false;
    bool paused = false;
    int32_t rate = 0, channels = 0, voices = 0, bufferFrames = 0;
    uint32_t device = 0;
    int32_t masterVolume = kAudioMaxVolume;
    int32_t musicVolume = kAudioMaxVolume;
    uint64_t nextSerial = 0;
    // Per voice, the serial of the sound it was last given.
    std::array<uint64_t, kAudioMaxVoices> serials{};
};

extern constinit CAudio audio;
