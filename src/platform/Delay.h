#pragma once

#include <cstdint>

// Pauses the calling thread for ms milliseconds through SDL_Delay. Every
// value, 0 included, is passed on unchanged.
void Delay(uint32_t ms);
