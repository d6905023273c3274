#pragma once

#include "demo/CBall.h"

#include <cstdint>

// The metaball scene: six balls and the grey-level field they make.
constexpr int kBallCount = 6;
constexpr int kFieldWidth = 600;
constexpr int kFieldHeight = 600;

// Seeds rand() with time(NULL) and creates the six balls in index order.
// The only place of the program that draws random numbers.
CBall* SetUpScene();
// Gives back what SetUpScene allocated.
void ReleaseScene(CBall* balls);

// The grey level of pixel (column c, row r): the sum over the balls, in
// array order, of strength / distance, clamped to 255 and truncated. The
// arithmetic is the literal one: float length, long double quotient and
// addition, sum rounded to float after each ball.
uint8_t ShadePixel(const CBall* balls, int32_t c, int32_t r);

// Writes every pixel of the 600 x 600 field into screen through SetPixel,
// rows outer, columns inner, as opaque grey.
void FieldPass(const CBall* balls);
