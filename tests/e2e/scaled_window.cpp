// A window opened with window options, for the end-to-end test under a
// window manager: a 40x30 buffer at x3, resizable, showing a pattern in
// which every pixel has its own colour (red from the column, green from
// the row, blue alternating), none of them black. It saves the buffer as a
// PNG file (the first argument), prints "ready", and then, each on its own
// line on standard output:
//   a left press        "click X Y inside|outside" (buffer pixel, mouseInside)
//   F                   toggles full-screen: "fullscreen 0|1"
//   V                   toggles vsync: "vsync 0|1" (the state after asking)
//   P                   "frame N", the frames presented so far
//   a size change       "resized"
// Escape or closing the window ends it with status 0.

#include <lumorb/draw/CImage.h>
#include <lumorb/platform/CFrameClock.h>
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/Raster.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main; scancodes

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        Say("usage: scaled_window BUFFER.png");
        return 2;
    }
    screen.Init("Lumorb scaled window", 40, 30, CWindowOptions{.scale = 3, .resizable = true});
    screen.CreateBuffer();
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x)
            screen.SetPixel(x, y, CColor(uint8_t(10 + 6 * x), uint8_t(10 + 8 * y),
                                         uint8_t(((x ^ y) & 1) != 0 ? 255 : 128), 255));
    std::string error;
    if (!SavePng(argv[1], CaptureScreen(), error)) {
        Say(error);
        return 1;
    }
    Say("ready");

    CFrameClock clock;
    clock.Start(60.0);
    uint64_t frames = 0;
    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        input.Update();
        if (input.windowResized) Say("resized");
        if (input.ButtonPressed(SDL_BUTTON_LEFT))
            Say("click " + std::to_string(input.mouseX) + " " + std::to_string(input.mouseY) +
                (input.mouseInside ? " inside" : " outside"));
        if (input.KeyPressed(SDL_SCANCODE_F)) {
            screen.SetFullscreen(!screen.Fullscreen());
            Say(std::string("fullscreen ") + (screen.Fullscreen() ? "1" : "0"));
        }
        if (input.KeyPressed(SDL_SCANCODE_V)) {
            screen.SetVsync(!screen.Vsync());
            clock.SetVsync(screen.Vsync());
            Say(std::string("vsync ") + (screen.Vsync() ? "1" : "0"));
        }
        if (input.KeyPressed(SDL_SCANCODE_P)) Say("frame " + std::to_string(frames));
        screen.Present();
        ++frames;
        clock.Wait();
    }
    screen.Destroy();
    return 0;
}
