#pragma once

#include "demo/Scene.h"

#include <array>

// Known scenes for tests: balls given by centre and strength instead of
// drawn from rand().
struct BallAt {
    float x, y, strength;
};
using BallLayout = std::array<BallAt, kBallCount>;

// The balls of a layout, in its order.
inline std::array<CBall, kBallCount> MakeBalls(const BallLayout& layout)
{
    std::array<CBall, kBallCount> balls;
    for (int k = 0; k < kBallCount; ++k) {
        balls[k].position = CVector2(layout[k].x, layout[k].y);
        balls[k].strength = layout[k].strength;
    }
    return balls;
}

// All six balls at (x, y) with the same strength.
inline BallLayout AllAt(float x, float y, float strength)
{
    BallLayout layout;
    layout.fill({x, y, strength});
    return layout;
}
