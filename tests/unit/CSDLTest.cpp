/*
 * Checks the sdl wrapper and the screen code on top of it against a fake SDL2, which records each
 * call's name and arguments and can be told to fail a named call. All tests share that fake
 * through fake::state(), so they reset it first and only then set up what it should answer. Cases
 * in which the wrapper may end the process run in a child, which sends its call trace back through
 * a side descriptor; plain pass-through calls run in the test process. Expected calls are compared
 * as whole ordered lists, so an added, dropped or moved SDL2 call shows up as a failure.
 */
#include "ChildProcess.h"
#include "FakeSdl.h"
#include "platform/CScreen.h"
#include "platform/CSDL.h"

#include <gtest/gtest.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#endif

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a pointer into the integer form in which the fake's arguments are compared. Two equal
// values mean the same address; what it points at is not looked at.
int64_t Addr(const void* p) { return int64_t(reinterpret_cast<intptr_t>(p)); }

// Screen lives that reach every checked call: Clear without a buffer sets
// the draw colour and clears, Present with a buffer uploads and copies; a
// screen opened with window options also reads the display's bounds and
// the drawable's size, sets the texture's scale mode and goes full-screen.
void ScreenLife()
{
    // The global screen starts afresh, so a life does not depend on what an earlier one left
    // behind.
    screen = CScreen{};
    screen.Init("Lumorb 4", 8, 4);
    screen.Clear(CColor(1, 2, 3, 4));
    screen.CreateBuffer();
    screen.Present();
    screen.Destroy();
    screen.Init("scaled", 8, 4, CWindowOptions{.scale = 2, .resizable = true});
    screen.CreateBuffer();
    screen.Present();
    screen.SetFullscreen(true);
    screen.Destroy();
}

// Splits the child's trace into one name per line. getline drops the newline and yields no extra
// entry after the last one: "a\nb\n" gives {a, b}, and empty text gives an empty list.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct FatalCase {
    const char* method;    // the wrapper's name as Fatal prints it
    const char* function;  // the SDL2 call made to fail
};

// GoogleTest finds this by argument lookup when it prints a parameter. Without it the struct would
// be shown as raw bytes, pointers included.
void PrintTo(const FatalCase& c, std::ostream* os) { *os << c.method; }

class CSDLFatal : public ::testing::TestWithParam<FatalCase> {};

