#include "draw/CFont.h"

#include "draw/detail/BlendRow.h"
#include "draw/detail/Files.h"
#include "draw/detail/Utf8.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kReplacementCharacter = 0xFFFD;

// The widest and highest glyph drawn, in ems (see CFont.h).
constexpr int64_t kGlyphMaxEms = 4;

// Coverage rows are padded with zeros to a multiple of this many bytes, so
// that an unclipped glyph is blended in whole vectors: a cover of 0 leaves
// its pixel as it was.
constexpr int32_t kCoverPad = 8;

// One glyph as DrawText uses it: its coverage cropped to the ink,
// width x height bytes in rows stride bytes apart (the padding zero),
// placed at (left, top) from the pen position and the line's top; and how
// far it moves the pen.
struct Glyph {
    int32_t left = 0, top = 0, width = 0, height = 0, stride = 0;
    int32_t advance = 0;
    // Whether SDL2_ttf could load it; kerning is asked for loaded glyphs
    // only, since its answer -1 stands for an error as well.
    bool loaded = false;
    std::vector<uint8_t> coverage;
};

uint32_t BigEndian32(const std::vector<uint8_t>& b, uint64_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// Whether the table directory at offset at, and every table it lists, lie
// within the file.
bool DirectoryFits(const std::vector<uint8_t>& b, uint64_t at)
{
    if (at + 12 > b.size()) return false;
    const uint64_t tables = BigEndian32(b, at + 4) >> 16;
    if (at + 12 + 16 * tables > b.size()) return false;
    for (uint64_t i = 0; i < tables; ++i) {
        const uint64_t record = at + 12 + 16 * i;
        if (uint64_t(BigEndian32(b, record + 8)) + BigEndian32(b, record + 12) > b.size()) return false;
    }
    return true;
}

// For a TrueType or OpenType file or collection: whether all its tables
// lie within the file. FreeType reads most tables only when it needs them,
// so a file cut short in its last tables would open and fail later; this
// finds it at once. Other formats FreeType reads pass unchecked.
bool SfntComplete(const std::vector<uint8_t>& b)
{
    if (b.size() < 4) return true;
    const uint32_t tag = BigEndian32(b, 0);
    if (tag == 0x00010000u || tag == 0x4F54544Fu /* OTTO */ || tag == 0x74727565u /* true */)
        return DirectoryFits(b, 0);
    if (tag != 0x74746366u /* ttcf */) return true;
    if (b.size() < 12) return false;
    const uint64_t fonts = BigEndian32(b, 8);
    if (12 + 4 * fonts > b.size()) return false;
    for (uint64_t i = 0; i < fonts; ++i)
        if (!DirectoryFits(b, BigEndian32(b, 12 + 4 * i))) return false;
    return true;
}

}  // namespace

struct CFont::Impl {
    // The file's bytes: SDL2_ttf reads the font from them while it is open.
    std::vector<uint8_t> bytes;
    TTF_Font* font = nullptr;
    int32_t pixelSize = 0, ascent = 0, lineSkip = 0;
    // Glyphs by glyph index; the glyph of each Latin-1 code point seen so
    // far, missing ones included, in a direct table; beyond Latin-1 the code
    // points seen so far that the font has. All are bounded by the font's
    // glyph count or by 256; missing code points past Latin-1 are looked up
    // each time and share glyph 0.
    std::unordered_map<uint32_t, Glyph> glyphs;
    std::array<const Glyph*, 256> latin1{};
    std::unordered_map<uint32_t, const Glyph*> byCodePoint;
    // Kerning of Latin-1 pairs, previous << 8 | current, kNotKerned until
    // asked (allocated at the first pair); of other pairs, recent ones,
    // (previous << 32 | current) + 1 as key, 0 an empty slot: a
    // direct-mapped cache of fixed size.
    static constexpr int16_t kNotKerned = INT16_MIN;
    std::vector<int16_t> latin1Kerning;
    struct KernSlot {
        uint64_t key = 0;
        int32_t value = 0;
    };
    std::array<KernSlot, 1024> kerning{};

    ~Impl()
    {
        if (font != nullptr) {
            TTF_CloseFont(font);
            TTF_Quit();
        }
    }

    const Glyph& Find(uint32_t cp)
    {
        if (cp < latin1.size()) {
            if (latin1[cp] == nullptr) latin1[cp] = &Load(cp);
            return *latin1[cp];
        }
        if (const auto it = byCodePoint.find(cp); it != byCodePoint.end()) return *it->second;
        return Load(cp);
    }

    // The glyph of cp, rendered at its first use.
    const Glyph& Load(uint32_t cp)
    {
        const uint32_t index = uint32_t(TTF_GlyphIsProvided32(font, cp));
        auto [it, fresh] = glyphs.try_emplace(index);
        // Glyph 0, .notdef, is drawn for U+10FFFF, a noncharacter fonts do
        // not map: the missing code point itself may be one SDL2_ttf does
        // not draw as text (U+0000, a byte-order mark).
        if (fresh) Render(index == 0 && TTF_GlyphIsProvided32(font, 0x10FFFF) == 0 ? 0x10FFFF : cp, it->second);
        if (index != 0 && cp >= latin1.size()) byCodePoint.emplace(cp, &it->second);
        return it->second;
    }

