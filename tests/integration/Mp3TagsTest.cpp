// MP3 tags as SDL2_mixer 2.6.2's MP3 reader walks them, mpg123 (Debian) or
// dr_mp3 (the Windows build): for each small MP3 made here, with tags
// well-formed and damaged in each place that walk checks, CheckMp3Tags must
// refuse exactly when SDL2_mixer itself, given the same bytes, refuses them
// for their tags; and the loader must refuse
// those with its one-line error, leaking nothing (under the sanitizer
// build, whose leak checker is off only around SDL2_mixer's own calls,
// which leak on those files).
#include "ChildProcess.h"
#include "Environment.h"
#include "TempDir.h"
#include "audio/CAudio.h"
#include "audio/detail/Mp3Tags.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define LUMORB_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMORB_LEAK_CHECKED 1
#endif
#endif
#ifdef LUMORB_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The leak checker off for SDL2_mixer's own calls on the damaged files.
struct LeaksIgnored {
#ifdef LUMORB_LEAK_CHECKED
    LeaksIgnored() { __lsan_disable(); }
    ~LeaksIgnored() { __lsan_enable(); }
#else
    LeaksIgnored() {}
    ~LeaksIgnored() {}
#endif
    LeaksIgnored(const LeaksIgnored&) = delete;
    LeaksIgnored& operator=(const LeaksIgnored&) = delete;
};

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
Bytes Synchsafe(uint32_t v)
{
    return {uint8_t(v >> 21 & 0x7F), uint8_t(v >> 14 & 0x7F), uint8_t(v >> 7 & 0x7F), uint8_t(v & 0x7F)};
}

// count MPEG-1 layer III frames of silence, 128 kbit/s at 44.1 kHz.
Bytes Frames(int count)
{
    Bytes frame(417, 0);
    frame[0] = 0xFF, frame[1] = 0xFB, frame[2] = 0x90, frame[3] = 0x00;
    Bytes out;
    for (int i = 0; i < count; ++i) out.insert(out.end(), frame.begin(), frame.end());
    return out;
}

// An ID3v2 tag: its header declaring size bytes after it, then body.
Bytes Id3v2(uint8_t major, uint8_t flags, uint32_t size, const Bytes& body)
{
    return Cat({Text("ID3"), {major, 0, flags}, Synchsafe(size), body});
}
// A title frame of ID3v2.3.
Bytes Tit2(const std::string& title)
{
    return Cat({Text("TIT2"), Be32(uint32_t(title.size() + 1)), {0, 0, 0}, Text(title)});
}

Bytes Id3v1()
{
    Bytes tag = Text("TAG");
    tag.resize(128, ' ');
    std::memcpy(&tag[3], "A title", 7);
    return tag;
}

// An APE header or footer: its version (1000 or 2000), the tag's size,
// item count and flags (bit 31: a header is present, bit 29: this is it).
Bytes ApeBlock(uint32_t version, uint32_t size, uint32_t count, uint32_t flags)
{
    return Cat({Text("APETAGEX"), Le32(version), Le32(size), Le32(count), Le32(flags), Bytes(8, 0)});
}
Bytes ApeItem(const std::string& key, const std::string& value)
{
    return Cat({Le32(uint32_t(value.size())), Le32(0), Text(key), {0}, Text(value)});
}
const Bytes kItems = Cat({ApeItem("Title", "A title"), ApeItem("Artist", "Someone")});
// APEv2 with its header and footer; APEv1 with its footer only.
Bytes Ape2(const Bytes& items = kItems, uint32_t count = 2)
{
    const uint32_t size = uint32_t(items.size() + 32);
    return Cat({ApeBlock(2000, size, count, 0xA0000000u), items, ApeBlock(2000, size, count, 0x80000000u)});
}
Bytes Ape1(const Bytes& items = kItems, uint32_t count = 2)
{
    return Cat({items, ApeBlock(1000, uint32_t(items.size() + 32), count, 0)});
}

Bytes Lyrics3v1(const std::string& lyrics) { return Text("LYRICSBEGIN" + lyrics + "LYRICSEND"); }
// Lyrics3v2 declaring its size (that of "LYRICSBEGIN" and the lyrics,
// unless given) in 6 characters.
Bytes Lyrics3v2(const std::string& lyrics, int64_t size = -1)
{
    if (size < 0) size = int64_t(11 + lyrics.size());
    std::string field = std::to_string(size);
    field.insert(0, 6 - field.size(), '0');
    return Text("LYRICSBEGIN" + lyrics + field + "LYRICS200");
}
Bytes Lyrics3v2Field(const std::string& lyrics, const std::string& field)
{
    return Text("LYRICSBEGIN" + lyrics + field + "LYRICS200");
}

