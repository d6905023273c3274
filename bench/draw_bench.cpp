// Drawing into a 600 x 600 picture: full-picture fills and blits by blend
// mode, beside memset and memcpy of the same bytes, which set the pace
// (scripts/bench.sh turns the medians into ratios). Then translucent fills
// and blits of the sizes a frame holds (fills of 256 x 256, 640 x 480 and
// 7 x 480, rows shorter than a vector; 32 x 32 and 256 x 256 sprites) into
// a 640 x 480 picture, each beside memset or memcpy of its own rows, and
// the same rows through each compiled row blend (on x86-64 avx512, avx2,
// sse2 and the portable version). Where their development files were
// found, the same fills and blits through pixman (OVER), cairo (OVER,
// antialiasing off) and SDL2's surfaces (SDL_BlitSurface with
// SDL_BLENDMODE_BLEND; SDL_FillRect, which does not blend, for the opaque
// fill), the premultiplied libraries' inputs premultiplied outside the
// timing; before the timing each peer's pixels are compared with ours and
// the differences printed.

#include "draw/Blit.h"
#include "draw/Raster.h"
#include "draw/detail/BlendRow.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef LUMORB_BENCH_PIXMAN
#include <pixman.h>
#endif
#ifdef LUMORB_BENCH_CAIRO
#include <cairo.h>
#endif
#ifdef LUMORB_BENCH_SDL2
#include <SDL.h>
#endif

namespace {

constexpr int32_t kSide = 600;
// Widened to size_t before multiplying. It comes to 360000 pixels, which at four bytes each makes
// the 1440000 bytes that the memset and memcpy floors touch.
constexpr size_t kPixels = size_t(kSide) * kSide;

// The target picture, every pixel different.
CImage& Target()
{
    // Built on the first call and then shared by the full-picture benchmarks. Nothing resets it,
    // so each one starts from the pixels the previous one left, while the fixed seed makes the
    // initial picture the same in every run.
    static CImage target = [] {
        CImage image{kSide, kSide, std::vector<CColor>(kPixels)};
        std::mt19937 rng(1);
        for (CColor& c : image.pixels) c = CColor(rng());
        return image;
    }();
    return target;
}

// A picture of random colours; alpha random too unless opaque.
CImage RandomImage(bool opaque)
{
    CImage image{kSide, kSide, std::vector<CColor>(kPixels)};
    std::mt19937 rng(2);
    // The top byte of the packed value is alpha, so setting those bits gives alpha 255 and leaves
    // the random red, green and blue as they are.
    for (CColor& c : image.pixels) c = CColor(opaque ? rng() | 0xFF000000u : rng());
    return image;
}

void BM_Memset(benchmark::State& state)
{
    CImage& target = Target();
    for (auto _ : state) {
        // The cast to void* keeps the compiler from warning about raw writes over a class type.
        std::memset(static_cast<void*>(target.pixels.data()), 0x5A, kPixels * sizeof(CColor));
        // Makes the compiler treat the pixels as observed after each iteration. Without it, stores
        // that the next iteration overwrites could be dropped as dead and the loop would time
        // nothing.
        benchmark::ClobberMemory();
    }
}

void BM_Memcpy(benchmark::State& state)
{
    CImage& target = Target();
    // Made before the loop, so generating random pixels is not part of the time. The source has
    // its own buffer, as memcpy requires.
    const CImage source = RandomImage(false);
    for (auto _ : state) {
        std::memcpy(static_cast<void*>(target.pixels.data()), source.pixels.data(), kPixels * sizeof(CColor));
        benchmark::ClobberMemory();
    }
}

void BM_Fill(benchmark::State& state, CColor color, BlendMode mode)
{
    const CView view(Target());
    for (auto _ : state) {
        // Each iteration draws over the result of the last one. With a blending mode the
        // destination is therefore the original random picture only the first time.
        FillRect(view, 0, 0, kSide, kSide, color, mode);
        benchmark::ClobberMemory();
    }
}

void BM_Blit(benchmark::State& state, bool opaque, BlendMode mode)
{
    const CView view(Target());
    // Seeded differently from the target, so source and destination hold unrelated colours when
    // the benchmarks begin.
    const CImage source = RandomImage(opaque);
    CBlitOptions options;
    options.mode = mode;
    for (auto _ : state) {
        Blit(view, source, 0, 0, options);
        benchmark::ClobberMemory();
    }
}

// The 640 x 480 picture the sized cases draw into, every pixel different.
constexpr int32_t kWideW = 640, kWideH = 480;

CImage& Wide()
{
    // Like Target(), one picture built once and kept across benchmarks, here shared by the sized,
    // kernel and peer cases. Pointers into its pixels stay valid for the whole run because the
    // vector is never resized.
    static CImage target = [] {
        CImage image{kWideW, kWideH, std::vector<CColor>(size_t(kWideW) * kWideH)};
        std::mt19937 rng(3);
        for (CColor& c : image.pixels) c = CColor(rng());
        return image;
    }();
    return target;
}

// A w x h picture of random colours and alphas.
CImage RandomSprite(int32_t w, int32_t h)
{
    // The rows are packed with no padding, so row y starts at y * w. Callers that step through the
    // pixels themselves rely on this.
    CImage image{w, h, std::vector<CColor>(size_t(w) * size_t(h))};
    std::mt19937 rng(4);
    for (CColor& c : image.pixels) c = CColor(rng());
    return image;
}

// The floors: memset and memcpy of the w x h rectangle's rows at the
// picture's top left, the bytes the fill or blit of that size writes.
void BM_MemsetRows(benchmark::State& state, int32_t w, int32_t h)
{
    CImage& target = Wide();
    for (auto _ : state) {
        // Goes row by row because the rectangle is narrower than the picture: at w = 256 each row
        // writes 256 pixels and skips the other 384. There is no clipping here, so w must not
        // exceed 640 nor h 480.
        for (int32_t y = 0; y < h; ++y)
            std::memset(static_cast<void*>(target.pixels.data() + size_t(y) * kWideW), 0x5A, size_t(w) * sizeof(CColor));
        benchmark::ClobberMemory();
    }
}

void BM_MemcpyRows(benchmark::State& state, int32_t w, int32_t h)
{
    CImage& target = Wide();
    const CImage source = RandomSprite(w, h);
    for (auto _ : state) {
        // The two sides have different strides. For a 32-pixel sprite, row 2 is read from pixel 64
        // of the source and written at pixel 1280 of the target.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<void*>(target.pixels.data() + size_t(y) * kWideW),
                        source.pixels.data() + size_t(y) * size_t(w), size_t(w) * sizeof(CColor));
        benchmark::ClobberMemory();
    }
}

