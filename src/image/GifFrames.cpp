/*
 * Turns a GIF held in memory into full-canvas pictures. DecodeGif has giflib read the bytes
 * through Read, then plays the frames in order over one canvas: it undoes the frame before as that
 * one's disposal asked, draws the new one's opaque pixels, and copies the whole canvas out. Each
 * step depends on the canvas the last one left, so frames cannot be skipped or reordered.
 */
#include "image/detail/GifFrames.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// giflib's reader on the bytes in memory.
struct Source {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

int Read(GifFileType* gif, GifByteType* out, int wanted)
{
    // The count is cut to what remains, so at stays within size and the subtraction cannot wrap;
    // at the end of the data this returns 0, which giflib takes as a failed read.
    auto* source = static_cast<Source*>(gif->UserData);
    const size_t n = std::min(size_t(wanted > 0 ? wanted : 0), source->size - source->at);
    std::memcpy(out, source->data + source->at, n);
    source->at += n;
    return int(n);
}

struct GifClose {
    void operator()(GifFileType* gif) const
    {
        int ignored = 0;
        DGifCloseFile(gif, &ignored);
    }
};

std::string GifCause(int code)
{
    const char* text = GifErrorString(code);
    return std::string("corrupt GIF: ") + (text != nullptr ? text : "giflib error " + std::to_string(code));
}

}  // namespace

// On failure cause is set and frames keeps its old contents, since the pictures gather in out
// until all have succeeded.
bool DecodeGif(const uint8_t* data, size_t size, bool allFrames, std::vector<CImageFrame>& frames,
               std::string& cause)
{
    // Declared before gif, which keeps a pointer to it in UserData and must be closed first.
    Source source{data, size};
    int code = 0;
    const std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&source, Read, &code));
    if (!gif) return cause = GifCause(code), false;
    // This decodes all the images, even when only the first is wanted, so damage in a later frame
    // can fail a still load too.
    if (DGifSlurp(gif.get()) != GIF_OK) return cause = GifCause(gif->Error), false;
    if (gif->ImageCount < 1) return cause = "corrupt GIF: no image", false;

    const int32_t width = gif->SWidth, height = gif->SHeight;
    const size_t pixels = size_t(width) * size_t(height);
    // Nothing drawn yet: transparent black.
    std::vector<CColor> canvas(pixels, CColor(0u)), saved;
    std::vector<CImageFrame> out;
    const int count = allFrames ? gif->ImageCount : 1;
    int lastDisposal = DISPOSAL_UNSPECIFIED;
    int lastLeft = 0, lastTop = 0, lastRight = 0, lastBottom = 0;
    for (int i = 0; i < count; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& desc = image.ImageDesc;
        // These values hold for a frame without a graphics control extension; NO_TRANSPARENT_COLOR
        // is negative, so no pixel index equals it.
        GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        DGifSavedExtensionToGCB(gif.get(), i, &control);
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (map == nullptr || image.RasterBits == nullptr) return cause = "corrupt GIF: a frame without colours", false;

        // What the frame before asked for once shown.
        if (lastDisposal == DISPOSE_BACKGROUND) {
            // The rectangle is the clipped one, so the fill stays on the canvas; it clears to
            // transparent black, not to the GIF's background colour.
            for (int y = lastTop; y < lastBottom; ++y)
                std::fill_n(canvas.begin() + std::ptrdiff_t(size_t(y) * size_t(width) + size_t(lastLeft)),
                            lastRight - lastLeft, CColor(0u));
        } else if (lastDisposal == DISPOSE_PREVIOUS) {
            canvas = saved;
        }
        // Saved after the last disposal and before drawing, so that a restore removes this frame
        // alone.
        if (control.DisposalMode == DISPOSE_PREVIOUS) saved = canvas;

        // The palette as CColor, an index past its end opaque black.
        CColor colours[256];
        // All 256 entries are filled, so that any index byte can be looked up without a check.
        for (int c = 0; c < 256; ++c) {
            const GifColorType rgb = c < map->ColorCount ? map->Colors[c] : GifColorType{0, 0, 0};
            colours[c] = CColor(rgb.Red, rgb.Green, rgb.Blue, 255);
        }
        // The frame's rectangle clipped to the screen once, then plain rows.
        const int left = std::clamp(desc.Left, 0, width), top = std::clamp(desc.Top, 0, height);
        // On a screen 12 wide, a frame at 5 of width 10 covers columns 5 to 11; one starting past
        // the edge covers none.
        const int right = std::clamp(desc.Left + desc.Width, left, width);
        const int bottom = std::clamp(desc.Top + desc.Height, top, height);
        for (int y = top; y < bottom; ++y) {
            const GifByteType* row = image.RasterBits + size_t(y - desc.Top) * size_t(desc.Width) + (left - desc.Left);
            CColor* to = canvas.data() + size_t(y) * size_t(width);
            for (int x = left; x < right; ++x, ++row)
                if (*row != control.TransparentColor) to[x] = colours[*row];
        }
        lastDisposal = control.DisposalMode;
        lastLeft = left, lastTop = top, lastRight = right, lastBottom = bottom;

        CImageFrame frame;
        frame.image.width = width;
        frame.image.height = height;
        frame.image.pixels = canvas;
        // Hundredths of a second; below 2 shown as 100 ms, as browsers do.
        // A still picture (one frame) has none.
        frame.delayMs = gif->ImageCount == 1 || !allFrames ? 0 : control.DelayTime < 2 ? 100 : control.DelayTime * 10;
        out.push_back(std::move(frame));
    }
    frames = std::move(out);
    return true;
}
