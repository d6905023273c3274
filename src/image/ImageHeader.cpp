/*
 * Works out an image's format and size from its raw bytes and walks its blocks by their stated
 * lengths, without decoding a pixel. CheckImageBytes sniffs the signature and hands the buffer to
 * the checker for that format, which fills a local layout and passes its sides through CheckSize.
 * Each checker takes the Bytes view by value, so its shortRead flag starts clear while the bytes
 * themselves are shared. Failures go through Fail, which sets the cause and returns false; the
 * caller's layout is written only after a check succeeds.
 */
#include "image/detail/ImageHeader.h"

#include "draw/CImage.h"

#include <cstring>

namespace {

// A bounded view of the file's bytes: every read past the end gives 0 and
// marks the reader short, so that each check is a plain sequence of reads
// and one test at the end.
struct Bytes {
    const uint8_t* data;
    size_t size;
    bool shortRead = false;

    // The wider reads below are all built from this one, so a field that straddles the end sets
    // the flag too. Nothing clears the flag, so one test covers the reads made before it.
    uint32_t U8(size_t at)
    {
        if (at >= size) {
            shortRead = true;
            return 0;
        }
        return data[at];
    }
    // U8 returns uint32_t, so the shifts are unsigned, even the one by 24. Bytes 2C 01 read as
    // 0x012C = 300 here and as 0x2C01 = 11265 through Be16.
    uint32_t Le16(size_t at) { return U8(at) | U8(at + 1) << 8; }
    uint32_t Le24(size_t at) { return Le16(at) | U8(at + 2) << 16; }
    uint32_t Le32(size_t at) { return Le24(at) | U8(at + 3) << 24; }
    uint32_t Be16(size_t at) { return U8(at) << 8 | U8(at + 1); }
    uint32_t Be32(size_t at) { return Be16(at) << 16 | Be16(at + 2); }
    // Compares without setting shortRead, so several signatures can be tried in turn on a short
    // file. Testing at <= size first keeps size - at from wrapping.
    bool Is(size_t at, const char* text) const
    {
        const size_t n = std::strlen(text);
        return at <= size && size - at >= n && std::memcmp(data + at, text, n) == 0;
    }
};

std::string SizeText(int64_t width, int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

bool Fail(std::string& cause, const std::string& text)
{
    cause = text;
    return false;
}

// A side below 1 is corrupt; one over the limits too large.
bool CheckSize(int64_t width, int64_t height, const char* format, std::string& cause)
{
    // The sides are tested one by one before the product is formed, so sides over the limit are
    // refused before they are multiplied.
    if (width < 1 || height < 1) return Fail(cause, std::string("corrupt ") + format + ": " + SizeText(width, height));
    if (width > kImageMaxSide || height > kImageMaxSide || width * height > kImageMaxPixels)
        return Fail(cause, "too large: " + SizeText(width, height) + " (at most " + std::to_string(kImageMaxSide) +
                               " on a side and " + std::to_string(kImageMaxPixels) + " in all)");
    return true;
}

bool Truncated(std::string& cause, const char* format)
{
    return Fail(cause, std::string("truncated ") + format);
}

// Markers C0..CF but for DHT (C4), JPG (C8) and DAC (CC) start a frame.
bool IsFrameMarker(uint32_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool CheckJpeg(Bytes b, ImageLayout& layout, std::string& cause)
{
    // Starts after the two bytes of FF D8.
    size_t at = 2;
    for (;;) {
        // A marker and its length field need four bytes.
        if (at + 4 > b.size) return Truncated(cause, "JPEG");
        if (b.data[at] != 0xFF) return Fail(cause, "corrupt JPEG: no marker where one belongs");
        while (at + 1 < b.size && b.data[at + 1] == 0xFF) ++at;  // fill bytes
        const uint32_t marker = b.U8(at + 1);
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return Fail(cause, "corrupt JPEG: no frame header");
        // The length includes its own two bytes, and at stands on the length field, so at +=
        // length lands on the next marker: a length of 16 at offset 4 leads to offset 20.
        const uint32_t length = b.Be16(at);
        if (length < 2) return Fail(cause, "corrupt JPEG: a segment shorter than its length field");
        if (IsFrameMarker(marker)) {
            layout.jpegFrame = marker;
            layout.height = b.Be16(at + 3);
            layout.width = b.Be16(at + 5);
            // Length (2), precision (1), height (2), width (2) and component count (1) make 8
            // bytes, the least a frame header can hold.
            if (b.shortRead || length < 8) return Truncated(cause, "JPEG");
            break;
        }
        at += length;
    }
    // The entropy-coded data stuff every FF byte with 00, so after the
    // frame header FF D9 is the end marker: without it the file was cut.
    const uint8_t* p = b.data + at;
    // The search begins at the frame header, so an FF D9 inside an earlier segment, such as an
    // embedded thumbnail's, does not count as the end.
    const uint8_t* end = b.data + b.size;
    for (; p + 1 < end; ++p)
        if (p[0] == 0xFF && p[1] == 0xD9) break;
    if (p + 1 >= end) return Truncated(cause, "JPEG (no end marker)");
    return CheckSize(layout.width, layout.height, "JPEG", cause);
}

// Skips a chain of GIF sub-blocks from at to its zero-length terminator;
// false when the data ends first.
bool SkipSubBlocks(const Bytes& b, size_t& at)
{
    for (;;) {
        if (at >= b.size) return false;
        const size_t n = b.data[at];
        ++at;
        if (n == 0) return true;
        // Compares with what remains instead of adding n to at first. For 03 xx xx xx 00 the chain
        // moves at on by 5 bytes.
        if (b.size - at < n) return false;
        at += n;
    }
}

bool CheckGif(Bytes b, ImageLayout& layout, std::string& cause)
{
    layout.width = b.Le16(6);
    layout.height = b.Le16(8);
    const uint32_t flags = b.U8(10);
    if (b.shortRead) return Truncated(cause, "GIF");
    if (!CheckSize(layout.width, layout.height, "GIF", cause)) return false;
    // 6 bytes of signature and 7 of screen descriptor.
    size_t at = 13;
    // A table has 2^(n + 1) colours of 3 bytes, n being the low three flag bits: n = 7 gives 3 <<
    // 8 = 768 bytes. This may carry at past the end; the test at the top of the loop catches that.
    if (flags & 0x80) at += size_t(3) << ((flags & 7) + 1);  // global colour table
    layout.frames = 0;
    int64_t ownPixels = 0;  // the frames' own sizes
    for (;;) {
        if (at >= b.size) return Truncated(cause, "GIF (no trailer)");
        const uint8_t block = b.data[at++];
        if (block == 0x3B) break;  // trailer
        if (block == 0x21) {       // extension: label, sub-blocks
            ++at;
            if (!SkipSubBlocks(b, at)) return Truncated(cause, "GIF");
            continue;
        }
        if (block != 0x2C) return Fail(cause, "corrupt GIF: an unknown block");
        // The frame's left and top take the first four bytes of the descriptor, so its width is at
        // offset 4.
        const int64_t width = b.Le16(at + 4);
        const int64_t height = b.Le16(at + 6);
        const uint32_t imageFlags = b.U8(at + 8);
        if (b.shortRead) return Truncated(cause, "GIF");
        at += 9;
        if (imageFlags & 0x80) at += size_t(3) << ((imageFlags & 7) + 1);  // local colour table
        ++at;  // LZW code size
        if (!SkipSubBlocks(b, at)) return Truncated(cause, "GIF");
        if (!CheckSize(width, height, "GIF", cause)) return false;
        ++layout.frames;
        // The limits are tested after every frame, so neither total can grow far past them. Three
        // 10 x 10 frames on a 100 x 100 screen count as 300 pixels stored but 30000 returned.
        ownPixels += width * height;
        // giflib holds every frame at its own size; each becomes a picture
        // of the screen's size.
        if (ownPixels > kImageMaxPixels || layout.frames * layout.width * layout.height > kImageMaxPixels)
            return Fail(cause, "too large: " + std::to_string(layout.frames) + " frames (at most " +
                                   std::to_string(kImageMaxPixels) + " pixels in all)");
    }
    if (layout.frames == 0) return Fail(cause, "corrupt GIF: no image");
    return true;
}

bool CheckBmp(Bytes b, ImageLayout& layout, std::string& cause)
{
    const uint32_t header = b.Le32(14);
    if (header == 12) {  // OS/2 core header: 16-bit sides
        layout.width = b.Le16(18);
        layout.height = b.Le16(20);
    } else {
        // Signed, so a negative width falls below 1 and is refused as corrupt.
        layout.width = int32_t(b.Le32(18));
        // Widened to 64 bits before the sign is turned, since -2^31 has no positive counterpart in
        // 32 bits.
        const int64_t height = int32_t(b.Le32(22));
        layout.height = height < 0 ? -height : height;  // negative: rows top down
    }
    if (b.shortRead) return Truncated(cause, "BMP");
    return CheckSize(layout.width, layout.height, "BMP", cause);
}

bool CheckQoi(Bytes b, ImageLayout& layout, std::string& cause)
{
    layout.width = b.Be32(4);
    layout.height = b.Be32(8);
    if (b.shortRead) return Truncated(cause, "QOI");
    if (!CheckSize(layout.width, layout.height, "QOI", cause)) return false;
    static const uint8_t endMarker[8] = {0, 0, 0, 0, 0, 0, 0, 1};
    // The 14-byte header plus the 8-byte marker is the least size, which also keeps size - 8 from
    // wrapping.
    if (b.size < 14 + 8 || std::memcmp(b.data + b.size - 8, endMarker, 8) != 0)
        return Truncated(cause, "QOI (no end marker)");
    return true;
}

bool CheckWebp(Bytes b, ImageLayout& layout, std::string& cause)
{
    if (b.Is(12, "VP8 ")) {
        // The chunk's data starts at 20, and a 3-byte frame tag and 3-byte start code precede the
        // sides. The low 14 bits are the side, the top two a scaling hint.
        layout.width = b.Le16(26) & 0x3FFF;
        layout.height = b.Le16(28) & 0x3FFF;
    } else if (b.Is(12, "VP8L")) {
        // One signature byte, then two 14-bit fields, each holding the side less one.
        const uint32_t bits = b.Le32(21);
        layout.width = (bits & 0x3FFF) + 1;
        layout.height = (bits >> 14 & 0x3FFF) + 1;
    } else if (b.Is(12, "VP8X")) {
        layout.width = int64_t(b.Le24(24)) + 1;
        layout.height = int64_t(b.Le24(27)) + 1;
    } else if (b.size < 16) {
        return Truncated(cause, "WebP");
    } else {
        return Fail(cause, "corrupt WebP: no image chunk first");
    }
    // Must come before CheckSize: a missing field reads as 0, which the formats storing a side
    // less one would turn into a valid side of 1.
    if (b.shortRead) return Truncated(cause, "WebP");
    // The RIFF header's length counts the bytes after its first 8.
    if (int64_t(b.Le32(4)) + 8 > int64_t(b.size)) return Truncated(cause, "WebP");
    return CheckSize(layout.width, layout.height, "WebP", cause);
}

bool CheckTga(Bytes b, ImageLayout& layout, std::string& cause)
{
    const char* unknown = "not an image in a format read here (PNG, JPEG, BMP, GIF, TGA, QOI, WebP)";
    // Without a signature nothing shows that the file was meant as a TGA, so it is called unknown
    // rather than truncated.
    if (b.size < 18) return Fail(cause, unknown);
    const uint32_t idLength = b.U8(0);
    const uint32_t hasPalette = b.U8(1);
    const uint32_t type = b.U8(2);
    const uint32_t paletteEntries = b.Le16(5);
    const uint32_t paletteBits = b.U8(7);
    layout.width = b.Le16(12);
    layout.height = b.Le16(14);
    const uint32_t bits = b.U8(16);
    const bool rle = type >= 9;
    // Lets through types 1 to 3 and their run-length forms 9 to 11. Type 12 fails as 12 & 7 = 4,
    // type 17 because bit 16 lies outside the mask 11.
    if ((type & 7) < 1 || (type & 7) > 3 || (type & ~uint32_t(11)) != 0 || hasPalette > 1)
        return Fail(cause, unknown);
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32)
        return Fail(cause, "corrupt TGA: " + std::to_string(bits) + " bits a pixel");
    if (!CheckSize(layout.width, layout.height, "TGA", cause)) return false;
    // Rounds up to whole bytes: 15 bits take 2.
    const size_t pixelBytes = (bits + 7) / 8;
    // Pixels follow the header, the id text and the palette: no id and 256 entries of 24 bits give
    // 18 + 768 = 786.
    size_t at = 18 + idLength + (hasPalette ? size_t(paletteEntries) * ((paletteBits + 7) / 8) : 0);
    const uint64_t pixels = uint64_t(layout.width) * uint64_t(layout.height);
    if (!rle) {
        // Divides the bytes left instead of multiplying the pixel count; at > b.size goes first so
        // the subtraction cannot wrap.
        if (at > b.size || (b.size - at) / pixelBytes < pixels) return Truncated(cause, "TGA");
        return true;
    }
    // Run-length packets: a count byte, then one pixel repeated (top bit
    // set) or that many pixels.
    for (uint64_t done = 0; done < pixels;) {
        // Also catches a pixel offset already past the end, which the run-length path has not
        // tested before.
        if (at >= b.size) return Truncated(cause, "TGA");
        const uint8_t packet = b.data[at++];
        // At 24 bits, packet 0x83 is 4 pixels from 3 bytes, and 0x03 is 4 pixels from 12 bytes.
        const size_t count = (packet & 0x7F) + 1;
        const size_t bytes = packet & 0x80 ? pixelBytes : count * pixelBytes;
        if (b.size - at < bytes) return Truncated(cause, "TGA");
        at += bytes;
        done += count;
    }
    return true;
}

}  // namespace

const char* FormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Qoi: return "QOI";
    case ImageFormat::Webp: return "WebP";
    case ImageFormat::Tga: return "TGA";
    }
    return "?";
}

