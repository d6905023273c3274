#include "platform/CScreen.h"

#include "platform/CSDL.h"

#include <cstring>
#include <type_traits>

constinit CScreen screen;
// Nothing of ours runs when the process ends.
static_assert(std::is_trivially_destructible_v<CScreen>);

namespace {

constexpr const char* kNotOpen = "the screen is not open; call Init first";

}  // namespace

void CScreen::Init(const char* title, int32_t w, int32_t h)
{
    if (window != nullptr) sdl.Fatal("CScreen::Init", "the screen is open already; call Destroy first");
    sdl.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    width = w;
    height = h;
    window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, w, h,
                              SDL_WINDOW_SHOWN);
    renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
}

void CScreen::CreateBuffer()
{
    if (renderer == nullptr) sdl.Fatal("CScreen::CreateBuffer", kNotOpen);
    if (pixels != nullptr) sdl.Fatal("CScreen::CreateBuffer", "the buffer exists already");
    texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                width, height);
    const size_t count = size_t(width) * size_t(height);
    pixels = new CColor[count];
    std::memset(static_cast<void*>(pixels), 0, count * sizeof(CColor));
}

void CScreen::Destroy()
{
    if (window == nullptr) return;
    if (pixels != nullptr) {
        delete[] pixels;
        pixels = nullptr;
        sdl.DestroyTexture(texture);
        texture = nullptr;
    }
    sdl.DestroyRenderer(renderer);
    sdl.DestroyWindow(window);
    sdl.Quit();
    *this = CScreen{};
}

void CScreen::Clear(CColor color)
{
    if (pixels == nullptr && renderer == nullptr) sdl.Fatal("CScreen::Clear", kNotOpen);
    if (pixels != nullptr) {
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
    if (pixels != nullptr) {
        sdl.UpdateTexture(texture, nullptr, pixels, width * 4);
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    }
    sdl.RenderPresent(renderer);
}
