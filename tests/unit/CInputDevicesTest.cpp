// Gamepads, typed text, the wheel, relative motion, the cursor, the
// clipboard and dropped files, through the SDL2 stand-in: events pushed,
// calls recorded.

#include "FakeSdl.h"
#include "platform/CInput.h"
#include "platform/CScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

constexpr int kA = SDL_CONTROLLER_BUTTON_A;
constexpr int kB = SDL_CONTROLLER_BUTTON_B;
constexpr int kStart = SDL_CONTROLLER_BUTTON_START;
// The highest button index a slot accepts. A press on it checks the upper edge of the range, as
// `kPadButtonCount` itself is already out of range.
constexpr int kLastButton = CInput::kPadButtonCount - 1;
constexpr int kLeftX = SDL_CONTROLLER_AXIS_LEFTX;
constexpr int kRightY = SDL_CONTROLLER_AXIS_RIGHTY;
constexpr int kTriggerL = SDL_CONTROLLER_AXIS_TRIGGERLEFT;

// SDL2 names a pad in two ways: a plug-in event carries the device index, while unplug, button and
// axis events carry the instance id. Passing the wrong one here makes an event about an unknown
// pad.
SDL_Event Plug(int32_t deviceIndex) { return fake::PadDeviceEvent(true, deviceIndex); }
SDL_Event Unplug(int32_t id) { return fake::PadDeviceEvent(false, id); }
SDL_Event PadDown(int32_t id, uint8_t button) { return fake::PadButtonEvent(true, id, button); }
SDL_Event PadUp(int32_t id, uint8_t button) { return fake::PadButtonEvent(false, id, button); }
SDL_Event Axis(int32_t id, uint8_t axis, int16_t value) { return fake::PadAxisEvent(id, axis, value); }

// Runs one Update on exactly these events. The queue is replaced rather than appended to, and it
// must be empty afterwards, so an Update that stops polling early fails here whatever the test
// itself checks.
void UpdateWith(CInput& in, const std::vector<SDL_Event>& events)
{
    // What `fake::Names()` and `fake::CallsTo()` return afterwards belongs to this Update alone.
    // Calls recorded before it, such as those of OpenGamepads, have to be checked before
    // UpdateWith is called.
    fake::state().calls.clear();
    fake::state().events.assign(events.begin(), events.end());
    in.Update();
    EXPECT_TRUE(fake::state().events.empty());
}

// What one slot answers after an Update; buttons not listed answer false
// to all three questions, axes not listed read 0.
struct ButtonAnswer {
    int button;
    // `held` is the state at the end of the Update, the other two are what happened during it. A
    // button pressed and let go within one Update is therefore {b, false, true, true}.
    bool held, pressed, released;
};
struct AxisValue {
    int axis;
    int32_t raw;
};
struct Slot {
    // The defaults describe a free slot. All three flags can be true together, when one pad leaves
    // the slot and another takes it in the same Update.
    bool connected = false, added = false, removed = false;
    std::vector<ButtonAnswer> buttons;
    std::vector<AxisValue> axes;
};

// Compares everything a slot can be asked, not just what `want` lists, so a button or axis that
// changed by mistake fails as well.
void ExpectSlot(const CInput& in, int slot, const Slot& want)
{
    SCOPED_TRACE("slot " + std::to_string(slot));
    EXPECT_EQ(in.PadConnected(slot), want.connected);
    EXPECT_EQ(in.PadAdded(slot), want.added);
    EXPECT_EQ(in.PadRemoved(slot), want.removed);
    // Goes two indices past either end of the buttons: out-of-range questions must answer false
    // and not read a neighbouring slot's state.
    for (int b = -2; b <= CInput::kPadButtonCount + 1; ++b) {
        ButtonAnswer w{b, false, false, false};
        for (const ButtonAnswer& a : want.buttons)
            if (a.button == b) w = a;
        EXPECT_EQ(in.PadHeld(slot, b), w.held) << "button " << b;
        EXPECT_EQ(in.PadPressed(slot, b), w.pressed) << "button " << b;
        EXPECT_EQ(in.PadReleased(slot, b), w.released) << "button " << b;
    }
    // Index -1 and `kPadAxisCount` lie just outside the axes and must read 0, even for a connected
    // pad.
    for (int a = -1; a <= CInput::kPadAxisCount; ++a) {
        int32_t w = 0;
        for (const AxisValue& v : want.axes)
            if (v.axis == a) w = v.raw;
        EXPECT_EQ(in.PadAxisRaw(slot, a), w) << "axis " << a;
    }
}

// Six pads known to the stand-in, device index i with instance id 100 + i.
void SixPads()
{
    fake::Reset();
    // The ids are kept apart from the indices, so code that mixes them up finds no pad: pad 2 is
    // plugged in as 2 but sends its buttons as 102.
    fake::state().padIds = {100, 101, 102, 103, 104, 105};
}

// A pad's axis moving in SDL2's state: device index, axis, value.
struct Move {
    int device, axis;
    int16_t value;
};

// One Update and the whole state expected after it. The steps run in order on a single CInput, so
// each starts from the slots the one before left; inserting or moving a step changes what the
// later ones must expect.
struct PadStep {
    const char* label;
    std::vector<Move> moves;  // made in the stand-in's state before the Update
    std::vector<SDL_Event> events;
    std::vector<Slot> slots;  // slots 0 .. 3
    Names calls;              // SDL2 calls other than SDL_PollEvent and SDL_GameControllerGetAxis, in order
    // Slot order differs from device order once slots are reused: {2, 1} means device 2 sits in
    // slot 0 and device 1 in slot 1.
    std::vector<int> read;    // the device indices whose axes the Update reads at its end, in slot order
};

