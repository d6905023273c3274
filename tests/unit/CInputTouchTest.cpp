// Fingers on a touch screen and SDL2's mouse emulation of touches, through
// the SDL2 stand-in: events pushed, calls recorded.

#include "FakeSdl.h"
#include "platform/CInput.h"
#include "platform/CScreen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// The step that fills every slot lists slots 0 to 9 by number, so the tables below hold only while
// this count is 10.
constexpr int kSlots = CInput::kFingerCount;

// Device and finger id together name a finger. The position is a fraction of the window, with 0 to
// 1 spanning it; some tests go outside that range on purpose.
SDL_Event FingerDown(int64_t device, int64_t finger, float x, float y)
{
    return fake::FingerEvent(SDL_FINGERDOWN, device, finger, x, y);
}
SDL_Event FingerMove(int64_t device, int64_t finger, float x, float y)
{
    return fake::FingerEvent(SDL_FINGERMOTION, device, finger, x, y);
}
SDL_Event FingerUp(int64_t device, int64_t finger, float x, float y)
{
    return fake::FingerEvent(SDL_FINGERUP, device, finger, x, y);
}

// What one slot answers after an Update. Slots a step does not list
// answer false to all three questions; their positions are not checked.
struct FingerAnswer {
    int slot;
    // These are independent flags, not one state: a down and up within one Update gives pressed
    // and released without held, and an up followed by a new down in the same slot gives all
    // three.
    bool held, pressed, released;
    // Position in buffer pixels on a scaled screen, in window pixels otherwise. After an up it is
    // where the finger came up.
    int32_t x, y;
    // False when a scaled screen had to clamp the position because the finger lay outside the
    // picture.
    bool inside;
};

// One Update's worth of events and the answers expected after it. Steps run in order on one
// CInput, so a step's expectations depend on the fingers earlier steps left down.
struct TouchStep {
    const char* label;
    std::vector<SDL_Event> events;
    std::vector<FingerAnswer> slots;
};

// Compares every slot with the table, so a change in a slot the step does not mention fails too,
// as long as it shows in held, pressed or released.
void ExpectFingers(const CInput& in, const std::vector<FingerAnswer>& slots)
{
    int held = 0;
    // Runs two indices past each end, so that slots out of range are also shown to answer false.
    for (int slot = -2; slot <= kSlots + 1; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot));
        // Default for an unlisted slot; only the three flags are compared, because a released slot
        // keeps an old position.
        FingerAnswer want{slot, false, false, false, 0, 0, true};
        bool listed = false;
        for (const FingerAnswer& a : slots)
            if (a.slot == slot) {
                want = a;
                listed = true;
            }
        EXPECT_EQ(in.FingerHeld(slot), want.held);
        EXPECT_EQ(in.FingerPressed(slot), want.pressed);
        EXPECT_EQ(in.FingerReleased(slot), want.released);
        // Summed from the expected table rather than from the answers of the object, so
        // FingersHeld is checked on its own.
        held += want.held ? 1 : 0;
        if (listed) {
            EXPECT_EQ(in.FingerX(slot), want.x);
            EXPECT_EQ(in.FingerY(slot), want.y);
            EXPECT_EQ(in.FingerInside(slot), want.inside);
        }
    }
    EXPECT_EQ(in.FingersHeld(), held);
    // An index out of range reads as position 0, 0 and inside, including at the extremes of int.
    for (const int outside : {INT_MIN, -1, kSlots, INT_MAX}) {
        EXPECT_EQ(in.FingerX(outside), 0);
        EXPECT_EQ(in.FingerY(outside), 0);
        EXPECT_TRUE(in.FingerInside(outside));
    }
}