void BM_FillAlpha(benchmark::State& state, int32_t w, int32_t h)
{
    const CView view(Wide());
    for (auto _ : state) {
        // Alpha is 0x80, that is 128 of 255, so the fill is translucent and the old pixels matter
        // to the result. The kernel and peer alpha fills use the same colour, which keeps their
        // times comparable.
        FillRect(view, 0, 0, w, h, CColor(0x80336699u), BlendMode::Alpha);
        benchmark::ClobberMemory();
    }
}

void BM_BlitAlpha(benchmark::State& state, int32_t w, int32_t h)
{
    const CView view(Wide());
    const CImage source = RandomSprite(w, h);
    CBlitOptions options;
    options.mode = BlendMode::Alpha;
    for (auto _ : state) {
        Blit(view, source, 0, 0, options);
        benchmark::ClobberMemory();
    }
}

// The 256 x 256 fill and blit's rows through one compiled row blend.
void BM_KernelFill(benchmark::State& state, CBlendRowKernel kernel)
{
    // Calls the kernel's row function directly, without FillRect. The gap between this and the 256
    // x 256 FillAlpha case shows what the layers above the kernel cost, provided both use the same
    // kernel.
    CImage& target = Wide();
    for (auto _ : state) {
        for (int32_t y = 0; y < 256; ++y)
            kernel.blendRowColor(target.pixels.data() + size_t(y) * kWideW, 256, CColor(0x80336699u));
        benchmark::ClobberMemory();
    }
}

void BM_KernelBlit(benchmark::State& state, CBlendRowKernel kernel)
{
    CImage& target = Wide();
    // The same size and seed as the 256 x 256 BlitAlpha case, hence identical sprite pixels, and
    // only the path to the row blend differs.
    const CImage source = RandomSprite(256, 256);
    for (auto _ : state) {
        for (int32_t y = 0; y < 256; ++y)
            kernel.blendRow(target.pixels.data() + size_t(y) * kWideW, source.pixels.data() + size_t(y) * 256, 256);
        benchmark::ClobberMemory();
    }
}


