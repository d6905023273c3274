#include "platform/CSDL.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

constinit CSDL sdl;
// Nothing of ours runs when the process ends.
static_assert(std::is_trivially_destructible_v<CSDL>);

void CSDL::Init(uint32_t flags)
{
    if (SDL_Init(flags) != 0) Fatal("CSDL::Init");
}

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, uint32_t flags)
{
    SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
    if (window == nullptr) Fatal("CSDL::CreateWindow");
    return window;
}

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index, uint32_t flags)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
    if (renderer == nullptr) Fatal("CSDL::CreateRenderer");
    return renderer;
}

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, int r, int g, int b, int a)
{
    if (SDL_SetRenderDrawColor(renderer, Uint8(r), Uint8(g), Uint8(b), Uint8(a)) != 0)
        Fatal("CSDL::SetRenderDrawColor");
}

void CSDL::RenderClear(SDL_Renderer* renderer)
{
    if (SDL_RenderClear(renderer) != 0) Fatal("CSDL::RenderClear");
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, uint32_t format, int access, int w, int h)
{
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
    if (texture == nullptr) Fatal("CSDL::CreateTexture");
    return texture;
}

void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0) Fatal("CSDL::UpdateTexture");
}

void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
                      const SDL_Rect* dstrect)
{
    if (SDL_RenderCopy(renderer, texture, srcrect, dstrect) != 0) Fatal("CSDL::RenderCopy");
}

void CSDL::DestroyWindow(SDL_Window* window) { SDL_DestroyWindow(window); }
void CSDL::DestroyRenderer(SDL_Renderer* renderer) { SDL_DestroyRenderer(renderer); }
void CSDL::DestroyTexture(SDL_Texture* texture) { SDL_DestroyTexture(texture); }
void CSDL::Quit() { SDL_Quit(); }
void CSDL::Delay(uint32_t ms) { SDL_Delay(ms); }
int CSDL::PollEvent(SDL_Event* event) { return SDL_PollEvent(event); }
void CSDL::RenderPresent(SDL_Renderer* renderer) { SDL_RenderPresent(renderer); }
uint64_t CSDL::GetPerformanceCounter() { return SDL_GetPerformanceCounter(); }
uint64_t CSDL::GetPerformanceFrequency() { return SDL_GetPerformanceFrequency(); }
char* CSDL::GetBasePath() { return SDL_GetBasePath(); }
void CSDL::free(void* mem) { SDL_free(mem); }

void CSDL::Fatal(const char* where)
{
    std::printf("Error in %s : %s\n", where, SDL_GetError());
    std::exit(1);
}