// Runs the same screen life twice: once here with nothing failing, to learn the full order of
// calls, and once in a child where one function fails. The child's trace must be the first run's
// calls up to the failing one, then SDL_GetError. The expected order is thus taken from the screen
// code itself and needs no upkeep when that code changes.
TEST_P(CSDLFatal, PrintsOneLineAndExitsWithStatusOneCallingNothingMore)
{
    const FatalCase& c = GetParam();

    // The calls of a life in which nothing fails.
    fake::Reset();
    ScreenLife();
    const std::vector<std::string> full = fake::Names();
    const auto failing = std::find(full.begin(), full.end(), c.function);
    // The row must name a call the life makes; otherwise failing + 1 below would step past the end
    // of the list.
    ASSERT_NE(failing, full.end()) << c.function << " is not reached";
    // The range's end is exclusive, so + 1 keeps the failing call itself. With calls A, B, C and B
    // failing, the list becomes A, B, SDL_GetError. find stops at the first use of the function,
    // which is also where the child ends.
    std::vector<std::string> expectedCalls(full.begin(), failing + 1);
    expectedCalls.push_back("SDL_GetError");

    // Drops the calls recorded by the first life before the failure is set up; a reset after the
    // next two lines would wipe them.
    fake::Reset();
    fake::state().failing = c.function;
    // The text carries the function's name, so the output check below shows that the printed
    // reason is the one SDL_GetError gave for this row.
    fake::state().errorText = std::string("no ") + c.function + " today";
    const testing_support::ChildResult r = testing_support::RunInChild([](int sideFd) {
        fake::state().traceFd = sideFd;
        ScreenLife();
        // Reached only if the failed call came back to its caller; the extra line would then spoil
        // the exact match on r.out.
        std::printf("Fatal returned\n");
    });

    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string("Error in ") + c.method + " : no " + c.function + " today\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Lines(r.side), expectedCalls);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCheckedMethod, CSDLFatal,
    ::testing::Values(FatalCase{"CSDL::Init", "SDL_Init"},
                      FatalCase{"CSDL::CreateWindow", "SDL_CreateWindow"},
                      FatalCase{"CSDL::CreateRenderer", "SDL_CreateRenderer"},
                      FatalCase{"CSDL::SetRenderDrawColor", "SDL_SetRenderDrawColor"},
                      FatalCase{"CSDL::RenderClear", "SDL_RenderClear"},
                      FatalCase{"CSDL::CreateTexture", "SDL_CreateTexture"},
                      FatalCase{"CSDL::UpdateTexture", "SDL_UpdateTexture"},
                      FatalCase{"CSDL::RenderCopy", "SDL_RenderCopy"},
                      FatalCase{"CSDL::GetDisplayUsableBounds", "SDL_GetDisplayUsableBounds"},
                      FatalCase{"CSDL::GetRendererOutputSize", "SDL_GetRendererOutputSize"},
                      FatalCase{"CSDL::SetTextureScaleMode", "SDL_SetTextureScaleMode"},
                      FatalCase{"CSDL::SetWindowFullscreen", "SDL_SetWindowFullscreen"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) {
        // Drops the leading "SDL_", so "SDL_RenderClear" names its test RenderClear. Test names
        // must be unique within a suite, so a function can have one row only.
        return std::string(info.param.function).substr(4);
    });

// Init's test for a display: SDL2 falling back on a driver that shows
// nothing is a failure unless that driver was asked for.
struct DriverCase {
    const char* label;
    // Only the video bit, 0x20, decides whether the driver is looked at: 0x21 and 0x20 have it,
    // 0x01 does not.
    uint32_t flags;
    const char* driver;                // what SDL2 picked
    std::optional<std::string> asked;  // SDL_VIDEODRIVER, if set
    // A failing row lists no SDL_GetError: SDL_Init itself succeeded, and the message is the
    // wrapper's own.
    std::vector<std::string> calls;    // SDL2 calls made, in order
    bool fails;
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.label; }

class CSDLVideoDriver : public ::testing::TestWithParam<DriverCase> {};

// Builds the whole expected message, newline included, because it is compared for equality; a
// change to the wrapper's wording must be made here too.
std::string NoDisplayLine(const std::string& driver)
{
    return "Error in CSDL::Init : no display was found: SDL2 fell back on its \"" + driver +
           "\" video driver, which shows nothing. Run it where an X11 or Wayland display is, or "
           "choose a video driver with SDL_VIDEODRIVER (e.g. SDL_VIDEODRIVER=x11, or =offscreen "
           "to run with no display)\n";
}

// Init runs in a child for passing rows as well, so one body serves both outcomes: status 1 with
// the message, or status 0 once Init has returned.
TEST_P(CSDLVideoDriver, FailsOnlyOnAFallbackNobodyAskedFor)
{
    const DriverCase& c = GetParam();
    fake::Reset();
    fake::state().videoDriver = c.driver;
    fake::state().videoDriverHint = c.asked;
    const testing_support::ChildResult r = testing_support::RunInChild([&c](int sideFd) {
        fake::state().traceFd = sideFd;
        sdl.Init(c.flags);
    });

    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.status, c.fails ? 1 : 0);
    EXPECT_EQ(r.out, c.fails ? NoDisplayLine(c.driver) : "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Lines(r.side), c.calls);
}

// The calls when the driver is one that shows something: the request is not looked up.
const std::vector<std::string> kInitAndDriver{"SDL_Init", "SDL_GetCurrentVideoDriver"};
// The calls for offscreen and dummy, where SDL_GetHint tells a fallback from a driver that was
// asked for.
const std::vector<std::string> kInitDriverAndHint{"SDL_Init", "SDL_GetCurrentVideoDriver",
                                                  "SDL_GetHint"};

// In offscreen_in_a_list the request is "x11,offscreen": the chosen driver need only be one entry
// of the comma-separated list. In no_video the fake reports offscreen too, yet Init stops after
// SDL_Init, as 0x01 asks for no video.
INSTANTIATE_TEST_SUITE_P(
    Drivers, CSDLVideoDriver,
    ::testing::Values(
        DriverCase{"x11", 0x21, "x11", {}, kInitAndDriver, false},
        DriverCase{"offscreen", 0x21, "offscreen", {}, kInitDriverAndHint, true},
        DriverCase{"dummy", 0x21, "dummy", {}, kInitDriverAndHint, true},
        DriverCase{"offscreen_empty_request", 0x21, "offscreen", "", kInitDriverAndHint, true},
        DriverCase{"offscreen_asked", 0x21, "offscreen", "offscreen", kInitDriverAndHint, false},
        DriverCase{"dummy_asked", 0x20, "dummy", "dummy", kInitDriverAndHint, false},
        DriverCase{"offscreen_in_a_list", 0x21, "offscreen", "x11,offscreen", kInitDriverAndHint,
                   false},
        DriverCase{"no_video", 0x01, "offscreen", {}, {"SDL_Init"}, false}),
    [](const ::testing::TestParamInfo<DriverCase>& info) { return std::string(info.param.label); });

TEST(CSDL, SetRenderDrawColorPassesOnlyTheLowEightBitsOfEachChannel)
{
    fake::Reset();
    // The values tell cutting off from clamping: 0x100 becomes 0x00 where a clamp would give 0xFF,
    // and -1 becomes 0xFF where a clamp would give 0. 0x2AB keeps its low byte, 0xAB.
    sdl.SetRenderDrawColor(fake::FakeRenderer(), 0x1FF, 0x100, 0x2AB, -1);
    const std::vector<fake::Call> calls = fake::CallsTo("SDL_SetRenderDrawColor");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args,
              (std::vector<int64_t>{Addr(fake::FakeRenderer()), 0xFF, 0x00, 0xAB, 0xFF}));
}

