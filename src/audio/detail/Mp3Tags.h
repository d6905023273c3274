#pragma once

// Internal to CAudio.cpp (and its tests): the tags of an MP3 file, read
// before SDL2_mixer sees it. SDL2_mixer 2.6.2's mpg123 reader walks the
// tags first (ID3v2 or APE at the start; MusicMatch, ID3v1, Lyrics3 and APE
// at the end) and refuses the file when the walk fails ("corrupt mp3 file
// (bad tags.)"), but then frees its music without the tag texts it has read
// by then: each such load leaks them. So the same walk is made here, on the
// same bytes, and the files it would refuse are refused before it sees them.

#include <cstdint>
#include <string>
#include <vector>

// Whether SDL2_mixer takes bytes for an MP3, sound or music: at least 12
// bytes that start with "ID3" or an MPEG audio frame's sync (0xFF, then
// 0xE2 under the mask 0xE6), as its type detection reads them.
bool IsMixerMp3(const std::vector<uint8_t>& bytes);

// Walks the tags of bytes exactly as SDL2_mixer 2.6.2's mp3_read_tags does
// for its mpg123 reader (the ID3v2 tag kept in the stream), over the same
// reads, seeks and length bookkeeping (its buffers, a seek before the start
// that does nothing, a seek past the end that stops there). Returns false,
// with cause set to one line naming the tag, exactly when that walk fails;
// true otherwise, the bytes unchanged. Any bytes; MP3 or not.
bool CheckMp3Tags(const std::vector<uint8_t>& bytes, std::string& cause);

// The same reader parses an ID3v2 tag for its title, artist, album and
// copyright frames, and decodes them past its buffers: a frame of more
// than 1,024 bytes as far as its declared size (an MP3 whose title
// declares 2 GB ends the program), and a UTF-16 text through SDL2's
// SDL_iconv_string, which can leave it without its ending zero (then read
// past on the heap). The program reads no tags: QuietId3v2Texts renames
// those frames (their id's first letter made 'X') among the frames that
// parse walks, so that it decodes none; mpg123 skips them too. The rest of
// the bytes stays as it was.
void QuietId3v2Texts(std::vector<uint8_t>& bytes);

// Whether the open SDL2_mixer is 2.6.2 and reads MP3 through mpg123, the
// reader whose walk CheckMp3Tags makes: it loads a 12-byte MP3 whose ID3v2
// tag fills it, which that reader refuses before it reads any tag (so
// nothing leaks), and reads the error. Other builds (dr_mp3, which walks
// the tags with the ID3v2 tag cut off; other versions; no MP3) give false.
// Needs the audio open (Mix_OpenAudio).
bool MixerReadsMp3ThroughMpg123();
