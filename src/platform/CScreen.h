#pragma once

#include "../draw/CColor.h"
#include "../draw/CView.h"

#include <SDL.h>

#include <cstdint>

// A framebuffer display: one window with an accelerated renderer, one
// static texture of the window's size and a CPU-side buffer of
// width * height pixels, row after row with no gap. Draw into the buffer,
// then Present uploads and shows it.
//
// Life cycle: Init, then CreateBuffer (optional), then any pixel work and
// Present, then Destroy. It owns the window, renderer, texture and buffer
// until Destroy; nothing is released by a destructor.
class CScreen {
public:
    int32_t width = 0;
    int32_t height = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    CColor* pixels = nullptr;  // non-null exactly when buffer and texture exist

    constexpr CScreen() = default;

    // Initialises SDL2 (timer, video), opens a shown, fixed-size window at a
    // position the window system picks, and an accelerated renderer without
    // vsync.
    void Init(const char* title, int32_t width, int32_t height);
    // Creates the ARGB8888 static texture and the buffer, all bytes zero
    // (packed value 0, not opaque black).
    void CreateBuffer();
    // Releases buffer and texture (if any), renderer and window; shuts SDL2 down.
    void Destroy();
    // With a buffer: fills it with color, no SDL2 call. Without: clears the
    // render target to color, which stays the draw colour.
    void Clear(CColor color);
    // With a buffer: uploads it whole and copies it onto the whole target.
    // Always presents.
    void Present();

    // The pixel operations check nothing: the buffer must exist and
    // 0 <= x < width, 0 <= y < height.
    int32_t Index(int32_t x, int32_t y) const { return y * width + x; }
    void SetPixel(int32_t x, int32_t y, CColor color) { pixels[Index(x, y)] = color; }
    CColor GetPixel(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }

    // The buffer as a view for the drawing functions, clipped to the whole
    // buffer; the empty view when there is no buffer.
    CView View() const { return CView(pixels, width, height); }
};

extern constinit CScreen screen;
