#include "ChildProcess.h"
#include "TempDir.h"
#include "draw/CImage.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>
#ifdef _WIN32
#include <process.h>
#else
#include "KillChild.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <chrono>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A fresh directory per test, removed afterwards.
class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir("lumorb-image");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir, ignored);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Entries(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

// width x height pixels of every kind: random colours with alpha 0 (colour
// bits set all the same), translucent and opaque.
CImage RandomImage(int32_t width, int32_t height, uint32_t seed)
{
    std::mt19937 rng(seed);
    CImage image{width, height, {}};
    for (int64_t i = 0; i < int64_t(width) * height; ++i) {
        uint32_t v = rng();
        if (i % 5 == 0) v &= 0x00FFFFFFu;  // fully transparent
        if (i % 5 == 1) v |= 0xFF000000u;  // opaque
        image.pixels.push_back(CColor{v});
    }
    return image;
}

// ---------------------------------------------------------------------------
// PNG files of any colour type, bit depth and interlacing, written with
// libpng's own low-level writer.

struct PngKind {
    const char* label;
    int colorType;  // PNG_COLOR_TYPE_*
    int bitDepth;
    bool interlaced;
    bool withTrns = false;  // a tRNS chunk: palette alphas, or one transparent gray/colour
    double gamma = 0;       // a gAMA chunk with this file gamma when not 0
};

int Channels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // palette index
    }
}

constexpr int32_t kSide = 9;  // enough for every pass of the interlacing

// The samples of pixel n: they walk through the whole range of the depth.
// 16-bit samples are multiples of 257, whose 8-bit value is exact.
std::vector<uint32_t> Samples(const PngKind& s, int n)
{
    const uint32_t top = (1u << std::min(s.bitDepth, 8)) - 1;
    std::vector<uint32_t> out;
    for (int c = 0; c < Channels(s.colorType); ++c) {
        uint32_t v = uint32_t(n * 7 + c * 3) % (top + 1);
        if (c == 3 || (c == 1 && s.colorType == PNG_COLOR_TYPE_GRAY_ALPHA))
            v = std::array<uint32_t, 4>{0, top, top / 2, top / 3}[n % 4];  // alpha: 0, full, in between
        if (s.colorType == PNG_COLOR_TYPE_PALETTE) v = uint32_t(n) % (top + 1);
        out.push_back(s.bitDepth == 16 ? v * 257 : v);
    }
    return out;
}

CColor PaletteEntry(uint32_t i) { return CColor(uint8_t(i * 37 + 5), uint8_t(255 - i), uint8_t(i * 11), 255); }
uint8_t PaletteAlpha(uint32_t i) { return uint8_t(i * 53 % 256); }
// With tRNS, entries 0..2 (0..1 of a 1-bit palette) have alphas, the rest are opaque.
uint32_t PaletteAlphas(const PngKind& s) { return std::min(3u, 1u << s.bitDepth); }
constexpr int kTransparentPixel = 4;  // with a gray/colour tRNS: this pixel's samples

// The samples of pixel n.
using SampleFn = std::function<std::vector<uint32_t>(int n)>;