// The scaled screen of the mouse's tests: a 40x30 buffer in a window of
// 100x45 coordinates on a 200x90 drawable, shown at x3 from drawable
// column 40. A finger at fraction (fx, fy) is at window pixel
// (floor(100 fx), floor(45 fy)); the window's column w is buffer column
// floor((2 w - 40) / 3), its row h buffer row floor(2 h / 3).
void ScaledScreen()
{
    screen = CScreen{};
    screen.scaled = true;
    screen.width = 40;
    screen.height = 30;
    screen.windowSize = {100, 45};
    screen.drawableSize = {200, 90};
    // The height limits the scale: 90 / 30 is 3 while 200 / 40 is 5. The picture is 120 wide,
    // which leaves bars of 40 at left and right and none above or below.
    screen.layout = FitBuffer(screen.drawableSize, {40, 30});
}

// One CInput lives through all the steps. For example, a finger at (0.79, 0.99) is at window pixel
// (79, 44), which gives column floor(118 / 3) = 39 and row floor(88 / 3) = 29.
TEST(CInputTouch, FingersKeepTheirSlotsWithPositionsInBufferPixels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<SDL_Event> eightMore;
    // Slots 0 to 2 are held when these arrive, so ids 20 to 26 fill slots 3 to 9 and id 27 finds
    // none free. The last step relies on id 26 being in slot 9.
    for (int finger = 20; finger < 28; ++finger) eightMore.push_back(FingerDown(1, finger, 0.5f, 0.5f));
    // Order matters here. One coordinate that is not finite discards the whole move: the nan step
    // also has a y of 0.9, yet slot 0 stays at 6, 6.
    const TouchStep steps[] = {
        {"two fingers down: the lowest slots, in order",
         {FingerDown(1, 7, 0.5f, 0.5f), FingerDown(1, 9, 0.2f, 0.0f)},
         {{0, true, true, false, 20, 14, true}, {1, true, true, false, 0, 0, true}}},
        {"held carries over; motion over the bar is clamped, not inside; an up records where it came up",
         {FingerMove(1, 9, 0.05f, 0.99f), FingerUp(1, 7, 0.79f, 0.99f)},
         {{0, false, false, true, 39, 29, true}, {1, true, false, false, 0, 29, false}}},
        {"the same finger id on another device is another finger; it takes the free slot",
         {FingerDown(2, 9, 0.3f, 0.2f)},
         {{0, true, true, false, 6, 6, true}, {1, true, false, false, 0, 29, false}}},
        {"a slot freed in this Update is taken only when no other is free",
         {FingerUp(1, 9, 0.25f, 0.5f), FingerDown(1, 11, 0.6f, 0.1f)},
         {{0, true, false, false, 6, 6, true},
          {1, false, false, true, 3, 14, true},
          {2, true, true, false, 26, 2, true}}},
        {"down and up within one Update: pressed and released, not held",
         {FingerDown(1, 12, 0.4f, 0.4f), FingerUp(1, 12, 0.45f, 0.4f)},
         {{0, true, false, false, 6, 6, true},
          {1, false, true, true, 16, 12, true},
          {2, true, false, false, 26, 2, true}}},
        {"moves and ups of fingers not held, and touches from the mouse, change nothing",
         {FingerMove(1, 12, 0.9f, 0.9f), FingerUp(3, 11, 0.9f, 0.9f), FingerDown(SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f),
          FingerMove(SDL_MOUSE_TOUCHID, 0, 0.6f, 0.5f), FingerUp(SDL_MOUSE_TOUCHID, 0, 0.6f, 0.5f)},
         {{0, true, false, false, 6, 6, true},
          {1, false, false, false, 16, 12, true},
          {2, true, false, false, 26, 2, true}}},
        {"coordinates that are no finite number leave the position; far ones are clamped",
         {FingerMove(2, 9, nan, 0.9f), FingerMove(1, 11, inf, -inf), FingerDown(1, 13, 1e30f, -1e30f)},
         {{0, true, false, false, 6, 6, true},
          {1, true, true, false, 39, 0, false},
          {2, true, false, false, 26, 2, true}}},
        {"ten fingers at once; an eleventh is ignored, moves, ups and all", eightMore,
         {{0, true, false, false, 6, 6, true},
          {1, true, false, false, 39, 0, false},
          {2, true, false, false, 26, 2, true},
          {3, true, true, false, 20, 14, true},
          {4, true, true, false, 20, 14, true},
          {5, true, true, false, 20, 14, true},
          {6, true, true, false, 20, 14, true},
          {7, true, true, false, 20, 14, true},
          {8, true, true, false, 20, 14, true},
          {9, true, true, false, 20, 14, true}}},
        {"all slots taken: a finger's events are ignored; a finger up, then a down of one already held "
         "presses its slot again, and a new finger takes the slot freed in this Update",
         {FingerDown(1, 28, 0.1f, 0.1f), FingerMove(1, 28, 0.2f, 0.2f), FingerUp(1, 28, 0.2f, 0.2f),
          FingerUp(1, 13, 0.5f, 0.0f), FingerDown(1, 26, 0.3f, 0.2f), FingerDown(1, 29, 0.6f, 0.1f)},
         {{0, true, false, false, 6, 6, true},
          {1, true, true, true, 26, 2, true},
          {2, true, false, false, 26, 2, true},
          {3, true, false, false, 20, 14, true},
          {4, true, false, false, 20, 14, true},
          {5, true, false, false, 20, 14, true},
          {6, true, false, false, 20, 14, true},
          {7, true, false, false, 20, 14, true},
          {8, true, false, false, 20, 14, true},
          {9, true, true, false, 6, 6, true}}},
    };
    ScaledScreen();
    fake::Reset();
    CInput in;
    // Before the first Update no finger is held, pressed or released.
    ExpectFingers(in, {});
    for (const TouchStep& s : steps) {
        SCOPED_TRACE(s.label);
        // Cleared per step so the final check counts this Update's polls alone: n events take n +
        // 1 polls, the last finding the queue empty.
        fake::state().calls.clear();
        fake::state().events.assign(s.events.begin(), s.events.end());
        in.Update();
        EXPECT_TRUE(fake::state().events.empty());
        ExpectFingers(in, s.slots);
        // Nothing but the queue is asked.
        EXPECT_EQ(fake::Names(), std::vector<std::string>(s.events.size() + 1, "SDL_PollEvent"));
    }
    // The screen and the fake's state are shared with other tests, so both are put back.
    screen = CScreen{};
    fake::Reset();
}

