// The save folder (save/SaveFolder.h): its names, whole-file saves and
// loads in a temporary folder, saves killed at random moments, and Open on
// the stand-in for SDL2.

#include "FakeSdl.h"
#include "TempDir.h"
#include "save/SaveFolder.h"
#include "save/detail/SaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "KillChild.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

std::set<std::string> Entries(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

std::vector<uint8_t> ReadRaw(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = uint8_t(rng());
    return bytes;
}

class SaveFolderTest : public ::testing::Test {
protected:
    fs::path dir;
    CSaveFolder folder;
    std::string error;

    void SetUp() override
    {
        fake::Reset();
        dir = MakeTempDir("lumorb-saves");
        ASSERT_FALSE(dir.empty());
        folder.path = (dir / "").string();
    }
    void TearDown() override
    {
        fake::Reset();
#ifndef _WIN32
        chmod(dir.c_str(), 0700);
#endif
        fs::remove_all(dir);
    }
};

TEST_F(SaveFolderTest, NamesMeanOneFileInTheFolderOnEveryPlatform)
{
    struct Case {
        std::string name;
        const char* why;  // part of the error; null for a good name
    };
    const Case cases[] = {
        {"best.txt", nullptr},
        {"Level 2 - save_1.dat", nullptr},
        {"a", nullptr},
        {"x.tar.gz", nullptr},
        {"CONSOLE.txt", nullptr},  // only the device names themselves are kept
        {"COM10", nullptr},
        {std::string(100, 'n'), nullptr},
        {"", "empty"},
        {std::string(101, 'n'), "longer than 100 bytes"},
        {"..", "begins with '.'"},
        {".", "begins with '.'"},
        {".hidden", "begins with '.'"},
        {" lead", "begins with '.' or a space"},
        {"trail.", "ends with '.'"},
        {"trail ", "ends with '.' or a space"},
        {"../up.txt", "a path"},
        {"sub/file", "a path"},
        {"/etc/passwd", "a path"},
        {"..\\up.txt", "a path"},
        {"C:best.txt", "a path"},
        {"caf\xC3\xA9", "only ASCII"},
        {"tab\there", "only ASCII"},
        {"star*", "only ASCII"},
        {"nul", "device"},
        {"CON.txt", "device"},
        {"Aux", "device"},
        {"com1.sav", "device"},
        {"LPT9", "device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        error.clear();
        EXPECT_EQ(CheckSaveName(c.name, error), c.why == nullptr);
        if (c.why == nullptr) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_NE(error.find("not a save name"), std::string::npos) << error;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(error.find('\t'), std::string::npos) << "one line";
        // Nothing touched, in the folder or above it.
        EXPECT_FALSE(folder.SaveText(c.name, "x", error));
        EXPECT_FALSE(folder.Has(c.name));
        std::string text = "kept";
        EXPECT_FALSE(folder.LoadText(c.name, text, error));
        EXPECT_EQ(text, "kept");
    }
    EXPECT_TRUE(Entries(dir).empty());
    EXPECT_FALSE(fs::exists(dir.parent_path() / "up.txt"));
}

TEST_F(SaveFolderTest, WhatIsSavedLoadsBackByteForByteAndReplacesTheEarlierFile)
{
    std::vector<uint8_t> every(256);
    for (int i = 0; i < 256; ++i) every[size_t(i)] = uint8_t(i);
    for (const std::vector<uint8_t>& bytes : {every, std::vector<uint8_t>{}, RandomBytes(300000, 5)}) {
        SCOPED_TRACE(bytes.size());
        ASSERT_TRUE(folder.Save("data.bin", bytes, error)) << error;
        std::vector<uint8_t> loaded{1, 2, 3};
        ASSERT_TRUE(folder.Load("data.bin", loaded, error)) << error;
        EXPECT_EQ(loaded, bytes);
        EXPECT_EQ(ReadRaw(dir / "data.bin"), bytes);  // the plain file, nothing added
    }
    const std::string text = "1230 Zo\xC3\xAB\r\nsecond line\n";
    ASSERT_TRUE(folder.SaveText("best.txt", text, error)) << error;
    std::string loaded;
    ASSERT_TRUE(folder.LoadText("best.txt", loaded, error)) << error;
    EXPECT_EQ(loaded, text);
    ASSERT_TRUE(folder.SaveText("best.txt", "", error)) << error;
    ASSERT_TRUE(folder.LoadText("best.txt", loaded, error)) << error;
    EXPECT_EQ(loaded, "");
    EXPECT_TRUE(folder.Has("best.txt"));
    EXPECT_FALSE(folder.Has("other.txt"));
    EXPECT_EQ(folder.File("best.txt"), (dir / "best.txt").string());
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"best.txt", "data.bin"}));  // nothing left beside them
}

