/*
 * Loads pictures from files or memory as CImage frames. LoadFrames opens the path and looks at its
 * first eight bytes: a PNG is decoded from the open file, while other files are read whole and
 * handed to DecodeImageBytes. That checks the header, passes a GIF to DecodeGif and the rest to
 * SDL_image, whose surface ToImage converts to CColor pixels. Results are built in locals and
 * moved to the caller's object only on success, so a failed load leaves it as it was.
 */
#include "image/ImageFile.h"

#include "draw/detail/Files.h"
#include "draw/detail/ImageStream.h"
#include "image/detail/GifFrames.h"
#include "image/detail/ImageDecode.h"
#include "image/detail/ImageHeader.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The largest file read into memory: above an uncompressed picture of
// kImageMaxPixels at 32 bits a pixel (256 MiB) with room for its headers.
constexpr int64_t kMaxFileBytes = int64_t(512) << 20;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// SDL's last error, or what failed where SDL set none.
std::string SdlCause(const char* format)
{
    const char* message = SDL_GetError();
    if (message == nullptr || *message == '\0') return std::string("corrupt ") + format;
    return std::string("corrupt ") + format + ": " + message;
}

// The surface's pixels as a CImage: converted to SDL's ARGB8888, which is
// CColor's layout (0xAARRGGBB), straight into the image's pixels.
bool ToImage(SDL_Surface* surface, CImage& image, std::string& cause)
{
    // The surface's own size is checked before anything is allocated, with the product taken in 64
    // bits so that two large sides cannot overflow it.
    if (surface->w < 1 || surface->h < 1 || surface->w > kImageMaxSide || surface->h > kImageMaxSide ||
        int64_t(surface->w) * surface->h > kImageMaxPixels) {
        cause = "decoded to " + std::to_string(surface->w) + " x " + std::to_string(surface->h) +
                " pixels, outside the limits";
        return false;
    }
    CImage out;
    out.width = surface->w;
    out.height = surface->h;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    // Bytes from one row to the next: the image's rows are packed without padding, so 3 pixels
    // take 12 bytes.
    const int pitch = out.width * int(sizeof(CColor));
    bool ok = false;
    if (SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) {
        // SDL_ConvertPixels takes no palette: a surface over the pixels.
        const Surface argb(SDL_CreateRGBSurfaceWithFormatFrom(out.pixels.data(), out.width, out.height, 32, pitch,
                                                              SDL_PIXELFORMAT_ARGB8888));
        // Blending is turned off so that the blit copies colour and alpha as they are rather than
        // mixing them with what the target holds. The argb surface only borrows out's pixels, and
        // freeing it leaves them in place.
        ok = argb && SDL_SetSurfaceBlendMode(surface, SDL_BLENDMODE_NONE) == 0 &&
             SDL_BlitSurface(surface, nullptr, argb.get(), nullptr) == 0;
    } else {
        // Straight into the pixels, with no surface between.
        ok = SDL_LockSurface(surface) == 0;
        if (ok) {
            // The source's own pitch is passed because SDL may pad its rows: 3 pixels of 24 bits
            // are 9 bytes but usually take 12.
            ok = SDL_ConvertPixels(out.width, out.height, surface->format->format, surface->pixels, surface->pitch,
                                   SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), pitch) == 0;
            SDL_UnlockSurface(surface);
        }
    }
    if (!ok) {
        cause = std::string("cannot convert the pixels: ") + SDL_GetError();
        return false;
    }
    image = std::move(out);
    return true;
}

// Calls the loader of the format already determined instead of letting SDL_image guess, which
// matters for TGA, as it has no signature at its start. The loaders leave source open for the
// caller to close. Png and Gif give null here.
SDL_Surface* DecodeOne(ImageFormat format, SDL_RWops* source)
{
    switch (format) {
    case ImageFormat::Jpeg: return IMG_LoadJPG_RW(source);
    case ImageFormat::Bmp: return IMG_LoadBMP_RW(source);
    case ImageFormat::Qoi: return IMG_LoadQOI_RW(source);
    case ImageFormat::Webp: return IMG_LoadWEBP_RW(source);
    case ImageFormat::Tga: return IMG_LoadTGA_RW(source);
    case ImageFormat::Png:
    case ImageFormat::Gif: break;
    }
    return nullptr;
}

}  // namespace

