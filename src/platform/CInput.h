#pragma once

#include <cstdint>

// Keyboard, mouse and quit state, updated once per frame from SDL2's event
// queue. Fields are plain members for anyone to read; only Update writes
// them.
//
// Keys and mouse buttons can also be asked one at a time. For each the
// same three answers hold:
//   Held      down now; carries over from one Update to the next;
//   Pressed   went down during the latest Update;
//   Released  came up during the latest Update.
// A key or button that went down and came up within one Update is pressed
// and released and not held; one that comes up without having gone down is
// released all the same. Any number outside the range asked about gives
// false.
class CInput {
public:
    // Bits of the three button masks.
    static constexpr uint8_t kLeft = 0x01;   // SDL_BUTTON_LEFT
    static constexpr uint8_t kRight = 0x02;  // SDL_BUTTON_RIGHT

    // Keys are SDL2's scancodes, the physical key numbers (SDL_SCANCODE_A
    // and the rest), from 0 to kKeyCount - 1.
    static constexpr int kKeyCount = 512;  // SDL_NUM_SCANCODES
    // Mouse buttons are SDL2's button numbers (SDL_BUTTON_LEFT = 1,
    // SDL_BUTTON_MIDDLE = 2, SDL_BUTTON_RIGHT = 3, SDL_BUTTON_X1, X2), from
    // 0 to kButtonCount - 1.
    static constexpr int kButtonCount = 256;

    uint8_t buttonsHeld = 0;      // down now; carries over between updates
    uint8_t buttonsPressed = 0;   // went down during the latest Update
    uint8_t buttonsReleased = 0;  // came up during the latest Update
    // The last recorded position. On a screen opened with window options
    // it is in buffer pixels, whatever the window's scale, size, bars,
    // full-screen state or pixel density (CScreen::BufferPoint, with the
    // layout of the latest Present): a position over a bar or off the
    // window is clamped to the nearest buffer pixel and mouseInside is
    // false. Otherwise it is in window pixels as SDL2 reports them, which
    // are the buffer's, unclamped, and mouseInside stays true.
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    bool quit = false;            // set by the first quit event, never cleared
    bool mouseInside = true;      // the last recorded position lies on the buffer

    // The window during the latest Update (each cleared at its start):
    bool windowResized = false;   // its size changed (SDL_WINDOWEVENT_SIZE_CHANGED,
                                  // also on entering or leaving full-screen)
    bool focusGained = false;     // it got the keyboard focus
    bool focusLost = false;       // it lost the keyboard focus (held keys are released)

    constexpr CInput() = default;

    bool QuitRequested() const { return quit; }

    // Keys by scancode. Key-repeat events are not presses: a key held down
    // is pressed once. When the window loses the keyboard focus every held
    // key is released (held no longer, released in that Update), since the
    // window will not hear it come up.
    bool KeyHeld(int scancode) const { return keys.Held(scancode); }
    bool KeyPressed(int scancode) const { return keys.Pressed(scancode); }
    bool KeyReleased(int scancode) const { return keys.Released(scancode); }

    // Mouse buttons by SDL2's button number, every button alike; for left
    // and right they agree with the masks above.
    bool ButtonHeld(int button) const { return buttons.Held(button); }
    bool ButtonPressed(int button) const { return buttons.Pressed(button); }
    bool ButtonReleased(int button) const { return buttons.Released(button); }

    // Takes every pending event. Quit sets quit; left/right presses and
    // releases update the masks; a press of any button records its
    // position; motion records its position only until the first
    // left/right press of this call. Key and button events update the
    // states asked for above; window events set the three window flags;
    // everything else is dropped.
    void Update();

private:
    // Held, pressed and released of switches 0 .. N-1, one bit each.
    template <int N>
    struct Switches {
        static constexpr int kWords = (N + 63) / 64;
        uint64_t held[kWords] = {};
        uint64_t pressed[kWords] = {};
        uint64_t released[kWords] = {};

        static constexpr bool Has(int i) { return unsigned(i) < unsigned(N); }
        static constexpr bool Bit(const uint64_t* words, int i)
        {
            return Has(i) && (words[unsigned(i) / 64] >> (unsigned(i) % 64) & 1) != 0;
        }
        constexpr bool Held(int i) const { return Bit(held, i); }
        constexpr bool Pressed(int i) const { return Bit(pressed, i); }
        constexpr bool Released(int i) const { return Bit(released, i); }

        // Start of an Update: the per-call answers begin anew.
        void Begin();
        void Down(int i);
        void Up(int i);
        void ReleaseAll();
    };

    Switches<kKeyCount> keys;
    Switches<kButtonCount> buttons;

    // Stores a mouse event's window position as the screen maps it.
    void RecordPosition(int32_t x, int32_t y);
};

extern constinit CInput input;
