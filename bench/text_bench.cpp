// Text timings on a 600 x 600 picture: a screen of 2,000 characters in the
// built-in font and in DejaVu Sans Mono at 12 px. Each iteration times, one
// after the other on the same picture:
//   - the text;
//   - 20 fills of the whole picture with FillRect (360,000 pixels each);
//   - the floor: a memset of each row of each glyph's ink box, the
//     smallest rectangle holding the pixels the glyph writes (TextInkBox of
//     the character alone, placed where DrawText puts it), one call per
//     row, as the spans text must write at the least;
//   - for the built-in font in Alpha mode, where SDL2_gfx was found, its
//     stringRGBA in its own 8 x 8 bitmap font, one byte a character
//     (Latin-1), the same colour blended, through SDL2's software renderer
//     on the same pixels;
//   - for the TrueType font, the peers on the same 25 lines in the same
//     font file and size, opaque colour: SDL2_ttf rendering each line with
//     TTF_RenderUTF8_Blended and SDL_BlitSurface-ing it (nothing cached
//     between frames, as SDL2_ttf is used), the same blits of lines
//     rendered once before the timing (cached), and, where cairo-ft was
//     found, cairo_show_text through a FreeType face of the file (cairo
//     keeps its glyphs cached; default antialiasing and hinting).
// And the TrueType screen's glyph blends alone through each compiled
// coverage kernel (BM_GlyphBlends/<instruction set>), against the same
// floor: the covers are the drawn screen's, each glyph's box blended as
// DrawText does, rows padded to 8 pixels.
// The counters give each part's mean time (name_us) and the ratios
// text_per_fills20, text_per_floor and peer_per_text (above 1: ours is
// faster), all within the same run. Times are the thread's CPU time, so
// that other work on a shared machine does not count.
// Run: build/bench/text_bench

#include "draw/CFont.h"
#include "draw/CView.h"
#include "draw/Raster.h"
#include "draw/Text.h"
#include "draw/detail/BlendRow.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#ifdef LUMORB_BENCH_SDL2_GFX
#include <SDL2_gfxPrimitives.h>
#endif

#ifdef LUMORB_BENCH_CAIRO_FT
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#endif

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSide = 600;
constexpr int kFills = 20;
constexpr int kLines = 25;
const char* const kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr CColor kTrueTypeColor{0xFFFFE080u};

// 25 lines of 80 characters: letters, digits, punctuation and some
// Latin-1, '\n' not counted.
std::vector<std::string> ScreenLines()
{
    const std::string alphabet =
        "The quick brown fox jumps over the lazy dog. 0123456789 (ABC) [xyz] {!?} #$%&*+-/"
        "\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\xC3\x87\xC3\x91\xC3\x9F";
    std::vector<std::string> lines;
    size_t at = 0;
    for (int line = 0; line < kLines; ++line) {
        std::string text;
        for (int i = 0; i < 80; ++i) {
            // One character, one or two bytes.
            const size_t n = static_cast<unsigned char>(alphabet[at]) >= 0xC0 ? 2 : 1;
            text.append(alphabet, at, n);
            at = (at + n) % alphabet.size();
        }
        lines.push_back(text);
    }
    return lines;
}

std::string Screen()
{
    std::string text;
    for (const std::string& line : ScreenLines()) text += line + '\n';
    return text;
}

// The characters of a line of UTF-8 (one or two bytes each), one string each.
std::vector<std::string> Characters(const std::string& line)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < line.size();) {
        const size_t n = static_cast<unsigned char>(line[i]) >= 0xC0 ? 2 : 1;
        out.push_back(line.substr(i, n));
        i += n;
    }
    return out;
}

struct Picture {
    std::vector<CColor> pixels = std::vector<CColor>(size_t(kSide) * kSide);
    CView view{pixels.data(), kSide, kSide};
};

// The rows of glyph ink boxes: where each starts and how many bytes.
struct Span {
    void* at;
    size_t bytes;
};

void AddBox(std::vector<Span>& spans, Picture& p, int64_t x, int64_t y, const CRect& ink)
{
    const CRect box = Intersect({int32_t(x + ink.x0), int32_t(y + ink.y0), int32_t(x + ink.x1), int32_t(y + ink.y1)},
                                p.view.Bounds());
    for (int32_t row = box.y0; row < box.y1; ++row)
        spans.push_back({p.pixels.data() + size_t(row) * kSide + size_t(box.x0), size_t(box.x1 - box.x0) * 4});
}

void Floor(const std::vector<Span>& spans)
{
    for (const Span& s : spans) std::memset(s.at, 0x5A, s.bytes);
}

void Fills(Picture& p)
{
    for (int i = 0; i < kFills; ++i) FillRect(p.view, 0, 0, kSide, kSide, CColor(uint32_t(0xFF000000u | i)));
}

// The calling thread's CPU time in microseconds.
double CpuMicroseconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Part {
    std::string name;
    std::function<void()> run;
};

