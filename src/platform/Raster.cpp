/*
 * Draws on the global screen's buffer, or copies it, through a view taken afresh in each call, so
 * no view is kept past CScreen::Destroy.
 */
#include "platform/Raster.h"

#include "platform/CScreen.h"

#include <vector>

void DrawRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color)
{
    DrawRect(screen.View(), x0, y0, x1, y1, color);
}

void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color)
{
    FillRect(screen.View(), x0, y0, x1, y1, color);
}

void DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, CColor color)
{
    DrawLine(screen.View(), x0, y0, x1, y1, color);
}

void Blit(const CImage& image, int32_t x, int32_t y)
{
    Blit(screen.View(), image, x, y);
}

CImage CaptureScreen()
{
    const CView view = screen.View();
    if (view.pixels == nullptr) return CImage{};
    // Rows have no gap, so one range takes them all: 4 x 3 pixels end at view.pixels + 12.
    return CImage{view.width, view.height,
                  std::vector<CColor>(view.pixels, view.pixels + size_t(view.width) * size_t(view.height))};
}