// The peers: each draws the same fill or blit into a picture (the 640 x 480
// one in the timing), from the same colour and sprite, premultiplied once
// here for pixman and cairo.
constexpr CColor kFillColour(0x80336699u);

// Scales each colour channel by alpha / 255 and keeps alpha. For 0x80336699 alpha is 128, so red
// 51 becomes 6528 / 255, about 25.6 before rounding. The products reach at most 255 * 255 = 65025,
// far from overflowing 32 bits.
CColor Premultiplied(CColor c)
{
    const uint32_t a = c.A();
    return CColor(uint8_t(DivRound255(c.R() * a)), uint8_t(DivRound255(c.G() * a)), uint8_t(DivRound255(c.B() * a)),
                  uint8_t(a));
}

// Takes the image by value and changes that copy, so the caller's straight-alpha sprite stays
// usable for our own blit.
CImage PremultipliedImage(CImage image)
{
    for (CColor& c : image.pixels) c = Premultiplied(c);
    return image;
}

#ifdef LUMORB_BENCH_PIXMAN
// Wraps two pictures as pixman images without copying their pixels. The target is borrowed and
// must outlive this object; the premultiplied sprite is owned.
class CPixman {
public:
    CPixman(CImage& target, const CImage& sprite) : sprite_(PremultipliedImage(sprite))
    {
        // The stride is in bytes, hence width * 4. Both images point straight into vector storage,
        // so neither vector may be resized while they exist.
        dst_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, target.width, target.height,
                                        reinterpret_cast<uint32_t*>(target.pixels.data()), target.width * 4);
        src_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, sprite_.width, sprite_.height,
                                        reinterpret_cast<uint32_t*>(sprite_.pixels.data()), sprite_.width * 4);
    }
    ~CPixman()
    {
        // The destructor body runs before the members are destroyed, so src_ is released while the
        // sprite_ pixels it points to still exist.
        pixman_image_unref(src_);
        pixman_image_unref(dst_);
    }
    // A copy would release the same two images twice, and its src_ would still point into the
    // first object's sprite.
    CPixman(const CPixman&) = delete;
    CPixman& operator=(const CPixman&) = delete;
    void Fill(CColor colour, int32_t w, int32_t h)
    {
        const CColor p = Premultiplied(colour);
        // pixman takes 16-bit premultiplied channels. Multiplying by 257 spreads 0..255 exactly
        // over 0..65535: 255 gives 65535 and 128 gives 32896.
        const pixman_color_t c{uint16_t(p.R() * 257), uint16_t(p.G() * 257), uint16_t(p.B() * 257),
                               uint16_t(p.A() * 257)};
        const pixman_rectangle16_t r{0, 0, uint16_t(w), uint16_t(h)};
        pixman_image_fill_rectangles(PIXMAN_OP_OVER, dst_, &c, 1, &r);
    }
    void Blit() { pixman_image_composite32(PIXMAN_OP_OVER, src_, nullptr, dst_, 0, 0, 0, 0, 0, 0, sprite_.width, sprite_.height); }

private:
    CImage sprite_;
    pixman_image_t* dst_;
    pixman_image_t* src_;
};
#endif

#ifdef LUMORB_BENCH_CAIRO
// The cairo counterpart of CPixman, with the same Fill and Blit interface that the peer templates
// expect and the same borrowing of the target's memory.
class CCairo {
public:
    CCairo(CImage& target, const CImage& sprite) : sprite_(PremultipliedImage(sprite))
    {
        dst_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(target.pixels.data()),
                                                   CAIRO_FORMAT_ARGB32, target.width, target.height, target.width * 4);
        src_ = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(sprite_.pixels.data()),
                                                   CAIRO_FORMAT_ARGB32, sprite_.width, sprite_.height,
                                                   sprite_.width * 4);
        cr_ = cairo_create(dst_);
        // The rectangles drawn here lie on whole pixels, so edge coverage is not needed and
        // antialiasing would only add work the other peers do not do.
        cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    }
    ~CCairo()
    {
        cairo_destroy(cr_);
        cairo_surface_destroy(src_);
        cairo_surface_destroy(dst_);
    }
    CCairo(const CCairo&) = delete;
    CCairo& operator=(const CCairo&) = delete;
    void Fill(CColor colour, int32_t w, int32_t h)
    {
        // Unlike pixman's colour, this one is passed straight: cairo takes unpremultiplied
        // components from 0 to 1 and does the multiplication itself.
        cairo_set_source_rgba(cr_, colour.R() / 255.0, colour.G() / 255.0, colour.B() / 255.0, colour.A() / 255.0);
        cairo_rectangle(cr_, 0, 0, w, h);
        cairo_fill(cr_);
        // Completes any pending drawing, so that the target's memory holds the result before
        // Compare reads it and the timing includes all the work.
        cairo_surface_flush(dst_);
    }
    void Blit()
    {
        cairo_set_source_surface(cr_, src_, 0, 0);
        // cairo_fill clears the path after drawing, so every call has to add its rectangle again.
        // Here it limits the fill to the sprite's area.
        cairo_rectangle(cr_, 0, 0, sprite_.width, sprite_.height);
        cairo_fill(cr_);
        cairo_surface_flush(dst_);
    }