    // The kerning between the previous character and cp, given their glyphs.
    int32_t Kerning(uint32_t previous, const Glyph& previousGlyph, uint32_t cp, const Glyph& glyph)
    {
        if (!previousGlyph.loaded || !glyph.loaded) return 0;
        if ((previous | cp) < 256) {
            if (latin1Kerning.empty()) latin1Kerning.assign(size_t(1) << 16, kNotKerned);
            int16_t& k = latin1Kerning[previous << 8 | cp];
            if (k != kNotKerned) return k;
            const int32_t value = TTF_GetFontKerningSizeGlyphs32(font, previous, cp);
            // A value outside int16_t (not met in real fonts) is asked for each time.
            if (value > kNotKerned && value <= INT16_MAX) k = int16_t(value);
            return value;
        }
        const uint64_t key = (uint64_t(previous) << 32 | cp) + 1;
        KernSlot& slot = kerning[(key * 0x9E3779B97F4A7C15u) >> 54];
        if (slot.key != key) {
            slot.key = key;
            slot.value = TTF_GetFontKerningSizeGlyphs32(font, previous, cp);
        }
        return slot.value;
    }

    // Calls ink(glyph, gx, gy) for each character of utf8 in order, with the
    // top-left corner (gx, gy) of the glyph's cropped ink when the text's
    // first line has its top-left corner at (x, y): pens advance by the
    // advances and kerning, '\n' starts a line lineSkip lower.
    template <class Ink>
    void Walk(std::string_view utf8, int64_t x, int64_t y, Ink&& ink)
    {
        int64_t penX = x, lineTop = y;
        uint32_t previous = 0;
        const Glyph* previousGlyph = nullptr;
        for (size_t pos = 0; pos < utf8.size();) {
            uint32_t cp = DecodeUtf8(utf8, pos);
            if (cp == '\n') {
                penX = x;
                lineTop += lineSkip;
                previousGlyph = nullptr;
                continue;
            }
            if (cp == kUtf8Malformed) cp = kReplacementCharacter;
            const Glyph& g = Find(cp);
            if (previousGlyph != nullptr) penX += Kerning(previous, *previousGlyph, cp, g);
            previous = cp;
            previousGlyph = &g;
            ink(g, penX + g.left, lineTop + g.top);
            penX += g.advance;
        }
    }

    // SDL2_ttf renders one glyph as a line of text: white, alpha the
    // coverage, on a surface whose left column is the pen position or the
    // ink's left edge if that lies further left, and whose top row is the
    // line's top or the ink's top if that lies higher. A glyph it cannot
    // render (zero width) is kept empty with its advance.
    void Render(uint32_t cp, Glyph& g)
    {
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        if (TTF_GlyphMetrics32(font, cp, &minX, &maxX, &minY, &maxY, &advance) != 0) return;
        g.advance = advance;
        g.loaded = true;
        // SDL2_ttf renders into a surface of the glyph's size, which a
        // damaged font can make gigabytes.
        const int64_t most = kGlyphMaxEms * pixelSize;
        if (int64_t(maxX) - minX > most || int64_t(maxY) - minY > most) return;
        SDL_Surface* s = TTF_RenderGlyph32_Blended(font, cp, SDL_Color{255, 255, 255, 255});
        if (s == nullptr) return;
        if (s->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(s)) {
            SDL_FreeSurface(s);
            return;
        }
        const int32_t originX = std::min(0, minX), originY = std::min(0, ascent - maxY);
        // The ink's bounds on the surface.
        int32_t x0 = s->w, y0 = s->h, x1 = 0, y1 = 0;
        const auto alphaAt = [s](int32_t x, int32_t y) {
            const auto* row = static_cast<const uint8_t*>(s->pixels) + ptrdiff_t(y) * s->pitch;
            return uint8_t(reinterpret_cast<const uint32_t*>(row)[x] >> 24);
        };
        for (int32_t y = 0; y < s->h; ++y)
            for (int32_t x = 0; x < s->w; ++x)
                if (alphaAt(x, y) != 0) {
                    x0 = std::min(x0, x), x1 = std::max(x1, x + 1);
                    y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
                }
        if (x0 < x1) {
            g.left = originX + x0;
            g.top = originY + y0;
            g.width = x1 - x0;
            g.height = y1 - y0;
            g.stride = (g.width + kCoverPad - 1) / kCoverPad * kCoverPad;
            g.coverage.assign(size_t(g.stride) * size_t(g.height), 0);
            for (int32_t y = 0; y < g.height; ++y)
                for (int32_t x = 0; x < g.width; ++x)
                    g.coverage[size_t(y) * size_t(g.stride) + size_t(x)] = alphaAt(x0 + x, y0 + y);
        }
        SDL_FreeSurface(s);
    }
};

