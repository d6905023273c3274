#pragma once

// Internal to the framework: the one loop every blit ends in.

#include "../Blend.h"
#include "../CColor.h"

#include <cstdint>

// Puts count source pixels onto dst by mode (see Blend.h); dst and src do
// not overlap.
void PutRow(CColor* dst, const CColor* src, int32_t count, BlendMode mode);