private:
    CImage sprite_;
    cairo_surface_t* dst_;
    cairo_surface_t* src_;
    cairo_t* cr_;
};
#endif

#ifdef LUMORB_BENCH_SDL2
class CSdlSurfaces {
public:
    // SDL2 blends with straight alpha, so the sprite is copied unchanged instead of premultiplied.
    // The surfaces use the given pixels in place, and freeing them leaves that memory to its
    // owners.
    CSdlSurfaces(CImage& target, const CImage& sprite) : sprite_(sprite)
    {
        dst_ = SDL_CreateRGBSurfaceWithFormatFrom(target.pixels.data(), target.width, target.height, 32,
                                                  target.width * 4, SDL_PIXELFORMAT_ARGB8888);
        src_ = SDL_CreateRGBSurfaceWithFormatFrom(sprite_.pixels.data(), sprite_.width, sprite_.height, 32,
                                                  sprite_.width * 4, SDL_PIXELFORMAT_ARGB8888);
        // The source surface's blend mode decides how a blit combines pixels, so it is set on src_
        // and not on dst_.
        SDL_SetSurfaceBlendMode(src_, SDL_BLENDMODE_BLEND);
    }
    ~CSdlSurfaces()
    {
        SDL_FreeSurface(src_);
        SDL_FreeSurface(dst_);
    }
    CSdlSurfaces(const CSdlSurfaces&) = delete;
    CSdlSurfaces& operator=(const CSdlSurfaces&) = delete;
    // No blending: only for opaque colours.
    void Fill(CColor colour, int32_t w, int32_t h)
    {
        SDL_Rect r{0, 0, w, h};
        // The packed value can be passed as it is because dst_ was created as ARGB8888, the same
        // channel layout.
        SDL_FillRect(dst_, &r, colour.packed);
    }
    void Blit()
    {
        // Rebuilt for every call because SDL_BlitSurface writes the clipped rectangle back into
        // it.
        SDL_Rect r{0, 0, sprite_.width, sprite_.height};
        SDL_BlitSurface(src_, nullptr, dst_, &r);
    }

private:
    CImage sprite_;
    SDL_Surface* dst_;
    SDL_Surface* src_;
};
#endif

template <class Peer>
void BM_PeerFill(benchmark::State& state, int32_t w, int32_t h, CColor colour)
{
    // The constructor needs a sprite but Fill never reads it, so one pixel is enough. Building the
    // peer before the loop keeps its setup out of the time.
    Peer peer(Wide(), RandomSprite(1, 1));
    for (auto _ : state) {
        peer.Fill(colour, w, h);
        benchmark::ClobberMemory();
    }
}

template <class Peer>
void BM_PeerBlit(benchmark::State& state, int32_t w, int32_t h)
{
    Peer peer(Wide(), RandomSprite(w, h));
    for (auto _ : state) {
        peer.Blit();
        benchmark::ClobberMemory();
    }
}

// An opaque fill of our own to set beside SDL2's SDL_FillRect, with the same colour and size.
void BM_FillReplace(benchmark::State& state, int32_t w, int32_t h)
{
    const CView view(Wide());
    for (auto _ : state) {
        FillRect(view, 0, 0, w, h, CColor(0xFF336699u), BlendMode::Replace);
        benchmark::ClobberMemory();
    }
}

