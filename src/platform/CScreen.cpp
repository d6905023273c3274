/*
 * Runs one window from opening to shutdown and carries a CPU-side pixel buffer to it. Init opens
 * the window and renderer, CreateBuffer adds the texture and pixels, and Present uploads the
 * pixels and shows them. Which pointers are null tells the methods what state the screen is in,
 * and scaled selects between a plain copy and a fitted one. On a scaled screen UpdateLayout stores
 * the sizes and placement that Present draws with and BufferPoint later uses for mouse positions.
 */
#include "platform/CScreen.h"

#include "platform/CSDL.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

constinit CScreen screen;
// Nothing of ours runs when the process ends.
static_assert(std::is_trivially_destructible_v<CScreen>);

namespace {

constexpr const char* kNotOpen = "the screen is not open; call Init first";
constexpr const char* kNotScaled = "the screen was not opened with window options";

}  // namespace

void CScreen::Init(const char* title, int32_t w, int32_t h)
{
    // Opening again would overwrite the only pointers to the current window and renderer.
    if (window != nullptr) sdl.Fatal("CScreen::Init", "the screen is open already; call Destroy first");
    sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    width = w;
    height = h;
    window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                              SDL_WINDOW_SHOWN);
    renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

void CScreen::Init(const char* title, int32_t w, int32_t h, const CWindowOptions& options)
{
    if (window != nullptr) sdl.Fatal("CScreen::Init", "the screen is open already; call Destroy first");
    sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    SDL_Rect bounds{};
    // Needs video to be initialised already, and has to precede the window, whose size depends on
    // it.
    sdl.GetDisplayUsableBounds(0, &bounds);
    // For a 320 x 200 buffer, a requested scale of 4 and a usable area of 1000 x 700, 1280 is too
    // wide, so the scale becomes 3 and the window 960 x 600.
    const int32_t scale = FitWindowScale({w, h}, options.scale, {bounds.w, bounds.h});
    uint32_t flags = SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    width = w;
    height = h;
    window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, scale * w,
                              scale * h, flags);
    renderer = sdl.CreateRenderer(
        window, -1, SDL_RENDERER_ACCELERATED | (options.vsync ? uint32_t(SDL_RENDERER_PRESENTVSYNC) : 0u));
    scaled = true;
    fullscreen = options.fullscreen;
    // Recorded even when opening full-screen, so that SetFullscreen(false) has a size to return
    // to; no windowed position is known yet.
    windowedSize = {scale * w, scale * h};
    windowedPlaced = false;
    vsync = options.vsync;
    // Lets BufferPoint work before the first Present.
    UpdateLayout();
}

void CScreen::UpdateLayout()
{
    int ww = 0, wh = 0, dw = 0, dh = 0;
    sdl.GetWindowSize(window, &ww, &wh);
    sdl.GetRendererOutputSize(renderer, &dw, &dh);
    windowSize = {ww, wh};
    drawableSize = {dw, dh};
    layout = FitBuffer(drawableSize, {width, height});
}

void CScreen::CreateBuffer()
{
    if (renderer == nullptr) sdl.Fatal("CScreen::CreateBuffer", kNotOpen);
    if (pixels != nullptr) sdl.Fatal("CScreen::CreateBuffer", "the buffer exists already");
    // Widened before multiplying, as the product can exceed int32: 30000 x 20000 x 4 is
    // 2400000000, above INT32_MAX (2147483647).
    if (int64_t(width) * height * int64_t(sizeof(CColor)) > INT32_MAX)
        sdl.Fatal("CScreen::CreateBuffer", "the buffer would take more than INT32_MAX bytes");
    texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                width, height);
    const size_t count = size_t(width) * size_t(height);
    if (scaled) sdl.SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    // Assigned after the texture exists, so a non-null pixels implies a texture; Present and
    // Destroy rely on that.
    pixels = new CColor[count];
    std::memset(static_cast<void*>(pixels), 0, count * sizeof(CColor));
}

void CScreen::Destroy()
{
    if (window == nullptr) return;
    if (pixels != nullptr) {
        delete[] pixels;
        pixels = nullptr;
        // Goes before the renderer, which would otherwise free the texture first and leave this
        // pointer dangling.
        sdl.DestroyTexture(texture);
        texture = nullptr;
    }
    sdl.DestroyRenderer(renderer);
    sdl.DestroyWindow(window);
    // Comes after everything SDL2 handed out is released. The reset that follows also clears
    // onPresent, so a hook must be set again after reopening.
    sdl.Quit();
    *this = CScreen{};
}

