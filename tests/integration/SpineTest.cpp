#include "Environment.h"
#include "SdlEvents.h"
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Real SDL2 with no display: the dummy video driver and the software renderer.
class SpineOnRealSdl : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::SetEnvironment("SDL_VIDEODRIVER", "dummy");
        testing_support::SetEnvironment("SDL_RENDER_DRIVER", "software");
        screen = CScreen{};
        input = CInput{};
    }
    void TearDown() override
    {
        screen = CScreen{};
        input = CInput{};
    }
};

TEST_F(SpineOnRealSdl, TheBufferReachesTheRenderTarget)
{
    constexpr int w = 64, h = 48;
    screen.Init("Lumorb 4", w, h);
    ASSERT_NE(SDL_WasInit(SDL_INIT_TIMER | SDL_INIT_VIDEO), 0u);
    screen.CreateBuffer();
    EXPECT_EQ(screen.GetPixel(w - 1, h - 1).packed, 0u);
    screen.Clear(CColor(0x11, 0x22, 0x33, 0xFF));
    screen.SetPixel(0, 0, CColor(0xFF, 0x00, 0x00, 0xFF));
    screen.SetPixel(w - 1, h - 1, CColor(0x00, 0x00, 0xFF, 0xFF));
    screen.Present();

    // What the software renderer holds now is what was presented.
    std::vector<uint32_t> shown(w * h);
    ASSERT_EQ(SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                   shown.data(), w * 4),
              0)
        << SDL_GetError();
    for (int i = 0; i < w * h; ++i) ASSERT_EQ(shown[i], screen.pixels[i].packed) << "pixel " << i;
    EXPECT_EQ(shown[0], 0xFFFF0000u);
    EXPECT_EQ(shown[w * h - 1], 0xFF0000FFu);
    EXPECT_EQ(shown[1], 0xFF112233u);

    screen.Destroy();
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST_F(SpineOnRealSdl, ClearAndPresentWithoutABufferRun)
{
    screen.Init("Lumorb 4", 32, 32);
    screen.Clear(CColor(0x80112233u));
    screen.Present();
    Uint8 r = 0, g = 0, b = 0, a = 0;
    ASSERT_EQ(SDL_GetRenderDrawColor(screen.renderer, &r, &g, &b, &a), 0);
    EXPECT_EQ((std::vector<int>{r, g, b, a}), (std::vector<int>{0x11, 0x22, 0x33, 0x80}));
    screen.Destroy();
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

struct EventCase {
    const char* label;
    std::vector<SDL_Event> events;
    bool quit;
    uint8_t held, pressed;
    int32_t x, y;
};

TEST_F(SpineOnRealSdl, EventsInSdlsQueueUpdateTheInputState)
{
    const EventCase cases[] = {
        {"quit", {fake::QuitEvent()}, true, 0, 0, 0, 0},
        {"left press", {fake::ButtonEvent(true, SDL_BUTTON_LEFT, 10, 20)}, false, CInput::kLeft,
         CInput::kLeft, 10, 20},
        {"motion", {fake::MotionEvent(30, 40)}, false, 0, 0, 30, 40},
        {"motion after a right press is dropped",
         {fake::ButtonEvent(true, SDL_BUTTON_RIGHT, 31, 41), fake::MotionEvent(32, 42)}, false,
         CInput::kRight, CInput::kRight, 31, 41},
    };
    screen.Init("Lumorb 4", 32, 32);
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.label);
        input = CInput{};
        input.Update();  // whatever the window's creation queued
        for (SDL_Event e : c.events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();

        input.Update();

        EXPECT_EQ(input.QuitRequested(), c.quit);
        EXPECT_EQ(input.buttonsHeld, c.held);
        EXPECT_EQ(input.buttonsPressed, c.pressed);
        EXPECT_EQ(input.mouseX, c.x);
        EXPECT_EQ(input.mouseY, c.y);
        EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
    }
    screen.Destroy();
}

