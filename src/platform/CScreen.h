#pragma once

#include "../draw/CColor.h"

#include <SDL.h>

#include <cstdint>

// A framebuffer display: one window with an accelerated renderer, one
// static texture of the window's size and a CPU-side buffer of
// width * height pixels, row after row with no gap. Draw into the buffer,
// then Present uploads and shows it.
//
// Life cycle. The screen is closed (as constructed), open (after Init) or
// buffered (after CreateBuffer as well):
//   Init          closed -> open
//   CreateBuffer  open -> buffered
//   Clear         open or buffered; with a buffer it fills the buffer,
//                 without one it clears the render target
//   Present       open or buffered
//   Destroy       open or buffered -> closed: everything is released, SDL2
//                 is shut down and every field is as constructed, so Init
//                 may open the screen again. On a closed screen Destroy does
//                 nothing (no SDL2 call), so a second Destroy is harmless.
// Any other order (Init on an open screen, CreateBuffer on a closed or
// buffered one, Clear or Present on a closed one) is a programming error:
// it prints "Error in CScreen::<Method> : <cause>" on standard output and
// exits with status 1, like a failed SDL2 call, before any SDL2 call. The
// tests for it read the screen's own fields only. The pixel operations
// (Index, SetPixel, GetPixel) are not checked: they are on every pixel's
// path.
// The screen owns the window, renderer, texture and buffer until Destroy;
// nothing is released by a destructor.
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
    // vsync. The screen must be closed.
    void Init(const char* title, int32_t width, int32_t height);
    // Creates the ARGB8888 static texture and the buffer, all bytes zero
    // (packed value 0, not opaque black). The screen must be open and have
    // no buffer.
    void CreateBuffer();
    // Releases buffer and texture (if any), renderer and window; shuts SDL2
    // down; the screen is closed again. Nothing on a closed screen.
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
};

extern constinit CScreen screen;
