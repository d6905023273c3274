#pragma once

// A link-time stand-in for the SDL2 functions the framework calls. Test
// programs link it instead of SDL2. It records every call with its
// arguments, can make any checked call fail, serves a scripted event queue
// and scripted counter readings.

#include "SdlEvents.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fake {

struct Call {
    std::string name;           // SDL2 function name, e.g. "SDL_CreateTexture"
    std::vector<int64_t> args;  // integer arguments, pointers as their address
    std::string text;           // a text argument (the window title)
};

struct State {
    std::vector<Call> calls;
    std::string failing;                  // name of the call that fails, "" for none
    std::string errorText = "fake error";  // what SDL_GetError returns
    std::string videoDriver = "x11";       // what SDL_GetCurrentVideoDriver returns
    // What SDL_GetHint(SDL_HINT_VIDEODRIVER) returns, null when unset; every
    // other hint is unset.
    std::optional<std::string> videoDriverHint;
    std::deque<SDL_Event> events;         // served by SDL_PollEvent
    std::deque<uint64_t> counters;        // served by SDL_GetPerformanceCounter
    uint64_t frequency = 10'000'000;
    // A running counter for pacing tests: when set, SDL_GetPerformanceCounter
    // returns *clock and then advances it by counterStep (the time a read
    // takes), and SDL_Delay(ms) advances it by ms / 1000 s plus
    // delayOvershoot ticks. The queue above is served first.
    std::optional<uint64_t> clock;
    uint64_t counterStep = 0;
    uint64_t delayOvershoot = 0;
    // What SDL_GetDisplayUsableBounds, SDL_GetWindowSize and
    // SDL_GetRendererOutputSize report. SDL_RenderSetVSync fails (returns -1)
    // when failing names it, like the checked calls.
    SDL_Rect usableBounds{0, 0, 1920, 1080};
    int windowWidth = 0, windowHeight = 0;
    // What SDL_GetWindowPosition reports. SDL_SetWindowSize and
    // SDL_SetWindowPosition set them (and the size, the drawable's too).
    int windowX = 0, windowY = 0;
    int drawableWidth = 0, drawableHeight = 0;
    // The destination rectangle of each SDL_RenderCopy given one, in order.
    std::vector<SDL_Rect> copyDestinations;
    int traceFd = -1;                      // when >= 0, each call name is written here at once
    // Runs inside the named call, before it returns; tests use it to look
    // at the world at that moment (e.g. the pixels at upload time).
    std::function<void(const Call&)> onCall;
    // Gamepads: device index i is the pad with instance id padIds[i] (any
    // other index answers -1); SDL_GameControllerOpen(i) hands out
    // FakeController(i), null when failing names it. FakeController(i)'s
    // axes read padAxes[i]. SDL_InitSubSystem, SDL_SetRelativeMouseMode,
    // SDL_SetClipboardText and SDL_GameControllerRumble return -1 when
    // failing names them, else 0.
    std::vector<int32_t> padIds;
    int16_t padAxes[16][SDL_CONTROLLER_AXIS_MAX] = {};
    // The clipboard's text: SDL_GetClipboardText hands out a copy from
    // Allocate, SDL_SetClipboardText replaces it.
    std::string clipboard;
    // What SDL_GetPrefPath hands out, in memory from Allocate (null when
    // failing names it); the call's text is "<organisation>/<program>".
    std::string prefPath = "/fake/pref/";
    // Memory from Allocate that SDL_free has not given back yet.
    std::set<void*> allocated;
    // Where SDL2 has its X11 driver: SDL_GetWindowWMInfo reports an X11
    // window on FakeDisplay() when x11Window, else a Wayland one;
    // SDL_LoadObject hands out FakeObject(), and SDL_LoadFunction functions
    // for XExtendedMaxRequestSize and XMaxRequestSize, which record their
    // call (with the display) and return these request sizes, in 4-byte
    // units. Each of the three fails (false, null) when failing names it;
    // SDL_LoadFunction gives null for any other name.
    bool x11Window = true;
    long extendedMaxRequest = 4194303;
    long maxRequest = 65535;
};

State& state();
// Clears the record and every script.
void Reset();
// Names of the recorded calls, in order.
std::vector<std::string> Names();
// The recorded calls with this name.
std::vector<Call> CallsTo(const std::string& name);

// Handles the fake SDL2 hands out; recognisable in recorded arguments.
SDL_Window* FakeWindow();
SDL_Renderer* FakeRenderer();
SDL_Texture* FakeTexture();
// What SDL_GetBasePath hands out (null when failing names it); SDL_free
// only records it.
char* FakeBasePath();
// The handles SDL_GetWindowWMInfo and SDL_LoadObject hand out (X11 only).
void* FakeDisplay();
void* FakeObject();
// The handle SDL_GameControllerOpen hands out for device index i (0 .. 15).
SDL_GameController* FakeController(int i);
// A copy of text in memory as SDL2 hands it out; SDL_free gives it back.
// Reset frees what is left.
char* Allocate(const std::string& text);
// A dropped file (SDL_DROPFILE, or SDL_DROPTEXT with type) whose path is
// in memory from Allocate, as SDL2 hands it to the program.
SDL_Event DropEvent(const std::string& path, uint32_t type = SDL_DROPFILE);
// A long composition (SDL_TEXTEDITING_EXT) whose text is in memory from
// Allocate, as SDL2 hands it to the program.
SDL_Event EditExtEvent(const std::string& text, int32_t start, int32_t length);

}  // namespace fake