// Without scaling a position is the fraction times the window size, rounded down: 0.999 of 64 is
// 63. Outside the window, 1.5 and -0.5 give 96 and -24, and inside still answers true.
TEST(CInputTouch, OnAScreenWithoutOptionsPositionsAreWindowPixelsUnclamped)
{
    screen = CScreen{};
    screen.width = 64;
    screen.height = 48;
    fake::Reset();
    fake::state().events = {FingerDown(1, 1, 0.5f, 0.25f), FingerDown(1, 2, 1.5f, -0.5f),
                            FingerDown(1, 3, 0.999f, 0.0f)};
    CInput in;
    in.Update();
    ExpectFingers(in, {{0, true, true, false, 32, 12, true},
                       {1, true, true, false, 96, -24, true},
                       {2, true, true, false, 63, 0, true}});
    screen = CScreen{};
    fake::Reset();
}

// SDL2's mouse emulation: the event sequences SDL2 queues, with the mouse
// id it gives them.
SDL_Event FromTouch(SDL_Event e)
{
    // The type decides which member of the event union holds the id, so pass only motion or button
    // events.
    if (e.type == SDL_MOUSEMOTION)
        e.motion.which = SDL_TOUCH_MOUSEID;
    else
        e.button.which = SDL_TOUCH_MOUSEID;
    return e;
}

// How a program that reads fingers and the mouse counts taps and clicks,
// as the header advises: the mouse only while its state is not a touch's.
int Taps(const CInput& in)
{
    int taps = 0;
    for (int slot = 0; slot < kSlots; ++slot) taps += in.FingerPressed(slot) ? 1 : 0;
    // Without the mouseFromTouch test, a tap would count twice: once as a finger and once as the
    // emulated left button.
    if (!in.mouseFromTouch && in.ButtonPressed(SDL_BUTTON_LEFT)) ++taps;
    return taps;
}

