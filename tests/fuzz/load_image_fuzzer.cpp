// Feeds any bytes to LoadPng's decoder, from memory through the same
// stream reader a file goes through, and checks what a caller is promised:
// on success a consistent image within the limits, on failure one line
// naming the source and the image untouched. A violation aborts, and so
// does any crash, leak or undefined behaviour the sanitizers see.

#include "draw/detail/ImageStream.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static char none;  // fmemopen wants a buffer even for no bytes
    void* bytes = size > 0 ? const_cast<uint8_t*>(data) : static_cast<void*>(&none);
    std::FILE* stream = fmemopen(bytes, size, "rb");
    Check(stream != nullptr, "fmemopen");

    const CColor mark{0x12345678u};
    CImage image{1, 1, {mark}};
    std::string error;
    const bool loaded = ReadPngStream(stream, "input", image, error);
    std::fclose(stream);

    if (loaded) {
        Check(image.width >= 1 && image.height >= 1, "a side below 1");
        Check(image.width <= kImageMaxSide && image.height <= kImageMaxSide, "a side over the limit");
        Check(int64_t(image.width) * image.height <= kImageMaxPixels, "too many pixels");
        Check(image.pixels.size() == size_t(image.width) * size_t(image.height), "pixel count");
        Check(error.empty(), "an error text on success");
    } else {
        Check(image.width == 1 && image.height == 1 && image.pixels.size() == 1 &&
                  image.pixels[0] == mark,
              "image changed by a failed read");
        Check(error.rfind("input: ", 0) == 0 && error.size() > 7, "error line does not name the source");
        Check(error.find('\n') == std::string::npos, "error text of more than one line");
    }
    return 0;
}
