/*
 * Builds a random ball from successive rand() draws.
 */
#include "demo/CBall.h"

#include <cstdlib>

CBall::CBall() : position(0.0f, 0.0f), strength(0.0f)
{
    position.x = float(std::rand() % 600);
    position.y = float(std::rand() % 600);
    // A draw of 6001 gives 2001.
    strength = float(std::rand() % 6000 + 2000);
}
