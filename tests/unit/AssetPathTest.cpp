/*
 * Checks AssetPath against the fake SDL2, whose global record shows whether the base path was
 * freed; the fixture resets that state around each test.
 */
#include "FakeSdl.h"
#include "platform/AssetPath.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

int64_t Addr(const void* p) { return int64_t(reinterpret_cast<intptr_t>(p)); }

class AssetPathTest : public ::testing::Test {
protected:
    void SetUp() override { fake::Reset(); }
    void TearDown() override { fake::Reset(); }
};

TEST_F(AssetPathTest, JoinsTheNameToTheProgramsFolderAndGivesTheFolderBack)
{
    for (const char* name : {"sprites.png", "levels/one.txt", ""}) {
        // Clears the previous name's calls, so the count of one SDL_free below holds per name.
        fake::Reset();
        EXPECT_EQ(AssetPath(name), std::string(fake::FakeBasePath()) + name);
        const std::vector<fake::Call> frees = fake::CallsTo("SDL_free");
        ASSERT_EQ(frees.size(), 1u) << name;
        EXPECT_EQ(frees[0].args, std::vector<int64_t>{Addr(fake::FakeBasePath())}) << name;
    }
}

TEST_F(AssetPathTest, WithoutAFolderTheNameStaysRelativeToTheCurrentFolder)
{
    // Makes SDL_GetBasePath give null, so there is no folder to prepend or free.
    fake::state().failing = "SDL_GetBasePath";
    EXPECT_EQ(AssetPath("sprites.png"), "sprites.png");
    EXPECT_TRUE(fake::CallsTo("SDL_free").empty());
}

}  // namespace
