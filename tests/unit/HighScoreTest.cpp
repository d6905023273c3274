// Breakout's best-score file (examples/HighScore.h): read back as written,
// and a broken file read as no best score.

#include "HighScore.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the caller reads it. Binary mode keeps line ends as given, and earlier content is
// replaced.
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
    // The last row passes its length of 10 because a plain literal would end at the first zero
    // byte and lose both of them.
    const Case cases[] = {
        {"score and name", "1230 Ann\n", 1230, "Ann"},
        {"a name with spaces and UTF-8, no line end", "70 Zo\xC3\xAB M\xC3\xBCller", 70, "Zo\xC3\xAB M\xC3\xBCller"},
        {"only the first line counts", "5 A\n9 B\n", 5, "A"},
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
    // An empty path would turn the file names below into ones relative to the working directory,
    // so the test stops here.
    ASSERT_FALSE(dir.empty());
    const fs::path file = dir / "best.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Write(file, c.bytes);
        const CHighScore best = LoadHighScore(file.string());
        EXPECT_EQ(best.score, c.score);
        EXPECT_EQ(best.name, c.name);
    }
    const CHighScore missing = LoadHighScore((dir / "none.txt").string());
    EXPECT_EQ(missing.score, 0);
    // A folder is a different failure from a missing file: on some systems it can be opened and
    // only the reading fails.
    fs::create_directory(dir / "folder.txt");
    EXPECT_EQ(LoadHighScore((dir / "folder.txt").string()).score, 0);
    fs::remove_all(dir);
}

TEST(HighScore, SavedWholeOrNotAtAll)
{
    const fs::path dir = MakeTempDir("lumorb-highscore");
    ASSERT_FALSE(dir.empty());
    const std::string file = (dir / "best.txt").string();
    // The literal is split before the e, which would otherwise be read as a further hex digit of
    // \x9F.
    ASSERT_TRUE(SaveHighScore(file, {450, "Gr\xC3\xBC\xC3\x9F" "e"}));
    ASSERT_TRUE(SaveHighScore(file, {990, "Ann Lee"}));  // replaces the last
    const CHighScore best = LoadHighScore(file);
    EXPECT_EQ(best.score, 990);
    EXPECT_EQ(best.name, "Ann Lee");

    // Into a folder that is not there: false, and nothing written.
    EXPECT_FALSE(SaveHighScore((dir / "gone" / "best.txt").string(), {1, "A"}));
    // Over a folder: false, the folder as it was, no part file left.
    fs::create_directory(dir / "taken");
    EXPECT_FALSE(SaveHighScore((dir / "taken").string(), {1, "A"}));
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    // Counts what the two failed saves left behind: a part file or a newly made "gone" folder
    // would be a third entry.
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2u);  // best.txt and taken
    fs::remove_all(dir);
}

}  // namespace
