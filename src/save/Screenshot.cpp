/*
 * Encodes an image as a PNG in memory, then finds the number for its name by listing the save
 * folder and writes the bytes in one go. A screenshot is first copied into an image with its alpha
 * made opaque and then takes the same path as any other image. No counter is kept between calls:
 * the folder's file names are the only record, so the listing runs on each save that gets past the
 * checks and the encoding.
 */
#include "save/Screenshot.h"

#include "draw/detail/Files.h"
#include "save/detail/SaveFile.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr uint64_t kLastNumber = 999999999;

// n from "<stem>-<digits>.png", or 0 for any other name.
uint64_t NumberOf(std::string_view name, std::string_view stem)
{
    // The 6 is the dash, at least one digit and ".png". Testing the length first keeps the index
    // and the substr calls below in range.
    if (name.size() < stem.size() + 6 || name.substr(0, stem.size()) != stem || name[stem.size()] != '-' ||
        name.substr(name.size() - 4) != ".png")
        return 0;
    // For stem "screenshot" (10) and "screenshot-0012.png" (19) this takes 19 - 10 - 5 = 4
    // characters from position 11: "0012", so n is 12.
    const std::string_view digits = name.substr(stem.size() + 1, name.size() - stem.size() - 5);
    uint64_t n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + uint64_t(c - '0');
        if (n > kLastNumber) return kLastNumber + 1;  // no overflow, and past the last
    }
    return n;
}

// The largest n in the folder: true, or false with error set.
bool LargestNumber(const std::string& folder, std::string_view stem, uint64_t& largest, std::string& error)
{
    namespace fs = std::filesystem;
    std::error_code failed;
    // From UTF-8, whatever the system's code page (Windows).
    fs::directory_iterator entries(fs::path(std::u8string(folder.begin(), folder.end())), failed);
    largest = 0;
    // A failed increment also ends the loop, and largest may then be too small, hence the test of
    // failed after it. Only names are looked at, so a directory with a matching name counts too.
    for (; !failed && entries != fs::directory_iterator(); entries.increment(failed)) {
        const std::u8string name = entries->path().filename().u8string();
        largest = std::max(largest, NumberOf({reinterpret_cast<const char*>(name.data()), name.size()}, stem));
    }
    if (failed) return Fail(error, folder.c_str(), "cannot list the folder: " + failed.message());
    return true;
}

}  // namespace

bool SaveNumberedPng(const CSaveFolder& folder, std::string_view stem, const CImage& image, std::string& path,
                     std::string& error)
{
    if (folder.path.empty()) return Fail(error, "screenshot", "the save folder is not open");
    if (!CheckSaveName(std::string(stem) + "-1.png", error)) return false;
    // The product is taken in 64 bits because the side limits are tested only after it.
    if (image.width < 1 || image.height < 1 || int64_t(image.width) * image.height > kImageMaxPixels ||
        image.width > kImageMaxSide || image.height > kImageMaxSide ||
        image.pixels.size() != size_t(image.width) * size_t(image.height))
        return Fail(error, (std::string(stem) + "-<n>.png").c_str(),
                    "cannot save: no image of 1 to " + std::to_string(kImageMaxSide) + " pixels a side with its pixels");

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = uint32_t(image.width);
    png.height = uint32_t(image.height);
    png.format = PNG_FORMAT_BGRA;  // CColor's packed 0xAARRGGBB in memory, little-endian
    const int32_t stride = 4 * image.width;
    png_alloc_size_t size = 0;
    std::vector<uint8_t> encoded;
    // Without a buffer libpng only reports the size needed; the second call writes the bytes and
    // sets size to the number written.
    bool ok = png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), stride, nullptr) != 0;
    if (ok) {
        encoded.resize(size);
        ok = png_image_write_to_memory(&png, encoded.data(), &size, 0, image.pixels.data(), stride, nullptr) != 0;
        encoded.resize(size);
    }
    const std::string message = png.message;
    png_image_free(&png);
    if (!ok) return Fail(error, (std::string(stem) + "-<n>.png").c_str(), "cannot save: " + message);

    uint64_t n = 0;
    if (!LargestNumber(folder.path, stem, n, error)) return false;
    // Another process may take a number between the listing and the save:
    // then the next one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Raised before use: an empty folder gives 0, so the first file is 0001.
        if (++n > kLastNumber) break;
        char number[16];
        std::snprintf(number, sizeof number, "%04llu", static_cast<unsigned long long>(n));
        const std::string file = folder.File(std::string(stem) + "-" + number + ".png");
        bool exists = false;
        if (WriteSaveFile(file, encoded, false, error, &exists)) {
            path = file;
            return true;
        }
        // Only a taken name is worth another number; any other failure ends here with
        // WriteSaveFile's error.
        if (!exists) return false;
    }
    return Fail(error, folder.File(std::string(stem) + "-<n>.png").c_str(),
                "cannot save: no number left (at most " + std::to_string(kLastNumber) + ")");
}

bool SaveScreenshot(const CSaveFolder& folder, const CScreen& screen, std::string& path, std::string& error)
{
    if (screen.pixels == nullptr) return Fail(error, "screenshot", "the screen has no buffer");
    CImage image{screen.width, screen.height, {}};
    const size_t count = size_t(screen.width) * size_t(screen.height);
    image.pixels.resize(count);
    // The OR sets the alpha byte and keeps the colour: 0x00123456 becomes 0xFF123456.
    for (size_t i = 0; i < count; ++i) image.pixels[i] = CColor{screen.pixels[i].packed | 0xFF000000u};
    return SaveNumberedPng(folder, "screenshot", image, path, error);
}
