#include "record/CGifRecorder.h"

#include "GifReader.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#ifdef __linux__
#include "KillChild.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <thread>
#endif

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<char>;

Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Pixels of w x h from a seed: a xorshift stream, masked to colours bits
// bits per channel, alpha random too (the recorder ignores it).
std::vector<CColor> Noise(int32_t w, int32_t h, uint32_t seed, uint32_t mask = 0xFFFFFFFFu)
{
    std::vector<CColor> out(size_t(w) * size_t(h));
    uint32_t s = seed * 2654435761u + 1;
    for (CColor& c : out) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        c = CColor(s & mask);
    }
    return out;
}

std::vector<uint32_t> Rgb(const std::vector<CColor>& pixels)
{
    std::vector<uint32_t> out;
    for (const CColor c : pixels) out.push_back(c.packed & 0x00FFFFFFu);
    return out;
}

class GifRecorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir = MakeTempDir("lumorb-gif-test");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
#ifdef __linux__
        chmod(dir.c_str(), 0755);
#endif
        fs::remove_all(dir);
    }
    std::string Path(const char* name) const { return (dir / name).string(); }
    std::set<std::string> Entries() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
        return out;
    }
    fs::path dir;
};

// Frames of at most 256 colours come back exactly, over an earlier file,
// which the new one replaces whole; each delay is the rounded start of the
// next frame less the rounded start of its own, counted from the first
// frame (halves up), the last one ending at Stop's time.
TEST_F(GifRecorderTest, FramesOfAtMost256ColoursComeBackExactlyWithTheirDelays)
{
    const int32_t w = 32, h = 16;  // 512 pixels: room for 256 colours and repeats
    std::vector<std::vector<CColor>> frames;
    frames.push_back(std::vector<CColor>(size_t(w * h), CColor(10, 20, 30, 255)));  // one colour
    std::vector<CColor> two(size_t(w * h), CColor(0, 0, 0, 255));
    for (size_t i = 0; i < two.size(); i += 3) two[i] = CColor(255, 255, 255, 0);
    frames.push_back(two);
    std::vector<CColor> all(size_t(w * h));  // 256 colours, each twice, apart
    for (size_t i = 0; i < all.size(); ++i) all[i] = CColor(uint8_t(i % 256), uint8_t(255 - i % 256), uint8_t(i * 7), 255);
    frames.push_back(all);
    frames.push_back(Noise(w, h, 4, 0xFF070303u));  // at most 8 x 4 x 4 colours, scattered
    // Times in microseconds and the expected delays: 0, 40 ms, 125 ms (12.5
    // hundredths rounds up to 13), 153.3 ms (15), Stop at 301 ms (30).
    const std::vector<int64_t> times = {0, 40000, 125000, 153300};
    const int64_t stop = 301000;
    const std::vector<int> delays = {4, 9, 2, 15};

    const std::string path = Path("clip.gif");
    WriteBytes(path, {'o', 'l', 'd'});
    CGifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(path.c_str(), w, h, error)) << error;
    EXPECT_EQ(ReadBytes(path), (Bytes{'o', 'l', 'd'})) << "the earlier file stays until Stop";
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_TRUE(recorder.AddFrame(frames[i].data(), times[i] + 1000000, error)) << error;  // any origin
    ASSERT_TRUE(recorder.Stop(stop + 1000000, error)) << error;
    EXPECT_FALSE(recorder.Recording());

    const GifContents gif = ReadGif(path);
    ASSERT_EQ(gif.error, "");
    EXPECT_EQ(gif.width, w);
    EXPECT_EQ(gif.height, h);
    ASSERT_EQ(gif.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gif.frames[i].rgb, Rgb(frames[i]));
        EXPECT_EQ(gif.frames[i].delay, delays[i]);
    }
    EXPECT_EQ(Entries(), std::set<std::string>{"clip.gif"});
}

