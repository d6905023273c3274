/*
 * Gives SDL2's own function names bodies that need no screen, device or real clock: each logs its
 * arguments through Record and answers from one process-wide State that the test scripts. Handles
 * are addresses of tag variables, fit for comparing in the record but not for use as objects. A
 * test calls Reset, fills State, runs the code under test and reads the record through Names and
 * CallsTo. State lives until the process ends, so without Reset one test's calls, queues and
 * failures reach the next. Nothing is locked, so the calls have to come from one thread at a time.
 */
#include "FakeSdl.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#endif

#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace fake {

namespace {

// Their values are never read: separate variables give separate addresses, which is what tells a
// window from a renderer in recorded arguments.
int windowTag, rendererTag, textureTag, displayTag, objectTag;
// One tag per row of State::padAxes; SDL_GameControllerGetAxis searches the same 16, so the three
// sizes must change together.
int controllerTags[16];

int64_t Addr(const void* p) { return int64_t(reinterpret_cast<intptr_t>(p)); }

// Records the call; true when it is the one told to fail.
bool Record(const char* name, std::vector<int64_t> args = {}, std::string text = {})
{
    // The call is stored first, then traced, then shown to the hook. The hook's reference points
    // into calls, so it holds until the next recorded call or Reset.
    State& s = state();
    s.calls.push_back({name, std::move(args), std::move(text)});
    // Written straight to the descriptor, without a stdio buffer, so the names already traced
    // survive when the process ends through _exit or a signal.
    if (s.traceFd >= 0) {
        std::string line = std::string(name) + "\n";
        (void)!write(s.traceFd, line.data(), line.size());
    }
    if (s.onCall) s.onCall(s.calls.back());
    // Compared after the hook has run, so a hook can still set or clear failing for the very call
    // it is in. A name left there fails each later call of that function too.
    return s.failing == name;
}

}  // namespace

State& state()
{
    // Built on first use, so calls made while other globals are being initialised find it ready.
    static State s;
    return s;
}

void Reset()
{
    // Must come before the assignment below, which empties the set and with it the addresses still
    // to be freed. The text of events that were never polled goes here too.
    for (void* p : state().allocated) std::free(p);
    // A descriptor in traceFd is forgotten, not closed; it stays with whoever opened it.
    state() = State{};
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const Call& c : state().calls) names.push_back(c.name);
    return names;
}

std::vector<Call> CallsTo(const std::string& name)
{
    std::vector<Call> out;
    for (const Call& c : state().calls)
        if (c.name == name) out.push_back(c);
    return out;
}

SDL_Window* FakeWindow() { return reinterpret_cast<SDL_Window*>(&windowTag); }
SDL_Renderer* FakeRenderer() { return reinterpret_cast<SDL_Renderer*>(&rendererTag); }
SDL_Texture* FakeTexture() { return reinterpret_cast<SDL_Texture*>(&textureTag); }

char* FakeBasePath()
{
    // Static storage that is not listed in allocated, so SDL_free finds no entry for it and does
    // not pass it to std::free.
    static char path[] = "/fake/base/";
    return path;
}

void* FakeDisplay() { return &displayTag; }
void* FakeObject() { return &objectTag; }

SDL_GameController* FakeController(int i) { return reinterpret_cast<SDL_GameController*>(&controllerTags[i]); }

char* Allocate(const std::string& text)
{
    // One byte more for the terminating zero: "abc" takes 4 bytes.
    char* p = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(p, text.c_str(), text.size() + 1);
    state().allocated.insert(p);
    return p;
}

SDL_Event DropEvent(const std::string& path, uint32_t type)
{
    SDL_Event e;
    // Clears the whole union, so fields not set below, such as the timestamp and window id, read
    // as 0.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.drop.file = Allocate(path);
    return e;
}

SDL_Event EditExtEvent(const std::string& text, int32_t start, int32_t length)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTEDITING_EXT;
    e.editExt.text = Allocate(text);
    e.editExt.start = start;
    e.editExt.length = length;
    return e;
}

}  // namespace fake

using fake::Addr;
using fake::Record;

extern "C" {

int SDL_Init(Uint32 flags) { return Record("SDL_Init", {flags}) ? -1 : 0; }

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    // The title is logged both as an address and as text, so it must not be null. The size stays
    // in the record: SDL_GetWindowSize goes on reporting what State holds.
    return Record("SDL_CreateWindow", {Addr(title), x, y, w, h, flags}, title) ? nullptr : fake::FakeWindow();
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags)
{
    return Record("SDL_CreateRenderer", {Addr(window), index, flags}) ? nullptr
                                                                      : fake::FakeRenderer();
}

