// The keyboard through SDL2's X11 driver on a private X server, keys typed
// with xdotool: a press, X's key repeat while the key is held, and the
// window losing the keyboard focus while the key is still down.

#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/Delay.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

constexpr const char* kTitle = "Lumorb keyboard test";
constexpr int kA = SDL_SCANCODE_A;

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Key-repeat events waiting in SDL2's queue.
int PendingRepeats()
{
    SDL_PumpEvents();
    SDL_Event events[64];
    const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    int repeats = 0;
    for (int i = 0; i < n; ++i) repeats += events[i].key.repeat != 0;
    return repeats;
}

// Updates the input state every 10 ms for the given time, or until stop
// holds after an Update; calls before() ahead of every Update and after()
// after it. Returns whether stop held.
bool UpdateFor(std::chrono::milliseconds time, const std::function<bool()>& stop,
               const std::function<void()>& before = [] {}, const std::function<void()>& after = [] {})
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        before();
        input.Update();
        after();
        if (stop()) return true;
        Delay(10);
    }
    return false;
}

TEST(KeyboardOnX11, HeldKeysRepeatWithoutNewPressesAndAreReleasedWhenTheFocusGoes)
{
    screen.Init(kTitle, 64, 64);
    Shell(std::string("xdotool search --sync --name '^") + kTitle + "$' windowfocus --sync");
    input.Update();

    Shell("xdotool keydown a");
    ASSERT_TRUE(UpdateFor(std::chrono::seconds(5), [] { return input.KeyPressed(kA); }));
    EXPECT_TRUE(input.KeyHeld(kA));

    // X repeats a held key after about half a second.
    int repeats = 0, presses = 0;
    UpdateFor(
        std::chrono::milliseconds(1500), [] { return false; }, [&] { repeats += PendingRepeats(); },
        [&] {
            presses += input.KeyPressed(kA);
            EXPECT_TRUE(input.KeyHeld(kA));
        });
    EXPECT_GT(repeats, 0) << "X sent no key repeats";
    EXPECT_EQ(presses, 0);

    // The focus goes to the root window while the key is still down. X
    // sends the keys of a focused root window to the window under the
    // pointer, which would give the key back to ours: the pointer goes to
    // the screen's far corner first.
    Shell("xdotool mousemove --sync $(xdotool getdisplaygeometry | awk '{ print $1 - 1, $2 - 1 }')");
    Shell("xdotool windowfocus $(xwininfo -root | awk '/Window id:/ { print $4 }')");
    bool released = false;
    EXPECT_TRUE(UpdateFor(
        std::chrono::seconds(5), [] { return !input.KeyHeld(kA); }, [] {},
        [&] { released = released || input.KeyReleased(kA); }));
    EXPECT_TRUE(released);
    Shell("xdotool keyup a");
    screen.Destroy();
}

}  // namespace