TEST(CInputPads, PlugInAndOutKeepsEachPadInItsSlotAndReleasesWhatItHeld)
{
    const Slot kFree;
    // The instance id is asked for before anything is opened. That is how a pad announced twice is
    // recognised, which costs the first call but not the second.
    const Names opened = {"SDL_JoystickGetDeviceInstanceID", "SDL_GameControllerOpen"};
    // Each pad is looked up and opened before the next event is handled, so the two pairs follow
    // one another instead of two lookups and then two opens.
    const Names kAddTwo = [&] {
        Names n = opened;
        n.insert(n.end(), opened.begin(), opened.end());
        return n;
    }();
    // Devices by slot through the steps: 0 and 1 take slots 0 and 1; 0 leaves and 2 takes slot 0;
    // 3 and 4 fill slots 2 and 3, leaving none for 5; at last 1 leaves slot 1 and 5 takes it. Plug
    // events for the unknown indices 6 and -3 still cost one instance id lookup each, but no open.
    const PadStep steps[] = {
        {"two pads plugged in, their axes read in that Update",
         {},
         {Plug(0), Plug(1)},
         {{true, true, false, {}, {{kTriggerL, 5}}}, {true, true, false, {}, {{kTriggerL, 5}}}, kFree, kFree},
         kAddTwo,
         {0, 1}},
        {"a pad announced again is not opened again; buttons by instance id, axes from each pad's state",
         {{0, kLeftX, -32768}, {1, kRightY, 77}},
         {Plug(0), PadDown(100, kA), PadDown(101, kB)},
         {{true, false, false, {{kA, true, true, false}}, {{kLeftX, -32768}, {kTriggerL, 5}}},
          {true, false, false, {{kB, true, true, false}}, {{kRightY, 77}, {kTriggerL, 5}}}, kFree, kFree},
         {"SDL_JoystickGetDeviceInstanceID"},
         {0, 1}},
        {"unplugged while A is held: released, held no longer, axes 0; the other pad keeps its slot",
         {},
         {Unplug(100)},
         {{false, false, true, {{kA, false, false, true}}, {}},
          {true, false, false, {{kB, true, false, false}}, {{kRightY, 77}, {kTriggerL, 5}}}, kFree, kFree},
         {"SDL_GameControllerClose"},
         {1}},
        {"the next pad takes the lowest free slot, every button up",
         {},
         {Plug(2), PadDown(102, kStart), PadUp(101, kB)},
         {{true, true, false, {{kStart, true, true, false}}, {{kTriggerL, 5}}},
          {true, false, false, {{kB, false, false, true}}, {{kRightY, 77}, {kTriggerL, 5}}}, kFree, kFree},
         opened,
         {2, 1}},
        {"a fifth pad finds every slot taken and is not opened",
         {},
         {Plug(3), Plug(4), Plug(5), PadDown(105, kA)},
         {{true, false, false, {{kStart, true, false, false}}, {{kTriggerL, 5}}},
          {true, false, false, {}, {{kRightY, 77}, {kTriggerL, 5}}},
          {true, true, false, {}, {{kTriggerL, 5}}}, {true, true, false, {}, {{kTriggerL, 5}}}},
         [&] {
             // Devices 3 and 4 are looked up and opened. For device 5 the lookup happens, then no
             // free slot is found, so no open follows and its button event goes nowhere.
             Names n = kAddTwo;
             n.push_back("SDL_JoystickGetDeviceInstanceID");
             return n;
         }(),
         {2, 1, 3, 4}},
        {"events of unknown pads, buttons out of range, unknown devices and axis events change nothing",
         {},
         {Axis(101, kRightY, -5), Axis(102, kLeftX, 9), PadDown(105, kA), PadDown(999, kA), Unplug(105), Unplug(-1), Plug(6), Plug(-3),
          PadDown(103, CInput::kPadButtonCount), PadDown(103, 255), Axis(103, CInput::kPadAxisCount, 9),
          Axis(103, 255, 9)},
         {{true, false, false, {{kStart, true, false, false}}, {{kTriggerL, 5}}},
          {true, false, false, {}, {{kRightY, 77}, {kTriggerL, 5}}},
          {true, false, false, {}, {{kTriggerL, 5}}}, {true, false, false, {}, {{kTriggerL, 5}}}},
         {"SDL_JoystickGetDeviceInstanceID", "SDL_JoystickGetDeviceInstanceID"},
         {2, 1, 3, 4}},
        {"unplugged and another plugged in within one Update: the slot answers both, the new pad's axes",
         {{5, kLeftX, 1234}},
         {PadDown(101, kA), PadDown(101, kLastButton), PadUp(101, kA), Unplug(101), Plug(5)},
         {{true, false, false, {{kStart, true, false, false}}, {{kTriggerL, 5}}},
          {true, true, true, {{kA, false, true, true}, {kLastButton, false, true, true}}, {{kLeftX, 1234}, {kTriggerL, 5}}},
          {true, false, false, {}, {{kTriggerL, 5}}}, {true, false, false, {}, {{kTriggerL, 5}}}},
         [&] {
             // The close comes first because the events are handled in order: slot 1 must be free
             // before device 5 arrives, with the other three taken. The last button was still down
             // at the unplug and so counts as released, like A, which had its own release event.
             // The new pad starts with both up.
             Names n = {"SDL_GameControllerClose"};
             n.insert(n.end(), opened.begin(), opened.end());
             return n;
         }(),
         {2, 5, 3, 4}},
    };
    SixPads();
    // A resting value other than 0 on every pad. Without it, a connected pad whose axes were not
    // read would look the same as one that was read, since both would give 0.
    for (auto& axes : fake::state().padAxes) axes[kTriggerL] = 5;
    CInput in;
    ASSERT_TRUE(in.OpenGamepads());
    // Opening starts the subsystem and opens no pad by itself; pads come in through their plug
    // events during Update.
    EXPECT_EQ(fake::Names(), Names{"SDL_InitSubSystem"});
    EXPECT_EQ(fake::CallsTo("SDL_InitSubSystem")[0].args, std::vector<int64_t>{SDL_INIT_GAMECONTROLLER});
    for (const PadStep& s : steps) {
        SCOPED_TRACE(s.label);
        // The move is made in the controller state and sends no event. Update takes axes from that
        // state, which is why the axis events in the steps, such as -5 for an axis standing at 77,
        // have no effect.
        for (const Move& m : s.moves) fake::state().padAxes[m.device][m.axis] = m.value;
        UpdateWith(in, s.events);
        for (int slot = 0; slot < CInput::kPadCount; ++slot) ExpectSlot(in, slot, s.slots[size_t(slot)]);
        // Polls and axis reads are left out here because their number follows from the events and
        // the connected pads; the axis reads are checked on their own below.
        Names calls;
        for (const std::string& n : fake::Names())
            if (n != "SDL_PollEvent" && n != "SDL_GameControllerGetAxis") calls.push_back(n);
        EXPECT_EQ(calls, s.calls);
        // The axes are read last, every axis of each connected pad.
        std::vector<int64_t> read;
        // Builds the expected arguments as one flat list of controller and axis pairs, so a single
        // comparison checks which pads are read, in which order, and that no axis is missing or
        // read twice.
        for (const int device : s.read)
            for (int axis = 0; axis < CInput::kPadAxisCount; ++axis) {
                read.push_back(int64_t(reinterpret_cast<intptr_t>(fake::FakeController(device))));
                read.push_back(axis);
            }
        std::vector<int64_t> got;
        for (const fake::Call& c : fake::CallsTo("SDL_GameControllerGetAxis"))
            got.insert(got.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(got, read);
        const Names all = fake::Names();
        // With two pads connected, the last 2 * `kPadAxisCount` calls must be axis reads. As the
        // comparison above fixes their total at that same number, none can have come earlier,
        // before the events were handled.
        const ptrdiff_t reads = ptrdiff_t(s.read.size()) * CInput::kPadAxisCount;
        // Stops the test if there are fewer calls than that, as `all.end() - reads` would then
        // point before the beginning.
        ASSERT_GE(ptrdiff_t(all.size()), reads);
        EXPECT_TRUE(std::all_of(all.end() - reads, all.end(),
                                [](const std::string& n) { return n == "SDL_GameControllerGetAxis"; }));
    }
    // Device index 0 went into slot 0, and closing hands back its controller.
    fake::state().calls.clear();
    in.CloseGamepads();
    // All four slots are taken after the last step, hence one close for each. The subsystem is
    // shut down after them, as SDL2's controllers must be closed while it is still running.
    Names closeAll(CInput::kPadCount, "SDL_GameControllerClose");
    closeAll.push_back("SDL_QuitSubSystem");
    EXPECT_EQ(fake::Names(), closeAll);
    // Closing is not reported as an unplug: Start was held in slot 0 until now, yet PadRemoved and
    // PadReleased answer false along with the rest.
    for (int slot = 0; slot < CInput::kPadCount; ++slot) ExpectSlot(in, slot, kFree);
    // Closed, a pad plugged in is not opened.
    UpdateWith(in, {Plug(0)});
    // One poll for the event and one that finds the queue empty. Not even the instance id is asked
    // for.
    EXPECT_EQ(fake::Names(), Names(2, "SDL_PollEvent"));
    ExpectSlot(in, 0, kFree);
    fake::Reset();
}

TEST(CInputPads, WithoutOpenGamepadsOrWhenOpeningFailsNoPadIsOpened)
{
    SixPads();
    CInput in;
    UpdateWith(in, {Plug(0), PadDown(100, kA)});
    // Two events and the final empty poll: the plug event is taken from the queue but leads to no
    // lookup or open.
    EXPECT_EQ(fake::Names(), Names(3, "SDL_PollEvent"));
    EXPECT_FALSE(in.PadConnected(0));
    EXPECT_FALSE(in.PadHeld(0, kA));

    fake::state().failing = "SDL_InitSubSystem";
    EXPECT_FALSE(in.OpenGamepads());
    // A failed start must leave the input closed, so that plug events are ignored exactly as
    // before the attempt.
    UpdateWith(in, {Plug(0)});
    EXPECT_FALSE(in.PadConnected(0));

    // The layer started, but the pad cannot be opened: its slot stays free.
    fake::state().failing = "SDL_GameControllerOpen";
    EXPECT_TRUE(in.OpenGamepads());
    UpdateWith(in, {Plug(0), PadDown(100, kA)});
    EXPECT_FALSE(in.PadConnected(0));
    EXPECT_FALSE(in.PadAdded(0));
    EXPECT_FALSE(in.PadPressed(0, kA));
    // A second OpenGamepads is no new start, and CloseGamepads without
    // OpenGamepads is nothing.
    fake::state().calls.clear();
    // The repeated call answers true from what CInput already knows. The empty call list below
    // shows that the subsystem is not started twice, and that an input which was not opened does
    // not shut it down.
    EXPECT_TRUE(in.OpenGamepads());
    CInput never;
    never.CloseGamepads();
    EXPECT_TRUE(fake::Names().empty());
    fake::Reset();
}

TEST(CInputPads, AxesReadFromMinusOneToOneWithTheDeadZoneCutOut)
{
    struct AxisCase {
        int axis;
        int16_t raw;
        // Limited to 0 .. 32766 when used. The upper limit keeps the divisor, 32767 minus the dead
        // zone, at 1 or more, so full deflection still gives 1 and nothing is divided by 0.
        int32_t deadZone;
        float expected;
    };
    // The result is the distance past the dead zone over the distance left to 32767, with the sign
    // put back. For -8767 and 767 that is 8000 / 32000, so -0.25. The raw range reaches one
    // further below zero than above, so -32768 gives slightly more than 1 in size and is held at
    // -1.
    const AxisCase cases[] = {
        {kLeftX, 0, 8000, 0.0f},
        {kLeftX, 8000, 8000, 0.0f},        // the dead zone's edge
        {kLeftX, -8000, 8000, 0.0f},
        {kLeftX, 32767, 8000, 1.0f},       // full deflection either way
        {kLeftX, -32768, 8000, -1.0f},
        {kLeftX, -32767, 8000, -1.0f},
        {kRightY, 16767, 767, 0.5f},       // (16767 - 767) / 32000
        {kRightY, -8767, 767, -0.25f},
        {kRightY, 768, 767, 1.0f / 32000},  // just past the edge
        {kLeftX, 16384, 0, 16384.0f / 32767},
        {kLeftX, -16384, -50, -16384.0f / 32767},  // clamped to 0
        {kLeftX, 32766, 40000, 0.0f},      // clamped to 32766
        {kLeftX, 32767, 40000, 1.0f},
        {kTriggerL, 32767, 8000, 1.0f},
        {kTriggerL, 16767, 767, 0.5f},
        {kTriggerL, -100, 0, 0.0f},        // a trigger below its rest reads 0
    };
    SixPads();
    CInput in;
    in.OpenGamepads();
    UpdateWith(in, {Plug(0)});
    for (const AxisCase& c : cases) {
        SCOPED_TRACE("axis " + std::to_string(c.axis) + " raw " + std::to_string(c.raw) + " dead zone " +
                     std::to_string(c.deadZone));
        fake::state().padAxes[0][c.axis] = c.raw;
        // An empty Update is enough to fetch the new raw value, since the axes of connected pads
        // are read whether or not events came.
        UpdateWith(in, {});
        // Set after the Update on purpose: the dead zone is applied when PadAxis is asked, so a
        // change takes effect at once on the raw value already read.
        in.padDeadZone = c.deadZone;
        // Compared exactly, without a tolerance. A change in the order of the calculation that
        // rounds differently can fail here even if the value is nearly the same.
        EXPECT_EQ(in.PadAxis(0, c.axis), c.expected);
    }
    EXPECT_EQ(in.PadAxis(1, kLeftX), 0.0f);  // empty slot
    EXPECT_EQ(in.PadAxis(-1, kLeftX), 0.0f);
    EXPECT_EQ(in.PadAxis(CInput::kPadCount, kLeftX), 0.0f);
    EXPECT_EQ(in.PadAxis(0, CInput::kPadAxisCount), 0.0f);
    fake::Reset();
}

TEST(CInputPads, RumbleReachesTheSlotsControllerAndReportsFailure)
{
    SixPads();
    CInput in;
    in.OpenGamepads();
    // Plugged in out of order, so device 3 is in slot 0 and device 1 in slot 1. Slots 2 and 3 stay
    // empty for the refusals below.
    UpdateWith(in, {Plug(3), Plug(1)});
    fake::state().calls.clear();
    EXPECT_TRUE(in.PadRumble(1, 0xFFFF, 0x1234, 250));
    const std::vector<fake::Call> calls = fake::CallsTo("SDL_GameControllerRumble");
    ASSERT_EQ(calls.size(), 1u);
    // The controller is followed by the low and high frequency strengths and the duration in
    // milliseconds, all passed through unchanged. 0xFFFF must arrive as 65535 and not as a
    // negative number.
    EXPECT_EQ(calls[0].args, (std::vector<int64_t>{int64_t(reinterpret_cast<intptr_t>(fake::FakeController(1))),
                                                   0xFFFF, 0x1234, 250}));
    EXPECT_FALSE(in.PadRumble(2, 1, 1, 1));  // empty
    EXPECT_FALSE(in.PadRumble(-1, 1, 1, 1));
    // Still the one call from slot 1: an empty or out-of-range slot is refused before SDL2 is
    // asked.
    EXPECT_EQ(fake::Names().size(), 1u);
    fake::state().failing = "SDL_GameControllerRumble";
    EXPECT_FALSE(in.PadRumble(0, 1, 1, 1));  // no rumble on this pad
    fake::Reset();
}

// Typed text and the composition, Update after Update.
struct TextStep {
    const char* label;
    int onOff;  // before the Update: 1 StartTextInput, -1 StopTextInput, 0 neither
    std::vector<SDL_Event> events;
    std::string text;
    std::string composition;
    // Both count characters, not bytes. In a composition of two kana, which takes 6 bytes, the
    // caret can be at 0, 1 or 2.
    int32_t cursor, selection;
};

TEST(CInputText, TextTypedDuringAnUpdateInUtf8WhileTextInputIsOn)
{
    // The longest text one event can carry with its NUL, as SDL2's array in the event has 32
    // bytes.
    const std::string full31(31, 'x');
    std::vector<SDL_Event> many;  // 33 events of 31 bytes fill the 1023 bytes exactly
    for (int i = 0; i < 33; ++i) many.push_back(fake::TextEvent(full31.c_str()));
    many.push_back(fake::TextEvent("y"));  // no room left: dropped
    // The steps share one CInput: typed text lasts for one Update, while the composition stays
    // until replaced, emptied or stopped. The malformed samples differ in kind: FF occurs nowhere
    // in UTF-8, C3 alone lacks its second byte, ED A0 80 is a surrogate and C0 80 an overlong NUL.
    // Selection is limited by what follows the caret, so INT32_MAX from caret 1 of 2 becomes 1.
    const TextStep steps[] = {
        {"off: text and compositions are dropped", 0,
         {fake::TextEvent("a"), fake::EditEvent("k", 1, 0)}, "", "", 0, 0},
        {"on: the events' texts in order, beyond ASCII too", 1,
         {fake::TextEvent("a"), fake::TextEvent("\xC3\xA9"), fake::TextEvent("\xE2\x82\xAC\xC3\x9F")},
         "a\xC3\xA9\xE2\x82\xAC\xC3\x9F", "", 0, 0},
        {"cleared by the next Update", 0, {}, "", "", 0, 0},
        {"text that is not well-formed UTF-8 is dropped whole", 0,
         {fake::TextEvent("b"), fake::TextEvent("c\xFF"), fake::TextEvent("\xC3"), fake::TextEvent("\xED\xA0\x80"),
          fake::TextEvent("d")},
         "bd", "", 0, 0},
        {"an event's array filled to its end with no NUL", 0,
         {fake::TextEvent("0123456789abcdef0123456789ABCDEF")}, "0123456789abcdef0123456789ABCDEF", "", 0, 0},
        {"a composition in progress, with caret and selection", 0,
         {fake::EditEvent("\xE3\x81\x8B", 1, 0), fake::EditEvent("\xE3\x81\x8B\xE3\x81\x84", 1, 1)}, "",
         "\xE3\x81\x8B\xE3\x81\x84", 1, 1},
        {"the composition carries over; a malformed one is dropped", 0, {fake::EditEvent("\xC0\x80", 0, 0)}, "",
         "\xE3\x81\x8B\xE3\x81\x84", 1, 1},
        {"caret and selection past the characters are clamped to them", 0,
         {fake::EditEvent("\xE3\x81\x8B\xE3\x81\x84", 1, INT32_MAX)}, "", "\xE3\x81\x8B\xE3\x81\x84", 1, 1},
        {"a caret past the end stays at the end with nothing selected", 0,
         {fake::EditEvent("\xE3\x81\x8B\xE3\x81\x84", 3, 1)}, "", "\xE3\x81\x8B\xE3\x81\x84", 2, 0},
        {"negative caret and selection are 0", 0, {fake::EditEvent("\xE3\x81\x8B\xE3\x81\x84", INT32_MIN, -1)},
         "", "\xE3\x81\x8B\xE3\x81\x84", 0, 0},
        {"back to the composition as it was", 0, {fake::EditEvent("\xE3\x81\x8B\xE3\x81\x84", 1, 1)}, "",
         "\xE3\x81\x8B\xE3\x81\x84", 1, 1},
        {"committed: the text arrives and the input method empties the composition", 0,
         {fake::TextEvent("\xE8\xA7\x92"), fake::EditEvent("", 0, 0)}, "\xE8\xA7\x92", "", 0, 0},
        {"more than fits: whole events up to the limit", 0, many, std::string(33 * 31, 'x'), "", 0, 0},
        {"stopping clears the composition; text after it is dropped", 0, {fake::EditEvent("q", 1, 0)}, "", "q", 1,
         0},
        {"stopped", -1, {fake::TextEvent("z")}, "", "", 0, 0},
    };
    fake::Reset();
    CInput in;
    EXPECT_FALSE(in.TextInputOn());
    for (const TextStep& s : steps) {
        SCOPED_TRACE(s.label);
        fake::state().calls.clear();
        if (s.onOff > 0) in.StartTextInput();
        // The step before left "q" as the composition, and no event empties it here, so the empty
        // one expected afterwards can come only from this call.
        if (s.onOff < 0) in.StopTextInput();
        UpdateWith(in, s.events);
        EXPECT_EQ(std::string(in.text), s.text);
        // The length is in bytes: the four characters of the second step take 1 + 2 + 3 + 2 = 8.
        EXPECT_EQ(in.textLength, int32_t(s.text.size()));
        EXPECT_EQ(std::string(in.composition), s.composition);
        EXPECT_EQ(in.compositionCursor, s.cursor);
        EXPECT_EQ(in.compositionSelection, s.selection);
    }
    fake::Reset();
}

// Long compositions arrive in SDL_TEXTEDITING_EXT events whose text SDL2
// allocates for each: kept when it fits, given back in every case.
TEST(CInputText, LongCompositionsAreKeptWhenTheyFitAndTheirTextIsAlwaysGivenBack)
{
    fake::Reset();  // before the events below take memory from the stand-in
    const std::string kana = "\xE3\x81\x8B";  // 3 bytes
    std::string fits;                            // 85 kana: 255 bytes, the most kept
    for (int i = 0; i < 85; ++i) fits += kana;
    // The events' texts are allocated here, when the array is built, not when a step runs. Caret
    // 84 with selection 1 covers the last of the 85 kana, so neither is clamped. In the final step
    // both events are accepted and the later one wins.
    const TextStep steps[] = {
        {"off: dropped", 0, {fake::EditExtEvent(kana + kana, 1, 0)}, "", "", 0, 0},
        {"on: a long one with caret and selection", 1, {fake::EditExtEvent(fits, 84, 1)}, "", fits, 84, 1},
        {"one byte too long is dropped; the last one stays", 0,
         {fake::EditExtEvent(fits + "a", 0, 0), fake::EditExtEvent(std::string(5000, 'b'), 0, 0)}, "", fits, 84,
         1},
        {"not well-formed UTF-8 is dropped", 0, {fake::EditExtEvent(kana + "\xFF", 0, 0)}, "", fits, 84, 1},
        {"short ones in either kind of event replace it", 0,
         {fake::EditExtEvent(kana, 1, 0), fake::EditEvent("q", 0, 1)}, "", "q", 0, 1},
    };
    CInput in;
    for (const TextStep& s : steps) {
        SCOPED_TRACE(s.label);
        if (s.onOff > 0) in.StartTextInput();
        UpdateWith(in, s.events);
        EXPECT_EQ(std::string(in.composition), s.composition);
        EXPECT_EQ(in.compositionCursor, s.cursor);
        EXPECT_EQ(in.compositionSelection, s.selection);
        for (const SDL_Event& e : s.events) {
            // The events are a union, so `editExt` may be read only for this type. Its pointer is
            // stale once Update has given the text back; it serves as a key to look up and must
            // not be followed.
            if (e.type == SDL_TEXTEDITING_EXT) {
                EXPECT_EQ(fake::state().allocated.count(e.editExt.text), 0u) << "a composition's text was not given back";
            }
        }
    }
    // Can be checked only after the last step, as the texts of later steps are still allocated
    // while the earlier ones run.
    EXPECT_TRUE(fake::state().allocated.empty());
    fake::Reset();
}

TEST(CInputText, StartAndStopCallSdlOnlyWhenTheStateChanges)
{
    fake::Reset();
    CInput in;
    in.StopTextInput();
    in.StartTextInput();
    in.StartTextInput();
    EXPECT_TRUE(in.TextInputOn());
    in.StopTextInput();
    in.StopTextInput();
    EXPECT_FALSE(in.TextInputOn());
    // Five calls, but two changes of state: the stop while already off, the second start and the
    // second stop do not reach SDL2.
    EXPECT_EQ(fake::Names(), (Names{"SDL_StartTextInput", "SDL_StopTextInput"}));
    fake::Reset();
}

TEST(CInputMouse, WheelAndRelativeMovesAddUpOverOneUpdate)
{
    struct Step {
        const char* label;
        std::vector<SDL_Event> events;
        int32_t wheelX, wheelY;
        float fineX, fineY;
        int32_t moveX, moveY;
    };
    // Limits apply after each event, not to the final sum: INT32_MAX twice and then -2 gives
    // INT32_MAX - 2, where limiting the full sum at the end would give INT32_MAX. A flipped
    // INT32_MIN has no positive counterpart in 32 bits and becomes INT32_MAX. The fractions used
    // are exact in binary, so the sums can be compared with ==.
    const Step steps[] = {
        {"one notch away from the user", {fake::WheelEvent(0, 1, 0.0f, 1.0f)}, 0, 1, 0.0f, 1.0f, 0, 0},
        {"cleared by the next Update", {}, 0, 0, 0.0f, 0.0f, 0, 0},
        {"several turns add up, fractions too",
         {fake::WheelEvent(0, 0, 0.25f, -0.5f), fake::WheelEvent(1, -1, 0.75f, -0.5f),
          fake::WheelEvent(-3, 0, -3.0f, 0.0f)},
         -2, -1, -2.0f, -1.0f, 0, 0},
        {"flipped (natural scrolling) is turned back",
         {fake::WheelEvent(2, -1, 2.5f, -1.25f, true)}, -2, 1, -2.5f, 1.25f, 0, 0},
        {"relative moves add up, the position follows as before",
         {fake::MoveEvent(10, 10, 3, -4), fake::MoveEvent(12, 9, 2, -1), fake::MoveEvent(11, 9, -7, 0)}, 0, 0,
         0.0f, 0.0f, -2, -5},
        {"moves after a press are counted though the position stays",
         {fake::ButtonEvent(true, SDL_BUTTON_LEFT, 1, 1), fake::MoveEvent(5, 5, 4, 4)}, 0, 0, 0.0f, 0.0f, 4, 4},
        {"a flipped turn of INT32_MIN steps is held at INT32_MAX",
         {fake::WheelEvent(INT32_MIN, INT32_MIN, 0.0f, 0.0f, true)}, INT32_MAX, INT32_MAX, 0.0f, 0.0f, 0, 0},
        {"whole steps are held at the range's ends and come back from there",
         {fake::WheelEvent(INT32_MAX, INT32_MIN, 0.0f, 0.0f), fake::WheelEvent(INT32_MAX, INT32_MIN, 0.0f, 0.0f),
          fake::WheelEvent(-2, 3, 0.0f, 0.0f)},
         INT32_MAX - 2, INT32_MIN + 3, 0.0f, 0.0f, 0, 0},
        {"moves are held at the range's ends and come back from there",
         {fake::MoveEvent(1, 1, INT32_MAX, INT32_MIN), fake::MoveEvent(1, 1, INT32_MAX, INT32_MIN),
          fake::MoveEvent(1, 1, -5, 7)},
         0, 0, 0.0f, 0.0f, INT32_MAX - 5, INT32_MIN + 7},
    };
    fake::Reset();
    CInput in;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        UpdateWith(in, s.events);
        EXPECT_EQ(in.wheelX, s.wheelX);
        EXPECT_EQ(in.wheelY, s.wheelY);
        EXPECT_EQ(in.wheelFineX, s.fineX);
        EXPECT_EQ(in.wheelFineY, s.fineY);
        EXPECT_EQ(in.mouseMoveX, s.moveX);
        EXPECT_EQ(in.mouseMoveY, s.moveY);
        // Nothing but the queue is asked.
        EXPECT_EQ(fake::Names(), Names(s.events.size() + 1, "SDL_PollEvent"));
    }
    EXPECT_EQ(in.mouseX, 1);  // the press's position
    fake::Reset();
}

