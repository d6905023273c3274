#include "platform/AssetPath.h"

#include "platform/CSDL.h"

std::string AssetPath(std::string_view name)
{
    std::string path;
    if (char* base = sdl.GetBasePath()) {
        path = base;
        sdl.free(base);
    }
    // SDL2 ends the folder with a separator.
    path += name;
    return path;
}
