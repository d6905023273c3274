/*
 * Puts SDL2 behind one object that holds no data, so the state between calls lives in SDL2 itself.
 * The checked methods test SDL2's result and, on failure, go through Fatal to Exit, which prints
 * one line and ends the process; the others hand SDL2's result back for the caller to judge. Calls
 * build on each other: Init comes first, then a window, a renderer made for that window, and
 * textures made for that renderer.
 */
#include "platform/CSDL.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

// Initialised at compile time, so static initialisers in other source files can already use it, in
// whatever order they run.
constinit CSDL sdl;
// Nothing of ours runs when the process ends.
static_assert(std::is_trivially_destructible_v<CSDL>);

namespace {

// The one line of a fatal failure, then exit status 1.
[[noreturn]] void Exit(const char* where, const char* text)
{
    // The text is an argument, not the format, so a percent sign in an SDL2 error is printed as it
    // stands.
    std::printf("Error in %s : %s\n", where, text);
    // std::exit flushes standard output, so the line also arrives when output goes to a pipe or a
    // file. Destructors of local objects up the call stack do not run.
    std::exit(1);
}

}  // namespace

void CSDL::Init(uint32_t flags)
{
    if (SDL_Init(flags) != 0) Fatal("CSDL::Init");
    // A start without video, such as timer only, has no driver to examine.
    if ((flags & SDL_INIT_VIDEO) == 0) return;

    // With no display to use, SDL2 falls back on a video driver that shows
    // nothing; a program that then runs on with no window is a failure.
    // Those drivers are fine when asked for: SDL2 reads the request from
    // this hint, which the environment variable SDL_VIDEODRIVER also sets.
    const char* driver = SDL_GetCurrentVideoDriver();
    // The null test must come first, since strcmp needs a real string. With "x11" both comparisons
    // are non-zero and Init is done; with "dummy" the second gives 0 and the request is examined.
    if (driver == nullptr ||
        (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0))
        return;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    // An empty value counts as no request. The text is not compared with the driver in use: a
    // non-empty one is enough to accept it.
    if (asked != nullptr && *asked != '\0') return;
    // Large enough for the message with the longer of the two names, "offscreen"; snprintf would
    // cut a longer text short and still terminate it.
    char text[512];
    std::snprintf(text, sizeof text,
                  "no display was found: SDL2 fell back on its \"%s\" video driver, which shows "
                  "nothing. Run it where an X11 or Wayland display is, or choose a video driver "
                  "with SDL_VIDEODRIVER (e.g. SDL_VIDEODRIVER=x11, or =offscreen to run with no "
                  "display)",
                  driver);
    // Not Fatal(where): SDL_Init succeeded, so SDL2's error text would not describe this failure.
    Exit("CSDL::Init", text);
}

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, uint32_t flags)
{
    // The caller owns the result and gives it back with DestroyWindow.
    SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
    if (window == nullptr) Fatal("CSDL::CreateWindow");
    return window;
}

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index, uint32_t flags)
{
    // An index of -1 lets SDL2 take the first rendering driver that supports the flags.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
    if (renderer == nullptr) Fatal("CSDL::CreateRenderer");
    return renderer;
}

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, int r, int g, int b, int a)
{
    // The conversion wraps modulo 256 and does not clamp: 300 becomes 44 and -1 becomes 255.
    if (SDL_SetRenderDrawColor(renderer, Uint8(r), Uint8(g), Uint8(b), Uint8(a)) != 0)
        Fatal("CSDL::SetRenderDrawColor");
}

void CSDL::RenderClear(SDL_Renderer* renderer)
{
    if (SDL_RenderClear(renderer) != 0) Fatal("CSDL::RenderClear");
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, uint32_t format, int access, int w, int h)
{
    // The texture belongs to this renderer and cannot outlive it, as destroying a renderer also
    // frees its textures.
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
    if (texture == nullptr) Fatal("CSDL::CreateTexture");
    return texture;
}

void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    // A null rect means the whole texture; pitch is the number of bytes, not pixels, from one row
    // to the next.
    if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0) Fatal("CSDL::UpdateTexture");
}

void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                      const SDL_Rect* dstrect)
{
    // A null srcrect takes the whole texture and a null dstrect fills the whole target.
    if (SDL_RenderCopy(renderer, texture, srcrect, dstrect) != 0) Fatal("CSDL::RenderCopy");
}

void CSDL::GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect)
{
    if (SDL_GetDisplayUsableBounds(displayIndex, rect) != 0) Fatal("CSDL::GetDisplayUsableBounds");
}

void CSDL::GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h)
{
    // Measured in pixels, which can be more than GetWindowSize reports on a high-DPI display.
    if (SDL_GetRendererOutputSize(renderer, w, h) != 0) Fatal("CSDL::GetRendererOutputSize");
}

void CSDL::SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode scaleMode)
{
    if (SDL_SetTextureScaleMode(texture, scaleMode) != 0) Fatal("CSDL::SetTextureScaleMode");
}

