#pragma once

// Internal to the framework: the smooth polygons (Smooth.h) whose outline
// is two chains monotone in y, every convex polygon among them, drawn a
// pixel row at a time from their chains' lanes (SmoothConvex.cpp).

#include "../Smooth.h"

#include <span>

// FillPolygonSmooth of points (at least three), exactly as Smooth.h
// states: by the chains' lanes where the outline is two y-monotone chains
// whose lanes keep within 32 bits, else by the general fill
// (FillContourCounts), decided before anything is drawn.
void FillMonotoneSmooth(const CView& view, std::span<const CPoint> points, CColor color, BlendMode mode);
