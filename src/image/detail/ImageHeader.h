#pragma once

// Internal to the framework: what LoadImageFile learns from a file's bytes
// before it lets SDL2_image (or giflib) decode them. SDL2_image 2.6 has no
// call that reads a header alone, and its decoders take the pixel memory a
// header states at once, and fill the pixels of a file cut short with
// zeros (TGA, QOI) or grey (JPEG) without saying so: these checks refuse
// such files first. Plain C++ on a buffer, no SDL.

#include <cstddef>
#include <cstdint>
#include <string>

enum class ImageFormat { Png, Jpeg, Gif, Bmp, Qoi, Webp, Tga };

// The format's name in error lines ("JPEG", "GIF", ...).
const char* FormatName(ImageFormat format);

// The format told by a file's first bytes (size of them at data): Tga
// where no signature matches, as TGA has none.
ImageFormat SniffFormat(const uint8_t* data, size_t size);

// What a file's headers state.
struct ImageLayout {
    ImageFormat format = ImageFormat::Tga;
    int64_t width = 0;   // the picture (a GIF's screen)
    int64_t height = 0;
    int64_t frames = 1;  // a GIF's image blocks; 1 for the other formats
    uint32_t jpegFrame = 0;  // a JPEG's frame marker: C0 baseline, C2 progressive, C9 arithmetic...
};

// Checks the bytes of a whole file in one of the formats other than PNG,
// as far as its headers and block lengths tell: sizes within the limits
// (for a GIF the screen's and every frame's, the sum of the frames' sizes,
// and the screen's times the number of frames), the data complete. True
// with layout set, or false with cause set to one line (truncated,
// corrupt, too large, or in no format read here).
bool CheckImageBytes(const uint8_t* data, size_t size, ImageLayout& layout, std::string& cause);
