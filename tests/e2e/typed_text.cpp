// Prints the text typed into its window, one line per Update that had
// some, until Escape: for end-to-end tests of text input under a window
// system. The window is white all over.

#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/Delay.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main; scancodes

#include <cstdio>

int main(int, char**)
{
    screen.Init("Lumorb typed text", 320, 240);
    screen.CreateBuffer();
    screen.Clear(CColor(0xFFFFFFFFu));
    input.StartTextInput();
    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        input.Update();
        if (input.textLength > 0) {
            std::printf("%s\n", input.text);
            std::fflush(stdout);
        }
        screen.Present();
        Delay(10);
    }
    screen.Destroy();
    return 0;
}
