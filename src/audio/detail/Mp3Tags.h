#pragma once

// Internal to CAudio.cpp (and its tests): the tags of an MP3 file, read
// before SDL2_mixer sees it. SDL2_mixer 2.6.2's MP3 readers, mpg123 and
// dr_mp3 alike, walk the tags first (ID3v2 or APE at the start; MusicMatch,
// ID3v1, Lyrics3 and APE at the end) and refuse the file when the walk fails
// ("corrupt mp3 file (bad tags.)", or "(bad tags)." from dr_mp3), but then
// free their music without the tag texts read by then: each such load leaks
// them. So the same walk is made here, on the same bytes, and the files it
// would refuse are refused before it sees them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// SDL2_mixer 2.6.2's MP3 readers: mpg123 keeps the ID3v2 tag in the stream
// it walks the other tags in, dr_mp3 cuts it off first (then the tags at
// the end are looked for in a shorter stream).
enum class Mp3Reader { kMpg123, kDrMp3 };

// Whether SDL2_mixer takes bytes for an MP3, sound or music: at least 12
// bytes that start with "ID3" or an MPEG audio frame's sync (0xFF, then
// 0xE2 under the mask 0xE6), as its type detection reads them.
bool IsMixerMp3(const std::vector<uint8_t>& bytes);

// Walks the tags of bytes exactly as SDL2_mixer 2.6.2's mp3_read_tags does
// for reader (the ID3v2 tag kept in the stream or cut off), over the same
// reads, seeks and length bookkeeping (its buffers, a seek before the start
// that does nothing, a seek past the end that stops there). Returns false,
// with cause set to one line naming the tag, exactly when that walk fails;
// true otherwise, the bytes unchanged. Any bytes; MP3 or not.
bool CheckMp3Tags(const std::vector<uint8_t>& bytes, Mp3Reader reader, std::string& cause);

// Both readers parse an ID3v2 tag for its title, artist, album and
// copyright frames, and decode them past their buffers: a frame of more
// than 1,024 bytes as far as its declared size (an MP3 whose title
// declares 2 GB ends the program), and a UTF-16 text through SDL2's
// SDL_iconv_string, which can leave it without its ending zero (then read
// past on the heap). The program reads no tags: QuietId3v2Texts renames
// those frames (their id's first letter made 'X') among the frames that
// parse walks, so that it decodes none; mpg123 skips them too, and dr_mp3
// gets the stream after the tag. The rest of the bytes stays as it was.
void QuietId3v2Texts(std::vector<uint8_t>& bytes);

// Which of those readers the open SDL2_mixer reads MP3 through, when it
// is 2.6.2: it loads a 12-byte MP3 whose ID3v2 tag fills it, which both
// refuse before they read any tag (so nothing leaks), and reads the error,
// which names the reader. Other versions, readers or no MP3 give nothing.
// Needs the audio open (Mix_OpenAudio).
std::optional<Mp3Reader> MixerMp3Reader();
