#pragma once

// SDL2 event records for tests, usable with SDL2's real queue and with the
// stand-in's scripted one alike.

#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace fake {

inline SDL_Event QuitEvent()
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    return e;
}

inline SDL_Event ButtonEvent(bool down, uint8_t button, int32_t x, int32_t y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event MotionEvent(int32_t x, int32_t y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// A key going down (repeat: SDL2's key-repeat count, 0 for a new press) or up.
// The scancode is stored as the number given, also one outside SDL's range.
inline SDL_Event KeyEvent(bool down, int32_t scancode, uint8_t repeat = 0)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    std::memcpy(&e.key.keysym.scancode, &scancode, sizeof scancode);
    return e;
}

// A window event of the given kind (SDL_WINDOWEVENT_FOCUS_LOST and the rest).
inline SDL_Event WindowEvent(uint8_t kind)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = kind;
    return e;
}

inline SDL_Event OtherEvent(uint32_t type)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    return e;
}

}  // namespace fake
