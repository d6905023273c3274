#pragma once

// SDL2 event records for tests, usable with SDL2's real queue and with the
// stand-in's scripted one alike.

#include <SDL.h>

#include <cstddef>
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

// Motion to (x, y) that moved by (dx, dy).
inline SDL_Event MoveEvent(int32_t x, int32_t y, int32_t dx, int32_t dy)
{
    SDL_Event e = MotionEvent(x, y);
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// A wheel turn: whole steps (x, y), fine steps (fineX, fineY); flipped as
// SDL2 reports a system's "natural" scrolling.
inline SDL_Event WheelEvent(int32_t x, int32_t y, float fineX, float fineY, bool flipped = false)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = x;
    e.wheel.y = y;
    e.wheel.preciseX = fineX;
    e.wheel.preciseY = fineY;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// Copies bytes into an event's text array, at most its size, with no NUL
// added when they fill it.
template <size_t N>
void FillText(char (&to)[N], const char* bytes)
{
    const size_t n = std::strlen(bytes);
    std::memcpy(to, bytes, n < N ? n : N);
}

// Typed text (SDL_TEXTINPUT); bytes fill the event's array from the start,
// at most its size, with no NUL added when they fill it.
inline SDL_Event TextEvent(const char* bytes)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    FillText(e.text.text, bytes);
    return e;
}

// A composition in progress (SDL_TEXTEDITING).
inline SDL_Event EditEvent(const char* bytes, int32_t start, int32_t length)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTEDITING;
    FillText(e.edit.text, bytes);
    e.edit.start = start;
    e.edit.length = length;
    return e;
}

// A pad plugged in (SDL_CONTROLLERDEVICEADDED, which: its device index) or
// out (SDL_CONTROLLERDEVICEREMOVED, which: its instance id).
inline SDL_Event PadDeviceEvent(bool added, int32_t which)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = added ? SDL_CONTROLLERDEVICEADDED : SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = which;
    return e;
}

inline SDL_Event PadButtonEvent(bool down, int32_t id, uint8_t button)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = id;
    e.cbutton.button = button;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

inline SDL_Event PadAxisEvent(int32_t id, uint8_t axis, int16_t value)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = id;
    e.caxis.axis = axis;
    e.caxis.value = value;
    return e;
}

// A finger going down, moving or coming up (SDL_FINGERDOWN, SDL_FINGERMOTION,
// SDL_FINGERUP) on touch device `device`, at (x, y) as fractions of the
// window's width and height.
inline SDL_Event FingerEvent(uint32_t type, int64_t device, int64_t finger, float x, float y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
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
