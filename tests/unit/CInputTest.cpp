/*
 * Feeds SDL events through a fake queue to CInput::Update and compares the resulting input state
 * with tables of expected values. The tables at file scope hold a label, the events and the
 * expected result, and small runners load the queue, call Update and hand back the CInput for
 * checking. Mouse cases start from a state written straight into the public fields, while key and
 * button cases build theirs with an earlier Update. The tests share the fake SDL state and the
 * global screen, so a test that changes either puts it back before it ends.
 */
#include "FakeSdl.h"
#include "platform/CInput.h"
#include "platform/CScreen.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// L and R are bits in the CInput button masks, whereas kMiddle is an SDL button number. The masks
// take L or R, while events and the by-number questions take SDL_BUTTON_ values, so the two kinds
// must not be mixed.
constexpr uint8_t L = CInput::kLeft;
constexpr uint8_t R = CInput::kRight;
constexpr uint8_t kMiddle = SDL_BUTTON_MIDDLE;

SDL_Event Down(uint8_t button, int32_t x, int32_t y) { return fake::ButtonEvent(true, button, x, y); }
SDL_Event Up(uint8_t button, int32_t x, int32_t y) { return fake::ButtonEvent(false, button, x, y); }
SDL_Event Motion(int32_t x, int32_t y) { return fake::MotionEvent(x, y); }

// Held, pressed, released, position, quit.
CInput State(uint8_t held, uint8_t pressed, uint8_t released, int32_t x, int32_t y, bool quit = false)
{
    // Fields not set below, such as mouseInside and the state asked for by key or button number,
    // keep their defaults. A start state built here therefore says a button is held in the mask
    // alone.
    CInput s;
    s.buttonsHeld = held;
    s.buttonsPressed = pressed;
    s.buttonsReleased = released;
    s.mouseX = x;
    s.mouseY = y;
    s.quit = quit;
    return s;
}

// One Update of the mouse table: start is copied, events are queued in order, and expected is
// compared through Same, so it covers the masks, the position and quit.
struct Case {
    const char* label;
    CInput start;
    std::vector<SDL_Event> events;
    CInput expected;
};

std::string Describe(const CInput& s)
{
    std::ostringstream os;
    // The casts to int matter because a uint8_t goes to a stream as a character, not as a number.
    os << "held " << int(s.buttonsHeld) << " pressed " << int(s.buttonsPressed)
              << " released " << int(s.buttonsReleased) << " at (" << s.mouseX << ", "
       << s.mouseY << ") quit " << s.quit;
    return os.str();
}

// Compares the six fields that State can set. The window flags, mouseInside and the key state are
// left out, so a difference there has to be caught by the tests that look at them directly.
bool Same(const CInput& a, const CInput& b)
{
    return a.buttonsHeld == b.buttonsHeld && a.buttonsPressed == b.buttonsPressed &&
           a.buttonsReleased == b.buttonsReleased && a.mouseX == b.mouseX &&
           a.mouseY == b.mouseY && a.quit == b.quit;
}

// Must stay above kCases, which copies it while being initialised; objects at file scope in one
// file are initialised in the order they are written.
const CInput kClear = State(0, 0, 0, 0, 0);

// Positions expected here equal the event coordinates, so the global screen must not be scaled
// when the table runs. Example of the press rule: left down at (31, 41), left up at (50, 51), then
// motion to (32, 42) ends with held 0, pressed L, released L at (31, 41). The down sets the
// position, the up does not move it, and the motion is dropped because a left press came earlier
// in the same call.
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

// One Update from the case's start state with its events pending.
CInput RunCase(const Case& c)
{
    // Comes before the Update so that the call log read later through fake::Names holds the polls
    // of this case and none from the case before.
    fake::Reset();
    fake::state().events.assign(c.events.begin(), c.events.end());
    // Works on a copy because the table is const and is run by two tests, which both need the
    // original start state.
    CInput in = c.start;
    in.Update();
    return in;
}

TEST(CInput, UpdateTakesEveryPendingEventAndFollowsTheButtonsAndTheMouse)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const CInput in = RunCase(c);

        // EXPECT rather than ASSERT lets the loop go on to the remaining cases after a failure,
        // with the label from SCOPED_TRACE telling which one failed.
        EXPECT_TRUE(Same(in, c.expected)) << "got " << Describe(in) << "\nexpected " << Describe(c.expected);
        EXPECT_TRUE(fake::state().events.empty());
        // One poll per event and one that finds the queue empty, nothing else.
        EXPECT_EQ(fake::Names(), std::vector<std::string>(c.events.size() + 1, "SDL_PollEvent"));
    }
    fake::Reset();
}