// A MusicMatch tag: image of imageBytes (declared as declaredImage),
// 4 unused bytes, the version info, metadata of metaBytes, the offsets
// and the footer; the optional header first when asked.
struct MusicMatchOptions {
    uint32_t imageBytes = 16;
    int64_t declaredImage = -1;
    uint32_t metaBytes = 7868;
    bool header = false;
    uint8_t unused = 0;
    bool offsetsSwapped = false;
};
Bytes MusicMatch(const MusicMatchOptions& o = {})
{
    Bytes block(256, ' ');
    std::memcpy(block.data(), "18273645\0\0", 10);
    std::memcpy(&block[10], "00.00 some version i", 20);
    const uint32_t imageAt = 1000, versionAt = imageAt + o.imageBytes + 12;
    const uint32_t declared = o.declaredImage < 0 ? o.imageBytes : uint32_t(o.declaredImage);
    Bytes offsets = Cat({Le32(o.offsetsSwapped ? versionAt : imageAt), Bytes(8, 0),
                         Le32(o.offsetsSwapped ? imageAt : versionAt), Bytes(4, 0)});
    Bytes footer = Text("Brava Software Inc.             3.00            ");
    return Cat({o.header ? block : Bytes{}, Text("jpg "), Le32(declared), Bytes(o.imageBytes, 0x55),
                Bytes(4, o.unused), block, Bytes(o.metaBytes, 'm'), offsets, footer});
}

struct Case {
    const char* name;
    Bytes bytes;
    bool refused;  // by SDL2_mixer for its tags, as the fixture is meant
    // Where dr_mp3, which cuts the ID3v2 tag off first, refuses otherwise.
    std::optional<bool> refusedByDrMp3 = {};
    bool RefusedBy(Mp3Reader reader) const
    {
        return reader == Mp3Reader::kDrMp3 && refusedByDrMp3 ? *refusedByDrMp3 : refused;
    }
};

