#include <lumorb/platform/AssetPath.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// On the real SDL2 the folder is this test program's own: its file, named
// as an asset, is found there, wherever the test is started from.
TEST(AssetPathOnRealSdl, NamesAFileBesideTheProgram)
{
    const std::filesystem::path path = AssetPath(LUMORB_TEST_PROGRAM_NAME);
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path.filename(), LUMORB_TEST_PROGRAM_NAME);
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    EXPECT_FALSE(std::filesystem::exists(AssetPath("no-such-file.png")));
}

}  // namespace
