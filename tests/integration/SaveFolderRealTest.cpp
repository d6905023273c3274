// The save folder on the real SDL2: on Linux the XDG data folder (set
// here to a temporary one), on Windows (under Wine) the user's roaming
// AppData. With LUMORB_TEST_KEEP_SAVE=1 the file saved stays, for
// scripts/test-windows.sh to find it in the Wine prefix.

#include <lumorb/save/SaveFolder.h>

#include "Environment.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A path from UTF-8, whatever the system's code page (Windows).
fs::path Utf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

TEST(SaveFolderOnRealSdl, LiesInTheUsersDataFolderAndKeepsWhatIsSaved)
{
#ifdef _WIN32
    const char* appData = std::getenv("APPDATA");
    ASSERT_NE(appData, nullptr);
    const std::string expected = std::string(appData) + "\\Lumorb Tests\\saves\\";
    const fs::path temp;
#else
    const fs::path temp = MakeTempDir("lumorb-xdg");
    ASSERT_FALSE(temp.empty());
    testing_support::SetEnvironment("XDG_DATA_HOME", temp.c_str());
    const std::string expected = (temp / "Lumorb Tests" / "saves" / "").string();
#endif
    CSaveFolder folder;
    std::string error;
    ASSERT_TRUE(folder.Open("Lumorb Tests", "saves", error)) << error;
    EXPECT_EQ(folder.path, expected);
    EXPECT_TRUE(fs::is_directory(Utf8(folder.path))) << folder.path;
    ASSERT_TRUE(folder.SaveText("marker.txt", "saved by the save folder's test\n", error)) << error;
    EXPECT_TRUE(fs::is_regular_file(Utf8(expected + "marker.txt")));

    // A second Open finds the same folder and what is in it.
    CSaveFolder again;
    ASSERT_TRUE(again.Open("Lumorb Tests", "saves", error)) << error;
    std::string text;
    ASSERT_TRUE(again.LoadText("marker.txt", text, error)) << error;
    EXPECT_EQ(text, "saved by the save folder's test\n");

    const char* keep = std::getenv("LUMORB_TEST_KEEP_SAVE");
    if (keep == nullptr || std::string(keep) != "1") fs::remove_all(Utf8(expected).parent_path().parent_path());
    if (!temp.empty()) fs::remove_all(temp);
}

}  // namespace
