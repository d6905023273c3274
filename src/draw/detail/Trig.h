#pragma once

// Internal to the framework: sine and cosine in plain double arithmetic,
// the same on every platform (the C library's may differ in the last bit).

// s = sin(angle), c = cos(angle), within 2^-50 for every finite angle (of
// the double's own value: huge angles are reduced exactly); both not a
// number for an infinite or NaN angle.
void SinCos(double angle, double& s, double& c);

// The corners of the framework's circles of radius r (round caps and joins,
// arcs, rings): the first of 8, 16, ..., 1024 whose regular polygon keeps
// within a quarter unit of the circle.
int CircleSides(double r);
