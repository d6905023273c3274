#include "demo/Demo.h"

#include "demo/Scene.h"
#include "platform/CInput.h"
#include "platform/CScreen.h"

#ifdef __EMSCRIPTEN__
#include <cstdio>
#include <cstdlib>
#endif

int RunDemo()
{
    screen.Init("Lumorb 4", 600, 600);
    screen.CreateBuffer();
    screen.Clear(CColor(0, 0, 0, 255));
    CBall* balls = SetUpScene();
#ifdef __EMSCRIPTEN__
    // In the browser, LUMORB_PRINT_BALLS (set from the page's query) prints
    // the balls on the console, so that a test can compute the same picture
    // natively: the browser's rand() is not glibc's.
    if (std::getenv("LUMORB_PRINT_BALLS") != nullptr) {
        for (int i = 0; i < kBallCount; ++i)
            std::printf("ball %.9g %.9g %.9g\n", double(balls[i].position.x),
                        double(balls[i].position.y), double(balls[i].strength));
        std::fflush(stdout);
    }
#endif

    // The quit test comes before the field pass and the event pump after the
    // present, so the first frame is always shown before any event is read.
    while (!input.QuitRequested()) {
        FieldPass(balls);
        screen.Present();
        input.Update();
    }

    ReleaseScene(balls);
    screen.Destroy();
    return 0;
}