// How a peer's pixels differ from ours on one 256 x 256 operation on an
// opaque random picture: how many pixels differ and by how much at most in
// any channel.
struct CDifference {
    int64_t pixels = 0;
    int32_t most = 0;
};

template <class Draw>
CImage Drawn(Draw draw)
{
    CImage picture{kWideW, kWideH, std::vector<CColor>(size_t(kWideW) * kWideH)};
    // The fixed seed gives every call the same starting picture, so two results differ only by
    // what was drawn. Alpha is forced to 255 because straight and premultiplied pixels are then
    // identical, which lets the peers' output be compared directly with ours.
    std::mt19937 rng(5);
    for (CColor& c : picture.pixels) c = CColor(rng() | 0xFF000000u);
    draw(picture);
    return picture;
}

// Both images must have the same size, since the length of ours bounds the index into theirs.
CDifference Compare(const CImage& ours, const CImage& theirs)
{
    CDifference d;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
        const uint32_t a = ours.pixels[i].packed, b = theirs.pixels[i].packed;
        if (a == b) continue;
        ++d.pixels;
        // Checks the four bytes one at a time. The casts to signed come before the subtraction, so
        // 16 against 18 gives -2 and then 2 rather than a huge unsigned number.
        for (int shift = 0; shift < 32; shift += 8)
            d.most = std::max(d.most, std::abs(int32_t(a >> shift & 255) - int32_t(b >> shift & 255)));
    }
    return d;
}

void Report(const char* peer, const char* what, CDifference d)
{
    // The 65536 in the text is the 256 x 256 area drawn. Compare scans the whole 640 x 480
    // picture, so a peer writing outside that area would be counted too.
    if (d.pixels == 0)
        std::printf("%-8s %-22s same pixels as ours\n", peer, what);
    else
        std::printf("%-8s %-22s %lld of 65536 pixels differ, by at most %d\n", peer, what,
                    static_cast<long long>(d.pixels), d.most);
}

// Each peer against ours: opaque fill and blit, translucent fill and blit.
template <class Peer>
void CheckPeer(const char* name, bool blends)
{
    const CImage opaque = RandomImage(true), translucent = RandomSprite(256, 256);
    const CColor solid(0xFF336699u);
    CBlitOptions alpha;
    alpha.mode = BlendMode::Alpha;
    // Takes the first 65536 consecutive pixels of the 600 x 600 picture, not a square cut from it.
    // For random colours this makes no difference.
    const CImage sprite256{256, 256, std::vector<CColor>(opaque.pixels.begin(), opaque.pixels.begin() + 65536)};
    // The peer is a temporary that ends with its statement, so its hold on the picture is released
    // before Drawn returns it.
    Report(name, "opaque fill", Compare(Drawn([&](CImage& p) { FillRect(CView(p), 0, 0, 256, 256, solid); }),
                                        Drawn([&](CImage& p) { Peer(p, sprite256).Fill(solid, 256, 256); })));
    Report(name, "opaque blit", Compare(Drawn([&](CImage& p) { Blit(CView(p), sprite256, 0, 0, alpha); }),
                                        Drawn([&](CImage& p) { Peer(p, sprite256).Blit(); })));
    // Skipped for a peer whose Fill cannot blend, where a translucent colour would simply
    // overwrite the pixels.
    if (blends)
        Report(name, "fill alpha 128", Compare(Drawn([&](CImage& p) {
                                                   FillRect(CView(p), 0, 0, 256, 256, kFillColour, BlendMode::Alpha);
                                               }),
                                               Drawn([&](CImage& p) { Peer(p, sprite256).Fill(kFillColour, 256, 256); })));
    Report(name, "blit alpha", Compare(Drawn([&](CImage& p) { Blit(CView(p), translucent, 0, 0, alpha); }),
                                       Drawn([&](CImage& p) { Peer(p, translucent).Blit(); })));
}

}  // namespace

