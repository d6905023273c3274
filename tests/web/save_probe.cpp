// The save folder in the browser, for the browser tests (tests/web/run.mjs):
// reads the count of earlier visits from visits.txt in its save folder,
// prints "visits <n>" (0 when there is no file yet), saves n + 1, then a
// screenshot of its screen (one colour for each visit), prints
// "saved <n + 1> <screenshot's file name>" and ends with status 0. Any
// failure prints "failed: <error>" and ends with status 1.
#include <lumorb/platform/CScreen.h>
#include <lumorb/save/SaveFolder.h>
#include <lumorb/save/Screenshot.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main

#include <cstdio>
#include <string>

namespace {

int Failed(const std::string& error)
{
    std::printf("failed: %s\n", error.c_str());
    screen.Destroy();
    return 1;
}

}  // namespace

int main(int, char**)
{
    screen.Init("Save probe", 64, 48);
    screen.CreateBuffer();
    CSaveFolder folder;
    std::string error, text;
    if (!folder.Open("Lumorb Tests", "save probe", error)) return Failed(error);
    int visits = 0;
    if (folder.Has("visits.txt")) {
        if (!folder.LoadText("visits.txt", text, error)) return Failed(error);
        visits = std::stoi(text);
    }
    std::printf("visits %d\n", visits);
    if (!folder.SaveText("visits.txt", std::to_string(visits + 1), error)) return Failed(error);
    screen.Clear(CColor(uint8_t(40 * visits), 200, 100, 255));
    screen.Present();
    std::string path;
    if (!SaveScreenshot(folder, screen, path, error)) return Failed(error);
    std::printf("saved %d %s\n", visits + 1, path.substr(folder.path.size()).c_str());
    screen.Destroy();
    return 0;
}
