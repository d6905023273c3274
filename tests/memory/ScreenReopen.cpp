// The screen opened, closed and opened again on the real SDL2, for
// valgrind's memcheck: Init, Destroy, Init, CreateBuffer, a frame, Destroy,
// then once more with window options (scaled, full-screen and back), must
// leave no block lost. Exits with status 0 when each step left the
// screen as it should. The video and render drivers come from the
// environment.

#include <lumorb/platform/CScreen.h>

#include <cstdio>

int main(int, char**)
{
    screen.Init("reopen", 32, 24);
    screen.Destroy();
    if (screen.window != nullptr || screen.renderer != nullptr) {
        std::puts("screen still open after Destroy");
        return 2;
    }
    screen.Init("reopen", 32, 24);
    screen.CreateBuffer();
    screen.Clear(CColor(1, 2, 3, 255));
    screen.Present();
    screen.Destroy();
    screen.Destroy();  // harmless on a closed screen
    if (screen.pixels != nullptr) return 3;

    screen.Init("reopen", 32, 24, CWindowOptions{.scale = 2, .resizable = true});
    screen.CreateBuffer();
    screen.Present();
    screen.SetFullscreen(true);
    screen.Present();
    screen.SetFullscreen(false);
    screen.Present();
    screen.Destroy();
    return screen.scaled ? 4 : 0;
}
