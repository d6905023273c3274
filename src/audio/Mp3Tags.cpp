#include "audio/detail/Mp3Tags.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cstring>

// The walk below follows SDL2_mixer 2.6.2's mp3utils.c step by step, since
// its verdict depends on details a plain reading of the tag formats would
// not give: lengths read as signed 32-bit numbers (an APE tag can make the
// stream longer), seeks clamped to the stream's current length, reads that
// come up short, the APE items' key scan in a 256-byte buffer. Where a tag
// is parsed only for its texts and the result changes nothing, it is not
// walked.

namespace {

constexpr int kFound = 1, kNotFound = 0, kInvalid = -1;

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A 28-bit "synchsafe" number as SDL2_mixer decodes it: the top bits of
// each byte are not masked.
int64_t Synchsafe(const uint8_t* p)
{
    return int64_t(p[0]) << 21 | int64_t(p[1]) << 14 | int64_t(p[2]) << 7 | int64_t(p[3]);
}

// SDL2_mixer's view of the file (struct mp3file_t) over SDL2's memory
// stream of the whole file: the stream's own position (here, clamped to
// the bytes) and the view's start, length and position, which may leave
// the bytes when a tag's length is wrong.
class View {
public:
    View(const uint8_t* bytes, size_t count) : length(int64_t(count)), data(bytes), size(int64_t(count)) {}

    enum Whence { kSet, kCur, kEnd };
    // MP3_RWseek: no move before the start; past the length, the length.
    void Seek(int64_t offset, Whence whence)
    {
        if (whence == kCur) offset += pos;
        if (whence == kEnd) offset += length;
        if (offset < 0) return;
        offset = std::min(offset, length);
        here = std::clamp(start + offset, int64_t(0), size);
        pos = offset;
    }
    // MP3_RWread: at most what the length leaves (everything when the
    // position is past it), at most what the bytes hold.
    size_t Read(uint8_t* out, uint64_t want)
    {
        want = std::min(want, uint64_t(length - pos));
        const size_t got = size_t(std::min(want, uint64_t(size - here)));
        if (got > 0) std::memcpy(out, data + here, got);
        here += int64_t(got);
        pos += int64_t(got);
        return got;
    }
    int64_t Pos() const { return pos; }