int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    return Record("SDL_SetRenderDrawColor", {Addr(renderer), r, g, b, a}) ? -1 : 0;
}

int SDL_RenderClear(SDL_Renderer* renderer)
{
    return Record("SDL_RenderClear", {Addr(renderer)}) ? -1 : 0;
}

SDL_Texture* SDL_CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h)
{
    return Record("SDL_CreateTexture", {Addr(renderer), format, access, w, h})
               ? nullptr
               : fake::FakeTexture();
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    // The pixels are logged by address, not copied; their contents at this moment can be read from
    // a hook.
    return Record("SDL_UpdateTexture", {Addr(texture), Addr(rect), Addr(pixels), pitch}) ? -1 : 0;
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                   const SDL_Rect* dstrect)
{
    // Copied by value because the caller's rectangle may be gone when the test looks. This comes
    // before Record, so a hook sees it and a failing copy is listed as well.
    if (dstrect != nullptr) fake::state().copyDestinations.push_back(*dstrect);
    return Record("SDL_RenderCopy", {Addr(renderer), Addr(texture), Addr(srcrect), Addr(dstrect)})
               ? -1
               : 0;
}

void SDL_DestroyWindow(SDL_Window* window) { Record("SDL_DestroyWindow", {Addr(window)}); }
void SDL_DestroyRenderer(SDL_Renderer* renderer) { Record("SDL_DestroyRenderer", {Addr(renderer)}); }
void SDL_DestroyTexture(SDL_Texture* texture) { Record("SDL_DestroyTexture", {Addr(texture)}); }
void SDL_Quit(void) { Record("SDL_Quit"); }
void SDL_Delay(Uint32 ms)
{
    Record("SDL_Delay", {ms});
    fake::State& s = fake::state();
    // Widened to 64 bits and multiplied before dividing, so no fraction is lost early: 16 ms at
    // 10,000,000 ticks per second gives 160,000 ticks, plus the overshoot. Without a clock the
    // delay is just recorded.
    if (s.clock) *s.clock += uint64_t(ms) * s.frequency / 1000 + s.delayOvershoot;
}
void SDL_RenderPresent(SDL_Renderer* renderer) { Record("SDL_RenderPresent", {Addr(renderer)}); }

int SDL_PollEvent(SDL_Event* event)
{
    Record("SDL_PollEvent", {Addr(event)});
    std::deque<SDL_Event>& q = fake::state().events;
    // An empty queue leaves the event untouched and ends the caller's polling loop. With something
    // queued, event must not be null.
    if (q.empty()) return 0;
    *event = q.front();
    q.pop_front();
    return 1;
}

Uint64 SDL_GetPerformanceCounter(void)
{
    Record("SDL_GetPerformanceCounter");
    fake::State& s = fake::state();
    std::deque<uint64_t>& q = s.counters;
    // The running clock stands still while scripted readings remain; with neither a queue nor a
    // clock the counter reads 0.
    if (q.empty()) {
        if (!s.clock) return 0;
        // With the clock at 1000 and a step of 5, this read gives 1000 and the next one 1005.
        const uint64_t now = *s.clock;
        *s.clock += s.counterStep;
        return now;
    }
    const uint64_t v = q.front();
    q.pop_front();
    return v;
}

Uint64 SDL_GetPerformanceFrequency(void)
{
    Record("SDL_GetPerformanceFrequency");
    return fake::state().frequency;
}

int SDL_GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect)
{
    if (Record("SDL_GetDisplayUsableBounds", {displayIndex, Addr(rect)})) return -1;
    *rect = fake::state().usableBounds;
    return 0;
}

void SDL_GetWindowSize(SDL_Window* window, int* w, int* h)
{
    Record("SDL_GetWindowSize", {Addr(window), Addr(w), Addr(h)});
    if (w != nullptr) *w = fake::state().windowWidth;
    if (h != nullptr) *h = fake::state().windowHeight;
}

void SDL_SetWindowSize(SDL_Window* window, int w, int h)
{
    Record("SDL_SetWindowSize", {Addr(window), w, h});
    // A hook on this call still sees the old size, as Record has already run. A test whose
    // drawable differs from its window has to set the drawable size again after a resize.
    fake::state().windowWidth = fake::state().drawableWidth = w;
    fake::state().windowHeight = fake::state().drawableHeight = h;
}

