#include "demo/Demo.h"

#include "demo/Scene.h"
#include "platform/CInput.h"
#include "platform/CScreen.h"

int RunDemo()
{
    screen.Init("Lumorb 4", 600, 600);
    screen.CreateBuffer();
    screen.Clear(CColor(0, 0, 0, 255));
    CBall* balls = SetUpScene();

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
