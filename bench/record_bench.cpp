// Recording 60 frames of 320 x 180 into a GIF file (CGifRecorder: Start,
// AddFrame per frame, Stop with its flush, sync and rename) against giflib's
// own encoding of the same frames already indexed (EGifPutImageDesc and
// EGifPutLine per frame into a file, each frame's colour table made once
// outside the timing), in one run. Two kinds of frames: at most 256
// colours (the recorder finds them exactly) and thousands (the recorder
// reduces them with GifQuantizeBuffer; the peer is given the quantizer's
// result). Files go to a temporary folder.
// Run: build/bench/record_bench

#include "record/CGifRecorder.h"

#include "TempDir.h"

#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 320, kHeight = 180, kFrames = 60;

struct Frames {
    std::vector<std::vector<CColor>> pixels;
    // The same frames indexed, with their colour tables, for giflib alone.
    std::vector<std::vector<GifByteType>> indices;
    std::vector<std::vector<GifColorType>> colors;
};

// Frame k: 200 colours in diagonal bands, or a gradient of thousands,
// moving by k.
Frames MakeFrames(bool manyColours)
{
    Frames f;
    std::vector<GifColorType> table(256, GifColorType{0, 0, 0});
    for (int c = 0; c < 200; ++c) table[size_t(c)] = GifColorType{GifByteType(c), GifByteType(255 - c), GifByteType(c * 3)};
    for (int k = 0; k < kFrames; ++k) {
        std::vector<CColor> p(size_t(kWidth * kHeight));
        std::vector<GifByteType> index(p.size());
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                const size_t i = size_t(y * kWidth + x);
                if (manyColours) {
                    p[i] = CColor(uint8_t(x * 255 / (kWidth - 1)), uint8_t(y * 255 / (kHeight - 1)), uint8_t(x + y + 4 * k), 255);
                } else {
                    index[i] = GifByteType((x + y + 3 * k) / 8 % 200);
                    const GifColorType c = table[index[i]];
                    p[i] = CColor(c.Red, c.Green, c.Blue, 255);
                }
            }
        std::vector<GifColorType> colors = table;
        if (manyColours) {
            std::vector<GifByteType> r, g, b;
            for (const CColor c : p) {
                r.push_back(c.R());
                g.push_back(c.G());
                b.push_back(c.B());
            }
            int size = 256;
            GifQuantizeBuffer(kWidth, kHeight, &size, r.data(), g.data(), b.data(), index.data(), colors.data());
        }
        f.pixels.push_back(std::move(p));
        f.indices.push_back(std::move(index));
        f.colors.push_back(std::move(colors));
    }
    return f;
}

const std::filesystem::path& Folder()
{
    static const std::filesystem::path dir = MakeTempDir("lumorb-record-bench");
    return dir;
}

void Recorder(benchmark::State& state)
{
    const Frames f = MakeFrames(state.range(0) != 0);
    const std::string path = (Folder() / "recorder.gif").string();
    std::string error;
    for (auto _ : state) {
        CGifRecorder recorder;
        bool ok = recorder.Start(path.c_str(), kWidth, kHeight, error);
        for (int k = 0; ok && k < kFrames; ++k) ok = recorder.AddFrame(f.pixels[size_t(k)].data(), int64_t(k) * 40000, error);
        ok = ok && recorder.Stop(int64_t(kFrames) * 40000, error);
        if (!ok) state.SkipWithError(error.c_str());
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}

void GiflibAlone(benchmark::State& state)
{
    const Frames f = MakeFrames(state.range(0) != 0);
    const std::string path = (Folder() / "giflib.gif").string();
    for (auto _ : state) {
        int code = 0;
        GifFileType* gif = EGifOpenFileName(path.c_str(), false, &code);
        bool ok = gif != nullptr;
        if (ok) {
            EGifSetGifVersion(gif, true);
            ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, nullptr) == GIF_OK;
        }
        for (int k = 0; ok && k < kFrames; ++k) {
            ColorMapObject* map = GifMakeMapObject(256, f.colors[size_t(k)].data());
            GraphicsControlBlock control{DISPOSE_DO_NOT, false, 4, NO_TRANSPARENT_COLOR};
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
                 EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, map) == GIF_OK;
            for (int32_t y = 0; ok && y < kHeight; ++y)
                ok = EGifPutLine(gif, const_cast<GifByteType*>(f.indices[size_t(k)].data()) + y * kWidth, kWidth) == GIF_OK;
            GifFreeMapObject(map);
        }
        if (gif != nullptr && EGifCloseFile(gif, &code) != GIF_OK) ok = false;
        if (!ok) state.SkipWithError("giflib failed");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}

}  // namespace

BENCHMARK(Recorder)->ArgName("many_colours")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(GiflibAlone)->ArgName("many_colours")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());
    return 0;
}
