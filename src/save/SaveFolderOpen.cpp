// CSaveFolder::Open, the one part of the save folder that asks SDL2; it
// lies with the framework's SDL2 code (and the tests' stand-in for SDL2).

#include "save/SaveFolder.h"

#include "draw/detail/Files.h"
#include "platform/CSDL.h"

bool CSaveFolder::Open(std::string_view organisation, std::string_view program, std::string& error)
{
    if (!CheckSaveName(organisation, error) || !CheckSaveName(program, error)) return false;
    const std::string org(organisation), app(program);
    char* folder = sdl.GetPrefPath(org.c_str(), app.c_str());
    if (folder == nullptr)
        return Fail(error, (org + "/" + app).c_str(), std::string("no save folder: ") + sdl.GetError());
    path = folder;
    sdl.free(folder);
    return true;
}
