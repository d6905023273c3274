/*
 * Runs the whole demo against a fake SDL and compares the recorded calls, in order, with a list
 * built from each case. A case holds the events for each frame; a hook on the texture upload
 * queues them while RunDemo is running, so the loop meets them when it next polls. The same hook
 * inspects the pixel buffer at that moment. The screen and input globals are shared with the demo,
 * so they are reset around the runs.
 */
#include "FakeSdl.h"
#include "demo/Demo.h"
#include "platform/CInput.h"
#include "platform/CScreen.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

struct LoopCase {
    const char* label;
    // Events that arrive during frame k (k from 0), while its picture is
    // being uploaded; the last frame's events include the close request.
    std::vector<std::vector<SDL_Event>> perFrame;
};

const LoopCase kLoopCases[] = {
    {"close request during the first frame", {{fake::QuitEvent()}}},
    {"mouse events, then a close request in the second frame",
     {{fake::MotionEvent(5, 6), fake::ButtonEvent(true, SDL_BUTTON_LEFT, 7, 8),
       fake::ButtonEvent(false, SDL_BUTTON_LEFT, 9, 10), fake::OtherEvent(SDL_KEYDOWN)},
      {fake::QuitEvent(), fake::MotionEvent(11, 12)}}},
};

Names ExpectedCalls(const LoopCase& c)
{
    Names names{"SDL_Init", "SDL_GetCurrentVideoDriver", "SDL_CreateWindow", "SDL_CreateRenderer",
                "SDL_CreateTexture"};
    for (const std::vector<SDL_Event>& events : c.perFrame) {
        names.insert(names.end(), {"SDL_UpdateTexture", "SDL_RenderCopy", "SDL_RenderPresent"});
        // One poll per event plus a last one that finds the queue empty. The second case expects 5
        // polls, then 3: the motion queued behind the close request is still read.
        names.insert(names.end(), events.size() + 1, "SDL_PollEvent");
    }
    // Teardown runs in the reverse order of creation.
    names.insert(names.end(),
                 {"SDL_DestroyTexture", "SDL_DestroyRenderer", "SDL_DestroyWindow", "SDL_Quit"});
    return names;
}

// Pixels of the buffer at upload time that are not an opaque grey, or
// that are still the black of the first clear or of the fresh buffer.
int NotAFieldPixel(const CColor* pixels, int count)
{
    int bad = 0;
    for (int i = 0; i < count; ++i) {
        const CColor p = pixels[i];
        const bool grey = p.A() == 0xFF && p.R() == p.G() && p.G() == p.B();
        if (!grey || p.packed == 0xFF000000u || p.packed == 0u) ++bad;
    }
    return bad;
}

TEST(DemoLoop, RunsFramesUntilTheCloseRequestIsReadThenTearsDown)
{
    for (const LoopCase& c : kLoopCases) {
        SCOPED_TRACE(c.label);
        fake::Reset();
        screen = CScreen{};
        input = CInput{};

        size_t uploads = 0;
        std::vector<int> badPixels;
        std::vector<bool> uploadedTheBuffer;
        fake::state().onCall = [&](const fake::Call& call) {
            if (call.name != "SDL_UpdateTexture") return;
            // Ends a loop that misses the close request, and keeps the index into perFrame in
            // range.
            if (uploads >= c.perFrame.size()) throw std::runtime_error("frame after the close request");
            // The third argument of SDL_UpdateTexture is the pixel pointer, which the fake records
            // as an integer.
            uploadedTheBuffer.push_back(call.args[2] == int64_t(reinterpret_cast<intptr_t>(screen.pixels)));
            badPixels.push_back(NotAFieldPixel(screen.pixels, screen.width * screen.height));
            const std::vector<SDL_Event>& events = c.perFrame[uploads++];
            fake::state().events.insert(fake::state().events.end(), events.begin(), events.end());
        };

        EXPECT_EQ(RunDemo(), 0);

        EXPECT_EQ(fake::Names(), ExpectedCalls(c));
        const std::vector<fake::Call> windows = fake::CallsTo("SDL_CreateWindow");
        ASSERT_EQ(windows.size(), 1u);
        EXPECT_EQ(windows[0].text, "Lumorb 4");
        EXPECT_EQ(windows[0].args[3], 600);
        EXPECT_EQ(windows[0].args[4], 600);
        // Comparing whole vectors also proves that there was exactly one upload per frame.
        EXPECT_EQ(badPixels, std::vector<int>(c.perFrame.size(), 0));
        EXPECT_EQ(uploadedTheBuffer, std::vector<bool>(c.perFrame.size(), true));
        EXPECT_TRUE(input.QuitRequested());
    }
    fake::Reset();
    screen = CScreen{};
    input = CInput{};
}

}  // namespace