TEST(CInput, StartsAllClearAndQuitRequestedReportsTheFlag)
{
    // Declared const, so QuitRequested has to remain callable on a const CInput.
    const CInput fresh;
    EXPECT_TRUE(Same(fresh, kClear));
    EXPECT_FALSE(fresh.QuitRequested());
    EXPECT_TRUE(State(0, 0, 0, 0, 0, true).QuitRequested());
}

// Keys and buttons: each case runs one Update with `earlier` pending, then
// the Update under test with `events` pending, and then asks every number
// in range and a few outside it. Numbers not listed must answer false.
struct Answers {
    // A scancode or an SDL button number, depending on the table the entry belongs to.
    int number;
    bool held, pressed, released;
};

// The earlier events set up what is held before the Update under test. An empty expected list is a
// real claim: no number may answer true to any of the three questions.
struct SwitchCase {
    const char* label;
    std::vector<SDL_Event> earlier;
    std::vector<SDL_Event> events;
    std::vector<Answers> expected;
};

constexpr int kA = SDL_SCANCODE_A;          // in the first word of the key bits
constexpr int kZ = SDL_SCANCODE_Z;
constexpr int kShift = SDL_SCANCODE_LSHIFT;  // in a later word
// The highest scancode that is tracked. It is pressed in one case, while kKeyCount itself must be
// ignored in another, which pins the upper bound from both sides.
constexpr int kLast = CInput::kKeyCount - 1;

// A non-zero repeat marks the event as an auto-repeat from a key that is kept down, not a new
// press.
SDL_Event KeyDown(int32_t scancode, uint8_t repeat = 0) { return fake::KeyEvent(true, scancode, repeat); }
SDL_Event KeyUp(int32_t scancode) { return fake::KeyEvent(false, scancode); }
SDL_Event Window(uint8_t kind) { return fake::WindowEvent(kind); }

CInput RunTwoUpdates(const SwitchCase& c)
{
    fake::Reset();
    // The same object goes through both Updates, so what is held carries over while the pressed
    // and released answers of the first must be gone after the second.
    CInput in;
    fake::state().events.assign(c.earlier.begin(), c.earlier.end());
    in.Update();
    fake::state().events.assign(c.events.begin(), c.events.end());
    in.Update();
    EXPECT_TRUE(fake::state().events.empty());
    return in;
}

// Checks every number from -2 to count + 1 and the int extremes.
template <typename Ask>
void ExpectAnswers(const std::vector<Answers>& expected, int count, Ask ask)
{
    // The extremes catch range checks or index arithmetic that would overflow or go wrong on large
    // negative numbers. The loop below adds count + 4 numbers, of which -2, -1, count and count +
    // 1 lie just outside the range.
    std::vector<int> numbers = {INT_MIN, INT_MIN + 1, INT_MAX - 1, INT_MAX};
    for (int n = -2; n <= count + 1; ++n) numbers.push_back(n);
    for (const int n : numbers) {
        // Starts as all false and is replaced if the number is listed, so a press that leaks into
        // a neighbouring number is caught as well.
        Answers want{n, false, false, false};
        for (const Answers& a : expected)
            if (a.number == n) want = a;
        const Answers got{n, ask(0, n), ask(1, n), ask(2, n)};
        // Checks the three answers together so that a failure prints them as one group of digits:
        // 110 means held and pressed but not released.
        EXPECT_TRUE(got.held == want.held && got.pressed == want.pressed &&
                    got.released == want.released)
            << "number " << n << ": held/pressed/released " << got.held << got.pressed
            << got.released << ", expected " << want.held << want.pressed << want.released;
    }
}

