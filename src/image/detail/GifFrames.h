#pragma once

// Internal to the framework: GIF files through giflib, the frames drawn
// one over another as their disposal says.

#include "../ImageFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes the bytes of a whole GIF file that CheckImageBytes has passed:
// every frame when allFrames, else the first. True with frames set, or
// false with cause set to one line and frames unchanged.
bool DecodeGif(const uint8_t* data, size_t size, bool allFrames, std::vector<CImageFrame>& frames,
               std::string& cause);