std::vector<Case> Cases()
{
    const Bytes f = Frames(6);
    const Bytes id3 = Id3v2(3, 0, uint32_t(Tit2("Title").size()), Tit2("Title"));
    const size_t n = id3.size() + f.size();
    const Bytes id3v1 = Id3v1(), musicMatch = MusicMatch();
    // A Lyrics3v2 tag whose size misses its "LYRICSBEGIN" by one.
    const Bytes badLyrics = Lyrics3v2("some words", 22);
    // An APEv1 tag whose items run past the file's end.
    const Bytes apeRunning = Ape1(kItems, 1000);
    // Lyrics3v1 in the last 5,120 bytes, or one byte further.
    const auto lyricsAt = [&](size_t fromEnd) {
        return Cat({f, Lyrics3v1(std::string(fromEnd - 20, 'w'))});
    };
    Bytes apeNegative2 = ApeBlock(2000, 0xFFFFFF00u, 0, 0);
    Bytes apeNegative1 = ApeBlock(1000, 0xFFFFFFF0u, 0, 0);
    MusicMatchOptions withHeader, meta2, badImage, unused, swapped;
    withHeader.header = true;
    meta2.metaBytes = 7936;
    badImage.declaredImage = 17;
    unused.unused = 1;
    swapped.offsetsSwapped = true;
    return {
        {"frames", f, false},
        {"id3v2.3", Cat({id3, f}), false},
        {"id3v2.2", Cat({Id3v2(2, 0, 12, Cat({Text("TT2"), {0, 0, 6}, {0}, Text("Title")})), f}), false},
        {"id3v2 to the end", Cat({Id3v2(3, 0, uint32_t(n - 10), Tit2("Title")), f}), true},
        {"id3v2 to a byte before the end", Cat({Id3v2(3, 0, uint32_t(n - 11), Tit2("Title")), f}), false},
        {"id3v2 footer to the end", Cat({Id3v2(3, 0x10, uint32_t(n - 20), Tit2("Title")), f}), true},
        {"id3v2 padded to the end", Cat({Id3v2(4, 0, 0, {}), Bytes(20, 0)}), true},
        {"id3v2 padded, then frames", Cat({Id3v2(4, 0, 0, {}), Bytes(5, 0), f}), false},
        // The ID3v2 tag's texts are not read: the broken APEv1 tag is then
        // not found, and the walk ends before the damaged Lyrics3v2 tag.
        {"id3v2 version 5", Cat({Id3v2(5, 0, 0, {}), f, badLyrics, apeRunning}), false},
        {"id3v2 extended header past the end",
         Cat({Id3v2(3, 0x40, 4, Synchsafe(100000)), f, badLyrics, apeRunning}), false},
        {"id3v2 extended header", Cat({Id3v2(3, 0x40, 20, Cat({Synchsafe(6), Bytes(16, 0)})), f}), false},
        // Without the ID3v2 tag, the ID3v1 tag is all that is left.
        {"id3v2 and id3v1", Cat({id3, id3v1}), false, true},
        // A Lyrics3v1 tag's start is looked for in the ID3v2 tag only
        // while it is in the stream.
        {"lyrics3v1 starting in the id3v2 tag",
         Cat({Id3v2(3, 0, uint32_t(Tit2("LYRICSBEGIN").size()), Tit2("LYRICSBEGIN")), f, Text("some wordsLYRICSEND")}),
         false, true},
        // A MusicMatch footer is looked for in 68 bytes or more: with the
        // ID3v2 tag, its offsets are read from that tag and are wrong.
        {"musicmatch footer after id3v2", Cat({id3, Bytes(musicMatch.end() - 48, musicMatch.end())}), true, false},
        {"id3v1", Cat({f, Id3v1()}), false},
        {"id3v1 cut short", Cat({f, Bytes(id3v1.begin(), id3v1.begin() + 60)}), false},
        {"apev2 and id3v1", Cat({f, Ape2(), Id3v1()}), false},
        {"apev1", Cat({f, Ape1()}), false},
        {"apev2 without its header", Cat({f, kItems, ApeBlock(2000, uint32_t(kItems.size() + 32), 2, 0x80000000u)}),
         false},
        {"apev2 the whole file", Cat({f, ApeBlock(2000, uint32_t(f.size() + 32), 0, 0)}), true},
        {"apev2 with a header, the whole file", Cat({f, ApeBlock(2000, uint32_t(f.size()), 0, 0x80000000u)}), true},
        {"apev2 all but a byte", Cat({f, ApeBlock(2000, uint32_t(f.size() + 31), 0, 0)}), false},
        {"apev2 of negative size", Cat({f, apeNegative2}), true},
        {"apev1 of negative size", Cat({f, apeNegative1}), false},
        // The ID3v2 tag's texts read, the APEv1 tag is taken as found, the
        // stream now longer than the file: the next probe reads past it.
        {"apev1 of negative size after id3v2", Cat({id3, f, apeNegative1}), true},
        // After an APEv1 tag found, the Lyrics3 tag before it is read.
        {"damaged lyrics3v2 before apev1", Cat({f, badLyrics, Ape1()}), true},
        // An APEv1 tag whose items cannot be read is not found: the walk
        // ends there, unless the ID3v2 tag's texts were read.
        {"damaged lyrics3v2 before broken apev1", Cat({f, badLyrics, apeRunning}), false},
        {"damaged lyrics3v2 before broken apev1 after id3v2", Cat({id3, f, badLyrics, apeRunning}), true},
        // A key of 252 bytes or more ends the items: the tag is found.
        {"damaged lyrics3v2 before apev1 with a long key",
         Cat({f, badLyrics, Ape1(ApeItem(std::string(300, 'k'), std::string(300, 'v')), 1)}), true},
        // Its size, less the footer's 32 bytes, wraps around in 32 bits.
        // SDL2_mixer writes the zero after a value up to 4 bytes past its
        // 257-byte buffer (the key and value ending at byte 257..260): its
        // items go on as counted, here into the footer and past the end.
        {"apev1 value ending at byte 257", Cat({f, badLyrics, Ape1(ApeItem("k", std::string(251, 'v')), 3)}), false},
        {"apev1 value ending at byte 258", Cat({f, badLyrics, Ape1(ApeItem("k", std::string(252, 'v')), 3)}), false},
        {"apev1 value ending at byte 259", Cat({f, badLyrics, Ape1(ApeItem("k", std::string(253, 'v')), 3)}), false},
        {"apev1 value ending at byte 260", Cat({f, badLyrics, Ape1(ApeItem("k", std::string(254, 'v')), 3)}), false},
        {"apev1 of size 31", Cat({f, ApeBlock(1000, 31, 0, 0)}), false},
        {"apev1 longer than the file", Cat({Bytes(f.begin(), f.begin() + 40), ApeBlock(1000, 100000, 1, 0)}), true},
        {"lyrics3v2 and id3v1", Cat({f, Lyrics3v2("some words"), Id3v1()}), false},
        {"lyrics3v2 size a byte short", Cat({f, Lyrics3v2("some words", 20)}), true},
        {"lyrics3v2 size a byte long", Cat({f, badLyrics}), true},
        {"lyrics3v2 the whole file", Cat({f, Lyrics3v2("w", int64_t(f.size() + 12 + 15 - 15))}), true},
        {"lyrics3v2 negative size", Cat({f, Lyrics3v2Field("w", "-00001")}), true},
        {"lyrics3v2 size in spaces", Cat({f, Lyrics3v2Field("words", "    16")}), false},
        {"lyrics3v1", Cat({f, Lyrics3v1("some words")}), false},
        {"lyrics3v1 without its start", Cat({f, Text("some wordsLYRICSEND")}), true},
        {"lyrics3v1 5120 bytes from the end", lyricsAt(5120), false},
        {"lyrics3v1 5121 bytes from the end", lyricsAt(5121), true},
        {"lyrics3v1 in a 19-byte file", Cat({Bytes(f.begin(), f.begin() + 10), Text("LYRICSEND")}), true},
        {"musicmatch", Cat({f, MusicMatch()}), false},
        {"musicmatch with its header", Cat({f, MusicMatch(withHeader)}), false},
        // The header counted, the damaged Lyrics3v2 tag before it is read.
        {"damaged lyrics3v2 before musicmatch with its header", Cat({f, badLyrics, MusicMatch(withHeader)}), true},
        {"musicmatch with more metadata", Cat({f, MusicMatch(meta2)}), false},
        {"musicmatch image size wrong", Cat({f, MusicMatch(badImage)}), true},
        {"musicmatch unused bytes not zero", Cat({f, MusicMatch(unused)}), true},
        {"musicmatch offsets swapped", Cat({f, MusicMatch(swapped)}), true},
        {"musicmatch footer in a short file", Cat({f, Bytes(musicMatch.end() - 68, musicMatch.end())}), true},
        {"musicmatch after 2 bytes", Cat({Bytes(f.begin(), f.begin() + 2), musicMatch}), false},
        {"id3v1 then musicmatch", Cat({f, Id3v1(), MusicMatch()}), false},
        {"musicmatch then id3v1", Cat({f, MusicMatch(), Id3v1()}), false},
        {"every tag", Cat({id3, f, MusicMatch(), Ape2(), Lyrics3v2("some words"), Id3v1()}), false},
        {"every tag, the lyrics damaged", Cat({id3, f, MusicMatch(), Ape2(), badLyrics, Id3v1()}), true},
        // Not taken for MP3 by SDL2_mixer's detection: read as MP3 when
        // told so.
        {"apev2 at the start", Cat({Ape2(), f}), false},
        {"apev2 at the start to the end", Cat({ApeBlock(2000, uint32_t(f.size() + 32), 0, 0), f}), true},
        {"musicmatch the whole file", musicMatch, true},
        {"id3v1 the whole file", id3v1, true},
        {"apev2 at the start, lyrics3v1 to the end", Cat({Ape2(), Lyrics3v1(std::string(100, 'w'))}), true},
    };
}