TEST_F(SaveFolderTest, TextIsUtf8WithoutNulBytesBothWays)
{
    const std::string bad[] = {std::string("a\0b", 3), "\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF", "ok\x80"};
    ASSERT_TRUE(folder.SaveText("t.txt", "earlier", error)) << error;
    for (const std::string& text : bad) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_FALSE(folder.SaveText("t.txt", text, error));
        EXPECT_NE(error.find("not UTF-8 without NUL bytes"), std::string::npos) << error;
        std::string loaded;
        ASSERT_TRUE(folder.LoadText("t.txt", loaded, error)) << error;
        EXPECT_EQ(loaded, "earlier");

        // The same bytes as a file: damaged text, refused; as bytes, read.
        ASSERT_TRUE(folder.Save("raw.txt", {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error));
        loaded = "unchanged";
        EXPECT_FALSE(folder.LoadText("raw.txt", loaded, error));
        EXPECT_EQ(loaded, "unchanged");
        EXPECT_NE(error.find(folder.File("raw.txt") + ": not a text file"), std::string::npos) << error;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(folder.Load("raw.txt", bytes, error)) << error;
        EXPECT_EQ(bytes.size(), text.size());
    }
}

TEST_F(SaveFolderTest, LoadsOfMissingAndBrokenFilesFailWithTheCauseAndChangeNothing)
{
    fs::create_directory(dir / "folder.sav");
    struct Case {
        const char* name;
        const char* cause;
    };
    std::vector<Case> cases = {
        {"missing.sav", "cannot open"},
        {"folder.sav", "is a directory"},
    };
#ifndef _WIN32
    ASSERT_EQ(mkfifo((dir / "fifo.sav").c_str(), 0600), 0);  // no writer: must not block
    cases.push_back({"fifo.sav", "not a regular file"});
    fs::create_symlink(dir / "gone", dir / "dangling.sav");
    cases.push_back({"dangling.sav", "cannot open"});
    // Sparse: one byte over the limit.
    {
        std::ofstream(dir / "huge.sav", std::ios::binary).put('x');
        fs::resize_file(dir / "huge.sav", uintmax_t(CSaveFolder::kSaveMaxBytes) + 1);
    }
    cases.push_back({"huge.sav", "too large"});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes{7};
        std::string text = "kept";
        EXPECT_FALSE(folder.Load(c.name, bytes, error));
        EXPECT_EQ(error.rfind(folder.File(c.name) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.cause), std::string::npos) << error;
        EXPECT_FALSE(folder.LoadText(c.name, text, error));
        EXPECT_EQ(bytes, std::vector<uint8_t>{7});
        EXPECT_EQ(text, "kept");
    }
}

