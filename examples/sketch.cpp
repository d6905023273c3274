// Sketch: a small drawing program on the framework.
//
//   left drag    a straight line from where the button went down to where it came up
//   right drag   a rectangle outline with those two corners
//   right click  (no drag) clears the page
//
// The shape follows the mouse while the button is held and stays when it is
// released; each new shape takes the next ink. Close the window to quit.
// Frames are paced to about 60 per second.

#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/CTimer.h>
#include <lumorb/platform/Delay.h>
#include <lumorb/platform/Raster.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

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

}  // namespace

int main(int, char*[])
{
    screen.Init("Lumorb sketch - left drag: line, right drag: box, right click: clear", kWidth,
                kHeight);
    screen.CreateBuffer();

    // The finished drawing; each frame starts from it and adds the shape in progress.
    std::vector<CColor> page(size_t(kWidth) * size_t(kHeight), kPaper);
    Drag drag;
    int ink = 0;
    CTimer frame;

    while (!input.QuitRequested()) {
        frame.Start();
        input.Update();

        if (drag.tool == Tool::None && input.buttonsPressed != 0) {
            drag.tool = (input.buttonsPressed & CInput::kLeft) ? Tool::Line : Tool::Box;
            drag.x0 = input.mouseX;
            drag.y0 = input.mouseY;
        }

        std::copy(page.begin(), page.end(), screen.pixels);
        if (drag.tool != Tool::None) {
            const bool released = (input.buttonsReleased & ButtonOf(drag.tool)) != 0;
            const bool clicked = input.mouseX == drag.x0 && input.mouseY == drag.y0;
            if (released && drag.tool == Tool::Box && clicked) {
                std::fill(page.begin(), page.end(), kPaper);
                std::copy(page.begin(), page.end(), screen.pixels);
            } else {
                DrawShape(drag, input.mouseX, input.mouseY, kInks[ink]);
                if (released) {
                    std::copy(screen.pixels, screen.pixels + page.size(), page.begin());
                    ink = (ink + 1) % kInkCount;
                }
            }
            if (released) drag.tool = Tool::None;
        }

        screen.Present();
        const float spent = frame.ElapsedMs();
        if (spent < kFrameMs) Delay(uint32_t(kFrameMs - spent));
    }

    screen.Destroy();
    return 0;
}