int main(int argc, char** argv)
{
    // Removes the library's own flags from argv. The cases registered below run only at
    // RunSpecifiedBenchmarks, so the peer checks print their lines first.
    benchmark::Initialize(&argc, argv);
    const auto us = benchmark::kMicrosecond;
    benchmark::RegisterBenchmark("ref/memset", BM_Memset)->Unit(us);
    benchmark::RegisterBenchmark("ref/memcpy", BM_Memcpy)->Unit(us);
    benchmark::RegisterBenchmark("fill/replace", BM_Fill, CColor(0x80336699u), BlendMode::Replace)->Unit(us);
    benchmark::RegisterBenchmark("fill/alpha", BM_Fill, CColor(0x80336699u), BlendMode::Alpha)->Unit(us);
    benchmark::RegisterBenchmark("blit/replace", BM_Blit, true, BlendMode::Replace)->Unit(us);
    benchmark::RegisterBenchmark("blit/mask", BM_Blit, false, BlendMode::Mask)->Unit(us);
    benchmark::RegisterBenchmark("blit/alpha", BM_Blit, false, BlendMode::Alpha)->Unit(us);
    // The widest case covers whole rows of the picture, while the narrowest has 7-pixel rows of 28
    // bytes, where the cost per row outweighs the cost per pixel.
    for (const auto& [w, h] : {std::pair{256, 256}, std::pair{640, 480}, std::pair{7, 480}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        // Both names end in the same size text, which pairs each fill with the floor for exactly
        // its rows.
        benchmark::RegisterBenchmark(("ref/memset_" + size).c_str(), BM_MemsetRows, w, h)->Unit(us);
        benchmark::RegisterBenchmark(("fill/alpha_" + size).c_str(), BM_FillAlpha, w, h)->Unit(us);
    }
    for (const int32_t side : {32, 256}) {
        const std::string size = std::to_string(side) + "x" + std::to_string(side);
        benchmark::RegisterBenchmark(("ref/memcpy_" + size).c_str(), BM_MemcpyRows, side, side)->Unit(us);
        benchmark::RegisterBenchmark(("blit/alpha_" + size).c_str(), BM_BlitAlpha, side, side)->Unit(us);
    }
    // One pair of cases per kernel in the list, so the set of benchmark names depends on the build
    // and the machine.
    for (const CBlendRowKernel& kernel : BlendRowKernels()) {
        const std::string name = kernel.name;
        benchmark::RegisterBenchmark(("kernel/fill_256x256_" + name).c_str(), BM_KernelFill, kernel)->Unit(us);
        benchmark::RegisterBenchmark(("kernel/blit_256x256_" + name).c_str(), BM_KernelBlit, kernel)->Unit(us);
    }
    benchmark::RegisterBenchmark("fill/replace_256x256", BM_FillReplace, 256, 256)->Unit(us);
#ifdef LUMORB_BENCH_PIXMAN
    CheckPeer<CPixman>("pixman", true);
    benchmark::RegisterBenchmark("peer/pixman_fill_alpha_256x256", BM_PeerFill<CPixman>, 256, 256, kFillColour)->Unit(us);
    benchmark::RegisterBenchmark("peer/pixman_blit_alpha_32x32", BM_PeerBlit<CPixman>, 32, 32)->Unit(us);
    benchmark::RegisterBenchmark("peer/pixman_blit_alpha_256x256", BM_PeerBlit<CPixman>, 256, 256)->Unit(us);
#endif
#ifdef LUMORB_BENCH_CAIRO
    CheckPeer<CCairo>("cairo", true);
    benchmark::RegisterBenchmark("peer/cairo_fill_alpha_256x256", BM_PeerFill<CCairo>, 256, 256, kFillColour)->Unit(us);
    benchmark::RegisterBenchmark("peer/cairo_blit_alpha_32x32", BM_PeerBlit<CCairo>, 32, 32)->Unit(us);
    benchmark::RegisterBenchmark("peer/cairo_blit_alpha_256x256", BM_PeerBlit<CCairo>, 256, 256)->Unit(us);
#endif
#ifdef LUMORB_BENCH_SDL2
    // false leaves out the translucent fill check, since SDL_FillRect does not blend. The
    // translucent blit is still compared.
    CheckPeer<CSdlSurfaces>("SDL2", false);
    benchmark::RegisterBenchmark("peer/sdl2_fill_replace_256x256", BM_PeerFill<CSdlSurfaces>, 256, 256,
                                 CColor(0xFF336699u))
        ->Unit(us);
    benchmark::RegisterBenchmark("peer/sdl2_blit_alpha_32x32", BM_PeerBlit<CSdlSurfaces>, 32, 32)->Unit(us);
    benchmark::RegisterBenchmark("peer/sdl2_blit_alpha_256x256", BM_PeerBlit<CSdlSurfaces>, 256, 256)->Unit(us);
#endif
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