// Answers follow the order of events within the call. With A held from before, an up clears held
// and sets released, then a down sets held and pressed, giving true for all three. An up sets
// released even if the key was not held, but losing the focus releases just the keys that are
// held. Scancode 0 is in range and must work like the others.
const SwitchCase kKeyCases[] = {
    {"a press", {}, {KeyDown(kA)}, {{kA, true, true, false}}},
    {"held carries over, pressed does not", {KeyDown(kA)}, {}, {{kA, true, false, false}}},
    {"a release", {KeyDown(kA)}, {KeyUp(kA)}, {{kA, false, false, true}}},
    {"down and up in one call: pressed and released, not held", {}, {KeyDown(kA), KeyUp(kA)},
     {{kA, false, true, true}}},
    {"up and down again in one call: held, pressed and released", {KeyDown(kA)},
     {KeyUp(kA), KeyDown(kA)}, {{kA, true, true, true}}},
    {"key repeats of a held key are not presses", {KeyDown(kA)},
     {KeyDown(kA, 1), KeyDown(kA, 2)}, {{kA, true, false, false}}},
    {"a key repeat of a key not held changes nothing", {}, {KeyDown(kA, 1)}, {}},
    {"up without a press", {}, {KeyUp(kZ)}, {{kZ, false, false, true}}},
    {"keys are independent of each other", {KeyDown(kZ)},
     {KeyDown(kA), KeyDown(kShift), KeyUp(kA), KeyDown(kLast), KeyDown(0)},
     {{kA, false, true, true},
      {kShift, true, true, false},
      {kZ, true, false, false},
      {kLast, true, true, false},
      {0, true, true, false}}},
    {"losing the focus releases every held key", {KeyDown(kA), KeyDown(kShift), KeyDown(kZ)},
     {KeyUp(kZ), Window(SDL_WINDOWEVENT_FOCUS_LOST)},
     {{kA, false, false, true}, {kShift, false, false, true}, {kZ, false, false, true}}},
    {"as SDL2 sends it: key-ups first, then the focus loss", {KeyDown(kA)},
     {KeyDown(kA, 1), KeyUp(kA), Window(SDL_WINDOWEVENT_FOCUS_LOST)}, {{kA, false, false, true}}},
    {"a press after the focus loss in the same call", {KeyDown(kA)},
     {Window(SDL_WINDOWEVENT_FOCUS_LOST), KeyDown(kA)}, {{kA, true, true, true}}},
    {"other window events release nothing", {KeyDown(kA)},
     {Window(SDL_WINDOWEVENT_FOCUS_GAINED), Window(SDL_WINDOWEVENT_LEAVE),
      Window(SDL_WINDOWEVENT_HIDDEN), Window(SDL_WINDOWEVENT_MINIMIZED)},
     {{kA, true, false, false}}},
    {"scancodes outside SDL's range are ignored", {KeyDown(kA)},
     {KeyDown(CInput::kKeyCount), KeyDown(-1), KeyDown(INT32_MAX), KeyUp(INT32_MIN),
      KeyUp(CInput::kKeyCount + 64), KeyDown(0x7FFF)},
     {{kA, true, false, false}}},
    {"mouse events do not touch the keys", {KeyDown(kA)},
     {Down(SDL_BUTTON_LEFT, 1, 2), Motion(3, 4), Up(SDL_BUTTON_LEFT, 5, 6)},
     {{kA, true, false, false}}},
};

// Runs every case of a table; ask(in, what, n) answers held (what 0),
// pressed (1) or released (2) for number n.
template <size_t N, typename Ask>
void ExpectTable(const SwitchCase (&cases)[N], int count, Ask ask)
{
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.label);
        const CInput in = RunTwoUpdates(c);
        // The lambda binds this case's CInput, turning the three-argument ask into the
        // two-argument one ExpectAnswers calls. Capturing by reference is fine because it is used
        // within this statement.
        ExpectAnswers(c.expected, count, [&](int what, int n) { return ask(in, what, n); });
    }
    fake::Reset();
}

TEST(CInput, KeysAreHeldPressedAndReleasedByTheirScancode)
{
    ExpectTable(kKeyCases, CInput::kKeyCount, [](const CInput& in, int what, int n) {
        return what == 0 ? in.KeyHeld(n) : what == 1 ? in.KeyPressed(n) : in.KeyReleased(n);
    });
}

TEST(CInput, KeyEventsLeaveTheMouseAndQuitStateAlone)
{
    fake::Reset();
    // Pressed L and released R are set beforehand to show that Update clears them even when just
    // key and window events arrive. Held L must survive the focus loss, which lets go of keys but
    // not of mouse buttons.
    CInput in = State(L, L, R, 8, 9);
    fake::state().events = {KeyDown(kA), KeyUp(kA), KeyDown(kZ), Window(SDL_WINDOWEVENT_FOCUS_LOST)};
    in.Update();
    EXPECT_TRUE(Same(in, State(L, 0, 0, 8, 9))) << Describe(in);
    fake::Reset();
}

