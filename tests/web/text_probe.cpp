// Typed text in the browser, for the browser tests (tests/web/run.mjs).
// Text input starts off; Return turns it on and prints "text input on".
// Each Update that hands out text prints "typed" and the text's UTF-8 bytes
// as two hexadecimal digits each (so that the test reads the bytes exactly,
// whatever the console makes of them). Escape ends it with status 0.
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/Delay.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main; scancodes

#include <cstdio>
#include <string>

int main(int, char**)
{
    screen.Init("Text probe", 320, 240);
    screen.CreateBuffer();
    screen.Clear(CColor(0xFFFFFFFFu));
    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        input.Update();
        if (input.textLength > 0) {
            std::string line = "typed ";
            for (int32_t i = 0; i < input.textLength; ++i) {
                char digits[3];
                std::snprintf(digits, sizeof digits, "%02x", unsigned(static_cast<unsigned char>(input.text[i])));
                line += digits;
            }
            std::printf("%s\n", line.c_str());
        }
        if (input.KeyPressed(SDL_SCANCODE_RETURN) && !input.TextInputOn()) {
            input.StartTextInput();
            std::printf("text input on\n");
        }
        screen.Present();
        Delay(10);
    }
    screen.Destroy();
    return 0;
}
