#pragma once

// Internal to CAudio.cpp (and its fuzz target): what a sound file's bytes
// must be before SDL2_mixer's decoders see them. Those decoders trust
// their headers: a WAV or AIFF of 0 channels divides by zero, a FLAC whose
// frames have fewer channels than its STREAMINFO reads past its buffers,
// a rate of 1 Hz makes each buffer of music take seconds to convert. So
// the headers of WAV, AIFF (8SVX too) and FLAC files are read here first,
// the way the decoders read them, and files they would be harmed by are
// refused. Other formats (OGG Vorbis, MP3, Opus, MOD...) go to their
// libraries as they are (an MP3's tags are checked apart: Mp3Tags.h).

#include <cstdint>
#include <string>
#include <vector>

// What a file is checked for: a sound decoded whole at load, or music
// decoded while it plays.
enum class SoundUse { Sound, Music };

// The channels and rates a WAV, AIFF or FLAC file may declare.
inline constexpr int32_t kSoundMaxChannels = 8;
inline constexpr int64_t kSoundMinRate = 1000;
inline constexpr int64_t kSoundMaxRate = 768000;

// Checks bytes, and makes them safe to hand over: returns true, or false
// with cause set to one line saying what is wrong. On success it may
// change bytes in two ways, neither heard:
//   - metadata chunks of WAV and AIFF files whose parsers in SDL2_mixer
//     read outside their buffers (WAV's LIST and id3, AIFF's NAME, AUTH,
//     "(c) " and ID3) are renamed JUNK, which every reader skips;
//   - a FLAC file's frames are checked one by one (header, subframes,
//     CRC-16) against its STREAMINFO: a sound must be whole (an ID3v1 tag
//     may follow the last frame); music is cut after the last good frame
//     before the first damaged one (or anything else that follows), so it
//     plays up to the damage. Its first frame must be good.
// A WAV's or AIFF's sound data cut short is left to the decoders, as
// before: a sound refuses it, music plays up to the cut.
bool CheckSoundFile(std::vector<uint8_t>& bytes, SoundUse use, std::string& cause);
