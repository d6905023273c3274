#pragma once

// Internal to the framework: sine and cosine in plain double arithmetic,
// the same on every platform (the C library's may differ in the last bit).

// s = sin(angle), c = cos(angle), within 2^-50 for |angle| < 2^19.
void SinCos(double angle, double& s, double& c);
