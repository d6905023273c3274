// Recording in the browser, for the browser tests (tests/web/run.mjs):
// presents three 16 x 8 frames of one colour each (red, green, blue), about
// a tenth of a second apart, records them into /record_probe.gif and stops,
// which offers the file as a download. Prints "recorded" or the error, and
// ends (status 0 when recorded).
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/Delay.h>
#include <lumorb/platform/Recording.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main

#include <cstdio>
#include <string>

int main(int, char**)
{
    screen.Init("Record probe", 16, 8);
    screen.CreateBuffer();
    std::string error;
    bool ok = StartRecording("/record_probe.gif", error);
    for (const uint32_t rgb : {0xFF0000u, 0x00FF00u, 0x0000FFu}) {
        if (!ok) break;
        screen.Clear(CColor(0xFF000000u | rgb));
        screen.Present();
        Delay(100);
    }
    ok = ok && StopRecording(error);
    std::printf("%s\n", ok ? "recorded" : error.c_str());
    screen.Destroy();
    return ok ? 0 : 1;
}
