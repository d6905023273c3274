#pragma once

#include "math/CVector2.h"

// A metaball: a centre on a whole pixel of the 600 x 600 window and a
// whole-number strength from 2000 to 7999.
class CBall {
public:
    CVector2 position;
    float strength;

    // Draws three numbers from rand(): x, then y, then strength.
    CBall();
};
