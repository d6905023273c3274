#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct _SDL_GameController;  // SDL2's game controller, opaque here
struct SDL_TouchFingerEvent;

// Keyboard, mouse, touch screen, gamepad, typed text, dropped files and
// quit state, updated once per frame from SDL2's event queue. Fields are
// plain members for anyone to read; only Update writes them.
//
// Keys, mouse buttons, fingers and gamepad buttons can also be asked one
// at a time. For each the same three answers hold:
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

    // Gamepads (after OpenGamepads) sit in slots 0 .. kPadCount - 1. Their
    // buttons are SDL2's game-controller buttons (SDL_CONTROLLER_BUTTON_A
    // and the rest), from 0 to kPadButtonCount - 1; their axes SDL2's
    // game-controller axes: SDL_CONTROLLER_AXIS_LEFTX, LEFTY, RIGHTX,
    // RIGHTY, TRIGGERLEFT, TRIGGERRIGHT, from 0 to kPadAxisCount - 1.
    static constexpr int kPadCount = 4;
    static constexpr int kPadButtonCount = 21;  // SDL_CONTROLLER_BUTTON_MAX
    static constexpr int kPadAxisCount = 6;     // SDL_CONTROLLER_AXIS_MAX
    // Bytes kept for the text typed during one Update, for the composition
    // and for the paths dropped during one Update, each with its NUL.
    static constexpr int kTextBytes = 1024;
    static constexpr int kCompositionBytes = 256;
    static constexpr int kDropBytes = 16384;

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

    // The mouse during the latest Update (each cleared at its start):
    // the sum of the motion events' relative moves, in window pixels
    // (unscaled, unclamped; in relative mode the only motion there is),
    // held at INT32_MIN or INT32_MAX where it would pass them, as are the
    // wheel's whole steps;
    int32_t mouseMoveX = 0;
    int32_t mouseMoveY = 0;
    // the wheel's whole steps, and the same turn in fine steps as SDL2
    // gives them (a smooth wheel or touchpad gives fractions; SDL2 counts
    // them into whole steps as they add up). Positive y is away from the
    // user, positive x to the right, whatever the system's "natural"
    // scrolling setting (SDL_MOUSEWHEEL_FLIPPED is undone).
    int32_t wheelX = 0;
    int32_t wheelY = 0;
    float wheelFineX = 0.0f;
    float wheelFineY = 0.0f;

    // Typed text, while text input is on (StartTextInput). text is the
    // UTF-8 text typed during the latest Update (SDL_TEXTINPUT, with the
    // keyboard's layout, shift and dead keys applied), NUL-terminated,
    // textLength bytes; an event's text that does not fit in what is left
    // of kTextBytes - 1 is dropped whole, as is one that is not well-formed
    // UTF-8. Text events while text input is off are dropped.
    char text[kTextBytes] = {};
    int32_t textLength = 0;
    // The composition an input method shows while a character is being
    // composed (SDL_TEXTEDITING): the latest one sent, until another
    // replaces it; empty when none. compositionCursor is the caret's
    // position in it, in characters, compositionSelection the selection's
    // length from there, both as the event gives them clamped to the
    // composition (0 .. its characters, 0 .. the characters after the
    // caret). Carried over between updates; cleared when text input
    // stops. A composition that is not well-formed UTF-8 is dropped, as is
    // one longer than kCompositionBytes - 1 bytes (only SDL2's
    // SDL_TEXTEDITING_EXT events carry those, sent when a program sets
    // SDL_HINT_IME_SUPPORT_EXTENDED_TEXT).
    char composition[kCompositionBytes] = {};
    int32_t compositionCursor = 0;
    int32_t compositionSelection = 0;

    // Files dropped on the window during the latest Update (SDL_DROPFILE):
    // dropCount paths in UTF-8, as DroppedFile(i) gives them. A path that
    // does not fit in what is left of kDropBytes is counted in dropsLost
    // instead. SDL2 accepts drops on its windows from the start (unless a
    // program turns SDL_DROPFILE events off with SDL_EventState).
    int32_t dropCount = 0;
    int32_t dropsLost = 0;

    // The gamepads' dead zone, in SDL2's axis units (0 .. 32767): see PadAxis.
    int32_t padDeadZone = 8000;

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

    // Shows or hides the mouse cursor over the window (SDL_ShowCursor).
    void ShowCursor(bool show);
    // Relative mode, for pointer-lock programs (SDL_SetRelativeMouseMode):
    // the cursor is hidden and held in the window, and motion arrives as
    // mouseMoveX/Y only. False, and nothing changed, when the system
    // cannot do it.
    bool SetRelativeMouse(bool on);

    // Typed text on or off (SDL_StartTextInput, SDL_StopTextInput). SDL2
    // may have its own text input on from the start on desktop systems;
    // CInput hands out text only between the two calls. Stopping clears
    // the text and the composition. Each calls SDL2 only when the state
    // changes.
    void StartTextInput();
    void StopTextInput();
    bool TextInputOn() const { return textOn; }

    // The clipboard's text in UTF-8 (SDL_GetClipboardText); empty when the
    // clipboard is empty, holds no text or cannot be read.
    std::string ClipboardText() const;
    // Puts text on the clipboard (SDL_SetClipboardText); false when the
    // system refused it. The screen must be open. Under X11, SDL2 hands
    // the X server the text whole in one request, so text longer than the
    // server takes in one gives false without calling SDL2 (where Xlib
    // would end the program): at most 4 * (units - 7) bytes, units being
    // the server's largest request in 4-byte units, asked of it at each
    // call through SDL2's Xlib (XExtendedMaxRequestSize, else
    // XMaxRequestSize). X.Org's and Xvfb's default 4,194,303 units allow
    // 16,777,184 bytes; a server without BIG-REQUESTS, or an Xlib that
    // cannot be asked, 262,112.
    bool SetClipboardText(const char* utf8) const;

    // Path i (0 .. dropCount - 1) of the files dropped during the latest
    // Update, in the order dropped; null for any other i. Valid until the
    // next Update.
    const char* DroppedFile(int i) const;

    // Gamepads. OpenGamepads starts SDL2's game-controller layer
    // (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER)), once; call it after
    // screen.Init. From the next Update on, every pad already plugged in
    // and every pad plugged in later is opened into the lowest free slot
    // and keeps that slot until it is unplugged; a pad that finds every
    // slot taken is left alone (it gets a slot when plugged in again once
    // one is free). Without OpenGamepads no pad is ever opened and every
    // pad question answers false or 0. CloseGamepads closes every pad and
    // the layer and clears every slot; call it before screen.Destroy
    // (which shuts SDL2 down, pads and all) when the program goes on.
    bool OpenGamepads();  // false when SDL2 cannot start the layer
    void CloseGamepads();

    // Slot questions; any slot outside 0 .. kPadCount - 1 answers false or 0.
    bool PadConnected(int slot) const;
    bool PadAdded(int slot) const;    // plugged in (opened) during the latest Update
    bool PadRemoved(int slot) const;  // unplugged during the latest Update
    // Buttons, as keys. A pad unplugged while a button is held reports
    // that button released in that Update and held no longer; its axes
    // read 0. A pad plugged in starts with every button up and its axes
    // as SDL2 holds them at the end of that Update.
    bool PadHeld(int slot, int button) const;
    bool PadPressed(int slot, int button) const;
    bool PadReleased(int slot, int button) const;
    // An axis as SDL2 reports it: sticks -32768 .. 32767 (x to the right,
    // y downwards), triggers 0 .. 32767 (released .. fully pulled). Each
    // Update ends by reading every connected pad's axes from SDL2's state
    // (SDL_GameControllerGetAxis); SDL2's axis events are not followed.
    // They can miss a move the state has: SDL2 takes the first value an
    // axis reports after opening as its resting value and sends no event
    // for it until a later value differs by more than 1/80 of the range,
    // and its web backend reports no values at opening, so there a
    // stick's first move after the pad appears would be lost.
    int32_t PadAxisRaw(int slot, int axis) const;
    // An axis from -1 to 1 (sticks) or 0 to 1 (triggers), each axis on its
    // own, with the dead zone cut out: a raw value v whose magnitude m
    // (32767 for -32768) is at most padDeadZone (clamped to 0 .. 32766)
    // reads 0; beyond it the value is sign(v) * (m - padDeadZone) /
    // (32767 - padDeadZone), so full deflection reads exactly 1 or -1.
    float PadAxis(int slot, int axis) const;
    // Rumbles the pad's low- and high-frequency motors (0 .. 65535) for ms
    // milliseconds (SDL_GameControllerRumble); a new call replaces the
    // last. False when the slot is empty or the pad has no rumble.
    bool PadRumble(int slot, uint16_t low, uint16_t high, uint32_t ms) const;

    // Fingers on a touch screen (SDL_FINGERDOWN, SDL_FINGERMOTION,
    // SDL_FINGERUP), up to kFingerCount at once, each in a slot from 0 to
    // kFingerCount - 1. A finger coming down takes the lowest free slot
    // whose finger did not come up during this Update (else the lowest
    // free slot) and keeps it until it comes up; a finger that finds every
    // slot taken is ignored until it comes up. A finger is known by its
    // device and finger ids together. Held, pressed and released by slot
    // answer as keys do; a finger-up or motion of a finger not held is
    // ignored, and a finger-down of one already held presses its slot
    // again.
    static constexpr int kFingerCount = 10;
    bool FingerHeld(int slot) const { return fingers.Held(slot); }
    bool FingerPressed(int slot) const { return fingers.Pressed(slot); }
    bool FingerReleased(int slot) const { return fingers.Released(slot); }
    int32_t FingersHeld() const;  // how many slots are held now
    // The latest position of the slot's finger (for one that came up,
    // where it came up), carried over until another finger takes the slot;
    // 0, 0 and inside for a slot never used or outside the range. SDL2
    // gives it as a fraction of the window's size; it is mapped as the
    // mouse's (mouseX above): buffer pixels on a screen opened with window
    // options, clamped, inside false over a bar or off the window;
    // otherwise window pixels, unclamped, always inside. A coordinate that
    // is not a finite number leaves the position as it was.
    int32_t FingerX(int slot) const { return unsigned(slot) < unsigned(kFingerCount) ? touches[slot].x : 0; }
    int32_t FingerY(int slot) const { return unsigned(slot) < unsigned(kFingerCount) ? touches[slot].y : 0; }
    bool FingerInside(int slot) const
    {
        return unsigned(slot) >= unsigned(kFingerCount) || touches[slot].inside;
    }

    // Touches and the mouse. By default SDL2 also reports a finger that
    // comes down while no other finger is the mouse as the mouse (its moves
    // as motion, itself as the left button), with SDL_TOUCH_MOUSEID as the
    // event's mouse id. CInput takes those events as the mouse's, so a
    // program that reads only the mouse plays with one finger;
    // mouseFromTouch tells whether the latest mouse button or motion event
    // came from a touch (carried over between updates), so a program that
    // reads the fingers as well skips the mouse while it is set and gets
    // no tap twice. The other way round, a program that sets
    // SDL_HINT_MOUSE_TOUCH_EVENTS has SDL2 report each mouse press as a
    // finger as well (device id SDL_MOUSE_TOUCHID): those finger events are
    // dropped, since the mouse reports that press already. CInput sets no
    // SDL2 hint.
    bool mouseFromTouch = false;

    // Takes every pending event. Quit sets quit; left/right presses and
    // releases update the masks; a press of any button records its
    // position; motion records its position only until the first
    // left/right press of this call, and adds its relative move. Key,
    // button, finger and gamepad button events update the states asked
    // for above; window events set the three window flags; wheel, text, composition and drop
    // events fill the fields above. The paths of SDL_DROPFILE and
    // SDL_DROPTEXT events and the text of SDL_TEXTEDITING_EXT events are
    // given back to SDL2. Everything else is dropped. No SDL2 call but
    // SDL_PollEvent is made unless an event asks for one (a pad plugged in
    // or out, a dropped path, a long composition), except for the reading
    // of each connected pad's axes.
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

    // One gamepad slot; free when controller is null.
    struct Pad {
        _SDL_GameController* controller = nullptr;
        int32_t id = -1;  // SDL2's joystick instance id
        bool added = false;
        bool removed = false;
        int16_t axes[kPadAxisCount] = {};
        Switches<kPadButtonCount> buttons;
    };

    // Where a slot's finger is; the ids only while the slot is held.
    struct Touch {
        int64_t device = 0;  // SDL2's touch device id
        int64_t finger = 0;  // SDL2's finger id
        int32_t x = 0, y = 0;
        bool inside = true;
    };

    Switches<kFingerCount> fingers;
    Touch touches[kFingerCount];
    Switches<kKeyCount> keys;
    Switches<kButtonCount> buttons;
    Pad pads[kPadCount];
    bool padsOpen = false;
    bool textOn = false;
    int32_t dropBytes = 0;  // used bytes of drops
    char drops[kDropBytes] = {};

    // Stores a mouse event's window position as the screen maps it.
    void RecordPosition(int32_t x, int32_t y);
    // A finger event: down, motion or up.
    void FingerEvent(const SDL_TouchFingerEvent& event);
    // The held slot of this device's finger, or -1.
    int FingerSlot(int64_t device, int64_t finger) const;
    // The slot holding the pad with this instance id, or -1.
    int PadSlot(int32_t id) const;
    const Pad* ConnectedPad(int slot) const;
    void AddPad(int32_t deviceIndex);
    void ReadAxes(Pad& pad);
    void RemovePad(int32_t id);
    void AddText(const char* bytes, int32_t capacity);
    void SetComposition(std::string_view edit, int32_t start, int32_t length);
    void AddDrop(const char* path);
};

extern constinit CInput input;
