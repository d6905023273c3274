#pragma once

#include <string>
#include <string_view>

// The path of a file that ships beside the program: name (a path relative
// to the program's folder, '/' between folders) joined to that folder, as
// SDL2's SDL_GetBasePath gives it. That is the folder of the running
// executable on Linux and Windows, and "/" on the web, the root of the
// page's packed files, where the build puts a program's assets (see
// lumorb_add_program in the CMake package). When SDL2 cannot tell the
// folder, the result is name itself, relative to the current folder.
// Needs no SDL_Init and no window; the folder is asked for on every call.
//   LoadImageFile(AssetPath("sprites.png").c_str(), sheet, error);
std::string AssetPath(std::string_view name);
