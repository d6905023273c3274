#pragma once

#include <SDL.h>

#include <cstdint>

#if defined(SDL_VIDEO_DRIVER_X11)
struct SDL_SysWMinfo;  // <SDL_syswm.h>, which brings in Xlib's headers
#endif

// The system's only contact with SDL2. Each method calls exactly one SDL2
// function of the same name, except Init (below). The checked methods end
// the process through Fatal when SDL2 reports a failure, so callers never
// see one: the pointer results are never null and the others return only
// after success.
class CSDL {
public:
    constexpr CSDL() = default;

    // Checked.
    // Init with SDL_INIT_VIDEO also fails when no display was found: when
    // SDL2 fell back on its "offscreen" or "dummy" video driver although
    // none was asked for (SDL_VIDEODRIVER unset or empty, and the hint of
    // the same name not set). It then prints "Error in CSDL::Init : " and a
    // text saying so and how to choose a driver, and exits with status 1
    // like Fatal. For that test it asks SDL2 for the driver in use
    // (SDL_GetCurrentVideoDriver) and, for those two, the request
    // (SDL_GetHint).
    void Init(uint32_t flags);
    SDL_Window* CreateWindow(const char* title, int x, int y, int w, int h, uint32_t flags);
    SDL_Renderer* CreateRenderer(SDL_Window* window, int index, uint32_t flags);
    // Only the low 8 bits of each channel reach SDL2.
    void SetRenderDrawColor(SDL_Renderer* renderer, int r, int g, int b, int a);
    void RenderClear(SDL_Renderer* renderer);
    SDL_Texture* CreateTexture(SDL_Renderer* renderer, uint32_t format, int access, int w, int h);
    void UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    void RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                    const SDL_Rect* dstrect);
    void GetDisplayUsableBounds(int displayIndex, SDL_Rect* rect);
    void GetRendererOutputSize(SDL_Renderer* renderer, int* w, int* h);
    void SetTextureScaleMode(SDL_Texture* texture, SDL_ScaleMode scaleMode);
    void SetWindowFullscreen(SDL_Window* window, uint32_t flags);

    // Passed straight through.
    void DestroyWindow(SDL_Window* window);
    void DestroyRenderer(SDL_Renderer* renderer);
    void DestroyTexture(SDL_Texture* texture);
    void Quit();
    void Delay(uint32_t ms);
    int PollEvent(SDL_Event* event);  // non-zero when an event was taken
    void RenderPresent(SDL_Renderer* renderer);
    void GetWindowSize(SDL_Window* window, int* w, int* h);
    void SetWindowSize(SDL_Window* window, int w, int h);
    void GetWindowPosition(SDL_Window* window, int* x, int* y);
    void SetWindowPosition(SDL_Window* window, int x, int y);
    // SDL2's result: 0 when done, negative when the renderer cannot switch.
    int RenderSetVSync(SDL_Renderer* renderer, int vsync);
    uint64_t GetPerformanceCounter();
    uint64_t GetPerformanceFrequency();
    // The folder of the running program, ending in a separator, in memory
    // that the caller gives back with free; null when SDL2 cannot tell.
    char* GetBasePath();
    // The per-user folder for the program's files, created if missing and
    // ending in a separator, in memory that the caller gives back with
    // free; null on failure (SDL2's error text tells why).
    char* GetPrefPath(const char* organisation, const char* program);
    const char* GetError();
    void free(void* mem);
    // Input beyond the event queue. SDL2's results: 0 when done, negative
    // on failure; pointers null on failure.
    int InitSubSystem(uint32_t flags);
    void QuitSubSystem(uint32_t flags);
    int32_t JoystickGetDeviceInstanceID(int deviceIndex);  // -1 for no such device
    SDL_GameController* GameControllerOpen(int deviceIndex);
    void GameControllerClose(SDL_GameController* controller);
    int16_t GameControllerGetAxis(SDL_GameController* controller, SDL_GameControllerAxis axis);
    int GameControllerRumble(SDL_GameController* controller, uint16_t low, uint16_t high, uint32_t ms);
    void StartTextInput();
    void StopTextInput();
    int ShowCursor(int toggle);
    int SetRelativeMouseMode(bool enabled);
    // In memory that the caller gives back with free; SDL2 returns an empty
    // text (not null) when there is none, null only when out of memory.
    char* GetClipboardText();
    int SetClipboardText(const char* text);
    // Where SDL2 has its X11 driver: the window system's handles for a
    // window (the caller sets info->version with SDL_VERSION), false when
    // SDL2 cannot give them; and functions of a shared library SDL2 loads
    // (null when not found), given back with UnloadObject.
#if defined(SDL_VIDEO_DRIVER_X11)
    bool GetWindowWMInfo(SDL_Window* window, SDL_SysWMinfo* info);
    void* LoadObject(const char* file);
    void* LoadFunction(void* object, const char* name);
    void UnloadObject(void* object);
#endif

    // Prints "Error in <where> : <SDL2's error text>" on standard output and
    // exits with status 1. Nothing is released first.
    [[noreturn]] void Fatal(const char* where);
    // The same line with the cause given, for failures found by the
    // framework itself (a call out of order); makes no SDL2 call.
    [[noreturn]] void Fatal(const char* where, const char* cause);
};

extern constinit CSDL sdl;