// One wrapper call with the single SDL2 call it must turn into.
struct PassCase {
    const char* label;
    // Any setup of the fake belongs inside this function: the test resets the fake just before
    // calling it, so setup done while the table is built would be lost.
    std::function<int64_t()> call;  // makes the call, hands back its result (0 when none)
    const char* function;
    // Pointers are listed as addresses. Signed values keep their sign and unsigned ones stay
    // positive, so -11 and 0x80000004 are both exact in 64 bits.
    std::vector<int64_t> args;
    // Left empty for a method without a result, which differs from 0: a 0 here is compared.
    std::optional<int64_t> result;  // checked when the method has a result
};

// These objects have static storage, so their addresses are the same when the table is built and
// when a row runs. There are two rectangles so that swapped source and destination arguments would
// be noticed.
SDL_Rect rectA{1, 2, 3, 4};
SDL_Rect rectB{5, 6, 7, 8};
// Also handed to sdl.free, which suits only the fake, since this array is not heap memory.
uint32_t pixelData[16];
SDL_Event eventRecord;
const char clipText[] = "\xC3\x9F";
#if defined(SDL_VIDEO_DRIVER_X11)
SDL_SysWMinfo wmInfo;
#endif
// Two separate targets, so swapped output pointers would be noticed.
int intA, intB;
const char* const kTitle = "a title";