void CSDL::SetWindowFullscreen(SDL_Window* window, uint32_t flags)
{
    // Flags of 0 bring the window back from full-screen.
    if (SDL_SetWindowFullscreen(window, flags) != 0) Fatal("CSDL::SetWindowFullscreen");
}

void CSDL::DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }
void CSDL::DestroyRenderer(SDL_Renderer* renderer) { SDL_DestroyRenderer(renderer); }
void CSDL::DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }
void CSDL::Quit() { SDL_Quit(); }
void CSDL::Delay(uint32_t ms) { SDL_Delay(ms); }
// A null event only asks whether one is waiting and leaves it in the queue.
int CSDL::PollEvent(SDL_Event* event) { return SDL_PollEvent(event); }
void CSDL::RenderPresent(SDL_Renderer* renderer) { SDL_RenderPresent(renderer); }
void CSDL::GetWindowSize(SDL_Window* window, int* w, int* h) { SDL_GetWindowSize(window, w, h); }
void CSDL::SetWindowSize(SDL_Window* window, int w, int h) { SDL_SetWindowSize(window, w, h); }
void CSDL::GetWindowPosition(SDL_Window* window, int* x, int* y) { SDL_GetWindowPosition(window, x, y); }
void CSDL::SetWindowPosition(SDL_Window* window, int x, int y) { SDL_SetWindowPosition(window, x, y); }
// Returned instead of checked because a refusal is survivable: CScreen::SetVsync turns it into
// false.
int CSDL::RenderSetVSync(SDL_Renderer* renderer, int vsync) { return SDL_RenderSetVSync(renderer, vsync); }
uint64_t CSDL::GetPerformanceCounter() { return SDL_GetPerformanceCounter(); }
// Counter ticks per second: a difference of 5000 ticks at a frequency of 1000000 is 5 ms.
uint64_t CSDL::GetPerformanceFrequency() { return SDL_GetPerformanceFrequency(); }
char* CSDL::GetBasePath() { return SDL_GetBasePath(); }
char* CSDL::GetPrefPath(const char* organisation, const char* program) { return SDL_GetPrefPath(organisation, program); }
const char* CSDL::GetError() { return SDL_GetError(); }
// Memory from SDL2 must go back to SDL2's own allocator, which need not be the C library's.
void CSDL::free(void* mem) { SDL_free(mem); }
// SDL2 counts the starts of each subsystem, so pair every successful call with one QuitSubSystem.
int CSDL::InitSubSystem(uint32_t flags) { return SDL_InitSubSystem(flags); }
void CSDL::QuitSubSystem(uint32_t flags) { SDL_QuitSubSystem(flags); }
// A device index can shift when devices come and go; the instance ID stays with a device while it
// is connected.
int32_t CSDL::JoystickGetDeviceInstanceID(int deviceIndex) { return SDL_JoystickGetDeviceInstanceID(deviceIndex); }
SDL_GameController* CSDL::GameControllerOpen(int deviceIndex) { return SDL_GameControllerOpen(deviceIndex); }
void CSDL::GameControllerClose(SDL_GameController* controller) { SDL_GameControllerClose(controller); }
int16_t CSDL::GameControllerGetAxis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    return SDL_GameControllerGetAxis(controller, axis);
}
// A new call replaces the rumble in progress, and strengths of 0 stop it.
int CSDL::GameControllerRumble(SDL_GameController* controller, uint16_t low, uint16_t high, uint32_t ms)
{
    return SDL_GameControllerRumble(controller, low, high, ms);
}
void CSDL::StartTextInput() { SDL_StartTextInput(); }
void CSDL::StopTextInput() { SDL_StopTextInput(); }
// 1 shows the cursor, 0 hides it and -1 only asks for the current state.
int CSDL::ShowCursor(int toggle) { return SDL_ShowCursor(toggle); }
int CSDL::SetRelativeMouseMode(bool enabled) { return SDL_SetRelativeMouseMode(enabled ? SDL_TRUE : SDL_FALSE); }
char* CSDL::GetClipboardText() { return SDL_GetClipboardText(); }
int CSDL::SetClipboardText(const char* text) { return SDL_SetClipboardText(text); }
#if defined(SDL_VIDEO_DRIVER_X11)
bool CSDL::GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info) { return SDL_GetWindowWMInfo(window, info) == SDL_TRUE; }
void* CSDL::LoadObject(const char* file) { return SDL_LoadObject(file); }
void* CSDL::LoadFunction(void* object, const char* name) { return SDL_LoadFunction(object, name); }
// Function pointers obtained from the object through LoadFunction must not be called after this.
void CSDL::UnloadObject(void* object) { SDL_UnloadObject(object); }
#endif

void CSDL::Fatal(const char* where)
{
    // Reads SDL2's latest error, so call this straight after the failure, before another SDL2 call
    // can replace the text.
    Exit(where, SDL_GetError());
}

void CSDL::Fatal(const char* where, const char* cause)
{
    // Needs no initialised SDL2, so it also serves calls made before Init.
    Exit(where, cause);
}
