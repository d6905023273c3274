#include "FakeSdl.h"
#include "GifReader.h"
#include "TempDir.h"
#include "platform/CScreen.h"
#include "platform/Recording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The stand-in's counter runs at 10 MHz: 10 ticks a microsecond.
constexpr uint64_t kTicksPerMs = 10000;

class RecordingTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake::Reset();
        screen = CScreen{};
        fake::state().clock = 123 * kTicksPerMs;
        dir = MakeTempDir("lumorb-recording-test");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        std::string error;
        if (IsRecording()) StopRecording(error);
        delete[] screen.pixels;
        screen = CScreen{};
        fake::Reset();
        fs::remove_all(dir);
    }
    // Fills the screen with picture p's pixels and presents it ms later.
    static std::vector<uint32_t> PresentPicture(uint32_t p, uint64_t ms)
    {
        std::vector<uint32_t> rgb;
        for (int32_t i = 0; i < screen.width * screen.height; ++i) {
            screen.pixels[i] = CColor(uint8_t(p * 40 + uint32_t(i)), uint8_t(i * 3), uint8_t(p), uint8_t(i));
            rgb.push_back(screen.pixels[i].packed & 0x00FFFFFFu);
        }
        *fake::state().clock += ms * kTicksPerMs;
        screen.Present();
        return rgb;
    }
    fs::path dir;
};

// Each Present adds the buffer it showed, timed by the performance counter;
// StopRecording's time ends the last frame. After Stop, Present adds
// nothing and the file stays as written.
TEST_F(RecordingTest, PresentedFramesAreRecordedWithTheCountersTimes)
{
    screen.Init("t", 6, 4);
    screen.CreateBuffer();
    const std::string path = (dir / "clip.gif").string();
    std::string error;
    ASSERT_TRUE(StartRecording(path.c_str(), error)) << error;
    EXPECT_TRUE(IsRecording());
    std::vector<std::vector<uint32_t>> shown;
    shown.push_back(PresentPicture(0, 20));  // the first frame's time is the origin
    shown.push_back(PresentPicture(1, 50));
    shown.push_back(PresentPicture(2, 33));
    *fake::state().clock += 70 * kTicksPerMs;
    ASSERT_TRUE(StopRecording(error)) << error;
    EXPECT_FALSE(IsRecording());
    PresentPicture(3, 10);

    const GifContents gif = ReadGif(path);
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.width, 6);
    EXPECT_EQ(gif.height, 4);
    ASSERT_EQ(gif.frames.size(), 3u);
    const std::vector<int> delays = {5, 3, 7};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gif.frames[i].rgb, shown[i]);
        EXPECT_EQ(gif.frames[i].delay, delays[i]);
    }
}

// Refused: without a buffer, a second start, a stop with nothing running;
// each one line, nothing changed.
TEST_F(RecordingTest, RefusedCallsSayWhy)
{
    const std::string path = (dir / "clip.gif").string();
    std::string error;
    screen.Init("t", 6, 4);
    EXPECT_FALSE(StartRecording(path.c_str(), error));
    EXPECT_EQ(error, path + ": cannot record: the screen has no buffer");
    EXPECT_FALSE(IsRecording());
    EXPECT_EQ(screen.onPresent, nullptr);

    screen.CreateBuffer();
    ASSERT_TRUE(StartRecording(path.c_str(), error)) << error;
    EXPECT_FALSE(StartRecording(path.c_str(), error));
    EXPECT_EQ(error, path + ": cannot record: a recording to " + path + " is running");
    PresentPicture(0, 10);
    ASSERT_TRUE(StopRecording(error)) << error;
    EXPECT_EQ(ReadGif(path).frames.size(), 1u);
    EXPECT_FALSE(StopRecording(error));
    EXPECT_EQ(error, "StopRecording: no recording is running");
}

}  // namespace
