#include "audio/detail/SoundCheck.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

uint32_t Le16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | uint32_t(p[1]); }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

bool Refuse(std::string& cause, const std::string& why)
{
    cause = "damaged sound file: " + why;
    return false;
}

bool ChannelsAndRate(const char* what, int64_t channels, int64_t rate, std::string& cause)
{
    if (channels < 1 || channels > kSoundMaxChannels)
        return Refuse(cause, std::string(what) + " says " + std::to_string(channels) + " channels (1.." +
                                 std::to_string(kSoundMaxChannels) + " are read)");
    if (rate < kSoundMinRate || rate > kSoundMaxRate)
        return Refuse(cause, std::string(what) + " says " + std::to_string(rate) + " frames a second (" +
                                 std::to_string(kSoundMinRate) + ".." + std::to_string(kSoundMaxRate) +
                                 " are read)");
    return true;
}

void Rename(std::vector<uint8_t>& bytes, size_t at) { std::memcpy(bytes.data() + at, "JUNK", 4); }

// ---------------------------------------------------------------- WAV

// Walks the chunks after "RIFF", its size and "WAVE" as SDL2_mixer's music
// reader does (no pad byte after an odd length; a length of 0 or a cut
// header ends the walk), or, padded, as SDL2's WAV loader does, and checks
// each chunk either reads.
bool CheckWav(std::vector<uint8_t>& bytes, bool padded, SoundUse use, std::string& cause)
{
    const size_t n = bytes.size();
    size_t at = 12;
    while (at + 8 <= n) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t length = Le32(chunk + 4);
        if (length == 0 && !padded) break;
        const size_t body = at + 8;
        const size_t left = n - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && padded && length > left) {
            // SDL2 allocates the length it claims, as for data.
            return Refuse(cause, "the WAV format chunk is cut short");
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0 && length >= 16 && left >= 16) {
            const uint8_t* fmt = bytes.data() + body;
            if (!ChannelsAndRate("the WAV format chunk", Le16(fmt + 2), Le32(fmt + 4), cause)) return false;
        } else if (std::memcmp(chunk, "fmt ", 4) == 0 && !padded) {
            return Refuse(cause, "the WAV format chunk is cut short");
        } else if (std::memcmp(chunk, "data", 4) == 0 && padded && use == SoundUse::Sound && length > left) {
            // SDL2 allocates the length a data chunk claims before it finds
            // it cut short and refuses it (up to 4 GiB for a small file).
            cause = "not a sound SDL2_mixer can decode: the WAV data chunk is cut short";
            return false;
        } else if (std::memcmp(chunk, "smpl", 4) == 0 && !padded) {
            // The music reader reads the chunk whole, then as many loops
            // as its count says, 24 bytes each after 36.
            if (length > left) return Refuse(cause, "the WAV sampler chunk runs past the file's end");
            if (length < 36 || (length - 36) / 24 < Le32(bytes.data() + body + 28))
                return Refuse(cause, "the WAV sampler chunk holds fewer loops than it says");
        } else if (!padded && (std::memcmp(chunk, "LIST", 4) == 0 || std::memcmp(chunk, "id3 ", 4) == 0 ||
                               std::memcmp(chunk, "ID3 ", 4) == 0)) {
            Rename(bytes, at);
        }
        const uint64_t next = uint64_t(body) + length + (padded ? (length & 1) : 0);
        if (next > n) break;
        at = size_t(next);
    }
    return true;
}

// ---------------------------------------------------------------- AIFF

// An AIFF's rate, an 80-bit extended float, as SDL2_mixer's two readers
// agree on it: from 2 up to 2^30; 0 for anything else (negative, below 2,
// denormal, infinite, larger), which ChannelsAndRate refuses.
int64_t AiffRate(const uint8_t* p)
{
    if (p[0] != 0x40 || p[1] > 0x1C) return 0;
    return int64_t((uint32_t(p[2]) << 23 | uint32_t(p[3]) << 15 | uint32_t(p[4]) << 7 | uint32_t(p[5]) >> 1) >>
                   (29 - p[1]));
}

