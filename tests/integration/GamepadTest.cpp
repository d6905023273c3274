// Gamepads through the real SDL2: its virtual joysticks, typed as game
// controllers, plugged in and out while the program runs, under the dummy
// video driver. SDL2 drops joystick events while no window has the focus,
// as with that driver, unless SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS is set.

#include "Environment.h"
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct RumbleRecord {
    int calls = 0;
    Uint16 low = 0, high = 0;
};

int RecordRumble(void* userdata, Uint16 low, Uint16 high)
{
    RumbleRecord* r = static_cast<RumbleRecord*>(userdata);
    ++r->calls;
    r->low = low;
    r->high = high;
    return 0;
}

// A virtual pad with every standard button and axis, opened as a joystick
// for the test to move; rumble is recorded when asked for.
struct VirtualPad {
    SDL_Joystick* joystick = nullptr;
    RumbleRecord rumble;

    void Attach(bool withRumble)
    {
        SDL_VirtualJoystickDesc desc;
        std::memset(&desc, 0, sizeof desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Lumorb test pad";
        if (withRumble) {
            desc.Rumble = RecordRumble;
            desc.userdata = &rumble;
        }
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
    }
    // Unplugs the pad: its device index is found by its instance id, since
    // indices move up as other pads go.
    void Detach()
    {
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
                return;
            }
        FAIL() << "no device with instance id " << id;
    }
    void Button(SDL_GameControllerButton b, bool down)
    {
        ASSERT_EQ(SDL_JoystickSetVirtualButton(joystick, int(b), down ? 1 : 0), 0) << SDL_GetError();
    }
    void Axis(SDL_GameControllerAxis a, Sint16 value)
    {
        ASSERT_EQ(SDL_JoystickSetVirtualAxis(joystick, int(a), value), 0) << SDL_GetError();
    }
};

class GamepadsOnRealSdl : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_support::SetEnvironment("SDL_VIDEODRIVER", "dummy");
        testing_support::SetEnvironment("SDL_RENDER_DRIVER", "software");
        testing_support::SetEnvironment("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1");
        screen = CScreen{};
        input = CInput{};
        screen.Init("Lumorb pads", 32, 32);
    }
    void TearDown() override
    {
        input.CloseGamepads();
        screen.Destroy();
        input = CInput{};
    }
};

constexpr auto kA = SDL_CONTROLLER_BUTTON_A;
constexpr auto kStart = SDL_CONTROLLER_BUTTON_START;
constexpr auto kDown = SDL_CONTROLLER_BUTTON_DPAD_DOWN;
constexpr auto kLeftX = SDL_CONTROLLER_AXIS_LEFTX;
constexpr auto kLeftY = SDL_CONTROLLER_AXIS_LEFTY;
constexpr auto kTriggerR = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;

TEST_F(GamepadsOnRealSdl, PadsPluggedInAndOutKeepTheirSlotsButtonsAxesAndRumble)
{
    // One pad plugged in before the program asks for pads, one after.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    VirtualPad first, second, third;
    first.Attach(false);
    ASSERT_TRUE(input.OpenGamepads()) << SDL_GetError();
    input.Update();
    EXPECT_TRUE(input.PadConnected(0));
    EXPECT_TRUE(input.PadAdded(0));
    EXPECT_FALSE(input.PadConnected(1));
    // Triggers rest at 0, sticks at the centre.
    EXPECT_EQ(input.PadAxisRaw(0, kTriggerR), 0);
    EXPECT_EQ(input.PadAxisRaw(0, kLeftX), 0);

    second.Attach(true);
    input.Update();
    EXPECT_FALSE(input.PadAdded(0));
    EXPECT_TRUE(input.PadAdded(1));
    EXPECT_TRUE(input.PadConnected(1));

    // Buttons and axes, each on its own pad.
    first.Button(kStart, true);
    first.Axis(kLeftX, -32768);
    second.Button(kA, true);
    second.Axis(kTriggerR, 32767);
    second.Axis(kLeftY, 16000);
    input.Update();
    EXPECT_TRUE(input.PadPressed(0, kStart));
    EXPECT_TRUE(input.PadHeld(0, kStart));
    EXPECT_FALSE(input.PadHeld(0, kA));
    EXPECT_TRUE(input.PadPressed(1, kA));
    EXPECT_FALSE(input.PadHeld(1, kStart));
    EXPECT_EQ(input.PadAxisRaw(0, kLeftX), -32768);
    EXPECT_EQ(input.PadAxis(0, kLeftX), -1.0f);
    EXPECT_EQ(input.PadAxisRaw(1, kTriggerR), 32767);
    EXPECT_EQ(input.PadAxis(1, kTriggerR), 1.0f);
    EXPECT_EQ(input.PadAxisRaw(1, kLeftY), 16000);
    EXPECT_EQ(input.PadAxis(1, kLeftY), float(double(16000 - 8000) / (32767 - 8000)));

    // Held over an Update with no change, then down and up within one.
    input.Update();
    EXPECT_TRUE(input.PadHeld(0, kStart));
    EXPECT_FALSE(input.PadPressed(0, kStart));
    second.Button(kDown, true);
    input.Update();  // SDL2 sends a change only when it sees one at an update
    second.Button(kDown, false);
    input.Update();
    EXPECT_TRUE(input.PadReleased(1, kDown));
    EXPECT_FALSE(input.PadHeld(1, kDown));

    // Rumble reaches the pad that has it.
    EXPECT_TRUE(input.PadRumble(1, 0x1234, 0xFEDC, 500));
    EXPECT_EQ(second.rumble.calls, 1);
    EXPECT_EQ(second.rumble.low, 0x1234);
    EXPECT_EQ(second.rumble.high, 0xFEDC);
    EXPECT_FALSE(input.PadRumble(0, 0x1234, 0xFEDC, 500));
    EXPECT_FALSE(input.PadRumble(2, 0x1234, 0xFEDC, 500));

    // The first pad unplugged while Start is held.
    first.Detach();
    input.Update();
    EXPECT_TRUE(input.PadRemoved(0));
    EXPECT_FALSE(input.PadConnected(0));
    EXPECT_TRUE(input.PadReleased(0, kStart));
    EXPECT_FALSE(input.PadHeld(0, kStart));
    EXPECT_EQ(input.PadAxisRaw(0, kLeftX), 0);
    EXPECT_TRUE(input.PadConnected(1));
    EXPECT_TRUE(input.PadHeld(1, kA));

    // A new pad takes the free slot.
    third.Attach(false);
    input.Update();
    EXPECT_TRUE(input.PadAdded(0));
    EXPECT_FALSE(input.PadRemoved(0));
    EXPECT_FALSE(input.PadHeld(0, kStart));
    third.Button(kStart, true);
    input.Update();
    EXPECT_TRUE(input.PadPressed(0, kStart));
    EXPECT_FALSE(input.PadPressed(1, kStart));

    second.Detach();
    third.Detach();
    input.Update();
    EXPECT_TRUE(input.PadRemoved(0));
    EXPECT_TRUE(input.PadRemoved(1));
    EXPECT_TRUE(input.PadReleased(1, kA));
}

}  // namespace