// Times the parts one after the other in each iteration, parts[0] being
// our text; reports each part's mean time and the ratios.
void Interleaved(benchmark::State& state, Picture& p, const std::vector<Part>& parts)
{
    std::vector<double> total(parts.size());
    for (auto _ : state)
        for (size_t i = 0; i < parts.size(); ++i) {
            const double t0 = CpuMicroseconds();
            parts[i].run();
            benchmark::DoNotOptimize(p.pixels.data());
            benchmark::ClobberMemory();
            total[i] += CpuMicroseconds() - t0;
        }
    const double n = double(state.iterations());
    for (size_t i = 0; i < parts.size(); ++i) state.counters[parts[i].name + "_us"] = total[i] / n;
    state.counters["text_per_fills20"] = total[0] / total[1];
    state.counters["text_per_floor"] = total[0] / total[2];
    for (size_t i = 3; i < parts.size(); ++i) state.counters[parts[i].name + "_per_text"] = total[i] / total[0];
}

void BM_BuiltInText(benchmark::State& state)
{
    const std::string text = Screen();
    const auto mode = BlendMode(state.range(0));
    Picture p;
    std::vector<Span> spans;
    int64_t y = 0;
    for (const std::string& line : ScreenLines()) {
        int64_t x = 0;
        for (const std::string& c : Characters(line)) {
            AddBox(spans, p, x, y, TextInkBox(c));
            x += kFontCellWidth;
        }
        y += kFontCellHeight;
    }
    const CColor color(0xC0FFE080u);
    std::vector<Part> parts{{"text", [&] { DrawText(p.view, 0, 0, text, color, 1, mode); }},
                            {"fills20", [&] { Fills(p); }},
                            {"floor", [&] { Floor(spans); }}};
#ifdef LUMORB_BENCH_SDL2_GFX
    std::vector<std::string> latin1;
    for (const std::string& line : ScreenLines()) {
        std::string l;
        for (const std::string& c : Characters(line))
            l += c.size() == 1 ? c[0] : char((c[0] & 0x1F) << 6 | (c[1] & 0x3F));
        latin1.push_back(l);
    }
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), kSide, kSide, 32, kSide * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target != nullptr ? SDL_CreateSoftwareRenderer(target) : nullptr;
    if (renderer != nullptr && mode == BlendMode::Alpha)
        parts.push_back({"sdl2_gfx", [&] {
                             for (int i = 0; i < kLines; ++i)
                                 stringRGBA(renderer, 0, Sint16(i * 12), latin1[size_t(i)].c_str(), color.R(),
                                            color.G(), color.B(), color.A());
                         }});
#endif
    Interleaved(state, p, parts);
#ifdef LUMORB_BENCH_SDL2_GFX
    // SDL2_gfx keeps its characters' textures in a cache of its own for
    // one renderer: emptied while they are still valid, so that the next
    // run's renderer gets its own.
    gfxPrimitivesSetFont(nullptr, 0, 0);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
#endif
}

void BM_TrueTypeText(benchmark::State& state)
{
    const std::string text = Screen();
    const std::vector<std::string> lines = ScreenLines();
    CFont font;
    std::string error;
    if (!font.Load(kMono, 12, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Picture p;
    DrawText(p.view, font, 0, 0, text, kTrueTypeColor);  // every glyph rendered once, as after the first frame

    std::vector<Span> spans;
    int64_t y = 0;
    for (const std::string& line : lines) {
        int64_t x = 0;
        for (const std::string& c : Characters(line)) {
            AddBox(spans, p, x, y, TextInkBox(font, c));
            x += TextSize(font, c).width;  // no kerning in a monospaced font
        }
        y += font.LineSkip();
    }
    std::vector<Part> parts{{"text", [&] { DrawText(p.view, font, 0, 0, text, kTrueTypeColor); }},
                            {"fills20", [&] { Fills(p); }},
                            {"floor", [&] { Floor(spans); }}};

    // SDL2_ttf: the same file at the same size, onto the same pixels.
    if (TTF_Init() != 0) {
        state.SkipWithError(TTF_GetError());
        return;
    }
    TTF_Font* ttf = TTF_OpenFont(kMono, 12);
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), kSide, kSide, 32, kSide * 4, SDL_PIXELFORMAT_ARGB8888);
    const SDL_Color ink{kTrueTypeColor.R(), kTrueTypeColor.G(), kTrueTypeColor.B(), kTrueTypeColor.A()};
    std::vector<SDL_Surface*> rendered;
    if (ttf != nullptr && target != nullptr) {
        const int skip = TTF_FontLineSkip(ttf);
        for (const std::string& line : lines) rendered.push_back(TTF_RenderUTF8_Blended(ttf, line.c_str(), ink));
        parts.push_back({"sdl_ttf", [&, skip] {
                             for (int i = 0; i < kLines; ++i) {
                                 SDL_Surface* s = TTF_RenderUTF8_Blended(ttf, lines[size_t(i)].c_str(), ink);
                                 SDL_Rect at{0, i * skip, 0, 0};
                                 SDL_BlitSurface(s, nullptr, target, &at);
                                 SDL_FreeSurface(s);
                             }
                         }});
        parts.push_back({"sdl_ttf_cached", [&, skip] {
                             for (int i = 0; i < kLines; ++i) {
                                 SDL_Rect at{0, i * skip, 0, 0};
                                 SDL_BlitSurface(rendered[size_t(i)], nullptr, target, &at);
                             }
                         }});
    }

#ifdef LUMORB_BENCH_CAIRO_FT
    // cairo through FreeType on the same file, 12 pixels to the em.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(p.pixels.data()), CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_font_face_t* cairoFace = nullptr;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kMono, 0, &face) == 0) {
        cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
        cairo_set_font_face(cr, cairoFace);
        cairo_set_font_size(cr, 12);
        cairo_set_source_rgba(cr, kTrueTypeColor.R() / 255.0, kTrueTypeColor.G() / 255.0,
                              kTrueTypeColor.B() / 255.0, 1.0);
        const double ascent = font.Ascent(), skip = font.LineSkip();
        parts.push_back({"cairo", [&, ascent, skip] {
                             for (int i = 0; i < kLines; ++i) {
                                 cairo_move_to(cr, 0, ascent + i * skip);
                                 cairo_show_text(cr, lines[size_t(i)].c_str());
                             }
                             cairo_surface_flush(surface);
                         }});
    }