TEST_F(SaveFolderTest, AFailedSaveLeavesTheEarlierFileAndNothingBesideIt)
{
    ASSERT_TRUE(folder.SaveText("keep.txt", "earlier", error)) << error;
    fs::create_directory(dir / "taken.txt");
    EXPECT_FALSE(folder.SaveText("taken.txt", "new", error));
    EXPECT_NE(error.find(folder.File("taken.txt") + ": cannot save: "), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "taken.txt"));

    // A folder not open: nothing, and never the current folder.
    const CSaveFolder closed;
    std::vector<uint8_t> bytes{9};
    EXPECT_FALSE(closed.SaveText("keep.txt", "new", error));
    EXPECT_EQ(error, "keep.txt: the save folder is not open");
    EXPECT_FALSE(closed.Load("keep.txt", bytes, error));
    EXPECT_EQ(error, "keep.txt: the save folder is not open");
    EXPECT_EQ(bytes, std::vector<uint8_t>{9});
    EXPECT_FALSE(closed.Has("keep.txt"));

    // A folder that is not there.
    CSaveFolder gone;
    gone.path = (dir / "gone" / "").string();
    EXPECT_FALSE(gone.SaveText("x.txt", "new", error));
    EXPECT_NE(error.find("cannot save"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "gone"));

    // Too large for the folder's loads: refused before anything is written.
    const std::vector<uint8_t> huge(size_t(CSaveFolder::kSaveMaxBytes) + 1);
    EXPECT_FALSE(folder.Save("keep.txt", huge, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;

    // Without replacing: an existing file stays, and the save says so.
    bool exists = false;
    const uint8_t one[] = {'1'};
    EXPECT_FALSE(WriteSaveFile(folder.File("keep.txt"), one, false, error, &exists));
    EXPECT_TRUE(exists);
    EXPECT_TRUE(WriteSaveFile(folder.File("new.txt"), one, false, error, &exists)) << error;
    EXPECT_FALSE(exists);

    std::string text;
    ASSERT_TRUE(folder.LoadText("keep.txt", text, error)) << error;
    EXPECT_EQ(text, "earlier");
    EXPECT_EQ(Entries(dir), (std::set<std::string>{"keep.txt", "new.txt", "taken.txt"}));
}

#ifdef __linux__
// Saves killed with SIGKILL at random moments, over an earlier file and
// where there is none: the name holds the earlier file or the new one,
// whole, and the folder nothing else (the new file has no name until it is
// complete; see SavePng's test of the same).
TEST_F(SaveFolderTest, ASaveKilledAtAnyMomentLeavesTheEarlierOrTheNewFileAndNothingElse)
{
    const int probe = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files";
    close(probe);
    using Clock = std::chrono::steady_clock;
    // Large enough that a save takes long next to the fork and the sleep's
    // precision.
    const std::vector<uint8_t> contents[2] = {RandomBytes(8 << 20, 1), RandomBytes(8 << 20, 2)};
    auto saveTime = std::chrono::microseconds::max();
    for (int i = 0; i < 2; ++i) {
        const Clock::time_point before = Clock::now();
        ASSERT_TRUE(folder.Save("world.sav", contents[0], error)) << error;
        saveTime = std::min(saveTime, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - before));
    }
    std::printf("[ NOTE     ] one save takes %lld us\n", static_cast<long long>(saveTime.count()));

    std::mt19937 rng(23);
    // Past the measured time too: saves vary, and some must end unkilled.
    std::uniform_int_distribution<int64_t> moment(0, 2 * saveTime.count());
    int current = 0;  // which contents the file holds; -1: none
    int rounds = 0, killed = 0;
    // Until 20 saves were killed and 5 were not: how long a save takes
    // varies with the disk's load (its fsync), and with it how many kills
    // land inside one.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (rounds < 12 || ((killed < 20 || rounds - killed < 5) && rounds < 400 && Clock::now() < end)) {
        SCOPED_TRACE(testing::Message() << "round " << rounds);
        if (rounds % 4 == 3) {
            fs::remove(dir / "world.sav");
            current = -1;
        }
        const int next = rounds % 2 == 0 ? 1 : 0;
        const int outcome = KillWhileRunning(
            [&] {
                std::string childError;
                folder.Save("world.sav", contents[next], childError);
            },
            std::chrono::microseconds(moment(rng)));
        ASSERT_GE(outcome, 0) << "the saving child could not be run";
        killed += outcome;
        ++rounds;

        std::set<std::string> entries = Entries(dir);
        for (const fs::path& whole : TakeShortNames(dir, entries)) {
            ASSERT_NE(current, -1) << "a short name where no file was replaced";
            std::vector<uint8_t> bytes;
            std::ifstream in(whole, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
            ASSERT_TRUE(bytes == contents[next]) << whole << " is not the whole new file";
            fs::remove(whole);
        }
        if (entries.empty()) {
            ASSERT_EQ(current, -1) << "the earlier file went";
            continue;
        }
        ASSERT_EQ(entries, std::set<std::string>{"world.sav"});
        std::vector<uint8_t> loaded;
        ASSERT_TRUE(folder.Load("world.sav", loaded, error)) << error;
        if (loaded == contents[next]) {
            current = next;
        } else {
            ASSERT_NE(current, -1) << "a file that is neither";
            ASSERT_TRUE(loaded == contents[current]) << "a file that is neither";
        }
    }
    std::printf("[ NOTE     ] %d of %d saves killed\n", killed, rounds);
    // Kills land inside saves, or the test shows nothing; and some saves
    // end, so that kills reach to their last step.
    EXPECT_GE(killed, 10);
    EXPECT_GE(rounds - killed, 3);
}
#endif

TEST_F(SaveFolderTest, OpenAsksSdlForTheFolderOfTheOrganisationAndProgram)
{
    fake::state().prefPath = "/home/ann/.local/share/Lumorb/breakout/";
    CSaveFolder opened;
    ASSERT_TRUE(opened.Open("Lumorb", "breakout", error)) << error;
    EXPECT_EQ(opened.path, "/home/ann/.local/share/Lumorb/breakout/");
    const std::vector<fake::Call> calls = fake::CallsTo("SDL_GetPrefPath");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "Lumorb/breakout");
    EXPECT_TRUE(fake::state().allocated.empty()) << "the folder's text was not given back";

    // SDL2 fails: its reason, and the folder as it was.
    fake::Reset();
    fake::state().failing = "SDL_GetPrefPath";
    fake::state().errorText = "Couldn't create directory";
    EXPECT_FALSE(opened.Open("Lumorb", "rocks", error));
    EXPECT_EQ(error, "Lumorb/rocks: no save folder: Couldn't create directory");
    EXPECT_EQ(opened.path, "/home/ann/.local/share/Lumorb/breakout/");

    // Bad names never reach SDL2, which would make folders of them.
    fake::Reset();
    for (auto [organisation, program] : {std::pair{"Lumorb", "../x"}, {"", "breakout"}, {"a/b", "c"}}) {
        EXPECT_FALSE(opened.Open(organisation, program, error));
        EXPECT_NE(error.find("not a save name"), std::string::npos) << error;
    }
    EXPECT_TRUE(fake::CallsTo("SDL_GetPrefPath").empty());
}

}  // namespace