void SDL_GetWindowPosition(SDL_Window* window, int* x, int* y)
{
    Record("SDL_GetWindowPosition", {Addr(window), Addr(x), Addr(y)});
    if (x != nullptr) *x = fake::state().windowX;
    if (y != nullptr) *y = fake::state().windowY;
}

void SDL_SetWindowPosition(SDL_Window* window, int x, int y)
{
    Record("SDL_SetWindowPosition", {Addr(window), x, y});
    fake::state().windowX = x;
    fake::state().windowY = y;
}

int SDL_GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h)
{
    if (Record("SDL_GetRendererOutputSize", {Addr(renderer), Addr(w), Addr(h)})) return -1;
    if (w != nullptr) *w = fake::state().drawableWidth;
    if (h != nullptr) *h = fake::state().drawableHeight;
    return 0;
}

int SDL_SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode scaleMode)
{
    return Record("SDL_SetTextureScaleMode", {Addr(texture), int64_t(scaleMode)}) ? -1 : 0;
}

int SDL_SetWindowFullscreen(SDL_Window* window, Uint32 flags)
{
    // Window and drawable sizes stay as they were; a test that expects full-screen sizes scripts
    // them itself.
    return Record("SDL_SetWindowFullscreen", {Addr(window), flags}) ? -1 : 0;
}

int SDL_RenderSetVSync(SDL_Renderer* renderer, int vsync)
{
    return Record("SDL_RenderSetVSync", {Addr(renderer), vsync}) ? -1 : 0;
}

const char* SDL_GetCurrentVideoDriver(void)
{
    Record("SDL_GetCurrentVideoDriver");
    return fake::state().videoDriver.c_str();
}

const char* SDL_GetHint(const char* name)
{
    Record("SDL_GetHint", {Addr(name)}, name);
    // A reference, not a copy: the pointer returned below points into State's string and would
    // dangle with a local one.
    const std::optional<std::string>& hint = fake::state().videoDriverHint;
    return std::string(name) == SDL_HINT_VIDEODRIVER && hint ? hint->c_str() : nullptr;
}

char* SDL_GetBasePath(void)
{
    // Null, as when SDL2 cannot tell the folder, when failing names it.
    return Record("SDL_GetBasePath") ? nullptr : fake::FakeBasePath();
}

char* SDL_GetPrefPath(const char* org, const char* app)
{
    if (Record("SDL_GetPrefPath", {Addr(org), Addr(app)}, std::string(org) + "/" + app)) return nullptr;
    return fake::Allocate(fake::state().prefPath);
}

void SDL_free(void* mem)
{
    Record("SDL_free", {Addr(mem)});
    // Erasing the entry makes a second SDL_free of the same memory a recorded call without effect;
    // pointers that did not come from Allocate are treated alike.
    if (fake::state().allocated.erase(mem) != 0) std::free(mem);
}

int SDL_InitSubSystem(Uint32 flags) { return Record("SDL_InitSubSystem", {flags}) ? -1 : 0; }
void SDL_QuitSubSystem(Uint32 flags) { Record("SDL_QuitSubSystem", {flags}); }

SDL_JoystickID SDL_JoystickGetDeviceInstanceID(int device_index)
{
    Record("SDL_JoystickGetDeviceInstanceID", {device_index});
    const std::vector<int32_t>& ids = fake::state().padIds;
    // The sign is tested before the cast to size_t. With padIds {7, 9}, index 1 gives 9 and index
    // 2 gives -1.
    return device_index >= 0 && size_t(device_index) < ids.size() ? ids[size_t(device_index)] : -1;
}

SDL_GameController* SDL_GameControllerOpen(int joystick_index)
{
    // Record stands first so that a bad index is logged too. The upper bound is padIds alone, so a
    // script may list at most 16 pads.
    if (Record("SDL_GameControllerOpen", {joystick_index}) || joystick_index < 0 ||
        size_t(joystick_index) >= fake::state().padIds.size())
        return nullptr;
    return fake::FakeController(joystick_index);
}

void SDL_GameControllerClose(SDL_GameController* gamecontroller)
{
    Record("SDL_GameControllerClose", {Addr(gamecontroller)});
}

