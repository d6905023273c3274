#pragma once

#include "../draw/CColor.h"
#include "../draw/CView.h"
#include "ScreenLayout.h"

#include <SDL.h>

#include <cstdint>

// How a screen opened with Init(title, width, height, options) shows its
// buffer.
struct CWindowOptions {
    // The window opens at scale x the buffer's size; when that does not fit
    // the first display's usable area (SDL_GetDisplayUsableBounds, which
    // counts the window's frame in), at the largest whole scale that fits,
    // at least 1.
    int32_t scale = 1;
    bool resizable = false;   // the user may resize the window
    bool fullscreen = false;  // opens full-screen at the desktop's resolution
    bool highDpi = false;     // asks for a drawable of the display's own pixels
    bool vsync = false;       // Present waits for the display's refresh
};

// A framebuffer display: one window with an accelerated renderer, one
// static texture of the buffer's size and a CPU-side buffer of
// width * height pixels, row after row with no gap. Draw into the buffer,
// then Present uploads and shows it.
//
// Opened with Init(title, width, height) the window has the buffer's size,
// and Present copies the texture onto the whole window. Opened with window
// options (scaled is true), width and height are the buffer's size, which
// never changes; the window may be larger, resized, full-screen or
// high-DPI, and Present shows the buffer at the largest whole scale that
// fits the drawable area, centred, each pixel a square block (nearest
// neighbour), the rest black (FitBuffer in ScreenLayout.h). A drawable area
// smaller than the buffer shows it at scale 1, centred, its edges cut off.
//
// Life cycle. The screen is closed (as constructed), open (after Init) or
// buffered (after CreateBuffer as well):
//   Init          closed -> open
//   CreateBuffer  open -> buffered
//   Clear         open or buffered; with a buffer it fills the buffer,
//                 without one it clears the render target
//   Present       open or buffered
//   SetFullscreen, SetVsync   open with window options
//   Destroy       open or buffered -> closed: everything is released, SDL2
//                 is shut down and every field is as constructed, so Init
//                 may open the screen again. On a closed screen Destroy does
//                 nothing (no SDL2 call), so a second Destroy is harmless.
// Any other order (Init on an open screen, CreateBuffer on a closed or
// buffered one, Clear or Present on a closed one, SetFullscreen or
// SetVsync on a closed one or one opened without options), and
// CreateBuffer for a buffer of more than INT32_MAX bytes (width * height *
// 4: Index and the upload's row pitch are int32), is a programming error:
// it prints "Error in CScreen::<Method> : <cause>" on standard output and
// exits with status 1, like a failed SDL2 call, before any SDL2 call. The
// tests for it read the screen's own fields only. The pixel operations
// (Index, SetPixel, GetPixel) are not checked: they are on every pixel's
// path.
// The screen owns the window, renderer, texture and buffer until Destroy;
// nothing is released by a destructor.
class CScreen {
public:
    int32_t width = 0;   // the buffer's and the texture's size (without options, the window's too)
    int32_t height = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    CColor* pixels = nullptr;  // non-null exactly when buffer and texture exist

    // Opened with window options. The sizes and the layout are those of the
    // latest Present (or of Init): what the user sees.
    bool scaled = false;
    bool fullscreen = false;  // as last asked for (Init, SetFullscreen)
    bool vsync = false;       // likewise (Init, SetVsync)
    CSize windowSize;    // SDL2's window coordinates, as mouse events give them
    CSize drawableSize;  // the renderer's output in pixels
    CScreenLayout layout;

    // When set, Present calls it last, with the buffer just shown (a screen
    // with a buffer only); platform/Recording.h sets it while recording.
    void (*onPresent)(const CScreen& screen) = nullptr;

    constexpr CScreen() = default;

    // Initialises SDL2 (timer, video), opens a shown, fixed-size window at a
    // position the window system picks, and an accelerated renderer without
    // vsync. The screen must be closed.
    void Init(const char* title, int32_t width, int32_t height);
    // Opens a window for a buffer of width x height with the options above;
    // like Init otherwise. The window is shown at a position the window
    // system picks; the renderer is accelerated, with vsync when asked.
    void Init(const char* title, int32_t width, int32_t height, const CWindowOptions& options);
    // Creates the ARGB8888 static texture and the buffer, all bytes zero
    // (packed value 0, not opaque black). The screen must be open and have
    // no buffer. A scaled screen's texture is drawn nearest-neighbour.
    void CreateBuffer();
    // Releases buffer and texture (if any), renderer and window; shuts SDL2
    // down; the screen is closed again. Nothing on a closed screen.
    void Destroy();
    // With a buffer: fills it with color, no SDL2 call. Without: clears the
    // render target to color, which stays the draw colour.
    void Clear(CColor color);
    // With a buffer: uploads it whole and copies it onto the whole target;
    // on a scaled screen it reads the window's and the drawable's sizes,
    // clears the target to black and copies the buffer to layout.dest.
    // Always presents; then calls onPresent, if set, when there is a buffer.
    void Present();

    // Full-screen at the desktop's resolution (SDL_WINDOW_FULLSCREEN_DESKTOP)
    // or back to the window, whose size and position come back on every
    // video driver: going full-screen, the screen notes the window's size
    // and position (a screen opened full-screen notes the size it opened
    // with, and no position), and back from it sets them again where SDL2
    // did not (its display-less drivers, dummy and offscreen, leave the
    // window at the desktop's size). Asking for the state the screen is
    // in already changes nothing of that. Scaled screens only.
    void SetFullscreen(bool on);
    bool Fullscreen() const { return fullscreen; }
    // Turns vsync on or off. False, and nothing changed, when the renderer
    // cannot switch (SDL_RenderSetVSync failed). Scaled screens only.
    bool SetVsync(bool on);
    bool Vsync() const { return vsync; }

    // The buffer pixel under a window point (a mouse position): on a scaled
    // screen WindowToBuffer with the latest layout; otherwise the point
    // itself, inside.
    CBufferPoint BufferPoint(int32_t x, int32_t y) const;

    // The pixel operations check nothing: the buffer must exist and
    // 0 <= x < width, 0 <= y < height.
    int32_t Index(int32_t x, int32_t y) const { return y * width + x; }
    void SetPixel(int32_t x, int32_t y, CColor color) { pixels[Index(x, y)] = color; }
    CColor GetPixel(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }

    // The buffer as a view for the drawing functions, clipped to the whole
    // buffer; the empty view when there is no buffer.
    CView View() const { return CView(pixels, width, height); }

private:
    // The window's size and position before full-screen, to come back to;
    // the position only when placed is true.
    CSize windowedSize;
    CPoint windowedPosition;
    bool windowedPlaced = false;

    // Reads the window's and the drawable's sizes and fits the buffer.
    void UpdateLayout();
};

extern constinit CScreen screen;