// Key events as SDL2 queues them, one Update after another: a press, its
// key repeat, the loss of the keyboard focus, a tap within one Update.
TEST_F(SpineOnRealSdl, KeyEventsInSdlsQueueUpdateTheKeys)
{
    struct Step {
        const char* label;
        std::vector<SDL_Event> events;
        int key;
        bool held, pressed, released;
    };
    const int a = SDL_SCANCODE_A, z = SDL_SCANCODE_Z;
    const Step steps[] = {
        {"press", {fake::KeyEvent(true, a)}, a, true, true, false},
        {"key repeat", {fake::KeyEvent(true, a, 1)}, a, true, false, false},
        {"focus lost", {fake::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, a, false, false, true},
        {"tap", {fake::KeyEvent(true, z), fake::KeyEvent(false, z)}, z, false, true, true},
    };
    screen.Init("Lumorb 4", 32, 32);
    input.Update();  // whatever the window's creation queued
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        for (SDL_Event e : s.events) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();

        input.Update();

        EXPECT_EQ(input.KeyHeld(s.key), s.held);
        EXPECT_EQ(input.KeyPressed(s.key), s.pressed);
        EXPECT_EQ(input.KeyReleased(s.key), s.released);
        EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT), 0);
    }
    screen.Destroy();
}

// A scaled screen on the real renderer: each buffer pixel shows as a
// 3x3 block of the same colour.
TEST_F(SpineOnRealSdl, AScaledScreenShowsEachPixelAsAWholeBlock)
{
    constexpr int w = 8, h = 6, scale = 3;
    screen.Init("scaled", w, h, CWindowOptions{.scale = scale, .resizable = true});
    screen.CreateBuffer();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) screen.SetPixel(x, y, CColor(uint8_t(x * 30), uint8_t(y * 40), 7, 255));
    screen.Present();
    ASSERT_EQ(screen.drawableSize, (CSize{w * scale, h * scale}));

    std::vector<uint32_t> shown(w * scale * h * scale);
    ASSERT_EQ(SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(),
                                   w * scale * 4),
              0)
        << SDL_GetError();
    for (int y = 0; y < h * scale; ++y)
        for (int x = 0; x < w * scale; ++x)
            ASSERT_EQ(shown[y * w * scale + x], screen.GetPixel(x / scale, y / scale).packed)
                << "window pixel " << x << ", " << y;
    // The software renderer cannot switch vsync on at run time; that is
    // reported, not fatal.
    const bool switched = screen.SetVsync(true);
    EXPECT_EQ(screen.Vsync(), switched);
    screen.Destroy();
}


// SDL2's display-less drivers on Linux leave a window that leaves
// full-screen at the desktop's size; the screen brings back its size and
// place, and the picture fits the window again.
TEST_F(SpineOnRealSdl, LeavingFullscreenBringsTheWindowBackOnDisplaylessDrivers)
{
    constexpr int w = 8, h = 6, scale = 3;
    int tested = 0;
    for (const char* driver : {"dummy", "offscreen"}) {
        bool built = false;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
            built = built || std::strcmp(SDL_GetVideoDriver(i), driver) == 0;
        if (!built) {
            std::printf("[ NOTE     ] this SDL2 has no %s video driver\n", driver);
            continue;
        }
        ++tested;
        for (const bool opensFullscreen : {false, true}) {
            SCOPED_TRACE(testing::Message() << driver << (opensFullscreen ? ", opened full-screen" : ""));
            testing_support::SetEnvironment("SDL_VIDEODRIVER", driver);
            // The software renderer draws into the window's own surface, not
            // into one that offscreen would make with OpenGL through Mesa.
            testing_support::SetEnvironment("SDL_FRAMEBUFFER_ACCELERATION", "0");
            screen.Init("full", w, h, CWindowOptions{.scale = scale, .resizable = true, .fullscreen = opensFullscreen});
            screen.CreateBuffer();
            int x = 0, y = 0;
            if (!opensFullscreen) {
                SDL_SetWindowPosition(screen.window, 50, 40);
                SDL_GetWindowPosition(screen.window, &x, &y);
                screen.SetFullscreen(true);
            }
            screen.Present();
            // On Linux both drivers make the window the desktop's size
            // (1024 x 768) here; Windows' dummy driver leaves it.
            EXPECT_NE(SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);

            screen.SetFullscreen(false);
            screen.Present();
            EXPECT_EQ(screen.windowSize, (CSize{w * scale, h * scale}));
            EXPECT_EQ(screen.drawableSize, (CSize{w * scale, h * scale}));
            EXPECT_EQ(screen.layout.dest, (CRect{0, 0, w * scale, h * scale}));
            if (!opensFullscreen) {
                int nowX = 0, nowY = 0;
                SDL_GetWindowPosition(screen.window, &nowX, &nowY);
                EXPECT_EQ(nowX, x);
                EXPECT_EQ(nowY, y);
            }
            EXPECT_EQ(SDL_GetWindowFlags(screen.window) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
            screen.Destroy();
        }
    }
    EXPECT_GT(tested, 0);
}

}  // namespace
