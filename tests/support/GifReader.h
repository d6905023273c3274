/*
 * Decodes the whole file in one go, then paints its images in order onto a single canvas that
 * lasts across the loop, and stores a copy of it after each image. Check error before the frames,
 * which may hold those finished before a failure.
 */
#pragma once

// Reads an animated GIF back with giflib's own decoder (DGifSlurp), for
// the recorder's tests: each frame composed on the whole screen as RGB
// (0x00RRGGBB), with its delay in hundredths of a second.

#include <gif_lib.h>

#include <cstdint>
#include <string>
#include <vector>

struct GifFrame {
    std::vector<uint32_t> rgb;
    // Stays -1 when the image has no graphics control block, which tells that apart from a stored
    // delay of 0.
    int delay = -1;
};

struct GifContents {
    int width = 0, height = 0;
    std::vector<GifFrame> frames;
    std::string error;  // set when the file did not decode
};

inline GifContents ReadGif(const std::string& path)
{
    GifContents out;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    if (gif == nullptr) {
        out.error = std::string("open: ") + GifErrorString(code);
        return out;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        // The error is read before the close, which frees gif.
        out.error = std::string("slurp: ") + GifErrorString(gif->Error);
        DGifCloseFile(gif, &code);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    std::vector<uint32_t> canvas(size_t(out.width) * size_t(out.height), 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& d = image.ImageDesc;
        // An image's own colour table takes precedence over the screen's shared one.
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        if (map == nullptr) {
            out.error = "frame " + std::to_string(i) + " has no colour table";
            break;
        }
        for (int y = 0; y < d.Height; ++y)
            for (int x = 0; x < d.Width; ++x) {
                const GifByteType index = image.RasterBits[y * d.Width + x];
                if (index >= map->ColorCount) {
                    out.error = "index outside the colour table";
                    break;
                }
                const GifColorType c = map->Colors[index];
                // Raster rows are d.Width long, canvas rows out.width: on a screen 10 wide, x 1, y
                // 0 of an image at Left 2, Top 3 lands at 3 * 10 + 3 = 33.
                canvas[size_t(d.Top + y) * size_t(out.width) + size_t(d.Left + x)] =
                    uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
            }
        GifFrame frame;
        frame.rgb = canvas;
        GraphicsControlBlock control;
        if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) frame.delay = control.DelayTime;
        out.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &code);
    return out;
}
