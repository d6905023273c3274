#include "draw/CImage.h"

#include "draw/detail/Files.h"
#include "draw/detail/ImageStream.h"

#include <png.h>

#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// libpng's BGRA byte order is CColor's layout in memory only on a
// little-endian machine, where the packed 0xAARRGGBB starts with blue.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(CColor) == 4);

namespace {

// Whether a width x height image is within the limits, both sides at least 1.
bool Fits(int64_t width, int64_t height)
{
    return width >= 1 && height >= 1 && width <= kImageMaxSide && height <= kImageMaxSide &&
           width * height <= kImageMaxPixels;
}

std::string SizeText(int64_t width, int64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

std::string LimitsText()
{
    return "at most " + std::to_string(kImageMaxSide) + " on a side and " +
           std::to_string(kImageMaxPixels) + " in all";
}

// A libpng reader and what its last error said.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[128] = "";
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    std::snprintf(reader->message, sizeof reader->message, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are about data libpng could read all the same.
void OnPngWarning(png_structp, png_const_charp) {}

// The two steps of a read that can end in a libpng error, which returns
// here through longjmp: they hold nothing that a destructor must release.
bool ReadHeader(PngReader& r, std::FILE* stream, png_uint_32& width, png_uint_32& height)
{
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_init_io(r.png, stream);
    // Of the ancillary chunks only tRNS (transparency) matters here; all
    // others (text, gamma, colour profiles ...) are skipped unread. Left to
    // libpng, a text chunk claiming gigabytes would have them allocated.
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(r.png, r.info);
    width = png_get_image_width(r.png, r.info);
    height = png_get_image_height(r.png, r.info);
    return true;
}

// Every colour type and depth to 8-bit B, G, R, A, CColor's bytes in
// memory: palettes, small depths and tRNS expanded, 16 bits scaled with
// rounding, grey copied to all three colours, opaque alpha added where
// the file has none. Then the rows, and the file up to its end chunk, so
// that a file cut anywhere is found out.
bool ReadPixels(PngReader& r, png_bytep* rows, size_t rowBytes)
{
    if (setjmp(png_jmpbuf(r.png))) return false;
    png_set_expand(r.png);
    png_set_scale_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_bgr(r.png);
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r.png);
    png_read_update_info(r.png, r.info);
    if (png_get_rowbytes(r.png, r.info) != rowBytes) png_error(r.png, "unexpected row layout");
    png_read_image(r.png, rows);
    png_read_end(r.png, nullptr);
    return true;
}

// Why a read failed: the stream's own error or end, else libpng's message
// about the data.
std::string ReadFailure(const PngReader& r, std::FILE* stream, int readErrno)
{
    if (std::ferror(stream)) return std::string("read error: ") + std::strerror(readErrno);
    if (std::feof(stream)) return "truncated: the file ends before the image does";
    return std::string("corrupt PNG data: ") + r.message;
}

}  // namespace

bool ReadPngStream(std::FILE* stream, const char* name, CImage& image, std::string& error)
{
    // The signature first, so that a short file that is no PNG at all is
    // told apart from a PNG cut short.
    png_byte signature[8];
    const size_t got = std::fread(signature, 1, sizeof signature, stream);
    if (std::ferror(stream)) return Fail(error, name, std::string("read error: ") + std::strerror(errno));
    if (got == 0) return Fail(error, name, "empty file");
    if (png_sig_cmp(signature, 0, got) != 0) return Fail(error, name, "not a PNG image");
    if (got < sizeof signature) return Fail(error, name, "truncated: the file ends before the image does");
    if (std::fseek(stream, -long(got), SEEK_CUR) != 0)
        return Fail(error, name, std::string("read error: ") + std::strerror(errno));

    PngReader r;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnPngError, OnPngWarning);
    if (r.png != nullptr) r.info = png_create_info_struct(r.png);
    if (r.info == nullptr) {
        png_destroy_read_struct(&r.png, nullptr, nullptr);
        return Fail(error, name, "out of memory");
    }
    errno = 0;
    png_uint_32 width = 0, height = 0;
    bool ok = ReadHeader(r, stream, width, height);
    std::string cause = ok ? std::string() : ReadFailure(r, stream, errno);
    // The header alone tells the size: refuse before taking any memory for pixels.
    if (ok && !Fits(width, height)) {
        ok = false;
        cause = "too large: " + SizeText(width, height) + " (" + LimitsText() + ")";
    }
    std::vector<CColor> pixels;
    if (ok) {
        pixels.resize(size_t(width) * height);
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = reinterpret_cast<png_bytep>(pixels.data() + size_t(y) * width);
        errno = 0;
        ok = ReadPixels(r, rows.data(), size_t(width) * sizeof(CColor));
        if (!ok) cause = ReadFailure(r, stream, errno);
    }
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    if (!ok) return Fail(error, name, cause);

    image.width = int32_t(width);
    image.height = int32_t(height);
    image.pixels = std::move(pixels);
    return true;
}

bool LoadPng(const char* path, CImage& image, std::string& error)
{
    std::string cause;
    int64_t size = 0;
    std::FILE* file = OpenRegularFile(path, "an image file", cause, size);
    if (file == nullptr) return Fail(error, path, cause);
    const bool ok = ReadPngStream(file, path, image, error);
    std::fclose(file);
    return ok;
}

bool SavePng(const char* path, const CImage& image, std::string& error)
{
    const std::string cannot = "cannot save: ";
    if (!Fits(image.width, image.height)) {
        if (image.width < 1 || image.height < 1)
            return Fail(error, path, cannot + "the image has no pixels (" + SizeText(image.width, image.height) + ")");
        return Fail(error, path, cannot + "too large: " + SizeText(image.width, image.height) + " (" + LimitsText() + ")");
    }
    const size_t count = size_t(image.width) * size_t(image.height);
    if (image.pixels.size() != count)
        return Fail(error, path, cannot + "the image holds " + std::to_string(image.pixels.size()) +
                                     " pixels, not " + std::to_string(image.width) + " x " +
                                     std::to_string(image.height) + " = " + std::to_string(count));

    PendingFile pending;
    if (!BeginSave(path, pending)) return Fail(error, path, cannot + std::strerror(errno));
    std::FILE* file = pending.stream;

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = uint32_t(image.width);
    png.height = uint32_t(image.height);
    png.format = PNG_FORMAT_BGRA;
    errno = 0;
    std::string cause;
    if (png_image_write_to_stdio(&png, file, 0, image.pixels.data(), 4 * image.width, nullptr) == 0)
        cause = std::ferror(file) ? std::strerror(errno) : png.message;
    png_image_free(&png);
    // Everything on disk before the file takes path's name, so that path
    // never names a partial file, also after a crash.
    if (cause.empty() && (std::fflush(file) != 0 || SyncFile(file) != 0)) cause = std::strerror(errno);
    if (std::fclose(file) != 0 && cause.empty()) cause = std::strerror(errno);
    if (cause.empty() && CommitSave(pending, path) != 0) cause = std::strerror(errno);
    EndSave(pending);
    if (!cause.empty()) return Fail(error, path, cannot + cause);
    return true;
}