// Buttons other than left and right have no bit in the masks, yet are tracked by number up to 255,
// the largest value a uint8_t button can carry. The last case uses kMiddle as a scancode on
// purpose: the same number in both tables would show up if keys and buttons shared storage.
const SwitchCase kButtonCases[] = {
    {"middle press", {}, {Down(kMiddle, 1, 2)}, {{kMiddle, true, true, false}}},
    {"middle held from an earlier call, then released", {Down(kMiddle, 1, 2)},
     {Up(kMiddle, 3, 4)}, {{kMiddle, false, false, true}}},
    {"middle click within one call", {}, {Down(kMiddle, 1, 2), Up(kMiddle, 1, 2)},
     {{kMiddle, false, true, true}}},
    {"every button number is its own", {Down(SDL_BUTTON_X1, 0, 0)},
     {Down(SDL_BUTTON_LEFT, 0, 0), Down(SDL_BUTTON_X2, 0, 0), Up(SDL_BUTTON_RIGHT, 0, 0),
      Down(255, 0, 0)},
     {{SDL_BUTTON_X1, true, false, false},
      {SDL_BUTTON_LEFT, true, true, false},
      {SDL_BUTTON_X2, true, true, false},
      {SDL_BUTTON_RIGHT, false, false, true},
      {255, true, true, false}}},
    {"losing the focus releases no button", {Down(kMiddle, 1, 2)},
     {Window(SDL_WINDOWEVENT_FOCUS_LOST)}, {{kMiddle, true, false, false}}},
    {"key events do not touch the buttons", {Down(kMiddle, 1, 2)},
     {KeyDown(kMiddle), KeyUp(kMiddle)}, {{kMiddle, true, false, false}}},
};

TEST(CInput, ButtonsAreHeldPressedAndReleasedByTheirNumber)
{
    ExpectTable(kButtonCases, CInput::kButtonCount, [](const CInput& in, int what, int n) {
        return what == 0 ? in.ButtonHeld(n) : what == 1 ? in.ButtonPressed(n) : in.ButtonReleased(n);
    });
}

// Left and right asked by number agree with the masks, on every case of
// the mouse table (held only where the case starts with nothing held,
// since its earlier state is set through the masks alone).
TEST(CInput, LeftAndRightByNumberAgreeWithTheMasks)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        const CInput in = RunCase(c);
        // Pairs the SDL button number with its mask bit, since the two values need not be equal.
        for (const auto& [number, bit] : {std::pair{SDL_BUTTON_LEFT, L}, std::pair{SDL_BUTTON_RIGHT, R}}) {
            EXPECT_EQ(in.ButtonPressed(number), (in.buttonsPressed & bit) != 0);
            EXPECT_EQ(in.ButtonReleased(number), (in.buttonsReleased & bit) != 0);
            // With a start such as State(L | R, ...) the mask says right is held, but no event
            // ever told the by-number state, so the two would differ without being wrong.
            if (c.start.buttonsHeld == 0) {
                EXPECT_EQ(in.ButtonHeld(number), (in.buttonsHeld & bit) != 0);
            }
        }
    }
    fake::Reset();
}

TEST(CInput, StartsWithNoKeyOrButtonDown)
{
    // Never updated, so this checks the initial values themselves; the empty lists below demand
    // false for every number asked.
    const CInput fresh;
    ExpectAnswers({}, CInput::kKeyCount, [&](int what, int n) {
        return what == 0 ? fresh.KeyHeld(n) : what == 1 ? fresh.KeyPressed(n) : fresh.KeyReleased(n);
    });
    ExpectAnswers({}, CInput::kButtonCount, [&](int what, int n) {
        return what == 0 ? fresh.ButtonHeld(n) : what == 1 ? fresh.ButtonPressed(n) : fresh.ButtonReleased(n);
    });
}

// On a screen opened with window options positions are buffer pixels.
// The screen here: a 40x30 buffer, and a window of 100x45 coordinates on a
// high-DPI drawable of 200x90, so the buffer shows at x3 from drawable
// column 40 (window coordinate 20) to 159 (79.5), with bars either side.
struct ScaledCase {
    const char* label;
    std::vector<SDL_Event> events;
    // Expected position in buffer pixels, clamped to the buffer. The inside flag is what tells a
    // pointer over a bar from one on the edge pixel, as both can give the same x and y.
    int32_t x, y;
    bool inside;
};

