#include "FakeSdl.h"
#include "platform/CInput.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr uint8_t L = CInput::kLeft;
constexpr uint8_t R = CInput::kRight;
constexpr uint8_t kMiddle = SDL_BUTTON_MIDDLE;

SDL_Event Down(uint8_t button, int32_t x, int32_t y) { return fake::ButtonEvent(true, button, x, y); }
SDL_Event Up(uint8_t button, int32_t x, int32_t y) { return fake::ButtonEvent(false, button, x, y); }
SDL_Event Motion(int32_t x, int32_t y) { return fake::MotionEvent(x, y); }

// Held, pressed, released, position, quit.
CInput State(uint8_t held, uint8_t pressed, uint8_t released, int32_t x, int32_t y, bool quit = false)
{
    CInput s;
    s.buttonsHeld = held;
    s.buttonsPressed = pressed;
    s.buttonsReleased = released;
    s.mouseX = x;
    s.mouseY = y;
    s.quit = quit;
    return s;
}

struct Case {
    const char* label;
    CInput start;
    std::vector<SDL_Event> events;
    CInput expected;
};

std::string Describe(const CInput& s)
{
    std::ostringstream os;
    os << "held " << int(s.buttonsHeld) << " pressed " << int(s.buttonsPressed)
              << " released " << int(s.buttonsReleased) << " at (" << s.mouseX << ", "
       << s.mouseY << ") quit " << s.quit;
    return os.str();
}

bool Same(const CInput& a, const CInput& b)
{
    return a.buttonsHeld == b.buttonsHeld && a.buttonsPressed == b.buttonsPressed &&
           a.buttonsReleased == b.buttonsReleased && a.mouseX == b.mouseX &&
           a.mouseY == b.mouseY && a.quit == b.quit;
}

const CInput kClear = State(0, 0, 0, 0, 0);

const Case kCases[] = {
    {"no event keeps held and position, clears the per-call masks",
     State(L | R, L | R, L | R, 5, 6), {}, State(L | R, 0, 0, 5, 6)},
    {"quit", kClear, {fake::QuitEvent()}, State(0, 0, 0, 0, 0, true)},
    {"quit stays set on a call without events", State(0, 0, 0, 0, 0, true), {},
     State(0, 0, 0, 0, 0, true)},
    {"quit stays set on a call with mouse events", State(0, 0, 0, 0, 0, true),
     {Down(SDL_BUTTON_LEFT, 3, 4)}, State(L, L, 0, 3, 4, true)},
    {"left down", kClear, {Down(SDL_BUTTON_LEFT, 10, 20)}, State(L, L, 0, 10, 20)},
    {"right down", kClear, {Down(SDL_BUTTON_RIGHT, 11, 21)}, State(R, R, 0, 11, 21)},
    {"middle down records the position only", kClear, {Down(kMiddle, 12, 22)},
     State(0, 0, 0, 12, 22)},
    {"extra button down records the position only", kClear, {Down(SDL_BUTTON_X2, 13, 23)},
     State(0, 0, 0, 13, 23)},
    {"motion after a left press in the same call is dropped", kClear,
     {Motion(30, 40), Down(SDL_BUTTON_LEFT, 31, 41), Motion(32, 42)}, State(L, L, 0, 31, 41)},
    {"motion after a right press in the same call is dropped", kClear,
     {Down(SDL_BUTTON_RIGHT, 31, 41), Motion(32, 42)}, State(R, R, 0, 31, 41)},
    {"middle press does not block motion", kClear, {Down(kMiddle, 31, 41), Motion(32, 42)},
     State(0, 0, 0, 32, 42)},
    {"release does not unblock motion and does not move", kClear,
     {Down(SDL_BUTTON_LEFT, 31, 41), Up(SDL_BUTTON_LEFT, 50, 51), Motion(32, 42)},
     State(0, L, L, 31, 41)},
    {"a later press still moves the position", kClear,
     {Down(SDL_BUTTON_LEFT, 31, 41), Down(SDL_BUTTON_RIGHT, 60, 61)},
     State(L | R, L | R, 0, 60, 61)},
    {"motion is followed while a button is held from an earlier call", State(L, 0, 0, 0, 0),
     {Motion(70, 71)}, State(L, 0, 0, 70, 71)},
    {"left up clears its bit and keeps the position", State(L | R, 0, 0, 1, 2),
     {Up(SDL_BUTTON_LEFT, 14, 24)}, State(R, 0, L, 1, 2)},
    {"right up clears its bit", State(L | R, 0, 0, 1, 2), {Up(SDL_BUTTON_RIGHT, 15, 25)},
     State(L, 0, R, 1, 2)},
    {"middle up changes nothing", State(L | R, L, R, 1, 2), {Up(kMiddle, 16, 26)},
     State(L | R, 0, 0, 1, 2)},
    {"up without a press", kClear, {Up(SDL_BUTTON_LEFT, 17, 27)}, State(0, 0, L, 0, 0)},
    {"other events are drained and change nothing", State(L, L, R, 8, 9),
     {fake::OtherEvent(SDL_KEYDOWN), fake::OtherEvent(SDL_MOUSEWHEEL),
      fake::OtherEvent(SDL_WINDOWEVENT), fake::OtherEvent(SDL_KEYUP)},
     State(L, 0, 0, 8, 9)},
    {"mouse events after a quit are still handled", kClear,
     {fake::QuitEvent(), Down(SDL_BUTTON_RIGHT, 18, 28), Up(SDL_BUTTON_RIGHT, 19, 29),
      Motion(20, 30)},
     State(0, R, R, 18, 28, true)},
};

TEST(CInput, UpdateTakesEveryPendingEventAndFollowsTheButtonsAndTheMouse)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        fake::Reset();
        fake::state().events.assign(c.events.begin(), c.events.end());
        CInput in = c.start;

        in.Update();

        EXPECT_TRUE(Same(in, c.expected)) << "got " << Describe(in) << "\nexpected " << Describe(c.expected);
        EXPECT_TRUE(fake::state().events.empty());
        // One poll per event and one that finds the queue empty, nothing else.
        EXPECT_EQ(fake::Names(), std::vector<std::string>(c.events.size() + 1, "SDL_PollEvent"));
    }
    fake::Reset();
}

TEST(CInput, StartsAllClearAndQuitRequestedReportsTheFlag)
{
    const CInput fresh;
    EXPECT_TRUE(Same(fresh, kClear));
    EXPECT_FALSE(fresh.QuitRequested());
    EXPECT_TRUE(State(0, 0, 0, 0, 0, true).QuitRequested());
}

}  // namespace