// Only a GIF can yield more than one frame; for the other formats allFrames has no effect and
// frames gets a single picture. The name serves the error messages alone.
bool DecodeImageBytes(const uint8_t* data, size_t size, const char* name, bool allFrames,
                      std::vector<CImageFrame>& frames, std::string& error)
{
    ImageLayout layout;
    std::string cause;
    if (!CheckImageBytes(data, size, layout, cause)) return Fail(error, name, cause);
    if (layout.format == ImageFormat::Gif) {
        if (!DecodeGif(data, size, allFrames, frames, cause)) return Fail(error, name, cause);
        return true;
    }

    // SDL reads data in place, so it must stay valid until the close below. The size has to fit an
    // int, which LoadFrames' limit of 512 MiB does.
    SDL_RWops* source = SDL_RWFromConstMem(data, int(size));
    if (source == nullptr) return Fail(error, name, std::string("cannot read: ") + SDL_GetError());
    // Clears any older message, so that SdlCause does not blame this picture for an earlier
    // failure.
    SDL_ClearError();
    const Surface surface(DecodeOne(layout.format, source));
    // The surface owns its decoded pixels, so the source can go before they are converted.
    SDL_RWclose(source);
    if (!surface) {
        cause = SdlCause(FormatName(layout.format));
        // stb_image (SDL2_image's JPEG decoder on the web and Windows) reads
        // Huffman-coded baseline and progressive JPEG alone.
        if (layout.format == ImageFormat::Jpeg && layout.jpegFrame != 0xC0 && layout.jpegFrame != 0xC1 &&
            layout.jpegFrame != 0xC2)
            cause += " (coded otherwise than baseline or progressive Huffman, which this build's JPEG decoder may not read)";
        return Fail(error, name, cause);
    }
    std::vector<CImageFrame> out(1);
    if (!ToImage(surface.get(), out[0].image, cause)) return Fail(error, name, cause);
    frames = std::move(out);
    return true;
}

namespace {

// Reads path: a PNG (or an empty file, which LoadPng names as such)
// through LoadPng's decoder on the open file, the rest through
// DecodeImageBytes.
bool LoadFrames(const char* path, bool allFrames, std::vector<CImageFrame>& frames, std::string& error)
{
    std::string cause;
    int64_t size = 0;
    std::FILE* file = OpenRegularFile(path, "an image file", cause, size);
    if (file == nullptr) return Fail(error, path, cause);
    static const uint8_t png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Zeroed, since a file shorter than eight bytes fills only part of it; got then keeps it from
    // passing as a PNG.
    uint8_t start[8] = {};
    const size_t got = std::fread(start, 1, sizeof start, file);
    if (size == 0 || (got == sizeof start && std::memcmp(start, png, sizeof png) == 0)) {
        std::vector<CImageFrame> one(1);
        // The signature test has consumed the first bytes, and the PNG decoder needs them again,
        // hence the rewind.
        const bool ok = std::fseek(file, 0, SEEK_SET) == 0 && ReadPngStream(file, path, one[0].image, error);
        std::fclose(file);
        if (ok) frames = std::move(one);
        return ok;
    }
    std::vector<uint8_t> bytes;
    // Tested before the resize, so that an oversized file costs no memory.
    if (size > kMaxFileBytes)
        cause = "too large: " + std::to_string(size) + " bytes (at most " + std::to_string(kMaxFileBytes) + ")";
    else {
        bytes.resize(size_t(size));
        std::memcpy(bytes.data(), start, got);
        // Reading goes on after the bytes already in start: a file of 100 bytes has got = 8 and 92
        // to read, while one of 5 bytes is complete and needs no second read.
        const size_t rest = got == bytes.size() ? 0 : std::fread(bytes.data() + got, 1, bytes.size() - got, file);
        if (got + rest < bytes.size())
            cause = std::ferror(file) ? std::string("read error: ") + std::strerror(errno)
                                      : "read error: the file shrank while being read";
    }
    // Closed only after cause is composed, because fclose may change errno and ferror needs the
    // open file.
    std::fclose(file);
    if (!cause.empty()) return Fail(error, path, cause);
    return DecodeImageBytes(bytes.data(), bytes.size(), path, allFrames, frames, error);
}

}  // namespace

bool LoadImageFile(const char* path, CImage& image, std::string& error)
{
    std::vector<CImageFrame> frames;
    if (!LoadFrames(path, false, frames, error)) return false;
    // A successful load has at least one frame: DecodeGif refuses a GIF without images, and the
    // other paths make exactly one.
    image = std::move(frames[0].image);
    return true;
}

// Gives an animated GIF's frames with their delays; a file of another format comes back as one
// frame.
bool LoadImageFrames(const char* path, std::vector<CImageFrame>& frames, std::string& error)
{
    return LoadFrames(path, true, frames, error);
}