class Mp3TagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir("lumorb-mp3-tags");
        ASSERT_FALSE(dir.empty());
        testing_support::SetEnvironment("SDL_AUDIODRIVER", "disk");
#ifdef _WIN32
        // SDL 2.26's disk driver on Windows reads both variables through
        // one buffer: the capture is a file named as the delay, here in
        // the fresh folder.
        home = fs::current_path();
        fs::current_path(dir);
        testing_support::SetEnvironment("SDL_DISKAUDIOFILE", "0");
#else
        testing_support::SetEnvironment("SDL_DISKAUDIOFILE", (dir / "capture.raw").string().c_str());
#endif
        testing_support::SetEnvironment("SDL_DISKAUDIODELAY", "0");
        std::string error;
        ASSERT_TRUE(audio.Open(error)) << error;
    }
    void TearDown() override
    {
        audio.Close();
        std::error_code ignored;
        if (!home.empty()) fs::current_path(home, ignored);
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
    fs::path home;  // the folder current before the test, where it changes it
};

TEST_F(Mp3TagsTest, TheCheckRefusesExactlyWhatSdl2MixerRefusesForTags)
{
    const std::optional<Mp3Reader> reader = MixerMp3Reader();
    if (!reader) GTEST_SKIP() << "SDL2_mixer reads MP3 otherwise than 2.6.2 with mpg123 or dr_mp3";
    for (const Case& test : Cases()) {
        SCOPED_TRACE(test.name);
        std::string cause;
        const bool checked = CheckMp3Tags(test.bytes, *reader, cause);
        bool musicLoaded = false, badTags = false, soundLoaded = false;
        {
            const LeaksIgnored leaksIgnored;
            SDL_RWops* rw = SDL_RWFromConstMem(test.bytes.data(), int(test.bytes.size()));
            ASSERT_NE(rw, nullptr);
            Mix_Music* music = Mix_LoadMUSType_RW(rw, MUS_MP3, 0);
            // "(bad tags.)" from mpg123, "(bad tags)." from dr_mp3.
            badTags = music == nullptr && std::strstr(Mix_GetError(), "corrupt mp3 file (bad tags") != nullptr;
            musicLoaded = music != nullptr;
            Mix_FreeMusic(music);
            SDL_RWclose(rw);
            if (IsMixerMp3(test.bytes)) {
                rw = SDL_RWFromConstMem(test.bytes.data(), int(test.bytes.size()));
                Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
                soundLoaded = chunk != nullptr;
                Mix_FreeChunk(chunk);
                SDL_RWclose(rw);
            }
        }
        EXPECT_EQ(badTags, test.RefusedBy(*reader)) << "the fixture is not what it is meant to be: " << Mix_GetError();
        EXPECT_EQ(!checked, badTags) << cause;
        if (!checked) {
            EXPECT_EQ(cause.rfind("damaged sound file: the MP3", 0), 0u) << cause;
            EXPECT_EQ(cause.find('\n'), std::string::npos) << cause;
        }
        // The sound loader reads through the same reader.
        if (IsMixerMp3(test.bytes)) {
            EXPECT_EQ(soundLoaded, musicLoaded);
        }
    }
}