TEST(CInputMouse, CursorAndRelativeModeAreSdlsCalls)
{
    fake::Reset();
    CInput in;
    in.ShowCursor(false);
    in.ShowCursor(true);
    // Unlike ShowCursor, this reports whether SDL2 accepted the mode, since relative mode may be
    // unsupported.
    EXPECT_TRUE(in.SetRelativeMouse(true));
    EXPECT_TRUE(in.SetRelativeMouse(false));
    const std::vector<fake::Call> cursor = fake::CallsTo("SDL_ShowCursor");
    ASSERT_EQ(cursor.size(), 2u);
    EXPECT_EQ(cursor[0].args, std::vector<int64_t>{SDL_DISABLE});
    EXPECT_EQ(cursor[1].args, std::vector<int64_t>{SDL_ENABLE});
    const std::vector<fake::Call> relative = fake::CallsTo("SDL_SetRelativeMouseMode");
    ASSERT_EQ(relative.size(), 2u);
    EXPECT_EQ(relative[0].args, std::vector<int64_t>{SDL_TRUE});
    EXPECT_EQ(relative[1].args, std::vector<int64_t>{SDL_FALSE});
    fake::state().failing = "SDL_SetRelativeMouseMode";
    EXPECT_FALSE(in.SetRelativeMouse(true));  // unsupported here
    fake::Reset();
}

