#pragma once

#include "../draw/CImage.h"
#include "../platform/CScreen.h"
#include "SaveFolder.h"

#include <string>
#include <string_view>

// Screenshots: the screen's buffer saved as the next numbered PNG file in a
// save folder (see SaveFolder.h for where that lies and how files are
// written whole).
//
// Naming: screenshot-<n>.png, n in decimal with at least four digits
// (screenshot-0001.png, ..., screenshot-9999.png, screenshot-10000.png),
// one more than the largest n among the folder's files named
// screenshot-<digits>.png (any number of leading zeros), 1 in a folder with
// none. A file is never replaced: when a file takes the name first (another
// process saving at the same moment) the next number is taken.
// Numbers past 999999999 are refused.

// Saves what the screen last presented: its buffer, width x height, each
// pixel's colour as stored there and opaque (the buffer's alpha is never
// shown), as an 8-bit RGBA PNG that LoadImageFile reads back. The buffer is
// taken as it is at the call, so call it before drawing into the buffer
// again (for example right after input.Update, as a key asks for it).
// Makes no SDL2 call. True, with path set to the file's path; or false,
// path unchanged, with error set to one line: the screen has no buffer
// (the screen need not be open otherwise), the folder is not open or
// cannot be read, or the save failed (the file's path and the cause).
bool SaveScreenshot(const CSaveFolder& folder, const CScreen& screen, std::string& path, std::string& error);

// The same for any image, as <stem>-<n>.png by the rule above (stem a save
// name such that the file's name is one too); the image's alpha is kept.
// An image without pixels or over LoadImageFile's limits is refused.
bool SaveNumberedPng(const CSaveFolder& folder, std::string_view stem, const CImage& image, std::string& path,
                     std::string& error);