// A frame of more than 256 colours is reduced by giflib's own
// GifQuantizeBuffer: the pixels read back are exactly those its colour
// table and indices give for the same frame.
TEST_F(GifRecorderTest, FramesOfMoreColoursAreThoseOfGiflibsQuantizer)
{
    const int32_t w = 320, h = 180;
    std::vector<CColor> frame(size_t(w * h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            frame[size_t(y * w + x)] = CColor(uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x + y) % 256), 255);

    std::vector<GifByteType> r, g, b, indices(frame.size());
    for (const CColor c : frame) {
        r.push_back(c.R());
        g.push_back(c.G());
        b.push_back(c.B());
    }
    GifColorType colors[256];
    int size = 256;
    ASSERT_EQ(GifQuantizeBuffer(unsigned(w), unsigned(h), &size, r.data(), g.data(), b.data(), indices.data(), colors),
              GIF_OK);
    std::vector<uint32_t> expected;
    for (const GifByteType i : indices)
        expected.push_back(uint32_t(colors[i].Red) << 16 | uint32_t(colors[i].Green) << 8 | colors[i].Blue);
    ASSERT_GT(std::set<uint32_t>(expected.begin(), expected.end()).size(), 100u) << "a real reduction";

    const std::string path = Path("wide.gif");
    CGifRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Start(path.c_str(), w, h, error)) << error;
    ASSERT_TRUE(recorder.AddFrame(frame.data(), 0, error)) << error;
    ASSERT_TRUE(recorder.Stop(50000, error)) << error;
    const GifContents gif = ReadGif(path);
    ASSERT_EQ(gif.error, "");
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].rgb, expected);
    EXPECT_EQ(gif.frames[0].delay, 5);
}

// Which frames are written, and for how long: frames under 2 hundredths
// give way to the next, equal frames only lengthen the one waiting, a clock
// that goes back counts as standing still, the last frame lasts at least
// 2 hundredths, and a delay past 65535 is the frame repeated.
TEST_F(GifRecorderTest, FramesAreMergedAndSplitByTheTimingRules)
{
    struct Shown {
        int picture;  // which of the pictures below
        int64_t time;
    };
    struct Case {
        const char* name;
        std::vector<Shown> shown;
        int64_t stop;
        std::vector<std::pair<int, int>> written;  // picture, delay
    };
    const std::vector<Case> cases = {
        // 60 frames a second: starts 0, 1.67, 3.33, 5, 6.67 and end 8.33
        // hundredths round to 0, 2, 3, 5, 7 and 8; picture 2 comes 1 after
        // picture 1 and takes its place.
        {"sixty a second", {{0, 0}, {1, 16667}, {2, 33333}, {3, 50000}, {4, 66667}}, 83333,
         {{0, 2}, {2, 3}, {3, 2}, {4, 2}}},
        {"an equal frame lengthens", {{0, 0}, {0, 50000}, {1, 100000}}, 200000, {{0, 10}, {1, 10}}},
        {"the clock goes back", {{0, 100000}, {1, 50000}, {2, 300000}}, 400000, {{1, 20}, {2, 10}}},
        {"stopped at once", {{0, 0}}, 0, {{0, 2}}},
        {"stopped before the frame", {{0, 500000}}, 100000, {{0, 2}}},
        {"longer than 65535", {{0, 0}, {1, 700000000}}, 700100000, {{0, 65535}, {0, 4465}, {1, 10}}},
    };
    const int32_t w = 4, h = 3;
    std::vector<std::vector<CColor>> pictures;
    for (uint32_t i = 0; i < 5; ++i) pictures.push_back(Noise(w, h, i + 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("timing.gif");
        CGifRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Start(path.c_str(), w, h, error)) << error;
        for (const Shown& s : c.shown)
            ASSERT_TRUE(recorder.AddFrame(pictures[size_t(s.picture)].data(), s.time, error)) << error;
        ASSERT_TRUE(recorder.Stop(c.stop, error)) << error;
        const GifContents gif = ReadGif(path);
        ASSERT_EQ(gif.error, "");
        ASSERT_EQ(gif.frames.size(), c.written.size());
        for (size_t i = 0; i < c.written.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(gif.frames[i].rgb, Rgb(pictures[size_t(c.written[i].first)]));
            EXPECT_EQ(gif.frames[i].delay, c.written[i].second);
        }
    }
}

