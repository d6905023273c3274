#pragma once

#include <SDL.h>

// The largest request the X server of SDL2's window takes, in 4-byte units
// (XExtendedMaxRequestSize: 0 when it has no BIG-REQUESTS, or the window
// is no X11 one).
long LargestX11Request(SDL_Window* window);
