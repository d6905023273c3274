#pragma once

#include "../draw/CView.h"

#include <cstdint>

// How a screen opened with window options shows its buffer: pure
// arithmetic, no SDL2. Sizes are in pixels; the window's size is in SDL2's
// window coordinates, which on a high-DPI display are fewer than the
// drawable pixels the renderer draws into.

// The window's scale at opening: the largest whole s with 1 <= s <= wanted
// such that s * buffer fits within bounds (both sides); 1 when even the
// buffer itself does not fit, when wanted < 1, or when a side of the buffer
// is below 1.
int32_t FitWindowScale(CSize buffer, int32_t wanted, CSize bounds);

// Where the buffer lands in the drawable area: each buffer pixel becomes a
// scale x scale block, and dest (half-open) is the whole buffer so shown.
struct CScreenLayout {
    int32_t scale = 1;
    CRect dest;
    friend constexpr bool operator==(const CScreenLayout&, const CScreenLayout&) = default;
};

// The largest whole scale at which the buffer fits the drawable area
// (both sides), at least 1, centred: dest.x0 = floor((drawable.width -
// scale * buffer.width) / 2), likewise y0, so an odd leftover pixel goes to
// the right (bottom) bar. The pixels outside dest are the black bars. When
// the drawable area is smaller than the buffer, the scale is 1 and dest
// starts at a negative offset: the buffer is centred and its edges are cut
// off. Buffer sides below 1 give scale 1 and an empty dest at the centre.
CScreenLayout FitBuffer(CSize drawable, CSize buffer);

// A window point as a buffer pixel.
struct CBufferPoint {
    CPoint pixel;  // always inside the buffer (when it has pixels)
    bool inside;   // false when the point lies outside the shown buffer (on a bar, or off the window)
    friend constexpr bool operator==(const CBufferPoint&, const CBufferPoint&) = default;
};

// The buffer pixel shown under window point p: the point goes to drawable
// pixel floor(p.x * drawable.width / window.width) (likewise y; unchanged
// when a window side is below 1), then to buffer pixel floor((d - dest.x0)
// / scale). A pixel outside the buffer is clamped to its nearest edge
// pixel, and inside is false.
CBufferPoint WindowToBuffer(CPoint p, CSize window, CSize drawable, const CScreenLayout& layout,
                            CSize buffer);
