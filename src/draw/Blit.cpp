#include "draw/Blit.h"

#include "draw/detail/BlendRow.h"
#include "draw/detail/PutRow.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void PutRow(CColor* dst, const CColor* src, int32_t count, BlendMode mode)
{
    switch (mode) {
    case BlendMode::Replace: std::memcpy(static_cast<void*>(dst), src, size_t(count) * sizeof(CColor)); return;
    case BlendMode::Mask:
        // Each pixel is chosen with a bit mask, all ones where the source's
        // alpha is not 0, rather than by a branch, so that the loop
        // vectorises; a pixel kept gets the value it held.
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t s = src[i].packed, keep = 0u - uint32_t(s >= 0x01000000u);
            dst[i].packed = (s & keep) | (dst[i].packed & ~keep);
        }
        return;
    case BlendMode::Alpha: BlendRow(dst, src, count); return;
    }
}

CRect BlitSource(const CImage& image, const CRect& asked)
{
    if (image.width < 1 || image.height < 1 ||
        int64_t(image.width) * image.height != int64_t(image.pixels.size()))
        return {};
    return Intersect(asked, {0, 0, image.width, image.height});
}

void Blit(const CView& view, const CImage& image, int32_t x, int32_t y, const CBlitOptions& options)
{
    const CRect source = BlitSource(image, options.source);
    const CRect clip = view.Visible();
    if (source.Empty() || clip.Empty()) return;

    // The columns i and rows j of the drawn part that land inside the clip.
    const int64_t w = int64_t(source.x1) - source.x0, h = int64_t(source.y1) - source.y0;
    const int64_t iBegin = std::max<int64_t>(0, int64_t(clip.x0) - x);
    const int64_t iEnd = std::min<int64_t>(w, int64_t(clip.x1) - x);
    const int64_t jBegin = std::max<int64_t>(0, int64_t(clip.y0) - y);
    const int64_t jEnd = std::min<int64_t>(h, int64_t(clip.y1) - y);
    if (iBegin >= iEnd || jBegin >= jEnd) return;
    const int32_t count = int32_t(iEnd - iBegin);

    // Alpha's row blend resolved once for all rows.
    const auto blendRow = BlendRowKernels().front().blendRow;
    const auto put = [&](CColor* dst, const CColor* src, int32_t n) {
        if (options.mode == BlendMode::Alpha) {
            blendRow(dst, src, n);
        } else {
            PutRow(dst, src, n, options.mode);
        }
    };
    const bool tinted = options.tint != CColor{255, 255, 255, 255};
    const ptrdiff_t step = options.flipX ? -1 : 1;
    // Column of the image under i = iBegin.
    const int64_t u0 = options.flipX ? source.x1 - 1 - iBegin : source.x0 + iBegin;
    for (int64_t j = jBegin; j < jEnd; ++j) {
        const int64_t v = options.flipY ? source.y1 - 1 - j : source.y0 + j;
        const CColor* from = image.pixels.data() + v * image.width + u0;
        CColor* to = view.pixels + (y + j) * view.width + (x + iBegin);
        if (!tinted && !options.flipX) {
            put(to, from, count);
            continue;
        }
        // Mirrored or tinted rows go through a small buffer in pieces, so
        // that the put loops always read forwards, untinted.
        constexpr int32_t kPiece = 256;
        CColor piece[kPiece];
        for (int32_t done = 0; done < count; done += kPiece) {
            const int32_t n = std::min(kPiece, count - done);
            const CColor* p = from + step * done;
            if (tinted) {
                for (int32_t i = 0; i < n; ++i) piece[i] = Modulate(p[step * i], options.tint);
            } else {
                for (int32_t i = 0; i < n; ++i) piece[i] = p[step * i];
            }
            put(to + done, piece, n);
        }
    }
}