// Calls that cannot start or go on fail with one line naming the file and
// change nothing: no file is made, an earlier one stays, and a running
// recording goes on.
TEST_F(GifRecorderTest, RefusedCallsChangeNothing)
{
    const std::string path = Path("clip.gif");
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    WriteBytes(path, earlier);
    struct Start {
        std::string path;
        int32_t w, h;
        const char* cause;
    };
    const std::vector<Start> starts = {
        {path, 0, 5, "cannot record: a GIF's sides are 1 to 65535 pixels, not 0 x 5"},
        {path, 5, 65536, "cannot record: a GIF's sides are 1 to 65535 pixels, not 5 x 65536"},
        {Path("missing/clip.gif"), 5, 5, "cannot record: No such file or directory"},
    };
    for (const Start& s : starts) {
        SCOPED_TRACE(s.cause);
        CGifRecorder recorder;
        std::string error;
        EXPECT_FALSE(recorder.Start(s.path.c_str(), s.w, s.h, error));
        EXPECT_EQ(error, s.path + ": " + s.cause);
        EXPECT_FALSE(recorder.Recording());
    }

    CGifRecorder recorder;
    std::string error;
    const std::vector<CColor> frame = Noise(5, 5, 1);
    EXPECT_FALSE(recorder.AddFrame(frame.data(), 0, error));
    EXPECT_EQ(error, "CGifRecorder: AddFrame without a recording");
    EXPECT_FALSE(recorder.Stop(0, error));
    EXPECT_EQ(error, "CGifRecorder: Stop without a recording");

    // No frame: Stop fails and writes nothing.
    ASSERT_TRUE(recorder.Start(path.c_str(), 5, 5, error)) << error;
    EXPECT_FALSE(recorder.Stop(0, error));
    EXPECT_EQ(error, path + ": recording abandoned: no frame was recorded");

    // A second Start while one runs leaves the first running.
    const std::string other = Path("other.gif");
    ASSERT_TRUE(recorder.Start(other.c_str(), 5, 5, error)) << error;
    EXPECT_FALSE(recorder.Start(path.c_str(), 5, 5, error));
    EXPECT_EQ(error, path + ": cannot record: a recording to " + other + " is running");
    ASSERT_TRUE(recorder.AddFrame(frame.data(), 0, error)) << error;
    ASSERT_TRUE(recorder.Stop(30000, error)) << error;
    EXPECT_EQ(ReadGif(other).frames.size(), 1u);

    // Abandoned: no file.
    ASSERT_TRUE(recorder.Start(Path("dropped.gif").c_str(), 5, 5, error)) << error;
    ASSERT_TRUE(recorder.AddFrame(frame.data(), 0, error)) << error;
    recorder.Abandon();
    EXPECT_FALSE(recorder.Recording());

    EXPECT_EQ(ReadBytes(path), earlier);
    EXPECT_EQ(Entries(), (std::set<std::string>{"clip.gif", "other.gif"}));
}

