#pragma once

#include <cstdint>

// Mouse and quit state, updated once per frame from SDL2's event queue.
// Fields are plain members for anyone to read; only Update writes them.
class CInput {
public:
    // Bits of the three button masks.
    static constexpr uint8_t kLeft = 0x01;   // SDL_BUTTON_LEFT
    static constexpr uint8_t kRight = 0x02;  // SDL_BUTTON_RIGHT

    uint8_t buttonsHeld = 0;      // down now; carries over between updates
    uint8_t buttonsPressed = 0;   // went down during the latest Update
    uint8_t buttonsReleased = 0;  // came up during the latest Update
    int32_t mouseX = 0;           // last recorded position, window pixels
    int32_t mouseY = 0;
    bool quit = false;            // set by the first quit event, never cleared

    constexpr CInput() = default;

    bool QuitRequested() const { return quit; }

    // Takes every pending event. Quit sets quit; left/right presses and
    // releases update the masks; a press of any button records its
    // position; motion records its position only until the first
    // left/right press of this call. Everything else is dropped.
    void Update();
};

extern constinit CInput input;
