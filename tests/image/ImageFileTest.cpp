// LoadImageFile and LoadImageFrames on real SDL2 and SDL2_image: real test
// images from Debian's source packages of the codecs against independent
// decoders (image_references.sh), PNG through LoadPng's path, and damaged
// files refused with one line and nothing changed.

#include "TempDir.h"
#include "draw/CImage.h"
#include "image/ImageFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

const fs::path kReferences = LUMORB_IMAGE_REFERENCES;

Bytes ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A reference file: "WIDTH HEIGHT FRAMES DELAY..." then RGBA bytes.
std::vector<CImageFrame> ReadReference(const fs::path& path)
{
    const Bytes bytes = ReadBytes(path);
    const auto newline = std::find(bytes.begin(), bytes.end(), uint8_t('\n'));
    std::istringstream header(std::string(bytes.begin(), newline));
    int32_t width = 0, height = 0, count = 0;
    header >> width >> height >> count;
    std::vector<CImageFrame> frames(size_t(std::max(count, 0)));
    const uint8_t* rgba = newline == bytes.end() ? nullptr : &*newline + 1;
    const size_t framePixels = size_t(width) * size_t(height);
    if (rgba == nullptr || size_t(bytes.end() - newline - 1) != frames.size() * framePixels * 4) return {};
    for (auto& frame : frames) {
        header >> frame.delayMs;
        frame.image.width = width;
        frame.image.height = height;
        frame.image.pixels.resize(framePixels);
        for (auto& pixel : frame.image.pixels) {
            pixel = CColor(rgba[0], rgba[1], rgba[2], rgba[3]);
            rgba += 4;
        }
    }
    return frames;
}

// Where two pictures differ: none (""), or their sizes, or the count of
// pixels apart, the largest channel difference and the first such pixel.
struct Difference {
    int64_t pixels = 0;
    int largest = 0;
    std::string text;
};

// With transparentBlack, a pixel that the reference has fully
// transparent must be (0, 0, 0, 0), whatever the reference's colour there.
Difference Compare(const CImage& got, const CImage& want, bool transparentBlack = false)
{
    Difference d;
    if (got.width != want.width || got.height != want.height || got.pixels.size() != want.pixels.size()) {
        d.pixels = -1;
        d.text = std::to_string(got.width) + " x " + std::to_string(got.height) + ", not " +
                 std::to_string(want.width) + " x " + std::to_string(want.height);
        return d;
    }
    for (size_t i = 0; i < got.pixels.size(); ++i) {
        const CColor a = got.pixels[i];
        const CColor b = transparentBlack && want.pixels[i].A() == 0 ? CColor(0u) : want.pixels[i];
        if (a == b) continue;
        const int channel = std::max({std::abs(a.R() - b.R()), std::abs(a.G() - b.G()), std::abs(a.B() - b.B()),
                                      std::abs(a.A() - b.A())});
        if (d.pixels++ == 0) {
            char text[128];
            std::snprintf(text, sizeof text, "first at (%d, %d): %08X, not %08X", int(i % size_t(got.width)),
                          int(i / size_t(got.width)), unsigned(a.packed), unsigned(b.packed));
            d.text = text;
        }
        d.largest = std::max(d.largest, channel);
    }
    if (d.pixels > 0) d.text = std::to_string(d.pixels) + " pixels differ, " + d.text;
    return d;
}

struct Case {
    std::string file, kind, reference;
};

std::vector<Case> Cases()
{
    std::ifstream in(kReferences / "cases");
    std::vector<Case> cases;
    Case c;
    while (in >> c.file >> c.kind >> c.reference) cases.push_back(c);
    return cases;
}

// Each real test image as the independent decoder reads it: exactly, but
// for JPEG where SDL2_image's decoder is stb_image (the web and Windows
// builds), which rounds otherwise than libjpeg-turbo: there within 3 in a
// channel at any pixel (stb's IDCT and upsampling differ slightly), and
// an arithmetic-coded JPEG, which stb_image does not read, refused with
// a line that says so.
TEST(ImageFileReferences, RealTestImagesMatchAnIndependentDecoder)
{
    const std::vector<Case> cases = Cases();
    ASSERT_GE(cases.size(), 20u) << "no cases in " << kReferences;
    size_t frameCases = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " (" + c.kind + ")");
        const std::vector<CImageFrame> want = ReadReference(kReferences / c.reference);
        ASSERT_FALSE(want.empty()) << "bad reference " << c.reference;
        const std::string path = (kReferences / c.file).string();
        std::string error;
        if (c.kind == "frames") {
            ++frameCases;
            std::vector<CImageFrame> got;
            ASSERT_TRUE(LoadImageFrames(path.c_str(), got, error)) << error;
            ASSERT_EQ(got.size(), want.size());
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].delayMs, want[i].delayMs) << "frame " << i;
                EXPECT_EQ(Compare(got[i].image, want[i].image, true).text, "") << "frame " << i;
            }
            continue;
        }
        CImage got;
