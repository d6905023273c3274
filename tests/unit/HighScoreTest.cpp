// The examples' best-score file (examples/HighScore.h) in a save folder:
// read back as written, and a broken file read as no best score.

#include "HighScore.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Replaces the whole file, so nothing of a longer earlier case remains. Binary mode keeps "\r\n"
// and NUL bytes as given, and the temporary stream closes at the end of the statement, so the
// bytes are there for the load that follows.
void Write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(HighScore, ReadsItsOneLineAndTakesAnythingElseAsNoScore)
{
    struct Case {
        const char* label;
        std::string bytes;
        int score;
        std::string name;
    };
    // A line is a positive score, then either nothing or one space and a name. So "120" gives 120
    // with an empty name, while "120 " with nothing after the space gives 0. The noise case passes
    // its length, 10, because a plain literal would end at its first NUL.
    const Case cases[] = {
        {"score and name", "1230 Ann\n", 1230, "Ann"},
        {"a name with spaces and UTF-8, no line end", "70 Zo\xC3\xAB M\xC3\xBCller", 70, "Zo\xC3\xAB M\xC3\xBCller"},
        {"only the first line counts", "5 A\n9 B\n", 5, "A"},
        {"a score alone", "120\n", 120, ""},
        {"empty", "", 0, ""},
        {"no name", "120 \n", 0, ""},
        {"no space", "120Ann\n", 0, ""},
        {"no score", " Ann\n", 0, ""},
        {"score 0", "0 Ann\n", 0, ""},
        {"a sign", "-5 Ann\n", 0, ""},
        {"more digits than a score has", "12345678901 Ann\n", 0, ""},
        {"binary noise", std::string("\x89PNG\r\n\x1A\n\0\0", 10), 0, ""},
    };
    const fs::path dir = MakeTempDir("lumorb-highscore");
    ASSERT_FALSE(dir.empty());
    CSaveFolder folder;
    // Joining an empty name makes the path end in a separator.
    folder.path = (dir / "").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Write(dir / "best.txt", c.bytes);
        const CHighScore best = LoadHighScore(folder, "best.txt");
        EXPECT_EQ(best.score, c.score);
        EXPECT_EQ(best.name, c.name);
    }
    const CHighScore missing = LoadHighScore(folder, "none.txt");
    EXPECT_EQ(missing.score, 0);
    // A folder under the file's name exists but has no line to read, so it too counts as score 0.
    fs::create_directory(dir / "folder.txt");
    EXPECT_EQ(LoadHighScore(folder, "folder.txt").score, 0);
    fs::remove_all(dir);
}

TEST(HighScore, SavedWholeOrNotAtAll)
{
    const fs::path dir = MakeTempDir("lumorb-highscore");
    ASSERT_FALSE(dir.empty());
    CSaveFolder folder;
    folder.path = (dir / "").string();
    std::string error;
    // The literal is split before the e because a hex escape takes every hex digit after it:
    // "\x9Fe" would be one escape.
    ASSERT_TRUE(SaveHighScore(folder, "best.txt", {450, "Gr\xC3\xBC\xC3\x9F" "e"}, error)) << error;
    ASSERT_TRUE(SaveHighScore(folder, "best.txt", {990, "Ann Lee"}, error)) << error;  // replaces the last
    const CHighScore best = LoadHighScore(folder, "best.txt");
    EXPECT_EQ(best.score, 990);
    EXPECT_EQ(best.name, "Ann Lee");
    // Without a name, the score alone.
    ASSERT_TRUE(SaveHighScore(folder, "rocks.txt", {3200, ""}, error)) << error;
    EXPECT_EQ(LoadHighScore(folder, "rocks.txt").score, 3200);

    // Into a folder that is not there: false, and nothing written.
    CSaveFolder gone;
    gone.path = (dir / "gone" / "").string();
    EXPECT_FALSE(SaveHighScore(gone, "best.txt", {1, "A"}, error));
    EXPECT_FALSE(fs::exists(dir / "gone"));
    // Over a folder: false, the folder as it was, nothing left beside it.
    fs::create_directory(dir / "taken");
    EXPECT_FALSE(SaveHighScore(folder, "taken", {1, "A"}, error));
    EXPECT_NE(error.find("cannot save"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    // Counting every entry also catches a partly written file left under a name the test doesn't
    // know.
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 3u);  // best.txt, rocks.txt and taken
    // The two failed saves above must not have touched the earlier score.
    EXPECT_EQ(LoadHighScore(folder, "best.txt").score, 990);
    fs::remove_all(dir);
}

}  // namespace
