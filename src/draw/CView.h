#pragma once

#include "CColor.h"
#include "CImage.h"

#include <algorithm>
#include <cstdint>

// A pixel position.
struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend constexpr bool operator==(CPoint, CPoint) = default;
};

// A size in pixels.
struct CSize {
    int32_t width = 0;
    int32_t height = 0;
    friend constexpr bool operator==(CSize, CSize) = default;
};

// A rectangle with half-open bounds, as FillRect's: columns x0 <= x < x1,
// rows y0 <= y < y1. Empty when x0 >= x1 or y0 >= y1.
struct CRect {
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;

    constexpr bool Empty() const { return x0 >= x1 || y0 >= y1; }
    constexpr bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};

// The pixels that lie in both; an empty rectangle when they do not meet.
constexpr CRect Intersect(const CRect& a, const CRect& b)
{
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Where drawing goes: width x height pixels row after row with no gap, so
// that pixel (x, y) is pixels[y * width + x], and the clip rectangle, the
// only pixels a drawing function writes. A view does not own its pixels:
// it stays valid while the picture it was made from lives and keeps its
// size. Plain data: every drawing function writes only inside Visible(),
// the clip intersected with the picture, so a clip partly or wholly
// outside the picture is safe, and a view whose fields were set by hand
// with null pixels or a side below 1 is empty, whatever its clip.
struct CView {
    CColor* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    CRect clip;

    // An empty view: nothing is drawn into it.
    constexpr CView() = default;
    // The whole picture, clipped to itself. A null pixels or a side below
    // 1 gives the empty view.
    constexpr CView(CColor* pixels_, int32_t width_, int32_t height_)
    {
        if (pixels_ == nullptr || width_ < 1 || height_ < 1) return;
        pixels = pixels_;
        width = width_;
        height = height_;
        clip = {0, 0, width_, height_};
    }
    // The whole image; an image whose pixels do not number width * height
    // gives the empty view.
    explicit CView(CImage& image)
        : CView(int64_t(image.width) * image.height == int64_t(image.pixels.size()) ? image.pixels.data()
                                                                                      : nullptr,
                image.width, image.height)
    {
    }

    // The whole picture.
    constexpr CRect Bounds() const { return {0, 0, width, height}; }
    // The clip as drawing uses it: clip within the picture; empty when
    // pixels is null (a side below 1 leaves no picture to meet).
    constexpr CRect Visible() const { return pixels == nullptr ? CRect{} : Intersect(clip, Bounds()); }
    // Sets the clip to r within the picture; a rectangle wholly outside it
    // makes the clip empty.
    constexpr void SetClip(const CRect& r) { clip = Intersect(r, Bounds()); }
    constexpr void ResetClip() { clip = Bounds(); }
};