Sint16 SDL_GameControllerGetAxis(SDL_GameController* gamecontroller, SDL_GameControllerAxis axis)
{
    Record("SDL_GameControllerGetAxis", {Addr(gamecontroller), int64_t(axis)});
    // Turns the handle back into its index by comparison; null or an unknown handle reads 0. The
    // unsigned cast makes SDL_CONTROLLER_AXIS_INVALID, which is -1, a huge number that fails the
    // range test and reads 0 as well.
    for (int i = 0; i < 16; ++i)
        if (gamecontroller == fake::FakeController(i))
            return unsigned(axis) < unsigned(SDL_CONTROLLER_AXIS_MAX) ? fake::state().padAxes[i][axis] : 0;
    return 0;
}

int SDL_GameControllerRumble(SDL_GameController* gamecontroller, Uint16 low_frequency_rumble,
                             Uint16 high_frequency_rumble, Uint32 duration_ms)
{
    return Record("SDL_GameControllerRumble",
                  {Addr(gamecontroller), low_frequency_rumble, high_frequency_rumble, duration_ms})
               ? -1
               : 0;
}

void SDL_StartTextInput(void) { Record("SDL_StartTextInput"); }
void SDL_StopTextInput(void) { Record("SDL_StopTextInput"); }
int SDL_ShowCursor(int toggle)
{
    Record("SDL_ShowCursor", {toggle});
    return toggle;
}
int SDL_SetRelativeMouseMode(SDL_bool enabled)
{
    return Record("SDL_SetRelativeMouseMode", {int64_t(enabled)}) ? -1 : 0;
}

char* SDL_GetClipboardText(void)
{
    Record("SDL_GetClipboardText");
    return fake::Allocate(fake::state().clipboard);
}

int SDL_SetClipboardText(const char* text)
{
    // A failing call returns before the assignment and keeps the old clipboard. The text must not
    // be null, since Record takes it as a string.
    if (Record("SDL_SetClipboardText", {Addr(text)}, text)) return -1;
    fake::state().clipboard = text;
    return 0;
}

#if defined(SDL_VIDEO_DRIVER_X11)
SDL_bool SDL_GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info)
{
    if (Record("SDL_GetWindowWMInfo", {Addr(window), Addr(info)})) return SDL_FALSE;
    if (fake::state().x11Window) {
        info->subsystem = SDL_SYSWM_X11;
        // The address of an int, not a connection: it may be compared or handed to the two fake
        // size functions, but not to real Xlib.
        info->info.x11.display = static_cast<Display*>(fake::FakeDisplay());
        info->info.x11.window = 1;
    } else {
        info->subsystem = SDL_SYSWM_WAYLAND;
    }
    return SDL_TRUE;
}

void* SDL_LoadObject(const char* sofile)
{
    return Record("SDL_LoadObject", {Addr(sofile)}, sofile) ? nullptr : fake::FakeObject();
}

namespace {
// Logged under Xlib's name, so CallsTo finds it by that. Record's answer is ignored; a server
// without extended requests is scripted as extendedMaxRequest = 0, Xlib's own answer for that
// case.
long FakeExtendedMaxRequestSize(Display* display)
{
    Record("XExtendedMaxRequestSize", {Addr(display)});
    return fake::state().extendedMaxRequest;
}
long FakeMaxRequestSize(Display* display)
{
    Record("XMaxRequestSize", {Addr(display)});
    return fake::state().maxRequest;
}
}  // namespace

void* SDL_LoadFunction(void* handle, const char* name)
{
    if (Record("SDL_LoadFunction", {Addr(handle), Addr(name)}, name)) return nullptr;
    // The caller has to cast the pointer back to a function taking Display* and returning long
    // before calling it.
    if (std::strcmp(name, "XExtendedMaxRequestSize") == 0) return reinterpret_cast<void*>(&FakeExtendedMaxRequestSize);
    if (std::strcmp(name, "XMaxRequestSize") == 0) return reinterpret_cast<void*>(&FakeMaxRequestSize);
    return nullptr;
}

void SDL_UnloadObject(void* handle) { Record("SDL_UnloadObject", {Addr(handle)}); }
#endif

const char* SDL_GetError(void)
{
    // Asking for the error is itself a recorded call and shows up in Names. The text does not
    // depend on which call failed, and the pointer holds until errorText changes.
    Record("SDL_GetError");
    return fake::state().errorText.c_str();
}

}  // extern "C"