// The loader refuses those files before SDL2_mixer sees them, with one
// line naming the file and the damaged tag, the sound and music held
// before untouched; the others load as SDL2_mixer loads them.
TEST_F(Mp3TagsTest, TheLoaderRefusesDamagedTagsWithoutALeak)
{
    const std::optional<Mp3Reader> reader = MixerMp3Reader();
    if (!reader) GTEST_SKIP() << "SDL2_mixer reads MP3 otherwise than 2.6.2 with mpg123 or dr_mp3";
    const fs::path good = dir / "good.mp3";
    const Bytes frames = Frames(6);
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(frames.data()),
                                                std::streamsize(frames.size()));
    int refused = 0;
    for (const Case& test : Cases()) {
        if (!IsMixerMp3(test.bytes)) continue;
        SCOPED_TRACE(test.name);
        const std::string path = (dir / "tags.mp3").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(test.bytes.data()), std::streamsize(test.bytes.size()));
        CSound sound;
        CMusic music;
        std::string error;
        ASSERT_TRUE(sound.Load(good.string().c_str(), error)) << error;
        ASSERT_TRUE(music.Load(good.string().c_str(), error)) << error;
        const int64_t frames = sound.Frames();
        ASSERT_GT(frames, 0);
        std::string soundError, musicError;
        const bool soundLoaded = sound.Load(path.c_str(), soundError);
        const bool musicLoaded = music.Load(path.c_str(), musicError);
        if (test.RefusedBy(*reader)) {
            ++refused;
            EXPECT_FALSE(soundLoaded);
            EXPECT_FALSE(musicLoaded);
            EXPECT_EQ(soundError.rfind(path + ": damaged sound file: the MP3", 0), 0u) << soundError;
            EXPECT_EQ(soundError.find('\n'), std::string::npos) << soundError;
            EXPECT_EQ(musicError, soundError);
            EXPECT_EQ(sound.Frames(), frames);
            EXPECT_TRUE(audio.PlayMusic(music, 0));
            audio.StopMusic();
        } else {
            EXPECT_EQ(soundError.find("damaged sound file"), std::string::npos) << soundError;
            EXPECT_EQ(musicError.find("damaged sound file"), std::string::npos) << musicError;
            if (soundLoaded) {
                EXPECT_GT(sound.Frames(), 0);
            }
        }
    }
    EXPECT_GT(refused, 10);
}

