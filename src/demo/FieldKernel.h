#pragma once

#include "demo/CBall.h"

#include <cstdint>
#include <vector>

// The vectorised field kernel and control over which instruction set it runs
// on. One build carries a version of the kernel per x86-64 instruction set
// (AVX-512, AVX2, SSE4, SSSE3, plain scalar) and picks the best one the
// processor and operating system offer on first use; other architectures
// get the set their compiler's baseline allows, plus plain scalar.

// Shades row r of the field: argb[c] for c from 0 to kFieldWidth - 1 gets the
// packed opaque grey of pixel (c, r), the same value ShadePixel gives.
// Returns how many of the row's pixels were recomputed with ShadePixelInDouble
// because the fast arithmetic could not decide their grey level.
int32_t ShadeFieldRow(const CBall* balls, int32_t r, uint32_t* argb);

// The instruction sets (Highway target bits) this machine can run the kernel
// on, best first; while one is forced, only that one.
std::vector<int64_t> FieldKernelTargets();
// A short name such as "AVX3", "AVX2", "SSE4" or "EMU128" (the scalar one).
const char* FieldKernelTargetName(int64_t target);
// The one ShadeFieldRow runs on now.
int64_t FieldKernelActiveTarget();
// Makes the kernel run on target from now on; 0, or any value that is not
// one of this machine's targets, goes back to the best one.
void ForceFieldKernelTarget(int64_t target);
