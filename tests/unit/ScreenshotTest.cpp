// Screenshots (save/Screenshot.h): the buffer of a screen on the stand-in
// for SDL2 saved as numbered PNG files, read back.

#include "FakeSdl.h"
#include "TempDir.h"
#include "platform/CScreen.h"
#include "save/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs SaveScreenshot against a real temporary directory and checks the file name, the pixels and
// the error text. Each test starts with an empty directory, a fresh global screen and a reset SDL2
// fake, and gives the screen a size and a buffer before it expects a save to work. Successful
// saves go through Shot(), which returns the bare file name; refusals call SaveScreenshot
// directly.
class ScreenshotTest : public ::testing::Test {
protected:
    fs::path dir;
    CSaveFolder folder;
    std::string path, error;

    void SetUp() override
    {
        fake::Reset();
        screen = CScreen{};
        dir = MakeTempDir("lumorb-shots");
        ASSERT_FALSE(dir.empty());
        // Appending an empty component leaves a trailing separator, so the folder path ends in a
        // slash.
        folder.path = (dir / "").string();
    }
    void TearDown() override
    {
        // Destroyed before the second reset, so whatever this call records in the fake is wiped
        // too.
        screen.Destroy();
        fake::Reset();
        fs::remove_all(dir);
    }
    // Writes exactly one byte; a later size check of 1 relies on it to show that the file was not
    // replaced.
    void Touch(const std::string& name) { std::ofstream(dir / name) << "x"; }
    std::string Shot()
    {
        // Cleared so that a name left by an earlier shot cannot pass for the new one.
        path.clear();
        EXPECT_TRUE(SaveScreenshot(folder, screen, path, error)) << error;
        return fs::path(path).filename().string();
    }
};

TEST_F(ScreenshotTest, SavesTheBufferAsPresentedOpaqueAndReadsBackPixelForPixel)
{
    screen.Init("t", 5, 3);
    screen.CreateBuffer();
    // Alpha runs 0, 60, 120, 180, 240 across a row and is never 255, so opaque pixels in the file
    // can only come from saving.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            screen.SetPixel(x, y, CColor{uint8_t(40 * x), uint8_t(90 * y), uint8_t(7 + x * y), uint8_t(60 * x)});
    screen.Present();
    // Drops the calls made by setup and Present, leaving only those made during the shot.
    fake::state().calls.clear();
    EXPECT_EQ(Shot(), "screenshot-0001.png");
    EXPECT_TRUE(fake::Names().empty()) << "an SDL2 call";
    EXPECT_EQ(path, folder.File("screenshot-0001.png"));
    CImage image;
    ASSERT_TRUE(LoadImageFile(path.c_str(), image, error)) << error;
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            const CColor p = image.pixels[size_t(y * 5 + x)];
            EXPECT_EQ(p.packed, CColor(uint8_t(40 * x), uint8_t(90 * y), uint8_t(7 + x * y), 255).packed)
                << x << ", " << y;
        }
    // The buffer itself is left as it was.
    EXPECT_EQ(screen.GetPixel(1, 0).A(), 60);
}

TEST_F(ScreenshotTest, TakesOneMoreThanTheLargestNumberAndNeverReplacesAFile)
{
    screen.Init("t", 2, 2);
    screen.CreateBuffer();
    struct Case {
        std::vector<std::string> present;
        const char* next;
    };
    // Gaps are not filled: 41 and 7 give 42. Four digits are a minimum width, so 9999 is followed
    // by 10000.
    const Case cases[] = {
        {{}, "screenshot-0001.png"},
        {{"screenshot-0001.png"}, "screenshot-0002.png"},
        {{"screenshot-0041.png", "screenshot-0007.png"}, "screenshot-0042.png"},
        {{"screenshot-9.png", "screenshot-00012.png"}, "screenshot-0013.png"},  // any leading zeros count
        {{"screenshot-9999.png"}, "screenshot-10000.png"},
        // Names that are not screenshot-<digits>.png do not count.
        {{"screenshot-.png", "screenshot-12a.png", "screenshot-77.png.txt", "Screenshot-0500.png", "shot-0300.png"},
         "screenshot-0001.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
        for (const std::string& name : c.present) Touch(name);
        EXPECT_EQ(Shot(), c.next);
        // Every file there before is as it was.
        for (const std::string& name : c.present) EXPECT_EQ(fs::file_size(dir / name), 1u) << name;
    }
    // Shot after shot.
    for (const auto& entry : fs::directory_iterator(dir)) fs::remove(entry.path());
    // The same folder object starts at 1 again once emptied, so the number follows the files
    // present, not a remembered count.
    EXPECT_EQ(Shot(), "screenshot-0001.png");
    EXPECT_EQ(Shot(), "screenshot-0002.png");
    EXPECT_EQ(Shot(), "screenshot-0003.png");

    // The last number taken: no more.
    Touch("screenshot-999999999.png");
    // A marker value, to show that a refused save leaves the caller's path alone.
    path = "unchanged";
    EXPECT_FALSE(SaveScreenshot(folder, screen, path, error));
    EXPECT_NE(error.find("no number left"), std::string::npos) << error;
    EXPECT_EQ(path, "unchanged");
}

TEST_F(ScreenshotTest, RefusesAScreenWithoutBufferAFolderNotOpenOrGone)
{
    path = "unchanged";
    EXPECT_FALSE(SaveScreenshot(folder, screen, path, error));
    EXPECT_EQ(error, "screenshot: the screen has no buffer");
    screen.Init("t", 4, 4);
    screen.CreateBuffer();
    EXPECT_FALSE(SaveScreenshot(CSaveFolder{}, screen, path, error));
    EXPECT_EQ(error, "screenshot: the save folder is not open");
    CSaveFolder gone;
    gone.path = (dir / "gone" / "").string();
    EXPECT_FALSE(SaveScreenshot(gone, screen, path, error));
    EXPECT_NE(error.find("cannot list the folder"), std::string::npos) << error;
    EXPECT_EQ(path, "unchanged");
    // The refusals left no partial file and did not create the absent subfolder.
    EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