// Walks the chunks after "FORM", its size and "AIFF", "AIFC" or "8SVX" as
// both readers do (a pad byte after an odd length), and checks each chunk
// either reads.
bool CheckAiff(std::vector<uint8_t>& bytes, SoundUse use, std::string& cause)
{
    const size_t n = bytes.size();
    const bool svx = n >= 12 && std::memcmp(bytes.data() + 8, "8SVX", 4) == 0;
    bool comm = false, ssnd = false;
    uint64_t claimed = 0, start = 0;  // the sound data's bytes and their place, from COMM and SSND
    size_t at = 12;
    while (at + 8 <= n) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t length = Be32(chunk + 4);
        const size_t body = at + 8;
        const size_t left = n - body;
        if (std::memcmp(chunk, "COMM", 4) == 0) {
            if (length < 18 || left < 18) return Refuse(cause, "the AIFF COMM chunk is cut short");
            const uint8_t* comm18 = bytes.data() + body;
            if (!ChannelsAndRate("the AIFF COMM chunk", Be16(comm18), AiffRate(comm18 + 8), cause)) return false;
            if (!(comm && ssnd)) claimed = uint64_t(Be16(comm18)) * Be32(comm18 + 2) * (Be16(comm18 + 6) / 8);
            comm = true;
        } else if (std::memcmp(chunk, "SSND", 4) == 0) {
            if (!(comm && ssnd)) start = uint64_t(body) + 8 + (left >= 4 ? Be32(bytes.data() + body) : 0);
            ssnd = true;
        } else if (svx && std::memcmp(chunk, "VHDR", 4) == 0) {
            if (left < 14) return Refuse(cause, "the 8SVX VHDR chunk is cut short");
            if (!ChannelsAndRate("the 8SVX VHDR chunk", 1, Be16(bytes.data() + body + 12), cause)) return false;
        } else if (svx && std::memcmp(chunk, "BODY", 4) == 0) {
            if (length > left) return Refuse(cause, "the 8SVX BODY chunk runs past the file's end");
        } else if (std::memcmp(chunk, "NAME", 4) == 0 || std::memcmp(chunk, "AUTH", 4) == 0 ||
                   std::memcmp(chunk, "(c) ", 4) == 0 || std::memcmp(chunk, "ID3 ", 4) == 0) {
            Rename(bytes, at);
        }
        // SDL2_mixer's music reader goes on after a chunk of length 0 (its
        // sound loader stops there): the longer walk is checked.
        const uint64_t next = uint64_t(body) + length + (length & 1);
        if (next > n) break;
        at = size_t(next);
    }
    // A chunk's name with its length cut short: both readers take the
    // bytes there are as the length's top bytes (an ID3 chunk of 2.7 GB
    // from a 19-byte file).
    if (at + 8 > n && at + 4 <= n) return Refuse(cause, "the AIFF chunk at the file's end is cut short");
    // A sound reads its data whole, into a buffer of the size COMM says;
    // the sound loader stops at the first chunk that gives it both COMM
    // and SSND, so those are the ones it reads (and it leaks that buffer
    // when the data runs past the file's end).
    if (use == SoundUse::Sound && comm && ssnd && (start > n || claimed > n - start))
        return Refuse(cause, "the AIFF sound data runs past the file's end");
    return true;
}

// ---------------------------------------------------------------- FLAC

struct StreamInfo {
    uint32_t rate = 0, channels = 0, bits = 0, maxBlock = 0;
};