TEST(CInputClipboard, TextGoesBothWaysInUtf8AndSdlsCopyIsGivenBack)
{
    fake::Reset();
    CInput in;
    EXPECT_EQ(in.ClipboardText(), "");
    // The literal is split after 9F because a hex escape takes every hex digit that follows:
    // written in one piece, the "e" would become part of the escape.
    EXPECT_TRUE(in.SetClipboardText("Stra\xC3\x9F" "e \xE2\x82\xAC 5"));
    EXPECT_EQ(fake::state().clipboard, "Stra\xC3\x9F" "e \xE2\x82\xAC 5");
    EXPECT_EQ(in.ClipboardText(), "Stra\xC3\x9F" "e \xE2\x82\xAC 5");
    EXPECT_TRUE(fake::state().allocated.empty()) << "a copy was not given back";
    // One for each of the two reads so far. The read of the empty clipboard counts too, since SDL2
    // hands out an allocated string even then.
    EXPECT_EQ(fake::CallsTo("SDL_free").size(), 2u);
    fake::state().failing = "SDL_SetClipboardText";
    EXPECT_FALSE(in.SetClipboardText("other"));
    // A failed set must leave the earlier text in place.
    EXPECT_EQ(in.ClipboardText(), "Stra\xC3\x9F" "e \xE2\x82\xAC 5");
    fake::Reset();
}

