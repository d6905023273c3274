// Apart from the tests: Xlib's macros (None, Bool, Status) clash with
// GoogleTest's names.

#include "X11Request.h"

#include <SDL_syswm.h>

long LargestX11Request(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return XExtendedMaxRequestSize(info.info.x11.display);
}