TEST(CInput, OnAScaledScreenPositionsAreBufferPixelsClampedOverTheBars)
{
    // Window coordinates are doubled to drawable pixels, shifted left by the 40-pixel bar and
    // divided by 3. Motion(79, 44) becomes (158, 88), then (118 / 3, 88 / 3), which is pixel (39,
    // 29). Motion(5, 10) becomes (10, 20), lies 30 pixels left of the buffer, and so clamps to x 0
    // with y 6 and inside false.
    const ScaledCase cases[] = {
        {"motion onto the first block", {Motion(20, 0)}, 0, 0, true},
        {"motion onto the last pixel", {Motion(79, 44)}, 39, 29, true},
        {"motion onto the second block", {Motion(22, 2)}, 1, 1, true},
        {"motion over the left bar", {Motion(5, 10)}, 0, 6, false},
        {"motion over the right bar", {Motion(90, 44)}, 39, 29, false},
        {"motion off the window during a drag", {Motion(-30, 60)}, 0, 29, false},
        {"a press is mapped too", {Down(SDL_BUTTON_LEFT, 50, 20)}, 20, 13, true},
        {"a press over a bar", {Down(kMiddle, 99, 0)}, 39, 0, false},
        {"back inside after a bar", {Motion(5, 10), Motion(50, 20)}, 20, 13, true},
        {"motion after a press is still dropped", {Down(SDL_BUTTON_LEFT, 50, 20), Motion(5, 10)},
         20, 13, true},
    };
    screen = CScreen{};
    screen.scaled = true;
    screen.width = 40;
    screen.height = 30;
    screen.windowSize = {100, 45};
    screen.drawableSize = {200, 90};
    // Needs drawableSize to be set first. The scale is limited by the height, 90 / 30 = 3, so the
    // image is 120 wide and leaves (200 - 120) / 2 = 40 columns on either side.
    screen.layout = FitBuffer(screen.drawableSize, {40, 30});
    for (const ScaledCase& c : cases) {
        SCOPED_TRACE(c.label);
        fake::Reset();
        fake::state().events.assign(c.events.begin(), c.events.end());
        CInput in;
        in.Update();
        EXPECT_EQ(in.mouseX, c.x);
        EXPECT_EQ(in.mouseY, c.y);
        EXPECT_EQ(in.mouseInside, c.inside);
        // Nothing but the queue is asked.
        EXPECT_EQ(fake::Names(), std::vector<std::string>(c.events.size() + 1, "SDL_PollEvent"));
    }
    // The screen is global, and the mouse table expects unmapped coordinates, so leaving it scaled
    // would break tests that run afterwards.
    screen = CScreen{};
    fake::Reset();
}

TEST(CInput, WindowEventsSetTheirFlagsForOneUpdate)
{
    struct Flags {
        bool resized, gained, lost;
    };
    struct Step {
        const char* label;
        std::vector<SDL_Event> events;
        Flags expected;
    };
    // The order of steps matters, because each step after the first also shows that flags from the
    // one before are cleared. In the step with all three, a focus loss followed by a gain leaves
    // both flags set, so the flags do not tell which came last.
    const Step steps[] = {
        {"size changed", {Window(SDL_WINDOWEVENT_SIZE_CHANGED)}, {true, false, false}},
        {"cleared by the next Update", {}, {false, false, false}},
        {"focus gained", {Window(SDL_WINDOWEVENT_FOCUS_GAINED)}, {false, true, false}},
        {"focus lost", {Window(SDL_WINDOWEVENT_FOCUS_LOST)}, {false, false, true}},
        {"all three in one Update",
         {Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_SIZE_CHANGED),
          Window(SDL_WINDOWEVENT_FOCUS_GAINED)},
         {true, true, true}},
        {"other window events set none",
         {Window(SDL_WINDOWEVENT_MOVED), Window(SDL_WINDOWEVENT_EXPOSED), Window(SDL_WINDOWEVENT_ENTER)},
         {false, false, false}},
    };
    fake::Reset();
    // Lives outside the loop, unlike in the scaled test, since a fresh object per step would start
    // with clear flags and prove nothing about Update resetting them.
    CInput in;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        fake::state().events.assign(s.events.begin(), s.events.end());
        in.Update();
        EXPECT_EQ(in.windowResized, s.expected.resized);
        EXPECT_EQ(in.focusGained, s.expected.gained);
        EXPECT_EQ(in.focusLost, s.expected.lost);
    }
    fake::Reset();
}

}  // namespace