#ifdef LUMORB_IMAGE_JPEG_STB
        if (c.kind == "jpeg-arithmetic") {
            EXPECT_FALSE(LoadImageFile(path.c_str(), got, error));
            EXPECT_NE(error.find("coded otherwise than baseline or progressive Huffman"), std::string::npos) << error;
            continue;
        }
#endif
        ASSERT_TRUE(LoadImageFile(path.c_str(), got, error)) << error;
        // Pillow keeps a GIF's palette colour where it is transparent.
        const bool gif = c.file.size() > 4 && c.file.compare(c.file.size() - 4, 4, ".gif") == 0;
        const Difference d = Compare(got, want[0].image, gif);
#ifdef LUMORB_IMAGE_JPEG_STB
        if (c.kind == "jpeg") {
            EXPECT_GE(d.pixels, 0) << d.text;
            EXPECT_LE(d.largest, 3) << d.text;
            continue;
        }
#endif
        EXPECT_EQ(d.text, "");
    }
    EXPECT_GE(frameCases, 2u);
}

// A fresh directory per test, removed afterwards.
class ImageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir("lumorb-image-file");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    fs::path dir;
};

// A PNG goes through LoadPng's decoder: the same picture, and the same
// error line for a damaged one.
TEST_F(ImageFileTest, PngFilesAreReadAsLoadPngReadsThem)
{
    const std::string good = (kReferences / "sample.png").string();
    CImage viaPng, viaFile;
    std::string error;
    ASSERT_TRUE(LoadPng(good.c_str(), viaPng, error)) << error;
    ASSERT_TRUE(LoadImageFile(good.c_str(), viaFile, error)) << error;
    EXPECT_EQ(Compare(viaFile, viaPng).text, "");
    std::vector<CImageFrame> frames;
    ASSERT_TRUE(LoadImageFrames(good.c_str(), frames, error)) << error;
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].delayMs, 0);
    EXPECT_EQ(Compare(frames[0].image, viaPng).text, "");

    Bytes png = ReadBytes(good);
    png.resize(png.size() / 2);
    const std::string cut = Path("cut.png");
    WriteBytes(cut, png);
    std::string pngError, fileError;
    EXPECT_FALSE(LoadPng(cut.c_str(), viaPng, pngError));
    EXPECT_FALSE(LoadImageFile(cut.c_str(), viaFile, fileError));
    EXPECT_EQ(fileError, pngError);
    EXPECT_NE(fileError.find("truncated"), std::string::npos) << fileError;
}

// Expects path to be refused: false, one line naming the file and holding
// cause, and neither the image nor the frames touched.
void ExpectRefused(const std::string& path, const std::string& cause)
{
    const CColor mark{0x12345678u};
    CImage image{1, 1, {mark}};
    std::string error;
    EXPECT_FALSE(LoadImageFile(path.c_str(), image, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find(cause), std::string::npos) << error;
    EXPECT_TRUE(image.width == 1 && image.height == 1 && image.pixels == std::vector<CColor>{mark});

    std::vector<CImageFrame> frames(2);
    frames[1].delayMs = 7;
    std::string framesError;
    EXPECT_FALSE(LoadImageFrames(path.c_str(), frames, framesError));
    EXPECT_EQ(framesError, error);
    EXPECT_TRUE(frames.size() == 2 && frames[0].image.pixels.empty() && frames[1].delayMs == 7);
}

// Every format's real files cut short, at every length through the
// headers and at spread points through the data: refused as truncated,
// corrupt (where what is left reads as another kind of damage) or, while
// the signature is incomplete, in no format read here.
TEST_F(ImageFileTest, FilesCutShortAreRefused)
{
    const char* files[] = {"sample.bmp", "palette.bmp", "sample.tga", "made-plain.tga", "made-palette-rle.tga",
                           "sample.qoi", "sample.webp", "test.webp",
                           "testorig.jpg", "testimgint.jpg", "palette.gif", "fire.gif", "welcome2.gif"};
    const std::string tgaFooter("TRUEVISION-XFILE.\0", 18);
    for (const char* name : files) {
        const Bytes whole = ReadBytes(kReferences / name);
        ASSERT_GT(whole.size(), 100u) << name;
        // A TGA's optional 26-byte footer (TGA 2.0) may go: the picture
        // ends before it.
        size_t end = whole.size();
        if (std::string(whole.end() - 18, whole.end()) == tgaFooter) end -= 26;
        std::vector<size_t> cuts;
        for (size_t n = 1; n <= 64; ++n) cuts.push_back(n);
        for (size_t k = 1; k < 16; ++k) cuts.push_back(end * k / 16);
        cuts.push_back(end - 1);
        for (const size_t n : cuts) {
            SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(n) + " bytes");
            const std::string path = Path(std::string("cut-") + name);
            WriteBytes(path, Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n)));
            ExpectRefused(path, "");
            CImage image;
            std::string error;
            LoadImageFile(path.c_str(), image, error);
            EXPECT_TRUE(error.find(": truncated ") != std::string::npos ||
                        error.find(": corrupt ") != std::string::npos ||
                        error.find(": not an image in a format read here") != std::string::npos)
                << error;
        }
    }
}

