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
// addition, sum rounded to float after each ball. For balls as CBall makes
// them, after each ball the sum is the float nearest the exact sum +
// strength / length, so every format of long double with at least a 64-bit
// significand gives the same picture.
uint8_t ShadePixel(const CBall* balls, int32_t c, int32_t r);

// ShadePixel's value, found with the sum's steps in double precision and
// checked after each ball to round to the same float as the exact step; a
// step that may not (a sum within 2^-50 of it from a float midpoint, or a
// ball on the pixel) hands the pixel to ShadePixel. Much faster where long
// double is done in software (binary128 on aarch64 and WebAssembly).
uint8_t ShadePixelInDouble(const CBall* balls, int32_t c, int32_t r);

// Writes every pixel of the 600 x 600 field into screen through SetPixel,
// rows outer, columns inner, as opaque grey: ShadePixel for each pixel, one
// after the other. The reference for FieldPass.
void ExactFieldPass(const CBall* balls);

// The same picture, written the same way, computed a row at a time with
// vector instructions (FieldKernel.h); a pixel the fast arithmetic cannot
// decide is shaded with ShadePixelInDouble. Returns how many pixels were.
int32_t FieldPass(const CBall* balls);
