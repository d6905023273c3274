// Fingers and the mouse in the browser, for the browser tests
// (tests/web/run.mjs). A 160 x 120 buffer on a screen opened with window
// options, so that positions go through the buffer's mapping. Each Update
// prints, for each finger slot, "press SLOT X Y", "move SLOT X Y" (a held
// finger whose position changed) and "release SLOT X Y", then "mouse press
// X Y FROM-TOUCH" and "mouse release FROM-TOUCH" for the left button, and
// "taps N" with the taps counted so far the way a program reading fingers
// and the mouse counts them: each finger's press, and the left button's
// while the mouse's state is not a touch's. Escape ends it with status 0.
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/Delay.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main; scancodes

#include <cstdio>

int main(int, char**)
{
    screen.Init("Touch probe", 160, 120, CWindowOptions{.scale = 2});
    screen.CreateBuffer();
    screen.Clear(CColor(0xFFFFFFFFu));
    int32_t lastX[CInput::kFingerCount] = {}, lastY[CInput::kFingerCount] = {};
    int taps = 0;
    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        input.Update();
        int tapsBefore = taps;
        for (int slot = 0; slot < CInput::kFingerCount; ++slot) {
            const int32_t x = input.FingerX(slot), y = input.FingerY(slot);
            if (input.FingerPressed(slot)) {
                std::printf("press %d %d %d\n", slot, x, y);
                ++taps;
            } else if (input.FingerHeld(slot) && (x != lastX[slot] || y != lastY[slot])) {
                std::printf("move %d %d %d\n", slot, x, y);
            }
            if (input.FingerReleased(slot)) std::printf("release %d %d %d\n", slot, x, y);
            lastX[slot] = x;
            lastY[slot] = y;
        }
        if (input.ButtonPressed(SDL_BUTTON_LEFT)) {
            std::printf("mouse press %d %d %d\n", input.mouseX, input.mouseY, int(input.mouseFromTouch));
            if (!input.mouseFromTouch) ++taps;
        }
        if (input.ButtonReleased(SDL_BUTTON_LEFT)) std::printf("mouse release %d\n", int(input.mouseFromTouch));
        if (taps != tapsBefore) std::printf("taps %d\n", taps);
        screen.Present();
        Delay(10);
    }
    screen.Destroy();
    return 0;
}