// Each case runs two Updates on a fresh CInput, and the expectations describe the state after the
// second.
TEST(CInputTouch, ATouchIsTheMouseForAProgramReadingTheMouseAndOneTapForOneReadingBoth)
{
    struct Case {
        const char* label;
        // Fed to the first Update, so that its presses are already old when the events under test
        // arrive.
        std::vector<SDL_Event> earlier;
        std::vector<SDL_Event> events;
        bool leftPressed, leftHeld;
        int32_t x, y;
        bool fromTouch;
        int taps;
    };
    // Finger and mouse positions agree on the 64 by 24 window: (0.25, 0.5) is (16, 12). In the
    // second finger case the one tap comes from the new finger's slot, while the left button is
    // merely still held.
    const Case cases[] = {
        {"a tap as SDL2 sends it: finger, then the mouse's motion and button", {},
         {FingerDown(1, 5, 0.25f, 0.5f), FromTouch(fake::MotionEvent(16, 12)),
          FromTouch(fake::ButtonEvent(true, SDL_BUTTON_LEFT, 16, 12)), FingerUp(1, 5, 0.25f, 0.5f),
          FromTouch(fake::ButtonEvent(false, SDL_BUTTON_LEFT, 16, 12))},
         true, false, 16, 12, true, 1},
        {"a finger held from an earlier Update drags the mouse",
         {FingerDown(1, 5, 0.25f, 0.5f), FromTouch(fake::MotionEvent(16, 12)),
          FromTouch(fake::ButtonEvent(true, SDL_BUTTON_LEFT, 16, 12))},
         {FingerMove(1, 5, 0.5f, 0.5f), FromTouch(fake::MotionEvent(32, 12))},
         false, true, 32, 12, true, 0},
        {"a second finger is no mouse", {FingerDown(1, 5, 0.25f, 0.5f), FromTouch(fake::MotionEvent(16, 12)),
          FromTouch(fake::ButtonEvent(true, SDL_BUTTON_LEFT, 16, 12))},
         {FingerDown(1, 6, 0.75f, 0.5f)}, false, true, 16, 12, true, 1},
        {"a click of the mouse itself", {}, {fake::MotionEvent(3, 4), fake::ButtonEvent(true, SDL_BUTTON_LEFT, 3, 4)},
         true, true, 3, 4, false, 1},
        {"a click SDL2 also reports as a finger (SDL_HINT_MOUSE_TOUCH_EVENTS)", {},
         {fake::ButtonEvent(true, SDL_BUTTON_LEFT, 3, 4), FingerDown(SDL_MOUSE_TOUCHID, 0, 0.05f, 0.08f)},
         true, true, 3, 4, false, 1},
        {"the mouse moved after a touch is the mouse's again",
         {FingerDown(1, 5, 0.25f, 0.5f), FromTouch(fake::MotionEvent(16, 12))},
         {fake::MotionEvent(20, 20)}, false, false, 20, 20, false, 0},
    };
    screen = CScreen{};
    screen.width = 64;
    screen.height = 24;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Fresh events and a fresh CInput keep a button or finger left down by one case out of the
        // next.
        fake::Reset();
        CInput in;
        fake::state().events.assign(c.earlier.begin(), c.earlier.end());
        in.Update();
        fake::state().events.assign(c.events.begin(), c.events.end());
        in.Update();
        EXPECT_EQ(in.ButtonPressed(SDL_BUTTON_LEFT), c.leftPressed);
        EXPECT_EQ(in.ButtonHeld(SDL_BUTTON_LEFT), c.leftHeld);
        EXPECT_EQ(in.mouseX, c.x);
        EXPECT_EQ(in.mouseY, c.y);
        EXPECT_EQ(in.mouseFromTouch, c.fromTouch);
        EXPECT_EQ(Taps(in), c.taps);
        // Carried over to an Update without events.
        fake::state().events.clear();
        // With no events, the source of the last mouse event must persist; otherwise a held touch
        // would turn into a mouse press between moves.
        in.Update();
        EXPECT_EQ(in.mouseFromTouch, c.fromTouch);
    }
    screen = CScreen{};
    fake::Reset();
}

}  // namespace
