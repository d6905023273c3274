#pragma once

#include "CColor.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture in memory: width * height pixels, row after row with no gap,
// so that pixel (x, y) is pixels[y * width + x]. Plain data: nothing keeps
// the three fields consistent; the functions below check them where they
// read them.
struct CImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<CColor> pixels;
};

// The largest image read or written: at most kImageMaxSide pixels on a side
// and kImageMaxPixels (2^26) pixels in all.
inline constexpr int32_t kImageMaxSide = 16384;
inline constexpr int64_t kImageMaxPixels = int64_t(1) << 26;

// Reads a PNG file: every colour type and bit depth, interlaced or not.
// LoadImageFile (below; <lumorb/image/ImageFile.h>) reads PNG files through
// this function and the other formats besides.
// Each pixel becomes a CColor with the file's colour and alpha (255 where
// the file has neither an alpha channel nor a transparent colour), colours
// not multiplied by alpha. Samples are taken as stored, with no gamma or
// colour-space conversion: depths below 8 bits are stretched to 0..255
// (1 bit: 0, 255; 2 bits: steps of 85; 4 bits: steps of 17), 16-bit
// samples rounded to 8 bits (v * 255 / 65535), grey goes to all three
// colours. Of the ancillary chunks only tRNS is read; text, gamma, colour
// profiles and the rest are skipped.
//
// On success returns true and replaces image. On any failure returns false,
// leaves image unchanged and sets error to one line that names the file
// and the cause: missing, unreadable, a directory or other file that is not
// a regular one, empty, not a PNG, truncated, corrupt (a bad checksum, bad
// compressed data) or too large.
// Images over the limits above are refused from their header, before any
// pixel memory is taken.
bool LoadPng(const char* path, CImage& image, std::string& error);

// Reads a PNG, JPEG, BMP, GIF, TGA, QOI or WebP file; its contract is in
// <lumorb/image/ImageFile.h>. Declared here as well, so that programs that
// include only this header keep compiling; it is part of the framework's
// SDL2_image code, not of the drawing code.
bool LoadImageFile(const char* path, CImage& image, std::string& error);

// Writes image as an 8-bit RGBA PNG that LoadPng reads back bit for
// bit, alpha included (colours of fully transparent pixels too).
//
// The file is written as a new file in path's folder and takes path's
// name at once when complete, so a failure (missing folder, no permission,
// full disk, path is a directory) leaves no new file and any earlier file
// at path untouched, and a process killed while saving leaves the earlier
// file or the new one whole under path. On Linux the new file has no name
// until then (O_TMPFILE), so a killed save leaves nothing else behind,
// but for the instant between the two calls that replace an existing
// file (a link to .tmp-<process>-<n>, then a rename over path); where the
// file system has no unnamed files, and on Windows, the new file is
// .tmp-<process>-<n> all along (hexadecimal numbers, a name of at most
// 38 bytes), whatever path's own name: every name the file system takes
// may be saved to, its longest included.
//
// An image without pixels (a side below 1), over the limits above, or
// whose pixels do not number width * height is refused.
// Returns true on success; otherwise false and one line in error that
// names the file and the cause.
bool SavePng(const char* path, const CImage& image, std::string& error);