Bytes MakePng(const PngKind& s, int32_t side = kSide, SampleFn samples = {})
{
    if (!samples) samples = [&s](int n) { return Samples(s, n); };
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<Bytes> rows(static_cast<size_t>(side));
    std::vector<png_bytep> rowPointers(static_cast<size_t>(side));
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    png_color_16 transparent{};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << s.label;
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, size_t n) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + n);
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), s.bitDepth, s.colorType,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (s.colorType == PNG_COLOR_TYPE_PALETTE) {
        for (uint32_t i = 0; i < (1u << s.bitDepth); ++i) {
            const CColor c = PaletteEntry(i);
            palette.push_back({c.R(), c.G(), c.B()});
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (s.withTrns) {
            for (uint32_t i = 0; i < PaletteAlphas(s); ++i) alphas.push_back(PaletteAlpha(i));
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
        }
    } else if (s.withTrns) {
        const std::vector<uint32_t> t = Samples(s, kTransparentPixel);
        if (s.colorType == PNG_COLOR_TYPE_GRAY) transparent.gray = png_uint_16(t[0]);
        else transparent = {0, png_uint_16(t[0]), png_uint_16(t[1]), png_uint_16(t[2]), 0};
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    if (s.gamma != 0) png_set_gAMA(png, info, s.gamma);
    png_write_info(png, info);

    const int bitsPerPixel = Channels(s.colorType) * s.bitDepth;
    for (int y = 0; y < side; ++y) {
        Bytes& row = rows[size_t(y)];
        row.assign(size_t((side * bitsPerPixel + 7) / 8), 0);
        int bit = 0;
        for (int x = 0; x < side; ++x)
            for (const uint32_t v : samples(y * side + x)) {
                // Samples are packed most significant bit first, 16-bit ones big-endian.
                if (s.bitDepth == 16) {
                    row[size_t(bit / 8)] = uint8_t(v >> 8);
                    row[size_t(bit / 8 + 1)] = uint8_t(v);
                } else {
                    row[size_t(bit / 8)] |= uint8_t(v << (8 - s.bitDepth - bit % 8));
                }
                bit += s.bitDepth;
            }
        rowPointers[size_t(y)] = row.data();
    }
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// What LoadPng must give for pixel n of an image of that kind.
CColor Expected(const PngKind& s, int n)
{
    const std::vector<uint32_t> v = Samples(s, n);
    // Any sample to 8 bits: 16-bit ones are multiples of 257, smaller
    // depths stretch to 0..255 (1 bit: 0, 255; 2 bits: steps of 85 ...).
    auto eight = [&](uint32_t sample) {
        return uint8_t(s.bitDepth == 16 ? sample / 257 : sample * 255 / ((1u << s.bitDepth) - 1));
    };
    const bool transparent = s.withTrns && v == Samples(s, kTransparentPixel);
    switch (s.colorType) {
    case PNG_COLOR_TYPE_PALETTE: {
        const CColor c = PaletteEntry(v[0]);
        const uint8_t a = s.withTrns && v[0] < PaletteAlphas(s) ? PaletteAlpha(v[0]) : 255;
        return CColor(c.R(), c.G(), c.B(), a);
    }
    case PNG_COLOR_TYPE_GRAY:
        return CColor(eight(v[0]), eight(v[0]), eight(v[0]), transparent ? 0 : 255);
    case PNG_COLOR_TYPE_GRAY_ALPHA: return CColor(eight(v[0]), eight(v[0]), eight(v[0]), eight(v[1]));
    case PNG_COLOR_TYPE_RGB: return CColor(eight(v[0]), eight(v[1]), eight(v[2]), transparent ? 0 : 255);
    default: return CColor(eight(v[0]), eight(v[1]), eight(v[2]), eight(v[3]));
    }
}

std::vector<PngKind> AllKinds()
{
    std::vector<PngKind> kinds;
    for (const bool interlaced : {false, true}) {
        for (const int depth : {1, 2, 4, 8, 16}) {
            kinds.push_back({"gray", PNG_COLOR_TYPE_GRAY, depth, interlaced});
            kinds.push_back({"gray with tRNS", PNG_COLOR_TYPE_GRAY, depth, interlaced, true});
        }
        for (const int depth : {1, 2, 4, 8}) {
            kinds.push_back({"palette", PNG_COLOR_TYPE_PALETTE, depth, interlaced});
            kinds.push_back({"palette with tRNS", PNG_COLOR_TYPE_PALETTE, depth, interlaced, true});
        }
        for (const int depth : {8, 16}) {
            kinds.push_back({"gray+alpha", PNG_COLOR_TYPE_GRAY_ALPHA, depth, interlaced});
            kinds.push_back({"RGB", PNG_COLOR_TYPE_RGB, depth, interlaced});
            kinds.push_back({"RGB with tRNS", PNG_COLOR_TYPE_RGB, depth, interlaced, true});
            kinds.push_back({"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, depth, interlaced});
        }
    }
    return kinds;
}

// ---------------------------------------------------------------------------

TEST_F(ImageFiles, ReadsEveryColourTypeAndBitDepthInterlacedOrNot)
{
    for (const PngKind& s : AllKinds()) {
        SCOPED_TRACE(testing::Message() << s.label << ", " << s.bitDepth << " bit"
                                        << (s.interlaced ? ", interlaced" : ""));
        const std::string path = Path("kind.png");
        WriteBytes(path, MakePng(s));
        CImage image;
        std::string error;
        ASSERT_TRUE(LoadPng(path.c_str(), image, error)) << error;
        ASSERT_EQ(image.width, kSide);
        ASSERT_EQ(image.height, kSide);
        ASSERT_EQ(image.pixels.size(), size_t(kSide * kSide));
        for (int n = 0; n < kSide * kSide; ++n)
            ASSERT_EQ(image.pixels[size_t(n)].packed, Expected(s, n).packed) << "pixel " << n;
    }
}

// Samples are taken as stored: a gamma chunk changes nothing.
TEST_F(ImageFiles, SamplesAreTakenAsStoredWhateverTheGamma)
{
    for (const double gamma : {1.0, 0.45455, 0.8}) {
        SCOPED_TRACE(gamma);
        for (PngKind s : {PngKind{"gray", PNG_COLOR_TYPE_GRAY, 8, false},
                          PngKind{"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 16, false}}) {
            s.gamma = gamma;
            const std::string path = Path("gamma.png");
            WriteBytes(path, MakePng(s));
            CImage image;
            std::string error;
            ASSERT_TRUE(LoadPng(path.c_str(), image, error)) << error;
            for (int n = 0; n < kSide * kSide; ++n)
                ASSERT_EQ(image.pixels[size_t(n)].packed, Expected(s, n).packed) << "pixel " << n;
        }
    }
}

// Every 16-bit value v becomes the nearest 8-bit value to v * 255 / 65535
// (there are no ties: that is v / 257).
TEST_F(ImageFiles, SixteenBitSamplesAreRoundedToEightBits)
{
    const std::string path = Path("deep.png");
    WriteBytes(path, MakePng({"gray", PNG_COLOR_TYPE_GRAY, 16, false}, 256,
                             [](int n) { return std::vector<uint32_t>{uint32_t(n)}; }));
    CImage image;
    std::string error;
    ASSERT_TRUE(LoadPng(path.c_str(), image, error)) << error;
    ASSERT_EQ(image.pixels.size(), 65536u);
    for (uint32_t v = 0; v < 65536; ++v) {
        const uint8_t want = uint8_t((v * 2 + 257) / 514);
        ASSERT_EQ(image.pixels[v].packed, CColor(want, want, want, 255).packed) << "value " << v;
    }
}

TEST_F(ImageFiles, SavedImagesReadBackBitForBit)
{
    const int32_t sizes[][2] = {{1, 1}, {1, 7}, {7, 1}, {3, 5}, {17, 13}, {64, 3}, {kImageMaxSide, 1}, {1, kImageMaxSide}};
    uint32_t seed = 1;
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const CImage saved = RandomImage(w, h, seed++);
        const std::string path = Path("round.png");
        std::string error;
        ASSERT_TRUE(SavePng(path.c_str(), saved, error)) << error;
        CImage loaded;
        ASSERT_TRUE(LoadPng(path.c_str(), loaded, error)) << error;
        ASSERT_EQ(loaded.width, w);
        ASSERT_EQ(loaded.height, h);
        ASSERT_EQ(loaded.pixels.size(), saved.pixels.size());
        for (size_t i = 0; i < saved.pixels.size(); ++i)
            ASSERT_EQ(loaded.pixels[i].packed, saved.pixels[i].packed) << "pixel " << i;
    }
    EXPECT_EQ(Entries(dir), std::set<std::string>{"round.png"});  // no temporary file left
}

// Paths are UTF-8: the file on disk has the name meant (on Windows, where
// names are UTF-16, not one read in some other code page).
TEST_F(ImageFiles, PathsAreUtf8)
{
    const fs::path file = dir / std::u8string(u8"\u00fcn\u00efc\u00f8d\u00e9 \u7d75.png");
    const std::u8string u8 = file.u8string();
    const std::string path(u8.begin(), u8.end());
    const CImage saved = RandomImage(3, 2, 11);
    std::string error;
    ASSERT_TRUE(SavePng(path.c_str(), saved, error)) << error;
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);  // no temporary file
    CImage loaded;
    ASSERT_TRUE(LoadPng(path.c_str(), loaded, error)) << error;
    EXPECT_TRUE(loaded.pixels == saved.pixels);
}

TEST_F(ImageFiles, SavingReplacesAnEarlierFileWithTheUsualPermissions)
{
    const std::string path = Path("page.png");
    WriteBytes(path, Bytes{'o', 'l', 'd'});
    std::string error;
    ASSERT_TRUE(SavePng(path.c_str(), RandomImage(4, 4, 9), error)) << error;
    CImage loaded;
    ASSERT_TRUE(LoadPng(path.c_str(), loaded, error)) << error;
    EXPECT_EQ(loaded.pixels.size(), 16u);

#ifdef _WIN32
    // Windows has no umask: the usual file is one that may be written.
    EXPECT_NE(fs::status(path).permissions() & fs::perms::owner_write, fs::perms::none);
#else
    const mode_t mask = umask(0);
    umask(mask);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    // Other masks, for a new file (linked straight to its name on Linux)
    // and for one that replaces another.
    for (const mode_t other : {mode_t(0), mode_t(027), mode_t(077), mode_t(0777)}) {
        SCOPED_TRACE(testing::Message() << "umask " << std::oct << other);
        umask(other);
        for (const bool replacing : {false, true}) {
            if (!replacing) fs::remove(path);
            const bool saved = SavePng(path.c_str(), RandomImage(2, 2, 3), error);
            EXPECT_TRUE(saved) << error;
            EXPECT_EQ(stat(path.c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0666 & ~other) << (replacing ? "replacing" : "new");
        }
    }
    umask(mask);
    EXPECT_EQ(Entries(dir), std::set<std::string>{"page.png"});
#endif
}

// The new file's name while it is written does not grow with the target's:
// names up to the file system's longest (255 bytes on Linux's and on
// Windows' own) save and load back, as new files and over earlier ones,
// and one byte more is refused with a clear error.
TEST_F(ImageFiles, NamesOfAnyLengthTheFileSystemTakesAreSaved)
{
    const CImage saved = RandomImage(5, 3, 21);
    for (const size_t length : {size_t(5), size_t(200), size_t(245), size_t(250), size_t(254), size_t(255)}) {
        SCOPED_TRACE(testing::Message() << length << " bytes");
        const std::string name = std::string(length - 4, 'n') + ".png";
        const std::string path = Path(name);
        for (const bool replacing : {false, true}) {
            std::string error;
            ASSERT_TRUE(SavePng(path.c_str(), replacing ? saved : RandomImage(2, 2, 1), error)) << error;
            CImage loaded;
            ASSERT_TRUE(LoadPng(path.c_str(), loaded, error)) << error;
            EXPECT_EQ(loaded.pixels.size(), replacing ? 15u : 4u);
            EXPECT_TRUE(!replacing || loaded.pixels == saved.pixels);
            EXPECT_EQ(Entries(dir), std::set<std::string>{name});
        }
        fs::remove(path);
    }
    const std::string tooLong = Path(std::string(252, 'n') + ".png");
    std::string error;
    EXPECT_FALSE(SavePng(tooLong.c_str(), saved, error));
    EXPECT_EQ(error.rfind(tooLong + ": cannot save: ", 0), 0u) << error;
#ifndef _WIN32
    EXPECT_NE(error.find("File name too long"), std::string::npos) << error;
#endif
    EXPECT_TRUE(fs::is_empty(dir));
}

// ---------------------------------------------------------------------------
// Broken files.

struct Chunk {
    size_t offset;  // of its length field
    size_t length;  // of its data
    std::string type;
};

std::vector<Chunk> Chunks(const Bytes& png)
{
    std::vector<Chunk> chunks;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        chunks.push_back({at, length, std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8)});
        at += 12 + length;
    }
    return chunks;
}

const Chunk& Find(const std::vector<Chunk>& chunks, const std::string& type)
{
    return *std::find_if(chunks.begin(), chunks.end(), [&](const Chunk& c) { return c.type == type; });
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// Sets the chunk's checksum to the right one for its type and data.
void FixCrc(Bytes& b, const Chunk& c)
{
    Put32(b, c.offset + 8 + c.length, uint32_t(crc32(0, b.data() + c.offset + 4, uInt(4 + c.length))));
}

// The valid file with a header that claims another size; checksum correct.
Bytes WithSize(Bytes png, uint32_t width, uint32_t height)
{
    const Chunk ihdr = Chunks(png)[0];
    Put32(png, ihdr.offset + 8, width);
    Put32(png, ihdr.offset + 12, height);
    FixCrc(png, ihdr);
    return png;
}

Bytes Cut(const Bytes& png, size_t size) { return Bytes(png.begin(), png.begin() + long(size)); }

struct BrokenCase {
    std::string label;
    Bytes bytes;
    std::string cause;  // part of the error line
};

TEST_F(ImageFiles, BrokenFilesGiveOneClearLineAndLeaveTheImageAlone)
{
    const std::string validPath = Path("valid.png");
    std::string error;
    ASSERT_TRUE(SavePng(validPath.c_str(), RandomImage(23, 11, 5), error)) << error;
    const Bytes valid = ReadBytes(validPath);
    const std::vector<Chunk> chunks = Chunks(valid);
    const Chunk ihdr = chunks[0];
    const Chunk idat = Find(chunks, "IDAT");
    ASSERT_EQ(ihdr.type, "IHDR");
    ASSERT_EQ(chunks.back().type, "IEND");
    ASSERT_GT(idat.length, 100u);

    Bytes wrongSignature = valid;
    wrongSignature[0] = 0x88;
    Bytes textFile(valid.size(), 'x');
    Bytes badHeaderCrc = valid;
    badHeaderCrc[ihdr.offset + 8 + ihdr.length] ^= 0x01;
    Bytes badDataCrc = valid;
    badDataCrc[idat.offset + 8 + idat.length / 2] ^= 0x10;
    Bytes badData = badDataCrc;  // the same damage, with a checksum to match
    FixCrc(badData, idat);
    Bytes badDepth = valid;  // bit depth 7 does not exist
    badDepth[ihdr.offset + 16] = 7;
    FixCrc(badDepth, ihdr);

    const std::string truncated = "truncated";
    const BrokenCase cases[] = {
        {"empty", {}, "empty"},
        {"three bytes of text", {'a', 'b', 'c'}, "not a PNG"},
        {"text as long as the image", textFile, "not a PNG"},
        {"wrong signature", wrongSignature, "not a PNG"},
        {"cut inside the signature", Cut(valid, 5), truncated},
        {"cut after the signature", Cut(valid, 8), truncated},
        {"cut inside the header", Cut(valid, 20), truncated},
        {"cut after the header", Cut(valid, ihdr.offset + 12 + ihdr.length), truncated},
        {"cut inside the image data", Cut(valid, idat.offset + 8 + idat.length / 2), truncated},
        {"cut before the end chunk", Cut(valid, chunks.back().offset), truncated},
        {"cut inside the end chunk's checksum", Cut(valid, valid.size() - 1), truncated},
        {"bad header checksum", badHeaderCrc, "CRC"},
        {"bad image data checksum", badDataCrc, "corrupt"},
        {"bad compressed data", badData, "corrupt"},
        {"a bit depth that does not exist", badDepth, "corrupt"},
        {"header claims 100000 x 100000", WithSize(valid, 100000, 100000), "too large: 100000 x 100000 pixels"},
        {"header claims 16385 x 1", WithSize(valid, 16385, 1), "too large: 16385 x 1 pixels"},
        {"header claims 1 x 16385", WithSize(valid, 1, 16385), "too large: 1 x 16385 pixels"},
        {"header claims 8192 x 8193, over 2^26 pixels", WithSize(valid, 8192, 8193), "too large: 8192 x 8193 pixels"},
        // At the limit the header passes; the data is what is missing then.
        {"header claims 8192 x 8192, exactly 2^26 pixels", WithSize(valid, 8192, 8192), "corrupt"},
    };

    const CImage before = RandomImage(2, 3, 7);
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = Path("broken.png");
        WriteBytes(path, c.bytes);
        CImage image = before;
        error.clear();
        EXPECT_FALSE(LoadPng(path.c_str(), image, error));
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;  // starts with the file's name
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(image.width, before.width);
        EXPECT_EQ(image.height, before.height);
        EXPECT_TRUE(image.pixels == before.pixels);
    }
}

#ifndef _WIN32  // getrusage
// A chunk's length is the file's word: a small file whose text chunk claims
// 1.9 GB must not have that memory taken. Read in a child, whose peak
// memory is measured.
TEST_F(ImageFiles, AChunkClaimingGigabytesTakesNoMemory)
{
    const std::string validPath = Path("valid.png");
    std::string error;
    ASSERT_TRUE(SavePng(validPath.c_str(), RandomImage(4, 4, 5), error)) << error;
    Bytes bytes = ReadBytes(validPath);
    bytes.resize(Chunks(bytes)[0].offset + 25);  // signature and header
    const Bytes text = {0x72, 0x00, 0x00, 0x25, 't', 'E', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'};
    bytes.insert(bytes.end(), text.begin(), text.end());
    const std::string path = Path("claims.png");
    WriteBytes(path, bytes);

    const testing_support::ChildResult r = testing_support::RunInChild([&](int sideFd) {
        rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        CImage image;
        std::string childError;
        const bool loaded = LoadPng(path.c_str(), image, childError);
        getrusage(RUSAGE_SELF, &after);
        const std::string report = std::to_string(loaded) + " " +
                                   std::to_string(after.ru_maxrss - before.ru_maxrss) + "\n" + childError;
        (void)!write(sideFd, report.data(), report.size());
    });
    ASSERT_TRUE(r.exited) << r.err;
    int loaded = -1;
    long grownKb = -1;
    ASSERT_EQ(std::sscanf(r.side.c_str(), "%d %ld", &loaded, &grownKb), 2) << r.side;
    EXPECT_EQ(loaded, 0);
    EXPECT_LT(grownKb, 64 * 1024) << "peak memory grew by " << grownKb << " KB";
    EXPECT_NE(r.side.find(path + ": truncated"), std::string::npos) << r.side;
}
#endif

TEST_F(ImageFiles, PathsThatAreNoReadableFileGiveOneClearLine)
{
    struct PathCase {
        std::string label;
        std::string path;
        std::string cause;
    };
    std::vector<PathCase> cases = {
        {"a directory", dir.string(), "is a directory"},
        {"a missing file", Path("missing.png"), "No such file or directory"},
        {"in a missing folder", Path("nowhere/missing.png"), "No such file or directory"},
#ifdef _WIN32
        // Windows does not tell this apart from a missing folder.
        {"a file inside a file", Path("valid.png/inner.png"), "No such file or directory"},
        {"a device", "NUL", "not a regular file"},
    };
    std::string error;
    ASSERT_TRUE(SavePng(Path("valid.png").c_str(), RandomImage(3, 3, 1), error)) << error;
#else
        {"a file inside a file", Path("valid.png/inner.png"), "Not a directory"},
        {"a FIFO, with no writer to wait for", Path("fifo.png"), "not a regular file"},
        {"a device", "/dev/zero", "not a regular file"},
    };
    ASSERT_EQ(mkfifo(Path("fifo.png").c_str(), 0600), 0);
    std::string error;
    ASSERT_TRUE(SavePng(Path("valid.png").c_str(), RandomImage(3, 3, 1), error)) << error;
    const std::string locked = Path("locked.png");
    ASSERT_TRUE(SavePng(locked.c_str(), RandomImage(3, 3, 2), error)) << error;
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    if (geteuid() != 0) {
        cases.push_back({"a file without read permission", locked, "Permission denied"});
    } else {
        std::printf("[ NOTE     ] running as root, who may read any file: no case for a file without read permission\n");
    }
#endif

    const CImage before = RandomImage(2, 3, 7);
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.label);
        CImage image = before;
        error.clear();
        EXPECT_FALSE(LoadPng(c.path.c_str(), image, error));
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_TRUE(image.width == before.width && image.height == before.height && image.pixels == before.pixels);
    }

    // Control characters in a name do not break the line.
    CImage image;
    EXPECT_FALSE(LoadPng(Path("two\nlines.png").c_str(), image, error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find("two?lines.png: "), std::string::npos) << error;
}

// ---------------------------------------------------------------------------
// Failed saves: false and one line, no new file, nothing left behind, an
// earlier file at the path untouched.

TEST_F(ImageFiles, FailedSavesLeaveNoFileAndTheEarlierOneUntouched)
{
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const std::string path = Path("page.png");
    WriteBytes(path, earlier);
    fs::create_directory(dir / "folder");
    const CImage good = RandomImage(5, 4, 3);
    CImage shortOne = good;
    shortOne.pixels.pop_back();
    CImage longOne = good;
    longOne.pixels.push_back(CColor{});
    const CImage empty;
    const CImage tooWide{kImageMaxSide + 1, 1, std::vector<CColor>(kImageMaxSide + 1)};
    const CImage tooMany{8192, 8193, {}};

    struct SaveCase {
        std::string label;
        std::string path;
        const CImage& image;
        std::string cause;
    };
    const SaveCase cases[] = {
        {"a missing folder", Path("nowhere/page.png"), good, "No such file or directory"},
        {"a path that is a directory", Path("folder"), good, "Is a directory"},
#ifdef _WIN32
        {"a file inside a file", Path("page.png/inner.png"), good, "No such file or directory"},
#else
        {"a file inside a file", Path("page.png/inner.png"), good, "Not a directory"},
#endif
        {"fewer pixels than the size", path, shortOne, "holds 19 pixels, not 5 x 4 = 20"},
        {"more pixels than the size", path, longOne, "holds 21 pixels, not 5 x 4 = 20"},
        {"no pixels", path, empty, "no pixels (0 x 0 pixels)"},
        {"too wide", path, tooWide, "too large: 16385 x 1 pixels"},
        {"too many pixels", path, tooMany, "too large: 8192 x 8193 pixels"},
    };
    const std::set<std::string> entries = Entries(dir);
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_FALSE(SavePng(c.path.c_str(), c.image, error));
        EXPECT_EQ(error.rfind(c.path + ": cannot save: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(Entries(dir), entries);
        EXPECT_TRUE(fs::is_directory(dir / "folder"));
        EXPECT_TRUE(fs::is_empty(dir / "folder"));
        EXPECT_EQ(ReadBytes(path), earlier);
    }
}

#ifdef _WIN32
// A file that another handle holds open, without leave to delete it, may
// not be replaced: the temporary file beside it is written, the replacing
// fails, and the temporary file is removed again.
TEST_F(ImageFiles, SavingOverAFileHeldOpenFails)
{
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const std::string path = Path("page.png");
    WriteBytes(path, earlier);
    const std::set<std::string> entries = Entries(dir);
    std::FILE* held = std::fopen(path.c_str(), "rb");
    ASSERT_NE(held, nullptr);
    std::string error;
    EXPECT_FALSE(SavePng(path.c_str(), RandomImage(5, 4, 3), error));
    std::fclose(held);
    EXPECT_EQ(error.rfind(path + ": cannot save: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(Entries(dir), entries);
    EXPECT_EQ(ReadBytes(path), earlier);
}
#else
// No permission to write in the folder. Root may write anywhere in an
// ordinary folder, so as root the case uses /sys, where nobody may create
// a file.
TEST_F(ImageFiles, SavingWhereWritingIsNotAllowedFails)
{
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    std::string path = Path("page.png");
    WriteBytes(path, earlier);
    if (geteuid() == 0) {
        std::printf("[ NOTE     ] running as root, who may write in any folder: saving into /sys instead\n");
        path = "/sys/lumorb-image-test.png";
        ASSERT_FALSE(fs::exists(path));
    } else {
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    }
    const std::set<std::string> entries = Entries(dir);
    std::string error;
    EXPECT_FALSE(SavePng(path.c_str(), RandomImage(5, 4, 3), error));
    EXPECT_EQ(error.rfind(path + ": cannot save: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(geteuid() == 0 && fs::exists(path));
    EXPECT_EQ(Entries(dir), entries);
    EXPECT_EQ(ReadBytes(Path("page.png")), earlier);
}
#endif

#ifdef __linux__
// Saves killed with SIGKILL at random moments, over an earlier file and
// where there is none: path holds the earlier file or the new one, whole,
// and the folder nothing else. The new file has no name until it is
// complete, so a kill at any moment but in the instant between the link
// to its short name and the rename over path (microseconds of a save that
// takes tens of milliseconds) leaves nothing behind.
TEST_F(ImageFiles, ASaveKilledAtAnyMomentLeavesTheEarlierOrTheNewFileAndNothingElse)
{
    const int probe = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files (" << std::strerror(errno) << ")";
    close(probe);
    using Clock = std::chrono::steady_clock;
    // Large enough that a save takes long next to the fork and the sleep's
    // precision; random pixels, so that it compresses little.
    const CImage images[2] = {RandomImage(512, 512, 31), RandomImage(512, 512, 32)};
    const std::string path = Path("page.png");
    std::string error;
    // The quicker of two saves: the first one pays for warming up.
    auto saveTime = std::chrono::microseconds::max();
    for (int i = 0; i < 2; ++i) {
        const Clock::time_point before = Clock::now();
        ASSERT_TRUE(SavePng(path.c_str(), images[0], error)) << error;
        saveTime = std::min(saveTime, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before));
    }
    std::printf("[ NOTE     ] one save takes %lld us\n", static_cast<long long>(saveTime.count()));

    std::mt19937 rng(17);
    std::uniform_int_distribution<int64_t> moment(0, saveTime.count());
    int current = 0;  // which image path holds; -1: none
    int rounds = 0, killed = 0;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
    while (rounds < 12 || (rounds < 200 && Clock::now() < end)) {
        SCOPED_TRACE(testing::Message() << "round " << rounds);
        if (rounds % 4 == 3) {
            fs::remove(path);
            current = -1;
        }
        const int next = rounds % 2 == 0 ? 1 : 0;
        const int outcome = KillWhileRunning(
            [&] {
                std::string childError;
                SavePng(path.c_str(), images[next], childError);
            },
            std::chrono::microseconds(moment(rng)));
        ASSERT_GE(outcome, 0) << "the saving child could not be run";
        killed += outcome;
        ++rounds;

        std::set<std::string> entries = Entries(dir);
        for (const fs::path& whole : TakeShortNames(dir, entries)) {
            ASSERT_NE(current, -1) << "a short name where no file was replaced";
            CImage linked;
            ASSERT_TRUE(LoadPng(whole.string().c_str(), linked, error)) << error;
            ASSERT_TRUE(linked.pixels == images[next].pixels) << whole << " is not the whole new file";
            fs::remove(whole);
        }
        if (entries.empty()) {
            ASSERT_EQ(current, -1) << "the earlier file went";
            continue;
        }
        ASSERT_EQ(entries, std::set<std::string>{"page.png"});
        CImage loaded;
        ASSERT_TRUE(LoadPng(path.c_str(), loaded, error)) << error;
        if (loaded.pixels == images[next].pixels) {
            current = next;
        } else {
            ASSERT_NE(current, -1) << "a file that is neither";
            ASSERT_TRUE(loaded.pixels == images[current].pixels) << "a file that is neither";
        }
    }
    std::printf("[ NOTE     ] %d of %d saves killed\n", killed, rounds);
    // Kills land inside saves, or the test shows nothing.
    EXPECT_GE(killed, rounds / 3);
}
#endif

#ifndef _WIN32  // Windows has no file size limit to set
// A write that fails half way, as on a full disk: here the file size limit
// stops it after a few hundred bytes, in a child process.
TEST_F(ImageFiles, AWriteThatFailsHalfWayLeavesNoFileAndTheEarlierOneUntouched)
{
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    const std::string path = Path("page.png");
    WriteBytes(path, earlier);
    const std::set<std::string> entries = Entries(dir);
    const testing_support::ChildResult r = testing_support::RunInChild([&](int sideFd) {
        std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        const rlimit limit{300, 300};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool saved = SavePng(path.c_str(), RandomImage(64, 64, 4), error);
        const std::string report = (saved ? "saved\n" : "failed\n") + error;
        (void)!write(sideFd, report.data(), report.size());
    });
    ASSERT_TRUE(r.exited) << r.err;
    const std::string error = r.side.substr(r.side.find('\n') + 1);
    EXPECT_EQ(r.side.substr(0, r.side.find('\n')), "failed");
    EXPECT_EQ(error.rfind(path + ": cannot save: ", 0), 0u) << error;
    EXPECT_NE(error.find("File too large"), std::string::npos) << error;
    EXPECT_EQ(Entries(dir), entries);
    EXPECT_EQ(ReadBytes(path), earlier);
}
#endif

}  // namespace