// Reads a frame's bits, most significant first, never past its end.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size, size_t byte) : p(data), bitsTotal(uint64_t(size) * 8), bit(byte * 8)
    {}

    // count (0..32) bits as an unsigned number.
    bool Read(uint32_t count, uint32_t& value)
    {
        if (count == 0) {
            value = 0;
            return true;
        }
        if (bit + count > bitsTotal) return false;
        value = uint32_t((Window() << (bit & 7)) >> (64 - count));
        bit += count;
        return true;
    }
    bool Skip(uint64_t count)
    {
        if (bit + count > bitsTotal) return false;
        bit += count;
        return true;
    }
    // The zeros before the next 1, and that 1.
    bool Unary(uint32_t& zeros)
    {
        uint64_t count = 0;
        for (;;) {
            if (bit >= bitsTotal) return false;
            const uint32_t shift = uint32_t(bit & 7);
            const uint64_t window = Window() << shift;
            if (window != 0) {
                const uint32_t lead = uint32_t(std::countl_zero(window));
                count += lead;
                bit += lead + 1;
                if (bit > bitsTotal || count > UINT32_MAX) return false;
                zeros = uint32_t(count);
                return true;
            }
            count += 64 - shift;
            bit += 64 - shift;
        }
    }
    // count Rice codes of the parameter: each a unary quotient, then
    // parameter bits. As many as fit are taken from one window.
    bool SkipRice(uint32_t count, uint32_t parameter)
    {
        while (count > 0) {
            if (bit / 8 + 8 <= bitsTotal / 8) {
                const uint32_t shift = uint32_t(bit & 7);
                uint64_t window = Window() << shift;
                uint32_t left = 64 - shift;
                while (count > 0 && window != 0) {
                    const uint32_t used = uint32_t(std::countl_zero(window)) + 1 + parameter;
                    if (used >= left) break;
                    bit += used;
                    left -= used;
                    window <<= used;
                    --count;
                }
                if (count == 0) break;
            }
            // A code that crosses the window, or the last bytes.
            uint32_t zeros = 0;
            if (!Unary(zeros) || !Skip(parameter)) return false;
            --count;
        }
        return true;
    }
    bool Align()
    {
        uint32_t pad = 0;
        return Read(uint32_t((8 - (bit & 7)) & 7), pad) && pad == 0;
    }
    size_t Byte() const { return size_t(bit / 8); }

private:
    // The 8 bytes from the current one, zeros past the end.
    uint64_t Window() const
    {
        const size_t byte = size_t(bit / 8), size = size_t(bitsTotal / 8);
        uint64_t window = 0;
        if (byte + 8 <= size) {
            // One big-endian load.
            for (size_t i = 0; i < 8; ++i) window = window << 8 | p[byte + i];
            return window;
        }
        for (size_t i = 0; i < 8; ++i) window = window << 8 | (byte + i < size ? p[byte + i] : 0);
        return window;
    }
    const uint8_t* p;
    uint64_t bitsTotal, bit;
};

uint8_t Crc8(const uint8_t* p, size_t n)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80) != 0 ? (crc << 1 ^ 0x07) & 0xFF : crc << 1;
    }
    return uint8_t(crc);
}

// FLAC's CRC-16 (polynomial 0x8005), a byte at a time from a table.
constexpr std::array<uint16_t, 256> kCrc16 = [] {
    std::array<uint16_t, 256> table{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t crc = b << 8;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x8000) != 0 ? (crc << 1 ^ 0x8005) & 0xFFFF : crc << 1;
        table[b] = uint16_t(crc);
    }
    return table;
}();

uint16_t Crc16(const uint8_t* p, size_t n)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) crc = (crc << 8 & 0xFFFF) ^ kCrc16[(crc >> 8) ^ p[i]];
    return uint16_t(crc);
}

// A subframe's residual after order warm-up samples, as libFLAC reads it.
bool Residual(BitReader& in, uint32_t blockSize, uint32_t order)
{
    uint32_t method = 0, partitionOrder = 0;
    if (!in.Read(2, method) || method > 1 || !in.Read(4, partitionOrder)) return false;
    const uint32_t parameterBits = method == 0 ? 4 : 5;
    const uint32_t escape = (1u << parameterBits) - 1;
    if ((blockSize >> partitionOrder) < order || blockSize % (1u << partitionOrder) != 0) return false;
    for (uint32_t partition = 0; partition < (1u << partitionOrder); ++partition) {
        const uint32_t samples = (blockSize >> partitionOrder) - (partition == 0 ? order : 0);
        uint32_t parameter = 0;
        if (!in.Read(parameterBits, parameter)) return false;
        if (parameter == escape) {
            uint32_t raw = 0;
            if (!in.Read(5, raw) || !in.Skip(uint64_t(raw) * samples)) return false;
            continue;
        }
        if (!in.SkipRice(samples, parameter)) return false;
    }
    return true;
}