    int64_t start = 0;
    int64_t length;

private:
    const uint8_t* data;
    int64_t size;
    int64_t here = 0, pos = 0;
};

bool IsId3v2(const uint8_t* p, size_t n)
{
    return n >= 10 && std::memcmp(p, "ID3", 3) == 0 && p[3] != 0xFF && p[4] != 0xFF && p[6] < 0x80 && p[7] < 0x80 &&
           p[8] < 0x80 && p[9] < 0x80;
}

// The ID3v2 tag's length with its footer, and the zeros after it among
// the n bytes read.
int64_t Id3v2Length(const uint8_t* p, size_t n)
{
    int64_t size = Synchsafe(p + 6) + 10;
    if ((p[5] & 0x10) != 0) size += 10;
    while (size < int64_t(n) && p[size] == 0) ++size;
    return size;
}

// Whether the ID3v2 tag's texts are read (SDL2_mixer's parse succeeds):
// then an APE tag's are not, which changes the walk of an APEv1 tag.
bool Id3v2Parsed(View& file)
{
    const int64_t fileSize = file.length;
    std::array<uint8_t, 14> head{};
    file.Seek(0, View::kSet);
    if (file.Read(head.data(), 10) < 10) return false;
    const uint8_t major = head[3], flags = head[5];
    const int64_t tagLength = Synchsafe(&head[6]);
    if (major < 2 || major > 4) return false;
    if (major > 2 && (flags & 0x40) != 0) {
        // The extended header's length, read and stepped back over.
        file.Read(&head[10], 4);
        file.Seek(-4, View::kCur);
        const int64_t extended = Synchsafe(&head[10]);
        if (extended != 0) file.Seek(extended + 4, View::kCur);
    }
    return file.Pos() + tagLength <= fileSize;
}

// Renames the title, artist, album and copyright frames among the frames
// SDL2_mixer's parse of the ID3v2 tag walks (its first letter made 'X':
// a frame nobody knows, which mpg123 skips as well), so that it decodes
// none. The walk: from the tag's start (after an extended header) up to
// its end, each frame's declared size, as it reads them.
void RenameId3v2Texts(View& file, std::vector<uint8_t>& bytes)
{
    const int64_t fileSize = file.length;
    std::array<uint8_t, 14> head{};
    file.Seek(0, View::kSet);
    if (file.Read(head.data(), 10) < 10) return;
    const uint8_t major = head[3], flags = head[5];
    const int64_t tagLength = Synchsafe(&head[6]);
    if (major < 2 || major > 4) return;
    int64_t total = 10 + tagLength + ((flags & 0x10) != 0 ? 10 : 0);
    if (major > 2 && (flags & 0x40) != 0) {
        file.Read(&head[10], 4);
        file.Seek(-4, View::kCur);
        const int64_t extended = Synchsafe(&head[10]);
        if (extended != 0) {
            total += extended + 4;
            file.Seek(extended + 4, View::kCur);
        }
    }
    if (file.Pos() + tagLength > fileSize) return;
    // ID3v2.2 frames have a 3-letter id and a 24-bit size; 2.3 a 4-letter
    // id, a 32-bit size and 2 bytes of flags; 2.4 the size synchsafe. Each
    // frame moves the position on by its header or more, or stops the walk
    // at the end.
    const size_t idSize = major == 2 ? 3 : 4, headerSize = major == 2 ? 6 : 10;
    static constexpr const char* kTexts[2][4] = {{"TT2", "TP1", "TAL", "TCR"}, {"TIT2", "TPE1", "TALB", "TCOP"}};
    std::array<uint8_t, 1024> body{};
    while (file.Pos() < total) {
        const int64_t frame = file.Pos();
        std::array<uint8_t, 10> header{};
        if (file.Read(header.data(), headerSize) < headerSize) return;
        if (std::all_of(header.begin(), header.begin() + std::ptrdiff_t(idSize), [](uint8_t c) { return c == 0; }))
            return;
        uint32_t size = 0;
        if (major == 2)
            size = uint32_t(header[3]) << 16 | uint32_t(header[4]) << 8 | uint32_t(header[5]);
        else if (major == 3)
            size = uint32_t(header[4]) << 24 | uint32_t(header[5]) << 16 | uint32_t(header[6]) << 8 | header[7];
        else
            size = uint32_t(Synchsafe(&header[4]));
        for (const char* id : kTexts[major == 2 ? 0 : 1])
            if (std::memcmp(header.data(), id, idSize) == 0) bytes[size_t(frame)] = 'X';
        if (size < 1024) {
            file.Read(body.data(), size);
        } else {
            // As there: from the frame's start, its header not counted.
            file.Read(body.data(), 1024);
            file.Seek(frame + int64_t(size), View::kSet);
        }
    }
}

bool IsApe(const uint8_t* p, size_t n)
{
    if (n < 32 || std::memcmp(p, "APETAGEX", 8) != 0) return false;
    const uint32_t version = Le32(p + 8);
    if (version != 1000 && version != 2000) return false;
    return Le32(p + 24) == 0 && Le32(p + 28) == 0;
}

// An APE header's or footer's tag length (signed, as read), with the
// header when an APEv2 footer says there is one.
int64_t ApeLength(const uint8_t* p, uint32_t& version)
{
    int64_t size = int32_t(Le32(p + 12));
    version = Le32(p + 8);
    if (version == 2000 && (Le32(p + 20) & 0x80000000u) != 0) size += 32;
    return size;
}

// SDL2_mixer's parse_ape for its verdict: false when the header, the tag's
// place or an item's length cannot be read. Each item is read, up to 256
// bytes, into one buffer that keeps what earlier reads left in it; the key
// runs from byte 4 to the first zero before byte 256 (none ends the items),
// and the parse writes a zero after the value.
bool ApeParsed(View& file, int64_t at, uint32_t version)
{
    const int64_t fileSize = file.length;
    std::array<uint8_t, 257> buffer{};
    file.Seek(at, View::kSet);
    if (file.Read(buffer.data(), 32) < 32) return false;
    const uint32_t headerVersion = Le32(&buffer[8]);
    if (headerVersion != 1000 && headerVersion != 2000) return false;
    const uint32_t tagSize = Le32(&buffer[12]);
    if (version == 1000) {
        // From the footer back to the first item; tagSize - 32 in 32 bits.
        const int64_t back = int64_t(uint32_t(tagSize - 32));
        if (at - back < 0) return false;
        file.Seek(at - back, View::kSet);
    } else if (at + int64_t(tagSize) + 32 > fileSize) {
        return false;
    }
    const uint32_t items = Le32(&buffer[16]);
    if (Le32(&buffer[24]) != 0 || Le32(&buffer[28]) != 0) return false;
    // Each item moves the position on by at least 5 bytes, up to the
    // length, where the next item's read fails: the loop is bounded.
    for (uint32_t i = 0; i < items; ++i) {
        const int64_t item = file.Pos();
        if (file.Read(buffer.data(), 4) < 4) return false;
        const uint32_t valueSize = Le32(buffer.data());
        const uint32_t want = valueSize + 40;  // in 32 bits, as there
        const size_t got = file.Read(buffer.data(), want < 256 ? want : 256);
        buffer[got] = 0;
        size_t end = 4;
        while (end < 256 && buffer[end] != 0) ++end;
        if (end >= 256) break;
        const uint32_t keyLength = uint32_t(end - 4 + 1);
        // The zero after the value; SDL2_mixer writes it up to 4 bytes past
        // its buffer (the file's bytes cannot reach what lies there).
        if (valueSize > 256 - keyLength) buffer[256] = 0;
        else if (4 + keyLength + valueSize <= 256) buffer[4 + keyLength + valueSize] = 0;
        const uint32_t itemSize = 4 + valueSize + keyLength;  // in 32 bits, as there
        if (itemSize == 0) break;
        file.Seek(item + int64_t(itemSize) + 4, View::kSet);
    }
    return true;
}

bool IsMusicMatch(const uint8_t* p)
{
    const auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    if (std::memcmp(p, "Brava Software Inc.             ", 32) != 0) return false;
    if (!digit(p[32]) || p[33] != '.' || !digit(p[34]) || !digit(p[35])) return false;
    for (int i = 36; i < 48; ++i)
        if (p[i] != ' ') return false;
    return true;
}

// The MusicMatch tag's length, or -1 (get_musicmatch_len).
int64_t MusicMatchLength(View& file)
{
    static constexpr uint8_t kSync[10] = {'1', '8', '2', '7', '3', '6', '4', '5', 0, 0};
    static constexpr int64_t kMetaSizes[4] = {7868, 7936, 8004, 8132};
    std::array<uint8_t, 256> buffer{};
    const auto spaced = [&] { return std::all_of(&buffer[30], buffer.end(), [](uint8_t c) { return c == ' '; }); };
    file.Seek(-68, View::kEnd);
    file.Read(buffer.data(), 20);
    const int64_t imageAt = int32_t(Le32(&buffer[0])), versionAt = int32_t(Le32(&buffer[12]));
    if (versionAt <= imageAt || versionAt <= 0 || imageAt <= 0) return -1;
    // The version info block, before metadata of one of four sizes, a
    // 20-byte offsets block and the 48-byte footer.
    int64_t length = 0;
    size_t k = 0;
    for (; k < 4; ++k) {
        length = kMetaSizes[k] + 48 + 20 + 256;
        if (file.length < length) return -1;
        file.Seek(-length, View::kEnd);
        file.Read(buffer.data(), 256);
        if (spaced() && std::memcmp(buffer.data(), kSync, 10) == 0) break;
    }
    if (k == 4) return -1;
    // 4 zero bytes before it (when that seek falls before the start, the
    // 4 bytes after the block are read).
    file.Seek(-(length + 4), View::kEnd);
    file.Read(buffer.data(), 4);
    if (Le32(buffer.data()) != 0) return -1;
    length += versionAt - imageAt;
    if (file.length < length) return -1;
    file.Seek(-length, View::kEnd);
    file.Read(buffer.data(), 8);
    const int64_t imageSize = int32_t(Le32(&buffer[4]));
    if (imageSize < 0 || imageSize + 12 != versionAt - imageAt) return -1;
    if (file.length < length + 256) return length;
    file.Seek(-(length + 256), View::kEnd);
    file.Read(buffer.data(), 256);
    return std::memcmp(buffer.data(), kSync, 10) == 0 && spaced() ? length + 256 : length;
}

int ProbeMusicMatch(View& file, uint8_t* buffer)
{
    if (file.length < 68) return kNotFound;
    file.Seek(-48, View::kEnd);
    if (file.Read(buffer, 48) != 48) return kInvalid;
    if (!IsMusicMatch(buffer)) return kNotFound;
    const int64_t length = MusicMatchLength(file);
    if (length < 0 || length >= file.length) return kInvalid;
    file.length -= length;
    return kFound;
}

// "LYRICS200" (2) or "LYRICSEND" (1) after 6 bytes, or 0.
int Lyrics3Version(const uint8_t* p)
{
    if (std::memcmp(p + 6, "LYRICS200", 9) == 0) return 2;
    if (std::memcmp(p + 6, "LYRICSEND", 9) == 0) return 1;
    return 0;
}

int ProbeId3v1(View& file, uint8_t* buffer, bool atEnd)
{
    if (file.length < 128) return kNotFound;
    file.Seek(-128, View::kEnd);
    if (file.Read(buffer, 128) != 128) return kInvalid;
    if (std::memcmp(buffer, "TAG", 3) != 0) return kNotFound;
    // After a MusicMatch tag, "TAG" may be inside another tag.
    if (!atEnd && (IsMusicMatch(buffer + 80) || IsApe(buffer + 96, 32) || Lyrics3Version(buffer + 113) != 0))
        return kNotFound;
    file.length -= 128;
    return kFound;
}

int ProbeApe(View& file, uint8_t* buffer, bool textsRead)
{
    if (file.length < 32) return kNotFound;
    file.Seek(-32, View::kEnd);
    if (file.Read(buffer, 32) != 32) return kInvalid;
    if (!IsApe(buffer, 32)) return kNotFound;
    uint32_t version = 0;
    const int64_t length = ApeLength(buffer, version);
    if (length >= file.length) return kInvalid;
    if (version == 2000) {
        // Its header must be there too; its items are parsed only for the
        // texts, which changes nothing.
        file.Seek(-length, View::kEnd);
        if (file.Read(buffer, 32) != 32) return kInvalid;
        if (!IsApe(buffer, 32)) {
            file.length -= length;
            return kNotFound;
        }
    } else if (!textsRead) {
        file.Seek(-32, View::kEnd);
        if (!ApeParsed(file, file.Pos(), 1000)) {
            file.length -= length;
            return kNotFound;
        }
    }
    file.length -= length;
    return kFound;
}

// strtol(p, nullptr, 10) in the C locale, for the 6 characters before
// "LYRICS200" (which end the number).
int64_t Decimal(const uint8_t* p)
{
    const auto space = [](uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    size_t i = 0;
    while (space(p[i])) ++i;
    const bool negative = p[i] == '-';
    if (p[i] == '-' || p[i] == '+') ++i;
    int64_t value = 0;
    while (p[i] >= '0' && p[i] <= '9') value = value * 10 + (p[i++] - '0');
    return negative ? -value : value;
}

int ProbeLyrics3(View& file, uint8_t* buffer)
{
    if (file.length < 15) return kNotFound;
    file.Seek(-15, View::kEnd);
    if (file.Read(buffer, 15) != 15) return kInvalid;
    const int version = Lyrics3Version(buffer);
    if (version == 2) {
        // The size in decimal before the end marker leaves out the size
        // and the marker (15 bytes); "LYRICSBEGIN" must open the tag.
        const int64_t length = Decimal(buffer) + 15;
        if (length >= file.length || length < 15) return kInvalid;
        file.Seek(-length, View::kEnd);
        if (file.Read(buffer, 11) != 11 || std::memcmp(buffer, "LYRICSBEGIN", 11) != 0) return kInvalid;
        file.length -= length;
        return kFound;
    }
    if (version == 1) {
        // Lyrics3v1 has no size: "LYRICSBEGIN" is looked for in the last
        // 5,120 bytes (the first one found), not overlapping the marker.
        if (file.length < 20) return kInvalid;
        const int64_t window = std::min<int64_t>(file.length, 5120);
        std::vector<uint8_t> last(size_t(window - 9));
        file.Seek(-window, View::kEnd);
        file.Read(last.data(), last.size());
        static constexpr char kBegin[] = "LYRICSBEGIN";
        const auto at = std::search(last.begin(), last.end(), kBegin, kBegin + 11);
        if (at == last.end()) return kInvalid;
        file.length -= window - (at - last.begin());
        return kFound;
    }
    return kNotFound;
}

bool Refuse(std::string& cause, const char* why)
{
    cause = std::string("damaged sound file: ") + why;
    return false;
}

}  // namespace

bool IsMixerMp3(const std::vector<uint8_t>& bytes)
{
    return bytes.size() >= 12 &&
           (std::memcmp(bytes.data(), "ID3", 3) == 0 || (bytes[0] == 0xFF && (bytes[1] & 0xE6) == 0xE2));
}

bool CheckMp3Tags(const std::vector<uint8_t>& bytes, Mp3Reader reader, std::string& cause)
{
    View file(bytes.data(), bytes.size());
    std::array<uint8_t, 128> buffer{};
    const size_t got = file.Read(buffer.data(), buffer.size());
    if (got == 0) return Refuse(cause, "the MP3 file is empty");
    // The ID3v2 tag stays in the stream for mpg123, which reads it, and is
    // cut off for dr_mp3, after its parse; an APE tag at the start is cut
    // off for both.
    bool textsRead = false;
    if (IsId3v2(buffer.data(), got)) {
        const int64_t length = Id3v2Length(buffer.data(), got);
        if (length >= file.length) return Refuse(cause, "the MP3's ID3v2 tag runs to the file's end");
        textsRead = Id3v2Parsed(file);
        if (reader == Mp3Reader::kDrMp3) {
            file.start += length;
            file.length -= length;
        }
    } else if (IsApe(buffer.data(), got)) {
        uint32_t version = 0;
        const int64_t length = ApeLength(buffer.data(), version);
        if (length >= file.length) return Refuse(cause, "the MP3's APE tag runs to the file's end");
        textsRead = ApeParsed(file, 0, version);
        file.start += length;
        file.length -= length;
    }
    // An old MusicMatch tag may follow the ID3v1 tag; then the others, in
    // any order, each once.
    int musicMatch = ProbeMusicMatch(file, buffer.data());
    if (musicMatch == kInvalid) return Refuse(cause, "the MP3's MusicMatch tag is damaged");
    if (ProbeId3v1(file, buffer.data(), musicMatch == kNotFound) == kInvalid)
        return Refuse(cause, "the MP3's tags run past the file's end");
    int lyrics3 = kNotFound, ape = kNotFound;
    for (;;) {
        if (lyrics3 == kNotFound) {
            lyrics3 = ProbeLyrics3(file, buffer.data());
            if (lyrics3 == kInvalid) return Refuse(cause, "the MP3's Lyrics3 tag is damaged");
            if (lyrics3 == kFound) continue;
        }
        if (musicMatch == kNotFound) {
            musicMatch = ProbeMusicMatch(file, buffer.data());
            if (musicMatch == kInvalid) return Refuse(cause, "the MP3's MusicMatch tag is damaged");
            if (musicMatch == kFound) continue;
        }
        if (ape == kNotFound) {
            ape = ProbeApe(file, buffer.data(), textsRead);
            if (ape == kInvalid) return Refuse(cause, "the MP3's APE tag is damaged");
            if (ape == kFound) continue;
        }
        break;
    }
    if (file.length <= 0) return Refuse(cause, "the MP3 file holds nothing but tags");
    return true;
}

void QuietId3v2Texts(std::vector<uint8_t>& bytes)
{
    View file(bytes.data(), bytes.size());
    std::array<uint8_t, 128> buffer{};
    const size_t got = file.Read(buffer.data(), buffer.size());
    // The ID3v2 tag is parsed only when it leaves something after it.
    if (IsId3v2(buffer.data(), got) && Id3v2Length(buffer.data(), got) < file.length) RenameId3v2Texts(file, bytes);
}

std::optional<Mp3Reader> MixerMp3Reader()
{
    SDL_version linked = *Mix_Linked_Version();
    if (linked.major != 2 || linked.minor != 6 || linked.patch != 2) return std::nullopt;
    // An ID3v2 tag of 2 bytes after its header: 12 bytes in all.
    static const uint8_t kProbe[12] = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 2, 'x', 'x'};
    SDL_RWops* rw = SDL_RWFromConstMem(kProbe, sizeof(kProbe));
    if (rw == nullptr) return std::nullopt;
    Mix_Music* music = Mix_LoadMUSType_RW(rw, MUS_MP3, 1);
    if (music != nullptr) {
        Mix_FreeMusic(music);
        return std::nullopt;
    }
    const char* error = Mix_GetError();
    if (std::strcmp(error, "music_mpg123: corrupt mp3 file (bad tags.)") == 0) return Mp3Reader::kMpg123;
    if (std::strcmp(error, "music_drmp3: corrupt mp3 file (bad tags).") == 0) return Mp3Reader::kDrMp3;
    return std::nullopt;
}
