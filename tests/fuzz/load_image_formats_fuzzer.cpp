// Feeds any bytes to the SDL2_image decoding behind LoadImageFile and
// LoadImageFrames (the header checks, then the real SDL2_image), as one
// picture and as frames, and checks what a caller is promised: on success
// consistent pictures within the limits, on failure one line naming the
// source and the frames untouched. A violation aborts, and so does any
// crash, leak or undefined behaviour the sanitizers see.

#include "image/detail/ImageDecode.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

void Decode(const uint8_t* data, size_t size, bool allFrames)
{
    const CColor mark{0x12345678u};
    std::vector<CImageFrame> frames(1);
    frames[0].image = CImage{1, 1, {mark}};
    frames[0].delayMs = -7;
    std::string error;
    const bool loaded = DecodeImageBytes(data, size, "input", allFrames, frames, error);
    if (loaded) {
        Check(!frames.empty() && (allFrames || frames.size() == 1), "frame count");
        int64_t pixels = 0;
        for (const CImageFrame& frame : frames) {
            const CImage& image = frame.image;
            Check(image.width >= 1 && image.height >= 1, "a side below 1");
            Check(image.width <= kImageMaxSide && image.height <= kImageMaxSide, "a side over the limit");
            Check(image.pixels.size() == size_t(image.width) * size_t(image.height), "pixel count");
            Check(frame.delayMs >= 0, "a negative delay");
            pixels += int64_t(image.width) * image.height;
        }
        Check(pixels <= kImageMaxPixels, "too many pixels");
        Check(error.empty(), "an error text on success");
    } else {
        Check(frames.size() == 1 && frames[0].delayMs == -7 && frames[0].image.width == 1 &&
                  frames[0].image.height == 1 && frames[0].image.pixels.size() == 1 &&
                  frames[0].image.pixels[0] == mark,
              "frames changed by a failed read");
        Check(error.rfind("input: ", 0) == 0 && error.size() > 7, "error line does not name the source");
        Check(error.find('\n') == std::string::npos, "error text of more than one line");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Decode(data, size, false);
    Decode(data, size, true);
    return 0;
}