std::vector<PassCase> PassCases()
{
    // The lambdas below capture these handles by value because they run after this function has
    // returned.
    SDL_Window* w = fake::FakeWindow();
    SDL_Renderer* rd = fake::FakeRenderer();
    SDL_Texture* t = fake::FakeTexture();
    return {
        // Without SDL_INIT_VIDEO (0x20); with it see CSDLVideoDriver.
        {"Init", [] { sdl.Init(0x80000011u); return int64_t(0); }, "SDL_Init", {0x80000011}, {}},
        {"CreateWindow",
         [] { return Addr(sdl.CreateWindow(kTitle, -11, 22, 33, 44, 0x80000004u)); },
         "SDL_CreateWindow", {Addr(kTitle), -11, 22, 33, 44, 0x80000004}, Addr(w)},
        {"CreateRenderer", [w] { return Addr(sdl.CreateRenderer(w, 3, 0x0Au)); },
         "SDL_CreateRenderer", {Addr(w), 3, 0x0A}, Addr(rd)},
        {"RenderClear", [rd] { sdl.RenderClear(rd); return int64_t(0); }, "SDL_RenderClear",
         {Addr(rd)}, {}},
        {"CreateTexture", [rd] { return Addr(sdl.CreateTexture(rd, 0x16462004u, 2, 55, 66)); },
         "SDL_CreateTexture", {Addr(rd), 0x16462004, 2, 55, 66}, Addr(t)},
        {"UpdateTexture", [t] { sdl.UpdateTexture(t, &rectA, pixelData, 77); return int64_t(0); },
         "SDL_UpdateTexture", {Addr(t), Addr(&rectA), Addr(pixelData), 77}, {}},
        {"RenderCopy", [rd, t] { sdl.RenderCopy(rd, t, &rectA, &rectB); return int64_t(0); },
         "SDL_RenderCopy", {Addr(rd), Addr(t), Addr(&rectA), Addr(&rectB)}, {}},
        {"DestroyWindow", [w] { sdl.DestroyWindow(w); return int64_t(0); }, "SDL_DestroyWindow",
         {Addr(w)}, {}},
        {"DestroyRenderer", [rd] { sdl.DestroyRenderer(rd); return int64_t(0); },
         "SDL_DestroyRenderer", {Addr(rd)}, {}},
        {"DestroyTexture", [t] { sdl.DestroyTexture(t); return int64_t(0); },
         "SDL_DestroyTexture", {Addr(t)}, {}},
        {"Quit", [] { sdl.Quit(); return int64_t(0); }, "SDL_Quit", {}, {}},
        {"Delay", [] { sdl.Delay(0xFFFFFFF0u); return int64_t(0); }, "SDL_Delay", {0xFFFFFFF0},
         {}},
        {"RenderPresent", [rd] { sdl.RenderPresent(rd); return int64_t(0); },
         "SDL_RenderPresent", {Addr(rd)}, {}},
        {"PollEventTaken",
         [] {
             // One queued event makes the poll return 1; the PollEventEmpty row relies on the
             // reset having emptied the queue to get 0.
             fake::state().events.push_back(fake::QuitEvent());
             return int64_t(sdl.PollEvent(&eventRecord));
         },
         "SDL_PollEvent", {Addr(&eventRecord)}, 1},
        {"PollEventEmpty", [] { return int64_t(sdl.PollEvent(&eventRecord)); }, "SDL_PollEvent",
         {Addr(&eventRecord)}, 0},
        {"GetPerformanceCounter",
         [] {
             // Uses the top bit and all 64 bits. As int64_t it is negative, but both sides are
             // converted alike, so the comparison is still bit for bit.
             fake::state().counters.push_back(0xFEDCBA9876543210u);
             return int64_t(sdl.GetPerformanceCounter());
         },
         "SDL_GetPerformanceCounter", {}, int64_t(0xFEDCBA9876543210u)},
        {"GetPerformanceFrequency",
         [] {
             // Needs 33 bits: a result cut to 32 would come back as 7.
             fake::state().frequency = 0x100000007u;
             return int64_t(sdl.GetPerformanceFrequency());
         },
         "SDL_GetPerformanceFrequency", {}, int64_t(0x100000007u)},
        {"GetBasePath", [] { return Addr(sdl.GetBasePath()); }, "SDL_GetBasePath", {},
         Addr(fake::FakeBasePath())},
        {"free", [] { sdl.free(pixelData); return int64_t(0); }, "SDL_free", {Addr(pixelData)}, {}},
        {"GetDisplayUsableBounds", [] { sdl.GetDisplayUsableBounds(2, &rectA); return int64_t(0); },
         "SDL_GetDisplayUsableBounds", {2, Addr(&rectA)}, {}},
        {"GetRendererOutputSize",
         [rd] { sdl.GetRendererOutputSize(rd, &intA, &intB); return int64_t(0); },
         "SDL_GetRendererOutputSize", {Addr(rd), Addr(&intA), Addr(&intB)}, {}},
        {"GetWindowSize", [w] { sdl.GetWindowSize(w, &intA, &intB); return int64_t(0); },
         "SDL_GetWindowSize", {Addr(w), Addr(&intA), Addr(&intB)}, {}},
        {"SetWindowSize", [w] { sdl.SetWindowSize(w, 321, -7); return int64_t(0); },
         "SDL_SetWindowSize", {Addr(w), 321, -7}, {}},
        {"GetWindowPosition", [w] { sdl.GetWindowPosition(w, &intA, &intB); return int64_t(0); },
         "SDL_GetWindowPosition", {Addr(w), Addr(&intA), Addr(&intB)}, {}},
        {"SetWindowPosition", [w] { sdl.SetWindowPosition(w, -40, 1 << 20); return int64_t(0); },
         "SDL_SetWindowPosition", {Addr(w), -40, 1 << 20}, {}},
        {"SetTextureScaleMode",
         [t] { sdl.SetTextureScaleMode(t, SDL_ScaleModeBest); return int64_t(0); },
         "SDL_SetTextureScaleMode", {Addr(t), int64_t(SDL_ScaleModeBest)}, {}},
        {"SetWindowFullscreen",
         [w] { sdl.SetWindowFullscreen(w, 0x1001u); return int64_t(0); },
         "SDL_SetWindowFullscreen", {Addr(w), 0x1001}, {}},
        {"RenderSetVSync", [rd] { return int64_t(sdl.RenderSetVSync(rd, 1)); },
         "SDL_RenderSetVSync", {Addr(rd), 1}, 0},
        {"RenderSetVSyncFailing",
         [rd] {
             // This failure is handed back as -1 and does not end the program. The one-call check
             // in the test also shows that SDL_GetError is not asked.
             fake::state().failing = "SDL_RenderSetVSync";
             return int64_t(sdl.RenderSetVSync(rd, 0));
         },
         "SDL_RenderSetVSync", {Addr(rd), 0}, -1},
        {"InitSubSystem", [] { return int64_t(sdl.InitSubSystem(SDL_INIT_GAMECONTROLLER)); },
         "SDL_InitSubSystem", {SDL_INIT_GAMECONTROLLER}, 0},
        {"QuitSubSystem", [] { sdl.QuitSubSystem(SDL_INIT_GAMECONTROLLER); return int64_t(0); },
         "SDL_QuitSubSystem", {SDL_INIT_GAMECONTROLLER}, {}},
        {"JoystickGetDeviceInstanceID",
         [] {
             // The argument is a device index and the result an instance id: index 1 selects the
             // second entry, 0x7FFFFFFE.
             fake::state().padIds = {7, 0x7FFFFFFE};
             return int64_t(sdl.JoystickGetDeviceInstanceID(1));
         },
         "SDL_JoystickGetDeviceInstanceID", {1}, 0x7FFFFFFE},
        {"GameControllerOpen",
         [] {
             // Two pads are listed so that index 1 exists; it must open the second controller.
             fake::state().padIds = {7, 8};
             return Addr(sdl.GameControllerOpen(1));
         },
         "SDL_GameControllerOpen", {1}, Addr(fake::FakeController(1))},
        {"GameControllerClose", [] { sdl.GameControllerClose(fake::FakeController(2)); return int64_t(0); },
         "SDL_GameControllerClose", {Addr(fake::FakeController(2))}, {}},
        {"GameControllerGetAxis",
         [] {
             // The lowest 16-bit value, which shows that the sign survives the widening to 64
             // bits.
             fake::state().padAxes[0][SDL_CONTROLLER_AXIS_RIGHTY] = -32768;
             return int64_t(sdl.GameControllerGetAxis(fake::FakeController(0), SDL_CONTROLLER_AXIS_RIGHTY));
         },
         "SDL_GameControllerGetAxis", {Addr(fake::FakeController(0)), SDL_CONTROLLER_AXIS_RIGHTY}, -32768},
        {"GameControllerRumble",
         [] { return int64_t(sdl.GameControllerRumble(fake::FakeController(0), 0xFFFF, 0x8001, 0xFFFFFFFFu)); },
         "SDL_GameControllerRumble", {Addr(fake::FakeController(0)), 0xFFFF, 0x8001, 0xFFFFFFFF}, 0},
        {"StartTextInput", [] { sdl.StartTextInput(); return int64_t(0); }, "SDL_StartTextInput", {}, {}},
        {"StopTextInput", [] { sdl.StopTextInput(); return int64_t(0); }, "SDL_StopTextInput", {}, {}},
        {"ShowCursor", [] { return int64_t(sdl.ShowCursor(SDL_QUERY)); }, "SDL_ShowCursor", {SDL_QUERY},
         SDL_QUERY},
        {"SetRelativeMouseMode", [] { return int64_t(sdl.SetRelativeMouseMode(true)); },
         "SDL_SetRelativeMouseMode", {SDL_TRUE}, 0},
        {"SetClipboardText", [] { return int64_t(sdl.SetClipboardText(clipText)); },
         "SDL_SetClipboardText", {Addr(clipText)}, 0},
#if defined(SDL_VIDEO_DRIVER_X11)
        {"GetWindowWMInfo", [w] { return int64_t(sdl.GetWindowWMInfo(w, &wmInfo)); }, "SDL_GetWindowWMInfo",
         {Addr(w), Addr(&wmInfo)}, 1},
        {"GetWindowWMInfoFailing",
         [w] {
             // As with vsync, the failure comes back as a value, here 0, and it is left to the
             // caller to act on it.
             fake::state().failing = "SDL_GetWindowWMInfo";
             return int64_t(sdl.GetWindowWMInfo(w, &wmInfo));
         },
         "SDL_GetWindowWMInfo", {Addr(w), Addr(&wmInfo)}, 0},
        {"LoadObject", [] { return Addr(sdl.LoadObject(kTitle)); }, "SDL_LoadObject", {Addr(kTitle)},
         Addr(fake::FakeObject())},
        {"LoadFunction", [] { return Addr(sdl.LoadFunction(fake::FakeObject(), kTitle)); }, "SDL_LoadFunction",
         {Addr(fake::FakeObject()), Addr(kTitle)}, 0},
        {"UnloadObject", [] { sdl.UnloadObject(fake::FakeObject()); return int64_t(0); }, "SDL_UnloadObject",
         {Addr(fake::FakeObject())}, {}},
#endif
    };
}

TEST(CSDL, PassesArgumentsAndResultsUnchanged)
{
    for (const PassCase& c : PassCases()) {
        SCOPED_TRACE(c.label);
        fake::Reset();
        const int64_t result = c.call();
        // Exactly one call may have been made, and the right one. The check is an ASSERT because
        // calls[0] is read next.
        ASSERT_EQ(fake::Names(), std::vector<std::string>{c.function});
        EXPECT_EQ(fake::state().calls[0].args, c.args);
        if (c.result) {
            EXPECT_EQ(result, *c.result);
        }
    }
    // Leaves none of the last row's calls or settings in the shared fake for tests that run later.
    fake::Reset();
}

}  // namespace