ImageFormat SniffFormat(const uint8_t* data, size_t size)
{
    const Bytes b{data, size};
    if (b.Is(0, "\x89PNG\r\n\x1A\n")) return ImageFormat::Png;
    if (b.Is(0, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
    if (b.Is(0, "GIF87a") || b.Is(0, "GIF89a")) return ImageFormat::Gif;
    if (b.Is(0, "BM")) return ImageFormat::Bmp;
    if (b.Is(0, "qoif")) return ImageFormat::Qoi;
    // RIFF also wraps other kinds of file, such as WAV, so the tag at offset 8 is needed as well.
    if (b.Is(0, "RIFF") && b.Is(8, "WEBP")) return ImageFormat::Webp;
    return ImageFormat::Tga;
}

bool CheckImageBytes(const uint8_t* data, size_t size, ImageLayout& layout, std::string& cause)
{
    const Bytes b{data, size};
    ImageLayout found;
    found.format = SniffFormat(data, size);
    bool ok = false;
    switch (found.format) {
    case ImageFormat::Png: ok = Fail(cause, "a PNG, read by LoadPng"); break;
    case ImageFormat::Jpeg: ok = CheckJpeg(b, found, cause); break;
    case ImageFormat::Gif: ok = CheckGif(b, found, cause); break;
    case ImageFormat::Bmp: ok = CheckBmp(b, found, cause); break;
    case ImageFormat::Qoi: ok = CheckQoi(b, found, cause); break;
    case ImageFormat::Webp: ok = CheckWebp(b, found, cause); break;
    case ImageFormat::Tga: ok = CheckTga(b, found, cause); break;
    }
    // Some checkers fill found before they fail, so it is copied out only on success.
    if (ok) layout = found;
    return ok;
}