#ifdef __linux__
// A folder where nobody may write (as root, /sys): Start fails at once.
TEST_F(GifRecorderTest, RecordingWhereWritingIsNotAllowedFailsAtStart)
{
    std::string path = Path("clip.gif");
    if (geteuid() == 0) {
        std::printf("[ NOTE     ] running as root, who may write in any folder: recording into /sys instead\n");
        path = "/sys/lumorb-gif-test.gif";
    } else {
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    }
    CGifRecorder recorder;
    std::string error;
    EXPECT_FALSE(recorder.Start(path.c_str(), 8, 8, error));
    EXPECT_EQ(error.rfind(path + ": cannot record: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_FALSE(recorder.Recording());
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(Entries().empty());
}

// A write that fails midway (the file-size limit, as a full disk would):
// the recording is abandoned with one line naming the cause, the earlier
// file at path stays and nothing else is left in the folder.
TEST_F(GifRecorderTest, AWriteFailureAbandonsTheRecordingAndKeepsTheEarlierFile)
{
    const std::string path = Path("clip.gif");
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    WriteBytes(path, earlier);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    CGifRecorder recorder;
    std::string error;
    bool failed = false;
    ASSERT_TRUE(recorder.Start(path.c_str(), 64, 64, error)) << error;
    rlimit small = saved;
    small.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Noise hardly compresses: about 4 KB a frame, so the limit falls
    // within the first ten.
    for (uint32_t i = 0; i < 20 && !failed; ++i) {
        const std::vector<CColor> frame = Noise(64, 64, i + 1, 0x00C0C0C0u);
        failed = !recorder.AddFrame(frame.data(), int64_t(i) * 100000, error);
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    ASSERT_TRUE(failed);
    EXPECT_EQ(error, path + ": recording abandoned: cannot write: File too large");
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(ReadBytes(path), earlier);
    EXPECT_EQ(Entries(), std::set<std::string>{"clip.gif"});
}

// Recordings killed with SIGKILL at random moments, over an earlier file
// and where there is none: path holds the earlier file or the new GIF
// whole (every frame), and the folder nothing else but, as for SavePng,
// the whole new file under its short name when the kill fell between the
// two calls that replace a file.
TEST_F(GifRecorderTest, ARecordingKilledAtAnyMomentLeavesTheEarlierOrTheNewFileAndNothingElse)
{
    const int probe = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files (" << std::strerror(errno) << ")";
    close(probe);
    using Clock = std::chrono::steady_clock;
    constexpr int kFrames = 12;
    std::vector<std::vector<CColor>> frames;
    for (uint32_t i = 0; i < kFrames; ++i) frames.push_back(Noise(128, 128, i + 1, 0x00E0E0C0u));
    const std::string path = Path("clip.gif");
    const auto record = [&](std::string& error) {
        CGifRecorder recorder;
        bool ok = recorder.Start(path.c_str(), 128, 128, error);
        for (int i = 0; ok && i < kFrames; ++i) ok = recorder.AddFrame(frames[size_t(i)].data(), i * 50000, error);
        return ok && recorder.Stop(kFrames * 50000, error);
    };
    std::string error;
    auto recordTime = std::chrono::microseconds::max();
    for (int i = 0; i < 2; ++i) {
        const Clock::time_point before = Clock::now();
        ASSERT_TRUE(record(error)) << error;
        recordTime = std::min(recordTime, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before));
    }
    const Bytes whole = ReadBytes(path);
    const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
    std::printf("[ NOTE     ] one recording takes %lld us\n", static_cast<long long>(recordTime.count()));

    std::mt19937 rng(23);
    std::uniform_int_distribution<int64_t> moment(0, recordTime.count());
    int rounds = 0, killed = 0, linked = 0;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(2);
    while (rounds < 12 || (rounds < 100 && Clock::now() < end)) {
        SCOPED_TRACE(testing::Message() << "round " << rounds);
        const bool over = rounds % 2 == 0;  // over an earlier file, or where there is none
        if (over) WriteBytes(path, earlier);
        else fs::remove(path);
        const int outcome = KillWhileRunning(
            [&] {
                std::string childError;
                record(childError);
            },
            std::chrono::microseconds(moment(rng)));
        ASSERT_GE(outcome, 0) << "the saving child could not be run";
        killed += outcome;
        ++rounds;

        // Replacing a file takes two calls on Linux (a link to a short
        // name, then a rename over path): a kill between them leaves the
        // complete new file under that name, and nothing partial anywhere.
        std::set<std::string> entries = Entries();
        for (const fs::path& left : TakeShortNames(dir, entries)) {
            ASSERT_TRUE(over) << "a short name where no file was replaced";
            ASSERT_TRUE(ReadBytes(left.string()) == whole) << left << " is not the whole recording";
            fs::remove(left);
            ++linked;
        }
        if (entries.empty()) {
            ASSERT_FALSE(over) << "the earlier file went";
            continue;
        }
        ASSERT_EQ(entries, std::set<std::string>{"clip.gif"});
        const Bytes now = ReadBytes(path);
        if (now != whole) {
            ASSERT_TRUE(over && now == earlier) << "a file that is neither";
        }
    }
    std::printf("[ NOTE     ] %d of %d recordings killed, %d between link and rename\n", killed, rounds, linked);
    EXPECT_GE(killed, rounds / 3);
}
#endif

}  // namespace