// A frame of ID3v2.3 (4: its size synchsafe) declaring size bytes, body
// bytes of it present (an encoding byte, then text), in a tag of its own
// size.
Bytes FrameTag(uint8_t major, const char* key, uint32_t size, const Bytes& body)
{
    const Bytes declared = major == 4 ? Synchsafe(size) : Be32(size);
    const Bytes frame = Cat({Text(key), declared, {0, 0}, body});
    return Id3v2(major, 0, uint32_t(frame.size()), frame);
}
Bytes Latin1(size_t count) { return Cat({{0}, Bytes(count - 1, 'a')}); }

// SDL2_mixer decodes ID3v2 title, artist, album and copyright frames past
// its buffers: a frame of more than 1,024 bytes as far as its declared
// size (2 GB ends the program), and a UTF-16 text that SDL2's converter
// leaves without its ending zero (read past on the heap: the sanitizer
// build reports it). The loader renames those frames among the ones it
// walks, and the files load; other frames stay as they are.
TEST_F(Mp3TagsTest, Id3v2TextFramesAreRenamedUnread)
{
    if (!MixerMp3Reader()) GTEST_SKIP() << "SDL2_mixer reads MP3 otherwise than 2.6.2 with mpg123 or dr_mp3";
    const Bytes f = Frames(6);
    const Bytes huge = Cat({FrameTag(3, "TIT2", 0x7F000000u, Latin1(1100)), f});
    // 7 bytes of UTF-16 without a byte order mark, an odd count.
    const Bytes utf16 = Cat({FrameTag(3, "TIT2", 8, {2, 2, 2, 2, 2, 2, 2, 2}), f});
    const Bytes second = FrameTag(3, "TALB", 6, Latin1(6));
    struct Frame {
        const char* name;
        Bytes bytes;
        std::vector<size_t> renamed;  // the frames' offsets
        bool loads = true;
    };
    const Frame cases[] = {
        {"title of 2 GB", huge, {10}},
        {"title in UTF-16 of an odd length", utf16, {10}},
        {"artist of 1,025 bytes", Cat({FrameTag(3, "TPE1", 1025, Latin1(1025)), f}), {10}},
        {"copyright in ID3v2.4", Cat({FrameTag(4, "TCOP", 0x0FFFFFFFu, Latin1(1100)), f}), {10}},
        {"two frames",
         Cat({Id3v2(3, 0, 32, Cat({Text("TPE1"), Be32(6), {0, 0}, Latin1(6), Bytes(second.begin() + 10, second.end())})),
              f}),
         {10, 26}},
        {"ID3v2.2 title of 16 MB", Cat({Id3v2(2, 0, 1106, Cat({Text("TT2"), {0xFF, 0xFF, 0xFF}, Bytes(1100, 'a')})), f}),
         {10}},
        {"picture of 2 GB", Cat({FrameTag(3, "APIC", 0x7F000000u, Latin1(1100)), f}), {}},
        // Past the tag's end, it is not read as a frame.
        {"title after the tag", Cat({Id3v2(3, 0, 0, {}), FrameTag(3, "TIT2", 0x7F000000u, Latin1(20)), f}), {}},
        // The tag is not parsed when nothing follows it.
        {"title in a tag to the end", FrameTag(3, "TIT2", 30, Latin1(30)), {}, false},
    };
    const fs::path good = dir / "good.mp3";
    std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    for (const Frame& test : cases) {
        SCOPED_TRACE(test.name);
        Bytes quiet = test.bytes;
        QuietId3v2Texts(quiet);
        Bytes expected = test.bytes;
        for (size_t at : test.renamed) expected[at] = 'X';
        EXPECT_EQ(quiet, expected);
        const std::string path = (dir / "frame.mp3").string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(test.bytes.data()), std::streamsize(test.bytes.size()));
        CSound sound;
        CMusic music;
        std::string soundError, musicError;
        const bool soundLoaded = sound.Load(path.c_str(), soundError);
        const bool musicLoaded = music.Load(path.c_str(), musicError);
        EXPECT_EQ(soundLoaded, test.loads) << soundError;
        EXPECT_EQ(musicLoaded, test.loads) << musicError;
    }
#ifndef _WIN32
    // What SDL2_mixer does with the first one as it is.
    const testing_support::ChildResult child = testing_support::RunInChild([&](int) {
        SDL_RWops* rw = SDL_RWFromConstMem(huge.data(), int(huge.size()));
        Mix_FreeMusic(Mix_LoadMUSType_RW(rw, MUS_MP3, 1));
    });
    EXPECT_FALSE(child.exited && child.status == 0) << "SDL2_mixer read the 2 GB title and went on";
#endif
}

}  // namespace
