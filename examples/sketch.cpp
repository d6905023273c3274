// Sketch: a small drawing program on the framework.
//
//   left drag     a straight line from where the button went down to where it
//                 came up, or with the circle tool a circle centred where it
//                 went down, through where it came up
//   L, O          pick the left button's tool: line or circle
//   right drag    a rectangle outline with those two corners
//   right click   (no drag) clears the page
//   middle click  stamps the sprite sketch-stamp.png, centred on the pointer
//   1 to 6        picks the ink
//   C             clears the page
//   Ctrl+C        copies the ink as text, #RRGGBB
//   wheel         zooms in and out (x1, x2, x4, x8) about the pointer
//   an image file (PNG, JPEG, BMP, GIF, TGA, QOI, WebP) dropped on the
//                 window replaces the page (what does not fit is cut off;
//                 an error is printed on standard output)
//   S             saves the page as sketch-<date>-<time>.png in the current
//                 folder and prints that name (or the error) on standard output;
//                 in the browser the browser also receives it as a download
//   F11           full-screen on and off
//   Escape        quits, as closing the window does
//
// The shape follows the mouse while the button is held and stays when it is
// released. A bar along the bottom of the window shows the ink, the tool
// and the keys; it is not part of the page. The window opens at twice the page's size where that fits the
// display, else at its size, and can be resized; the page keeps its size and
// is shown at the largest whole scale that fits. Frames are paced to 60 per
// second. The sprite is read from the program's own folder, where the build
// puts it.

#include <lumorb/draw/Blit.h>
#include <lumorb/draw/CImage.h>
#include <lumorb/draw/Raster.h>
#include <lumorb/draw/Shapes.h>
#include <lumorb/draw/Text.h>
#include <lumorb/platform/CFrameClock.h>
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/AssetPath.h>
#include <lumorb/platform/CScreen.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main; scancodes

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// In the browser a saved file lands in the page's memory: this hands it to
// the browser as a download.
EM_JS(void, OfferDownload, (const char* name), {
    const file = UTF8ToString(name);
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([FS.readFile(file)], {type: 'image/png'}));
    link.download = file;
    document.body.appendChild(link);
    link.click();
    link.remove();
});
#endif

namespace {

constexpr const char* kTitle =
    "Lumorb sketch - drag: line (left), box (right); middle: stamp; 1-6: ink; C: clear; "
    "S: save; Esc: quit";
constexpr const char* kStampFile = "sketch-stamp.png";
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

constexpr CColor kPaper{0xFFF4F0E6u};
constexpr CColor kInks[] = {CColor{0xFF1B3A6Bu}, CColor{0xFFC0392Bu}, CColor{0xFF1E8449u},
                            CColor{0xFF7D3C98u}, CColor{0xFFD68910u}, CColor{0xFF17202Au}};
constexpr int kInkCount = int(sizeof kInks / sizeof kInks[0]);

// The status bar: the bottom rows of the window, over the page.
constexpr int32_t kBarTop = kHeight - kFontCellHeight - 2;
constexpr CColor kBar{0xC0202020u};  // dark grey at alpha 192, blended over the page
constexpr CColor kBarText{0xFFF4F0E6u};

enum class Tool { None, Line, Circle, Box };

struct Drag {
    Tool tool = Tool::None;
    int32_t x0 = 0, y0 = 0;  // where the button went down
};

// What the window shows of the page: the page pixel under each window
// pixel (x, y) is (origin + x / zoom, origin + y / zoom).
struct Zoom {
    int32_t scale = 1;  // 1, 2, 4 or 8
    int32_t x = 0, y = 0;  // the page pixel at the window's top-left corner
    int32_t PageX(int32_t windowX) const { return x + windowX / scale; }
    int32_t PageY(int32_t windowY) const { return y + windowY / scale; }
};

// Zooms in (steps > 0) or out by factors of two, keeping the page pixel
// under the pointer where it is.
void ZoomBy(Zoom& zoom, int32_t steps, int32_t mouseX, int32_t mouseY)
{
    int32_t scale = zoom.scale;
    for (; steps > 0 && scale < 8; --steps) scale *= 2;
    for (; steps < 0 && scale > 1; ++steps) scale /= 2;
    const int32_t pageX = zoom.PageX(mouseX), pageY = zoom.PageY(mouseY);
    zoom.scale = scale;
    zoom.x = std::clamp(pageX - mouseX / scale, 0, kWidth - kWidth / scale);
    zoom.y = std::clamp(pageY - mouseY / scale, 0, kHeight - kHeight / scale);
}

// The page as zoom shows it, nearest neighbour.
void ShowZoomed(const CImage& page, const Zoom& zoom)
{
    if (zoom.scale == 1) {
        Blit(screen.View(), page, 0, 0, {.mode = BlendMode::Replace});
        return;
    }
    for (int32_t y = 0; y < kHeight; ++y) {
        const CColor* row = page.pixels.data() + size_t(zoom.PageY(y)) * size_t(kWidth);
        for (int32_t x = 0; x < kWidth; ++x) screen.SetPixel(x, y, row[zoom.PageX(x)]);
    }
}

// The ink as text, #RRGGBB, for the clipboard.
std::string ColourText(CColor ink)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", ink.R(), ink.G(), ink.B());
    return text;
}

uint8_t ButtonOf(Tool tool) { return tool == Tool::Box ? CInput::kRight : CInput::kLeft; }