#if defined(SDL_VIDEO_DRIVER_X11)
// Under X11 the text goes to the server in one request: text longer than
// the server's largest request takes (asked of SDL2's Xlib at each call)
// is refused before SDL2 sees it; elsewhere SDL2 alone decides.
TEST(CInputClipboard, TextOverTheX11ServersLargestRequestIsRefusedUnsent)
{
    struct Case {
        const char* label;
        bool x11;
        // Request sizes as Xlib gives them, in units of 4 bytes. An `extended` of 0 means that the
        // server has no BIG-REQUESTS, and `core` applies.
        long extended, core;
        const char* failing;
        size_t bytes;
        bool taken;
    };
    // The largest text taken is 4 * (units - 7) bytes: 4 * (1000 - 7) = 3972 and 4 * (65535 - 7) =
    // 262112. Cases come in pairs on either side of that limit. When Xlib cannot be asked, the
    // smaller core size is assumed; when the window is not known to be X11, there is no limit.
    const Case cases[] = {
        {"BIG-REQUESTS at X.Org's default: 4 * (4194303 - 7) bytes", true, 4194303, 65535, "", 16777184, true},
        {"one byte more", true, 4194303, 65535, "", 16777185, false},
        {"a server of its own size", true, 1000, 65535, "", 3972, true},
        {"a server of its own size, one byte more", true, 1000, 65535, "", 3973, false},
        {"no BIG-REQUESTS: the core size", true, 0, 65535, "", 262112, true},
        {"no BIG-REQUESTS, one byte more", true, 0, 65535, "", 262113, false},
        {"Xlib not found: the core size", true, 4194303, 65535, "SDL_LoadObject", 262112, true},
        {"Xlib not found, one byte more", true, 4194303, 65535, "SDL_LoadObject", 262113, false},
        {"Xlib's functions not found: the core size", true, 4194303, 65535, "SDL_LoadFunction", 262113, false},
        {"a Wayland window: SDL2 decides", false, 4194303, 65535, "", 16777185, true},
        {"no window information: SDL2 decides", true, 4194303, 65535, "SDL_GetWindowWMInfo", 16777185, true},
    };
    CInput in;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Makes each case independent of the one before. A refused text is expected to leave a
        // clipboard of size 0, which would not hold with the text of an earlier case still in it.
        fake::Reset();
        screen.window = fake::FakeWindow();
        fake::state().x11Window = c.x11;
        fake::state().extendedMaxRequest = c.extended;
        fake::state().maxRequest = c.core;
        fake::state().failing = c.failing;
        const std::string text(c.bytes, 'a');
        EXPECT_EQ(in.SetClipboardText(text.c_str()), c.taken);
        EXPECT_EQ(fake::CallsTo("SDL_SetClipboardText").size(), c.taken ? 1u : 0u);
        EXPECT_EQ(fake::state().clipboard.size(), c.taken ? c.bytes : 0u);
        // Xlib's functions are asked about SDL2's display, and Xlib is given back.
        for (const char* name : {"XExtendedMaxRequestSize", "XMaxRequestSize"})
            for (const fake::Call& call : fake::CallsTo(name))
                EXPECT_EQ(call.args, std::vector<int64_t>{int64_t(reinterpret_cast<intptr_t>(fake::FakeDisplay()))});
        // The library is loaded only for a window known to be X11, and must be released once if
        // loading worked. That includes the case where it loads but its functions are not found.
        EXPECT_EQ(fake::CallsTo("SDL_UnloadObject").size(),
                  c.x11 && std::string(c.failing) != "SDL_LoadObject" && std::string(c.failing) != "SDL_GetWindowWMInfo"
                      ? 1u
                      : 0u);
    }
    // `screen` is shared by the whole program, so the fake window must not be left in it for later
    // tests.
    screen.window = nullptr;
    fake::Reset();
}
#endif

