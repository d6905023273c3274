#pragma once

#include "../draw/CImage.h"

#include <cstdint>
#include <string>
#include <vector>

// Image files in the formats artists' tools write: PNG through LoadPng
// (<lumorb/draw/CImage.h>), GIF through giflib, JPEG, BMP, TGA, QOI and
// WebP through SDL2_image. The format is told by the file's first bytes,
// not its name: PNG, JPEG (FF D8 FF), GIF ("GIF87a", "GIF89a"), BMP
// ("BM"), QOI ("qoif"), WebP ("RIFF" size "WEBP"); a file with none of
// these signatures is read as TGA, which has none.
//
// Every pixel becomes a CColor with the file's colour and alpha, colours
// not multiplied by alpha (as LoadPng), 255 where the format or the file
// has no alpha; palette files give their palette's colours (a GIF's
// index past its palette's end opaque black). No gamma or colour profile
// is applied. A JPEG gives the pixels its decoder computes: natively
// Debian's libjpeg-turbo's, as its djpeg (baseline, progressive and
// arithmetic coding); in the web and Windows builds stb_image's, which
// reads Huffman-coded baseline and progressive JPEG and differs from
// libjpeg-turbo by at most 3 in a channel on the test images.
//
// Size limits are LoadPng's (kImageMaxSide, kImageMaxPixels), checked on
// the sizes the file's headers state before any pixel memory is taken.
// Before decoding, the file's structure is checked as far as its headers
// and block lengths tell: a file cut short (a JPEG without its end
// marker, a GIF without its trailer or with a block cut off, a QOI
// without its end marker, a TGA with fewer pixels than its header states,
// a BMP, GIF or WebP whose data ends early) is refused. Damage inside
// compressed data that the decoder itself passes over (a JPEG's corrupt
// codes) gives the picture as that decoder makes it.

// One picture of an animation, shown for delayMs milliseconds.
struct CImageFrame {
    CImage image;
    int32_t delayMs = 0;
};

// Reads one picture: for a PNG exactly what LoadPng gives, its errors
// included; for a GIF its first frame, as LoadImageFrames gives it.
//
// On success returns true and replaces image. On any failure returns false,
// leaves image unchanged and sets error to one line that names the file
// and the cause: LoadPng's causes for a file that cannot be opened, is
// empty or is a PNG; for the other formats too large, truncated, corrupt
// (the decoder's own message), or in no format read here.
bool LoadImageFile(const char* path, CImage& image, std::string& error);

// Reads every frame of an animated GIF, each as the whole picture shown
// at that point, of the GIF's screen size, in file order with their
// delays: the file's delay in hundredths of a second times 10, and 100 ms
// where the file gives less than 2 hundredths (as browsers do). A frame is
// drawn over what the ones before it left, clipped to the screen, its
// transparent colour leaving what lies under it; a frame whose disposal
// is "restore to background" has its rectangle cleared to transparent
// black before the next is drawn, one whose disposal is "restore to
// previous" leaves the picture as it was before it. Where nothing has
// drawn, pixels are transparent black (0, 0, 0, 0).
// Any other file, and a GIF of one frame, gives one frame, LoadImageFile's
// picture, with delay 0.
// The frames together hold at most kImageMaxPixels pixels, both as stored
// in the file and as returned: a GIF beyond that is refused as too large,
// by LoadImageFile too.
//
// On success returns true and replaces frames (at least one); on failure
// returns false, leaves frames unchanged and sets error as LoadImageFile.
bool LoadImageFrames(const char* path, std::vector<CImageFrame>& frames, std::string& error);
