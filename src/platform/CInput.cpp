#include "platform/CInput.h"

#include "platform/CSDL.h"

#include <type_traits>

constinit CInput input;
// Nothing of ours runs when the process ends.
static_assert(std::is_trivially_destructible_v<CInput>);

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

}  // namespace

void CInput::Update()
{
    buttonsPressed = 0;
    buttonsReleased = 0;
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
            mouseX = event.button.x;
            mouseY = event.button.y;
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            const uint8_t bit = ButtonBit(event.button.button);
            buttonsReleased |= bit;
            buttonsHeld &= uint8_t(~bit);
            break;
        }
        case SDL_MOUSEMOTION:
            // Once a press was seen in this call, the position stays where it happened.
            if (buttonsPressed == 0) {
                mouseX = event.motion.x;
                mouseY = event.motion.y;
            }
            break;
        default:
            break;
        }
    }
}