bool Subframe(BitReader& in, uint32_t blockSize, uint32_t bits)
{
    uint32_t head = 0;
    if (!in.Read(8, head) || (head & 0x80) != 0) return false;
    if ((head & 1) != 0) {
        uint32_t wasted = 0;
        if (!in.Unary(wasted) || wasted + 1 >= bits) return false;
        bits -= wasted + 1;
    }
    const uint32_t type = head >> 1 & 0x3F;
    if (type == 0) return in.Skip(bits);
    if (type == 1) return in.Skip(uint64_t(blockSize) * bits);
    uint32_t order = 0;
    if (type >= 8 && type <= 12) {
        order = type - 8;
        if (blockSize < order) return false;
        return in.Skip(uint64_t(order) * bits) && Residual(in, blockSize, order);
    }
    if (type < 32) return false;
    order = type - 31;
    uint32_t precision = 0, shift = 0;
    if (blockSize < order || !in.Skip(uint64_t(order) * bits) || !in.Read(4, precision) || precision == 15 ||
        !in.Read(5, shift) || (shift & 0x10) != 0)
        return false;
    return in.Skip(uint64_t(order) * (precision + 1)) && Residual(in, blockSize, order);
}

// The frame at byte at, in info's format: its end, or 0 when it is not one.
size_t FlacFrame(const std::vector<uint8_t>& bytes, size_t at, const StreamInfo& info)
{
    const uint8_t* p = bytes.data();
    const size_t n = bytes.size();
    if (at + 6 > n || p[at] != 0xFF || (p[at + 1] & 0xFE) != 0xF8 || (p[at + 3] & 1) != 0) return 0;
    const bool variable = (p[at + 1] & 1) != 0;
    const uint32_t blockCode = p[at + 2] >> 4, rateCode = p[at + 2] & 15;
    const uint32_t channelCode = p[at + 3] >> 4, sizeCode = p[at + 3] >> 1 & 7;
    size_t i = at + 4;
    // The frame or sample number, coded as in UTF-8 (up to 36 bits).
    const uint8_t lead = p[i++];
    const uint32_t more = lead < 0x80 ? 0 : std::countl_one(lead) - 1u;
    if (more == 0 && lead >= 0x80) return 0;
    if (more > (variable ? 6u : 5u) || lead == 0xFF) return 0;
    for (uint32_t k = 0; k < more; ++k, ++i)
        if (i >= n || (p[i] & 0xC0) != 0x80) return 0;
    uint32_t blockSize = 0;
    if (blockCode == 0) return 0;
    if (blockCode == 1) blockSize = 192;
    else if (blockCode <= 5) blockSize = 576u << (blockCode - 2);
    else if (blockCode >= 8) blockSize = 256u << (blockCode - 8);
    else if (blockCode == 6) {
        if (i + 1 > n) return 0;
        blockSize = p[i++] + 1u;
    } else {
        if (i + 2 > n) return 0;
        blockSize = Be16(p + i) + 1u;
        i += 2;
    }
    static constexpr uint32_t kRates[12] = {0,     88200, 176400, 192000, 8000,  16000,
                                            22050, 24000, 32000,  44100,  48000, 96000};
    uint32_t rate = info.rate;
    if (rateCode >= 1 && rateCode <= 11) rate = kRates[rateCode];
    else if (rateCode == 12) {
        if (i + 1 > n) return 0;
        rate = p[i++] * 1000u;
    } else if (rateCode == 13 || rateCode == 14) {
        if (i + 2 > n) return 0;
        rate = Be16(p + i) * (rateCode == 14 ? 10u : 1u);
        i += 2;
    } else if (rateCode == 15) {
        return 0;
    }
    static constexpr uint32_t kBits[8] = {0, 8, 12, 0, 16, 20, 24, 32};
    const uint32_t bits = sizeCode == 0 ? info.bits : kBits[sizeCode];
    const uint32_t channels = channelCode < 8 ? channelCode + 1 : channelCode <= 10 ? 2 : 0;
    if (rate != info.rate || bits != info.bits || channels != info.channels || blockSize > info.maxBlock) return 0;
    if (i + 1 > n || Crc8(p + at, i - at) != p[i]) return 0;
    ++i;
    BitReader in(p, n, i);
    for (uint32_t c = 0; c < channels; ++c) {
        // The side channel of a stereo pair has a bit more.
        const bool side = (channelCode == 8 && c == 1) || (channelCode == 9 && c == 0) || (channelCode == 10 && c == 1);
        if (!Subframe(in, blockSize, bits + (side ? 1 : 0))) return 0;
    }
    if (!in.Align()) return 0;
    const size_t end = in.Byte() + 2;
    if (end > n || Crc16(p + at, end - 2 - at) != Be16(p + end - 2)) return 0;
    return end;
}

