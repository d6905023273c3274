/*
 * Hands a pause on to SDL2 through the global sdl object.
 */
#include "platform/Delay.h"

#include "platform/CSDL.h"

void Delay(uint32_t ms) { sdl.Delay(ms); }
