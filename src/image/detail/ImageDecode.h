#pragma once

// Internal to the framework: the SDL2_image decoding behind LoadImageFile
// and LoadImageFrames, on a file's bytes in memory, so that the fuzz
// target feeds it through the same code.

#include "../ImageFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes the bytes of a whole JPEG, BMP, GIF, TGA, QOI or WebP file
// (a PNG's bytes are refused: LoadPng reads those): every frame of a GIF
// when allFrames, else the one picture. name is what error lines call the
// source. Same results and errors as LoadImageFrames; frames is left
// unchanged on failure.
bool DecodeImageBytes(const uint8_t* data, size_t size, const char* name, bool allFrames,
                      std::vector<CImageFrame>& frames, std::string& error);