void CScreen::Clear(CColor color)
{
    if (pixels == nullptr && renderer == nullptr) sdl.Fatal("CScreen::Clear", kNotOpen);
    if (pixels != nullptr) {
        // Cannot overflow: CreateBuffer's byte limit keeps the count at or below 536870911.
        const int32_t count = width * height;
        for (int32_t i = 0; i < count; ++i) pixels[i] = color;
        return;
    }
    sdl.SetRenderDrawColor(renderer, color.R(), color.G(), color.B(), color.A());
    sdl.RenderClear(renderer);
}

void CScreen::Present()
{
    if (renderer == nullptr) sdl.Fatal("CScreen::Present", kNotOpen);
    if (pixels != nullptr && scaled) {
        // Measured on every Present, so a resize or a full-screen switch takes effect without
        // handling window events.
        UpdateLayout();
        sdl.UpdateTexture(texture, nullptr, pixels, width * 4);
        // After a present the target's old contents are not dependable, so the bars around the
        // picture must be painted each time. This also changes the renderer's draw colour.
        sdl.SetRenderDrawColor(renderer, 0, 0, 0, 255);
        sdl.RenderClear(renderer);
        const CRect& d = layout.dest;
        // SDL2 wants a width where CRect holds an end edge: x0 = 160 and x1 = 1120 give 960. With
        // a drawable smaller than the buffer x0 or y0 can be negative, and the renderer clips the
        // excess.
        const SDL_Rect dest{d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0};
        sdl.RenderCopy(renderer, texture, nullptr, &dest);
    } else if (pixels != nullptr) {
        // The row pitch is in bytes, 4 per pixel: 1280 for a width of 320. The copy covers the
        // whole target, so no clear is needed.
        sdl.UpdateTexture(texture, nullptr, pixels, width * 4);
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    }
    sdl.RenderPresent(renderer);
    if (onPresent != nullptr && pixels != nullptr) onPresent(*this);
}

void CScreen::SetFullscreen(bool on)
{
    if (window == nullptr) sdl.Fatal("CScreen::SetFullscreen", kNotOpen);
    if (!scaled) sdl.Fatal("CScreen::SetFullscreen", kNotScaled);
    // Only on the change itself: a repeated request would note the full-screen size as the
    // windowed one.
    if (on && !fullscreen) {
        int w = 0, h = 0, x = 0, y = 0;
        sdl.GetWindowSize(window, &w, &h);
        sdl.GetWindowPosition(window, &x, &y);
        windowedSize = {w, h};
        windowedPosition = {x, y};
        windowedPlaced = true;
    }
    sdl.SetWindowFullscreen(window, on ? uint32_t(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    if (!on && fullscreen) {
        // Where the driver brought the window back itself (X11, Wayland,
        // Windows) these find it in place already and set nothing.
        int w = 0, h = 0, x = 0, y = 0;
        sdl.GetWindowSize(window, &w, &h);
        if (CSize{w, h} != windowedSize) sdl.SetWindowSize(window, windowedSize.width, windowedSize.height);
        // False after opening full-screen, when there is no position to restore.
        if (windowedPlaced) {
            sdl.GetWindowPosition(window, &x, &y);
            if (CPoint{x, y} != windowedPosition) sdl.SetWindowPosition(window, windowedPosition.x, windowedPosition.y);
        }
    }
    // Set last, because the tests above need the previous state.
    fullscreen = on;
}

bool CScreen::SetVsync(bool on)
{
    if (window == nullptr) sdl.Fatal("CScreen::SetVsync", kNotOpen);
    if (!scaled) sdl.Fatal("CScreen::SetVsync", kNotScaled);
    // Returning before the assignment keeps Vsync() true to what the renderer last accepted.
    if (sdl.RenderSetVSync(renderer, on ? 1 : 0) != 0) return false;
    vsync = on;
    return true;
}

CBufferPoint CScreen::BufferPoint(int32_t x, int32_t y) const
{
    // Without options the window has the buffer's size, so coordinates match one to one; the point
    // is passed on without a range test.
    if (!scaled) return {{x, y}, true};
    // For a 320 x 200 buffer shown at scale 2 in a 640 x 400 window and drawable, point (100, 50)
    // falls on pixel (50, 25).
    return WindowToBuffer({x, y}, windowSize, drawableSize, layout, {width, height});
}
