#include "FakeSdl.h"

#include <unistd.h>

namespace fake {

namespace {

int windowTag, rendererTag, textureTag;

int64_t Addr(const void* p) { return int64_t(reinterpret_cast<intptr_t>(p)); }

// Records the call; true when it is the one told to fail.
bool Record(const char* name, std::vector<int64_t> args = {}, std::string text = {})
{
    State& s = state();
    s.calls.push_back({name, std::move(args), std::move(text)});
    if (s.traceFd >= 0) {
        std::string line = std::string(name) + "\n";
        (void)!write(s.traceFd, line.data(), line.size());
    }
    if (s.onCall) s.onCall(s.calls.back());
    return s.failing == name;
}

}  // namespace

State& state()
{
    static State s;
    return s;
}

void Reset() { state() = State{}; }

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
    static char path[] = "/fake/base/";
    return path;
}

}  // namespace fake

using fake::Addr;
using fake::Record;

extern "C" {

int SDL_Init(Uint32 flags) { return Record("SDL_Init", {flags}) ? -1 : 0; }

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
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
    return Record("SDL_UpdateTexture", {Addr(texture), Addr(rect), Addr(pixels), pitch}) ? -1 : 0;
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                   const SDL_Rect* dstrect)
{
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
    if (s.clock) *s.clock += uint64_t(ms) * s.frequency / 1000 + s.delayOvershoot;
}
void SDL_RenderPresent(SDL_Renderer* renderer) { Record("SDL_RenderPresent", {Addr(renderer)}); }

int SDL_PollEvent(SDL_Event* event)
{
    Record("SDL_PollEvent", {Addr(event)});
    std::deque<SDL_Event>& q = fake::state().events;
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
    if (q.empty()) {
        if (!s.clock) return 0;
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
    const std::optional<std::string>& hint = fake::state().videoDriverHint;
    return std::string(name) == SDL_HINT_VIDEODRIVER && hint ? hint->c_str() : nullptr;
}

char* SDL_GetBasePath(void)
{
    // Null, as when SDL2 cannot tell the folder, when failing names it.
    return Record("SDL_GetBasePath") ? nullptr : fake::FakeBasePath();
}

void SDL_free(void* mem) { Record("SDL_free", {Addr(mem)}); }

const char* SDL_GetError(void)
{
    Record("SDL_GetError");
    return fake::state().errorText.c_str();
}

}  // extern "C"
