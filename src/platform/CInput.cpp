#include "platform/CInput.h"

#include "platform/CSDL.h"
#include "platform/CScreen.h"

#include <cstring>
#include <type_traits>

constinit CInput input;
// Nothing of ours runs when the process ends.
static_assert(std::is_trivially_destructible_v<CInput>);
static_assert(CInput::kKeyCount == SDL_NUM_SCANCODES);
static_assert(sizeof(SDL_Scancode) == sizeof(int32_t));

namespace {

// The mask bit of a tracked button, 0 for the untracked ones.
uint8_t ButtonBit(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return CInput::kLeft;
    case SDL_BUTTON_RIGHT: return CInput::kRight;
    default: return 0;
    }
}

// The event's scancode as the number it holds. An event pushed by a program
// can carry any value; read as the enum, one outside SDL's range would be
// undefined.
int32_t ScancodeOf(const SDL_Event& event)
{
    int32_t scancode;
    std::memcpy(&scancode, &event.key.keysym.scancode, sizeof scancode);
    return scancode;
}

}  // namespace

void CInput::RecordPosition(int32_t x, int32_t y)
{
    const CBufferPoint p = screen.BufferPoint(x, y);
    mouseX = p.pixel.x;
    mouseY = p.pixel.y;
    mouseInside = p.inside;
}

template <int N>
void CInput::Switches<N>::Begin()
{
    for (int w = 0; w < kWords; ++w) {
        pressed[w] = 0;
        released[w] = 0;
    }
}

template <int N>
void CInput::Switches<N>::Down(int i)
{
    if (!Has(i)) return;
    const uint64_t bit = uint64_t(1) << (unsigned(i) % 64);
    pressed[unsigned(i) / 64] |= bit;
    held[unsigned(i) / 64] |= bit;
}

template <int N>
void CInput::Switches<N>::Up(int i)
{
    if (!Has(i)) return;
    const uint64_t bit = uint64_t(1) << (unsigned(i) % 64);
    released[unsigned(i) / 64] |= bit;
    held[unsigned(i) / 64] &= ~bit;
}

template <int N>
void CInput::Switches<N>::ReleaseAll()
{
    for (int w = 0; w < kWords; ++w) {
        released[w] |= held[w];
        held[w] = 0;
    }
}

void CInput::Update()
{
    buttonsPressed = 0;
    buttonsReleased = 0;
    windowResized = false;
    focusGained = false;
    focusLost = false;
    keys.Begin();
    buttons.Begin();
    SDL_Event event;
    while (sdl.PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT:
            quit = true;
            break;
        case SDL_MOUSEBUTTONDOWN: {
            const uint8_t bit = ButtonBit(event.button.button);
            buttonsPressed |= bit;
            buttonsHeld |= bit;
            buttons.Down(event.button.button);
            RecordPosition(event.button.x, event.button.y);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const uint8_t bit = ButtonBit(event.button.button);
            buttonsReleased |= bit;
            buttonsHeld &= uint8_t(~bit);
            buttons.Up(event.button.button);
            break;
        }
        case SDL_MOUSEMOTION:
            // Once a press was seen in this call, the position stays where it happened.
            if (buttonsPressed == 0) RecordPosition(event.motion.x, event.motion.y);
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat == 0) keys.Down(ScancodeOf(event));
            break;
        case SDL_KEYUP:
            keys.Up(ScancodeOf(event));
            break;
        case SDL_WINDOWEVENT:
            // SDL2 itself queues a key-up for each held key before this
            // event (seen with its X11 driver); releasing here covers
            // drivers and programs that do not.
            switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED: windowResized = true; break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: focusGained = true; break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focusLost = true;
                keys.ReleaseAll();
                break;
            default: break;
            }
            break;
        default:
            break;
        }
    }
}
