#pragma once

// Internal to the framework: the PNG decoder behind LoadPng, on a
// stream that is already open, so that the fuzz target can feed it from
// memory through the same code. Not installed, as nothing in detail/ is.

#include "../CImage.h"

#include <cstdio>
#include <string>

// Reads a PNG from the stream's current position to its end; name is what
// error lines call the source. Same results and errors as LoadPng.
// The stream must be seekable; it is left open.
bool ReadPngStream(std::FILE* stream, const char* name, CImage& image, std::string& error);