#endif

    Interleaved(state, p, parts);

#ifdef LUMORB_BENCH_CAIRO_FT
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    if (cairoFace != nullptr) cairo_font_face_destroy(cairoFace);
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
#endif
    for (SDL_Surface* s : rendered) SDL_FreeSurface(s);
    SDL_FreeSurface(target);
    if (ttf != nullptr) TTF_CloseFont(ttf);
    TTF_Quit();
}

// The TrueType screen's glyph boxes with their covers, rows 8 bytes apart.
struct GlyphBox {
    CRect box;
    std::vector<uint8_t> cover;
};

void BM_GlyphBlends(benchmark::State& state, CBlendRowKernel kernel)
{
    const std::vector<std::string> lines = ScreenLines();
    CFont font;
    std::string error;
    if (!font.Load(kMono, 12, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    // White on transparent black: each pixel's alpha is its cover.
    Picture p;
    std::fill(p.pixels.begin(), p.pixels.end(), CColor(0u));
    DrawText(p.view, font, 0, 0, Screen(), CColor(0xFFFFFFFFu));
    std::vector<GlyphBox> boxes;
    std::vector<Span> spans;
    int64_t y = 0;
    for (const std::string& line : lines) {
        int64_t x = 0;
        for (const std::string& c : Characters(line)) {
            const CRect ink = TextInkBox(font, c);
            const CRect box = Intersect(
                {int32_t(x + ink.x0), int32_t(y + ink.y0), int32_t(x + ink.x1), int32_t(y + ink.y1)},
                {0, 0, kSide - 8, kSide});
            x += TextSize(font, c).width;
            if (box.Empty()) continue;
            GlyphBox g{box, std::vector<uint8_t>(size_t(box.y1 - box.y0) * 8)};
            for (int32_t r = box.y0; r < box.y1; ++r)
                for (int32_t col = box.x0; col < box.x1; ++col)
                    g.cover[size_t(r - box.y0) * 8 + size_t(col - box.x0)] =
                        p.pixels[size_t(r) * kSide + size_t(col)].A();
            boxes.push_back(std::move(g));
            AddBox(spans, p, 0, 0, box);
        }
        y += font.LineSkip();
    }
    Interleaved(state, p,
                {{"text",
                  [&] {
                      for (const GlyphBox& g : boxes)
                          kernel.blendCoverage(p.pixels.data() + size_t(g.box.y0) * kSide + size_t(g.box.x0), kSide,
                                               g.cover.data(), 8, 8, g.box.y1 - g.box.y0, kTrueTypeColor);
                  }},
                 {"fills20", [&] { Fills(p); }},
                 {"floor", [&] { Floor(spans); }}});
}

// The first frame: a fresh font renders every glyph it meets.
void BM_TrueTypeFirstDraw(benchmark::State& state)
{
    const std::string text = Screen();
    Picture p;
    for (auto _ : state) {
        state.PauseTiming();
        CFont font;
        std::string error;
        const bool ok = font.Load(kMono, 12, error);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError(error.c_str());
            break;
        }
        DrawText(p.view, font, 0, 0, text, kTrueTypeColor);
        benchmark::DoNotOptimize(p.pixels.data());
        state.PauseTiming();
        font = CFont();
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_BuiltInText)->ArgName("mode")->Arg(int(BlendMode::Replace))->Arg(int(BlendMode::Alpha));
BENCHMARK(BM_TrueTypeText);
BENCHMARK(BM_TrueTypeFirstDraw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    for (const CBlendRowKernel& kernel : BlendRowKernels())
        benchmark::RegisterBenchmark((std::string("BM_GlyphBlends/") + kernel.name).c_str(), BM_GlyphBlends, kernel);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