TEST(CInputDrops, DroppedPathsForOneUpdateInOrderEachGivenBack)
{
    struct Step {
        const char* label;
        std::vector<SDL_Event> events;
        std::vector<std::string> paths;
        int32_t lost;
    };
    fake::Reset();  // before the events below take memory from the stand-in
    // Takes `kDropBytes` - 199 bytes with its slash. The 301 byte path after it does not fit in
    // what is left, but "/r" still does, which shows that one lost path does not end the
    // collecting.
    const std::string longPath = "/" + std::string(CInput::kDropBytes - 200, 'p');
    const Step steps[] = {
        {"two files in the order dropped, UTF-8 kept",
         {fake::OtherEvent(SDL_DROPBEGIN), fake::DropEvent("/tmp/a.png"),
          fake::DropEvent("/tmp/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.png"), fake::OtherEvent(SDL_DROPCOMPLETE)},
         {"/tmp/a.png", "/tmp/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.png"}, 0},
        {"cleared by the next Update", {}, {}, 0},
        {"dropped text is given back but is no file", {fake::DropEvent("hello", SDL_DROPTEXT)}, {}, 0},
        {"a path that does not fit is counted lost; later ones that fit are kept",
         {fake::DropEvent(longPath), fake::DropEvent("/" + std::string(300, 'q')), fake::DropEvent("/r")},
         {longPath, "/r"}, 1},
        {"the next Update has all the room again", {fake::DropEvent(longPath), fake::DropEvent("/s")},
         {longPath, "/s"}, 0},
    };
    CInput in;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        UpdateWith(in, s.events);
        for (const SDL_Event& e : s.events) {
            // Looks the address up without following it, as the memory has been released by now.
            // It covers the lost path and the dropped text too: giving back does not depend on
            // keeping.
            EXPECT_EQ(fake::state().allocated.count(e.drop.file), 0u) << "a path was not given back";
        }
        // Must stop the test on a mismatch: DroppedFile answers null past the end, and a
        // std::string cannot be built from null.
        ASSERT_EQ(in.dropCount, int32_t(s.paths.size()));
        for (size_t i = 0; i < s.paths.size(); ++i) EXPECT_EQ(std::string(in.DroppedFile(int(i))), s.paths[i]);
        EXPECT_EQ(in.DroppedFile(-1), nullptr);
        // The count itself is the first index past the end. After an Update without drops this
        // asks for index 0, which must be null and not the path from the Update before.
        EXPECT_EQ(in.DroppedFile(in.dropCount), nullptr);
        EXPECT_EQ(in.DroppedFile(INT_MAX), nullptr);
        EXPECT_EQ(in.dropsLost, s.lost);
    }
    EXPECT_TRUE(fake::state().allocated.empty());
    fake::Reset();
}

}  // namespace