void DrawShape(const CView& view, const Drag& drag, int32_t x1, int32_t y1, CColor ink)
{
    switch (drag.tool) {
    case Tool::Line: DrawLine(view, drag.x0, drag.y0, x1, y1, ink); break;
    case Tool::Circle: {
        const double dx = x1 - drag.x0, dy = y1 - drag.y0;
        DrawCircle(view, drag.x0, drag.y0, int32_t(std::lround(std::sqrt(dx * dx + dy * dy))), ink);
        break;
    }
    case Tool::Box:
        // Outline the box spanned by both corners, whichever way the drag went.
        DrawRect(view, std::min(drag.x0, x1), std::min(drag.y0, y1), std::max(drag.x0, x1),
                 std::max(drag.y0, y1), ink);
        break;
    case Tool::None: break;
    }
}

// The bar along the bottom: the ink as a swatch, the left button's tool and
// the keys, in the built-in font.
void DrawBar(const CView& view, CColor ink, Tool leftTool)
{
    FillRect(view, 0, kBarTop, kWidth, kHeight, kBar, BlendMode::Alpha);
    DrawText(view, 4, kBarTop + 1, "Ink", kBarText);
    FillRect(view, 26, kBarTop + 3, 40, kHeight - 3, ink);
    DrawRect(view, 25, kBarTop + 2, 40, kHeight - 3, kBarText);
    const std::string keys = std::string(leftTool == Tool::Line ? "Left: line" : "Left: circle") +
                             "  L/O: line/circle  Right: box  Middle: stamp  1-6: ink  C: clear  "
                             "S: save  F11  Esc";
    DrawText(view, 46, kBarTop + 1, keys, kBarText);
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
    const std::string path = AssetPath(kStampFile);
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
    const bool saved = SavePng(name, page, error);
    Say(saved ? name : error);
#ifdef __EMSCRIPTEN__
    if (saved) OfferDownload(name);
#endif
}

}  // namespace

int main(int, char*[])
{
    screen.Init(kTitle, kWidth, kHeight, CWindowOptions{.scale = 2, .resizable = true});
    screen.CreateBuffer();
    const CImage stamp = LoadStamp();

    // The finished drawing; each frame shows it and adds the shape in
    // progress and the bar.
    CImage page{kWidth, kHeight, std::vector<CColor>(size_t(kWidth) * size_t(kHeight), kPaper)};
    const CView paper(page);
    CImage shown = page;  // the page with the shape in progress
    Zoom zoom;
    Drag drag;
    Tool leftTool = Tool::Line;
    int ink = 0;
    CFrameClock clock;
    clock.Start(60.0);

    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        input.Update();
        if (input.KeyPressed(SDL_SCANCODE_F11)) screen.SetFullscreen(!screen.Fullscreen());

        for (int i = 0; i < kInkCount; ++i)
            if (input.KeyPressed(SDL_SCANCODE_1 + i)) ink = i;
        if (input.KeyPressed(SDL_SCANCODE_L)) leftTool = Tool::Line;
        if (input.KeyPressed(SDL_SCANCODE_O)) leftTool = Tool::Circle;
        // Control down at any moment of this frame: a quick Ctrl+C may start
        // in one frame and end in the next, or go down and up within one.
        const auto down = [](SDL_Scancode key) {
            return input.KeyHeld(key) || input.KeyPressed(key) || input.KeyReleased(key);
        };
        const bool ctrl = down(SDL_SCANCODE_LCTRL) || down(SDL_SCANCODE_RCTRL);
        if (input.KeyPressed(SDL_SCANCODE_C) && ctrl) input.SetClipboardText(ColourText(kInks[ink]).c_str());
        if (input.KeyPressed(SDL_SCANCODE_C) && !ctrl) std::fill(page.pixels.begin(), page.pixels.end(), kPaper);
        for (int i = 0; i < input.dropCount; ++i) {
            CImage dropped;
            std::string error;
            if (!LoadImageFile(input.DroppedFile(i), dropped, error)) {
                Say(error);
                continue;
            }
            std::fill(page.pixels.begin(), page.pixels.end(), kPaper);
            Blit(paper, dropped, 0, 0, {.mode = BlendMode::Alpha});
        }
        if (input.wheelY != 0) ZoomBy(zoom, input.wheelY, input.mouseX, input.mouseY);
        // Shapes go onto the page where the pointer shows it.
        const int32_t pageX = zoom.PageX(input.mouseX), pageY = zoom.PageY(input.mouseY);
        if (drag.tool == Tool::None && input.ButtonPressed(SDL_BUTTON_MIDDLE))
            Blit(paper, stamp, pageX - stamp.width / 2, pageY - stamp.height / 2, {.mode = BlendMode::Alpha});
        if (drag.tool == Tool::None && input.buttonsPressed != 0) {
            drag.tool = (input.buttonsPressed & CInput::kLeft) ? leftTool : Tool::Box;
            drag.x0 = pageX;
            drag.y0 = pageY;
        }

        const CView view = screen.View();
        if (drag.tool != Tool::None && (input.buttonsReleased & ButtonOf(drag.tool)) != 0) {
            const bool clicked = pageX == drag.x0 && pageY == drag.y0;
            if (drag.tool == Tool::Box && clicked) {
                std::fill(page.pixels.begin(), page.pixels.end(), kPaper);
            } else {
                DrawShape(paper, drag, pageX, pageY, kInks[ink]);
            }
            drag.tool = Tool::None;
        }
        if (input.KeyPressed(SDL_SCANCODE_S)) SavePage(page);

        shown.pixels = page.pixels;
        DrawShape(CView(shown), drag, pageX, pageY, kInks[ink]);
        ShowZoomed(shown, zoom);
        DrawBar(view, kInks[ink], leftTool);
        screen.Present();
        clock.Wait();
    }

    screen.Destroy();
    return 0;
}
