// Sketch: a small drawing program on the framework.
//
//   left drag     a straight line from where the button went down to where it came up
//   right drag    a rectangle outline with those two corners
//   right click   (no drag) clears the page
//   middle click  stamps the sprite sketch-stamp.png, centred on the pointer
//   1 to 6        picks the ink
//   C             clears the page
//   S             saves the page as sketch-<date>-<time>.png in the current
//                 folder and prints that name (or the error) on standard output
//   Escape        quits, as closing the window does
//
// The shape follows the mouse while the button is held and stays when it is
// released. Frames are paced to about 60 per second. The sprite is read from
// the program's own folder, where the build puts it.

#include <lumorb/draw/CImage.h>
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CSDL.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/CTimer.h>
#include <lumorb/platform/Delay.h>
#include <lumorb/platform/Raster.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main; scancodes

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr const char* kTitle =
    "Lumorb sketch - drag: line (left), box (right); middle: stamp; 1-6: ink; C: clear; "
    "S: save; Esc: quit";
constexpr const char* kStampFile = "sketch-stamp.png";
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr float kFrameMs = 1000.0f / 60.0f;

constexpr CColor kPaper{0xFFF4F0E6u};
constexpr CColor kInks[] = {CColor{0xFF1B3A6Bu}, CColor{0xFFC0392Bu}, CColor{0xFF1E8449u},
                            CColor{0xFF7D3C98u}, CColor{0xFFD68910u}, CColor{0xFF17202Au}};
constexpr int kInkCount = int(sizeof kInks / sizeof kInks[0]);

enum class Tool { None, Line, Box };

struct Drag {
    Tool tool = Tool::None;
    int32_t x0 = 0, y0 = 0;  // where the button went down
};

uint8_t ButtonOf(Tool tool) { return tool == Tool::Line ? CInput::kLeft : CInput::kRight; }

void DrawShape(const Drag& drag, int32_t x1, int32_t y1, CColor ink)
{
    if (drag.tool == Tool::Line) {
        DrawLine(drag.x0, drag.y0, x1, y1, ink);
    } else {
        // Outline the box spanned by both corners, whichever way the drag went.
        DrawRect(std::min(drag.x0, x1), std::min(drag.y0, y1), std::max(drag.x0, x1),
                 std::max(drag.y0, y1), ink);
    }
}

void Say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The stamp from the program's folder; an empty image (which draws
// nothing) when it cannot be read, after saying why.
CImage LoadStamp()
{
    std::string path = kStampFile;
    if (char* base = sdl.GetBasePath()) {
        path = base + path;
        sdl.free(base);
    }
    CImage stamp;
    std::string error;
    if (!LoadImageFile(path.c_str(), stamp, error)) Say(error);
    return stamp;
}

void SavePage(const CImage& page)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);  // Windows' thread-safe form, arguments swapped
#else
    localtime_r(&now, &local);
#endif
    char name[64];
    std::strftime(name, sizeof name, "sketch-%Y%m%d-%H%M%S.png", &local);
    std::string error;
    Say(SavePng(name, page, error) ? name : error);
}

}  // namespace

int main(int, char*[])
{
    screen.Init(kTitle, kWidth, kHeight);
    screen.CreateBuffer();
    const CImage stamp = LoadStamp();

    // The finished drawing; each frame starts from it and adds the shape in progress.
    CImage page{kWidth, kHeight, std::vector<CColor>(size_t(kWidth) * size_t(kHeight), kPaper)};
    Drag drag;
    int ink = 0;
    CTimer frame;

    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        frame.Start();
        input.Update();

        for (int i = 0; i < kInkCount; ++i)
            if (input.KeyPressed(SDL_SCANCODE_1 + i)) ink = i;
        if (input.KeyPressed(SDL_SCANCODE_C)) std::fill(page.pixels.begin(), page.pixels.end(), kPaper);
        if (drag.tool == Tool::None && input.ButtonPressed(SDL_BUTTON_MIDDLE)) {
            Blit(page, 0, 0);
            Blit(stamp, input.mouseX - stamp.width / 2, input.mouseY - stamp.height / 2);
            page = CaptureScreen();
        }
        if (drag.tool == Tool::None && input.buttonsPressed != 0) {
            drag.tool = (input.buttonsPressed & CInput::kLeft) ? Tool::Line : Tool::Box;
            drag.x0 = input.mouseX;
            drag.y0 = input.mouseY;
        }

        Blit(page, 0, 0);
        if (drag.tool != Tool::None) {
            const bool released = (input.buttonsReleased & ButtonOf(drag.tool)) != 0;
            const bool clicked = input.mouseX == drag.x0 && input.mouseY == drag.y0;
            if (released && drag.tool == Tool::Box && clicked) {
                std::fill(page.pixels.begin(), page.pixels.end(), kPaper);
                Blit(page, 0, 0);
            } else {
                DrawShape(drag, input.mouseX, input.mouseY, kInks[ink]);
                if (released) page = CaptureScreen();
            }
            if (released) drag.tool = Tool::None;
        }
        if (input.KeyPressed(SDL_SCANCODE_S)) SavePage(page);

        screen.Present();
        const float spent = frame.ElapsedMs();
        if (spent < kFrameMs) Delay(uint32_t(kFrameMs - spent));
    }

    screen.Destroy();
    return 0;
}