CFont::CFont() = default;
CFont::~CFont() = default;
CFont::CFont(CFont&& other) noexcept = default;
CFont& CFont::operator=(CFont&& other) noexcept = default;

int32_t CFont::LineSkip() const { return impl_ ? impl_->lineSkip : 0; }
int32_t CFont::Ascent() const { return impl_ ? impl_->ascent : 0; }

bool CFont::Load(const char* path, int32_t pixelSize, std::string& error)
{
    if (pixelSize < 1 || pixelSize > kFontMaxPixelSize)
        return Fail(error, path, "pixel size " + std::to_string(pixelSize) + " is outside 1.." +
                                     std::to_string(kFontMaxPixelSize));
    auto impl = std::make_unique<Impl>();
    if (!ReadWholeFile(path, "a font file", kFontMaxFileBytes, impl->bytes, error)) return false;
    if (!SfntComplete(impl->bytes)) return Fail(error, path, "truncated: the font's tables run past the end of the file");
    if (TTF_Init() != 0) return Fail(error, path, std::string("cannot start SDL2_ttf: ") + TTF_GetError());
    SDL_RWops* stream = SDL_RWFromConstMem(impl->bytes.data(), int(impl->bytes.size()));
    // With freesrc 1, SDL2_ttf closes the stream also when it fails.
    impl->font = stream != nullptr ? TTF_OpenFontRW(stream, 1, pixelSize) : nullptr;
    if (impl->font == nullptr) {
        const std::string why = TTF_GetError();
        TTF_Quit();
        return Fail(error, path, "not a font SDL2_ttf can read (" + why + ")");
    }
    impl->pixelSize = pixelSize;
    impl->ascent = TTF_FontAscent(impl->font);
    impl->lineSkip = TTF_FontLineSkip(impl->font);
    impl_ = std::move(impl);
    return true;
}

void DrawText(const CView& view, CFont& font, int32_t x, int32_t y, std::string_view utf8, CColor color)
{
    const CRect vis = view.Visible();
    if (!font.impl_ || vis.Empty() || color.A() == 0) return;
    const auto blend = BlendRowKernels().front().blendCoverage;
    font.impl_->Walk(utf8, x, y, [&](const Glyph& g, int64_t gx, int64_t gy) {
        // The glyph's ink clipped to vis, in glyph coordinates; where its
        // padded rows lie within vis as well, they are blended whole.
        const int64_t cx0 = std::max<int64_t>(0, vis.x0 - gx);
        int64_t cx1 = std::min<int64_t>(g.width, vis.x1 - gx);
        const int64_t cy0 = std::max<int64_t>(0, vis.y0 - gy), cy1 = std::min<int64_t>(g.height, vis.y1 - gy);
        if (cx0 >= cx1 || cy0 >= cy1) return;
        if (cx0 == 0 && g.stride <= vis.x1 - gx) cx1 = g.stride;
        blend(view.pixels + (gy + cy0) * view.width + gx + cx0, view.width, g.coverage.data() + cy0 * g.stride + cx0,
              g.stride, int32_t(cx1 - cx0), int32_t(cy1 - cy0), color);
    });
}

CSize TextSize(CFont& font, std::string_view utf8)
{
    if (!font.impl_ || utf8.empty()) return {};
    CFont::Impl& f = *font.impl_;
    int64_t lines = 1, width = 0, widest = 0;
    uint32_t previous = 0;
    const Glyph* previousGlyph = nullptr;
    for (size_t pos = 0; pos < utf8.size();) {
        uint32_t cp = DecodeUtf8(utf8, pos);
        if (cp == '\n') {
            widest = std::max(widest, width);
            ++lines;
            width = 0;
            previousGlyph = nullptr;
            continue;
        }
        if (cp == kUtf8Malformed) cp = kReplacementCharacter;
        const Glyph& g = f.Find(cp);
        if (previousGlyph != nullptr) width += f.Kerning(previous, *previousGlyph, cp, g);
        width += g.advance;
        previous = cp;
        previousGlyph = &g;
    }
    widest = std::max(widest, width);
    return {int32_t(std::min<int64_t>(widest, INT32_MAX)), int32_t(std::min<int64_t>(lines * f.lineSkip, INT32_MAX))};
}

CRect TextInkBox(CFont& font, std::string_view utf8)
{
    if (!font.impl_) return {};
    int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
    font.impl_->Walk(utf8, 0, 0, [&](const Glyph& g, int64_t gx, int64_t gy) {
        if (g.width == 0) return;
        x0 = std::min(x0, gx), x1 = std::max(x1, gx + g.width);
        y0 = std::min(y0, gy), y1 = std::max(y1, gy + g.height);
    });
    if (x0 >= x1) return {};
    const auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return {clamp(x0), clamp(y0), clamp(x1), clamp(y1)};
}
