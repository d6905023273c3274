#include "Environment.h"
#include <lumorb/platform/CSDL.h>
#include <lumorb/platform/CTimer.h>
#include <lumorb/platform/Delay.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The timer and the delay on SDL2's own counter and sleep.
class CTimerRealTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testing_support::SetEnvironment("SDL_VIDEODRIVER", "dummy");
        sdl.Init(SDL_INIT_TIMER);
    }
    static void TearDownTestSuite() { sdl.Quit(); }
};

TEST_F(CTimerRealTest, ElapsedRightAfterStartIsSmallAndNotNegative)
{
    CTimer timer;
    timer.Start();
    const float elapsed = timer.ElapsedMs();
    EXPECT_GE(elapsed, 0.0f);
    EXPECT_LT(elapsed, 1000.0f);
}

TEST_F(CTimerRealTest, MeasuresADelay)
{
    CTimer timer;
    timer.Start();
    Delay(20);
    const float elapsed = timer.ElapsedMs();
    // SDL_Delay sleeps at least the time asked; allow for the counter's
    // granularity below and for a loaded machine above.
    EXPECT_GE(elapsed, 19.0f);
    EXPECT_LT(elapsed, 1000.0f);
}

}  // namespace