// Sizes over the limits are refused from the headers, whatever the
// decoder would do; other damage and files in no format read here give
// their own causes.
TEST_F(ImageFileTest, DamagedAndUnknownFilesAreRefusedWithTheirCause)
{
    struct Damage {
        const char* name;
        const char* source;
        size_t at;                 // where bytes are replaced
        std::vector<uint8_t> put;  // the replacement
        const char* cause;
    };
    const Damage cases[] = {
        // BMP width 20000 (little-endian at 18).
        {"wide.bmp", "sample.bmp", 18, {0x20, 0x4E, 0, 0}, "too large: 20000 x 42 pixels"},
        // BMP height -9000 (rows top down), width 9000: over 2^26 in all.
        {"tall.bmp", "sample.bmp", 18, {0x28, 0x23, 0, 0, 0xD8, 0xDC, 0xFF, 0xFF}, "too large: 9000 x 9000"},
        // QOI 16385 wide (big-endian at 4).
        {"wide.qoi", "sample.qoi", 4, {0, 0, 0x40, 0x01}, "too large: 16385 x 42"},
        // TGA 65535 x 65535.
        {"huge.tga", "sample.tga", 12, {0xFF, 0xFF, 0xFF, 0xFF}, "too large: 65535 x 65535"},
        // TGA with 7 bits a pixel.
        {"bits.tga", "sample.tga", 16, {7}, "corrupt TGA: 7 bits a pixel"},
        // GIF with a block of an unknown kind where the first image starts.
        {"block.gif", "treescap.gif", 0, {}, "corrupt GIF: an unknown block"},
        // JPEG whose first marker after the start is not one.
        {"marker.jpg", "testorig.jpg", 3, {0x01}, "corrupt JPEG: no marker"},
        // WebP with its image chunk renamed.
        {"chunk.webp", "sample.webp", 12, {'V', 'P', '9', ' '}, "corrupt WebP: no image chunk"},
        // Text: no signature and no TGA header.
        {"text.png", "", 0, {}, "not an image in a format read here"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes;
        if (*c.source) bytes = ReadBytes(kReferences / c.source);
        if (std::string(c.name) == "text.png") {
            const std::string text = "this is a note, not a picture\n";
            bytes.assign(text.begin(), text.end());
        } else if (std::string(c.name) == "block.gif") {
            // Header 13 bytes, then the global colour table; the next
            // block's first byte becomes 0x99.
            const size_t table = bytes[10] & 0x80 ? size_t(3) << ((bytes[10] & 7) + 1) : 0;
            size_t at = 13 + table;
            while (bytes[at] == 0x21) {  // skip extensions
                at += 2;
                while (bytes[at] != 0) at += size_t(bytes[at]) + 1;
                ++at;
            }
            bytes[at] = 0x99;
        } else {
            std::copy(c.put.begin(), c.put.end(), bytes.begin() + std::ptrdiff_t(c.at));
        }
        const std::string path = Path(c.name);
        WriteBytes(path, bytes);
        ExpectRefused(path, c.cause);
    }
    // GIFs of frames each within the limits, with no pixel data: five of
    // 4096 x 4096 are over 2^26 pixels in all, whether the first is that
    // large or 1 x 1 (SDL2_image holds every frame at its own size).
    for (const int first : {4096, 1}) {
        SCOPED_TRACE("first frame " + std::to_string(first));
        Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x00, 0x10, 0x00, 0x10, 0, 0, 0};
        for (int i = 0; i < 5; ++i) {
            const int side = i == 0 ? first : 4096;
            const uint8_t lo = uint8_t(side & 0xFF), hi = uint8_t(side >> 8);
            gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, lo, hi, lo, hi, 0, 2, 0});
        }
        gif.push_back(0x3B);
        WriteBytes(Path("frames.gif"), gif);
        ExpectRefused(Path("frames.gif"), "too large: 5 frames");
    }
    // The file errors are LoadPng's.
    ExpectRefused(Path("missing.gif"), "cannot open");
    WriteBytes(Path("empty.jpg"), {});
    ExpectRefused(Path("empty.jpg"), "empty");
    ExpectRefused(dir.string(), "is a directory");
}

// LoadImageFrames on a file that is no animation: the picture
// LoadImageFile gives, as one frame with no delay.
TEST_F(ImageFileTest, StillPicturesAreOneFrame)
{
    for (const char* name : {"treescap.gif", "sample.tga", "testorig.jpg", "sample.qoi"}) {
        SCOPED_TRACE(name);
        const std::string path = (kReferences / name).string();
        CImage image;
        std::vector<CImageFrame> frames;
        std::string error;
        ASSERT_TRUE(LoadImageFile(path.c_str(), image, error)) << error;
        ASSERT_TRUE(LoadImageFrames(path.c_str(), frames, error)) << error;
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].delayMs, 0);
        EXPECT_EQ(Compare(frames[0].image, image).text, "");
    }
}

}  // namespace