bool CheckFlac(std::vector<uint8_t>& bytes, SoundUse use, std::string& cause)
{
    const size_t n = bytes.size();
    const uint8_t* p = bytes.data();
    // The metadata blocks: STREAMINFO first, the last one flagged.
    if (n < 8 + 34 || (p[4] & 0x7F) != 0 || (Be32(p + 4) & 0xFFFFFF) != 34)
        return Refuse(cause, "the FLAC file does not start with its STREAMINFO");
    StreamInfo info;
    const uint8_t* si = p + 8;
    info.maxBlock = Be16(si + 2);
    info.rate = Be32(si + 10) >> 12;
    info.channels = (si[12] >> 1 & 7) + 1u;
    info.bits = ((si[12] & 1) << 4 | si[13] >> 4) + 1u;
    if (!ChannelsAndRate("the FLAC STREAMINFO", info.channels, info.rate, cause)) return false;
    if (info.bits != 16 && info.bits != 20 && info.bits != 24)
        return Refuse(cause, "the FLAC STREAMINFO says " + std::to_string(info.bits) +
                                 " bits a sample (16, 20 and 24 are read)");
    // libFLAC must read every block after the STREAMINFO without fault:
    // SDL2_mixer forgets to free what the STREAMINFO made it set up when a
    // later block fails (a leak each load), and sets up anew for another
    // STREAMINFO. It reads the Vorbis comments (for loop tags).
    size_t at = 4;
    for (bool last = false; !last;) {
        if (at + 4 > n) return Refuse(cause, "the FLAC metadata is cut short");
        last = (p[at] & 0x80) != 0;
        const uint32_t type = p[at] & 0x7F, length = Be32(p + at) & 0xFFFFFF;
        const size_t body = at + 4;
        if (length > n - body) return Refuse(cause, "the FLAC metadata is cut short");
        if ((type == 0 && at != 4) || type == 127) return Refuse(cause, "a FLAC metadata block of a wrong type");
        if (type == 4) {
            // The vendor string, the count and each comment, with lengths
            // that fit the block.
            uint64_t left = length, place = body;
            const auto take = [&](uint64_t count) {
                if (count > left) return false;
                left -= count;
                place += count;
                return true;
            };
            bool good = take(4) && take(Le32(p + place - 4));
            uint32_t comments = 0;
            if (good && take(4)) {
                comments = Le32(p + place - 4);
                good = comments <= 100000;
            } else {
                good = false;
            }
            bool empty = false;
            for (uint32_t i = 0; good && i < comments; ++i) {
                good = take(4);
                const uint32_t size = good ? Le32(p + place - 4) : 0;
                empty = empty || (good && size == 0);
                good = good && take(size);
            }
            if (!good) return Refuse(cause, "the FLAC Vorbis comments are damaged");
            // libFLAC gives an empty comment no text at all, which
            // SDL2_mixer's loop tag reader takes the length of: the block
            // becomes padding (type 1), and the comments go unread.
            if (empty) bytes[at] = uint8_t((p[at] & 0x80) | 1);
        }
        at = body + length;
    }
    size_t frames = 0;
    while (at < n) {
        const size_t end = FlacFrame(bytes, at, info);
        if (end == 0) break;
        at = end;
        ++frames;
    }
    if (at == n) return true;
    const bool id3v1 = n - at == 128 && std::memcmp(p + at, "TAG", 3) == 0;
    if ((use == SoundUse::Sound && !id3v1) || frames == 0)
        return Refuse(cause, "FLAC frame " + std::to_string(frames) + " is damaged or not in the STREAMINFO's format");
    bytes.resize(at);
    return true;
}

}  // namespace

bool CheckSoundFile(std::vector<uint8_t>& bytes, SoundUse use, std::string& cause)
{
    const auto starts = [&](const char* magic, size_t at = 0) {
        return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, magic, 4) == 0;
    };
    // Told apart as SDL2_mixer tells them: by their first bytes.
    if (starts("RIFF") || starts("WAVE")) {
        // SDL2 loads a sound; SDL2_mixer's own reader plays music. Each
        // walks the chunks its way: both walks are checked for a sound, so
        // that music refuses what a sound refuses.
        return CheckWav(bytes, false, use, cause) && CheckWav(bytes, true, use, cause);
    }
    if (starts("FORM")) return CheckAiff(bytes, use, cause);
    if (starts("fLaC")) return CheckFlac(bytes, use, cause);
    return true;
}
