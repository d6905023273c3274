#include "record/CGifRecorder.h"

#include "draw/detail/Files.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

constexpr int64_t kMicrosecondsPerTick = 10000;  // a GIF delay counts hundredths of a second
constexpr int64_t kMinDelay = 2;                 // browsers show 0 and 1 as 10
constexpr int64_t kMaxDelay = 65535;             // a 16-bit field

// The nearest hundredth to microseconds >= 0, halves up.
int64_t Ticks(int64_t microseconds) { return (microseconds + kMicrosecondsPerTick / 2) / kMicrosecondsPerTick; }

// Where giflib's output goes: the pending file's stream, and the errno of
// the first failed write.
struct Sink {
    std::FILE* stream = nullptr;
    int error = 0;
};

int WriteOut(GifFileType* gif, const GifByteType* bytes, int length)
{
    auto* sink = static_cast<Sink*>(gif->UserData);
    if (sink->error != 0) return 0;
    const size_t written = std::fwrite(bytes, 1, size_t(length), sink->stream);
    if (written != size_t(length)) {
        sink->error = errno != 0 ? errno : EIO;
        return int(written);
    }
    return length;
}

// Up to 256 distinct RGB values, each with its index, in an open-addressing
// table of 512 slots (at most half full, so a probe always ends).
class CExactPalette {
public:
    void Clear()
    {
        keys.fill(kEmpty);
        count = 0;
    }
    // The index of rgb, added if new; -1 when it would be the 257th.
    int Find(uint32_t rgb)
    {
        uint32_t slot = (rgb * 2654435761u) >> 23;  // Fibonacci hashing to 9 bits
        while (keys[slot] != kEmpty) {
            if (keys[slot] == rgb) return values[slot];
            slot = (slot + 1) & 511u;
        }
        if (count == 256) return -1;
        keys[slot] = rgb;
        values[slot] = uint8_t(count);
        colors[size_t(count)] = rgb;
        return count++;
    }
    int count = 0;
    std::array<uint32_t, 256> colors{};  // by index, 0x00RRGGBB

private:
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;  // no RGB value has a high byte
    std::array<uint32_t, 512> keys{};
    std::array<uint8_t, 512> values{};
};

std::string GifCause(int code)
{
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "giflib error " + std::to_string(code);
}

}  // namespace

struct CGifRecorder::State {
    std::string path;
    int32_t width = 0, height = 0;
    PendingFile file;
    Sink sink;
    GifFileType* gif = nullptr;

    bool hasFrame = false;      // a frame waits in frame
    int64_t origin = 0;         // the first frame's time
    int64_t lastTime = 0;       // the latest time given, for clocks that go back
    int64_t frameStart = 0;     // the waiting frame's start, in ticks from origin
    std::vector<CColor> frame;  // the waiting frame's pixels
    int64_t written = 0;

    // Buffers for indexing, kept between frames.
    std::vector<GifByteType> indices, red, green, blue;
    CExactPalette palette;

    std::string Cause(int code) const
    {
        return sink.error != 0 ? std::string(std::strerror(sink.error)) : GifCause(code);
    }
    // The frame in indices and colors; count colours. Exact when it has at
    // most 256 colours, else through giflib's quantizer.
    bool Index(GifColorType (&colors)[256], int& count, std::string& cause);
    bool WriteFrame(int64_t delay, std::string& cause);
};

bool CGifRecorder::State::Index(GifColorType (&colors)[256], int& count, std::string& cause)
{
    const size_t n = frame.size();
    palette.Clear();
    // One colour often runs on: the previous pixel's index serves again.
    uint32_t previous = 0xFFFFFFFFu;
    int previousIndex = 0;
    size_t i = 0;
    for (; i < n; ++i) {
        const uint32_t rgb = frame[i].packed & 0x00FFFFFFu;
        if (rgb != previous) {
            previousIndex = palette.Find(rgb);
            if (previousIndex < 0) break;
            previous = rgb;
        }
        indices[i] = GifByteType(previousIndex);
    }
    if (i == n) {
        count = palette.count;
        for (int c = 0; c < count; ++c) {
            const uint32_t rgb = palette.colors[size_t(c)];
            colors[c] = GifColorType{GifByteType(rgb >> 16), GifByteType(rgb >> 8), GifByteType(rgb)};
        }
        return true;
    }
    for (size_t p = 0; p < n; ++p) {
        red[p] = frame[p].R();
        green[p] = frame[p].G();
        blue[p] = frame[p].B();
    }
    int size = 256;
    if (GifQuantizeBuffer(unsigned(width), unsigned(height), &size, red.data(), green.data(), blue.data(),
                          indices.data(), colors) != GIF_OK) {
        cause = "out of memory while reducing a frame's colours";
        return false;
    }
    count = size;
    return true;
}

bool CGifRecorder::State::WriteFrame(int64_t delay, std::string& cause)
{
    GifColorType colors[256];
    int count = 0;
    if (!Index(colors, count, cause)) return false;
    // The table's size is a power of two, at least 2; the rest is black.
    int bits = 1;
    while ((1 << bits) < count) ++bits;
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (map == nullptr) {
        cause = "out of memory";
        return false;
    }
    std::copy(colors, colors + count, map->Colors);

    bool ok = true;
    int error = 0;
    for (int64_t left = delay; ok && left > 0; left -= kMaxDelay) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.UserInputFlag = false;
        control.DelayTime = int(std::min(left, kMaxDelay));
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof extension, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, map) == GIF_OK;
        for (int32_t y = 0; ok && y < height; ++y)
            ok = EGifPutLine(gif, indices.data() + size_t(y) * size_t(width), width) == GIF_OK;
        if (!ok) error = gif->Error;
        else ++written;
    }
    GifFreeMapObject(map);
    if (!ok) cause = Cause(error);
    return ok;
}

CGifRecorder::CGifRecorder() = default;

CGifRecorder::~CGifRecorder() { Abandon(); }

bool CGifRecorder::Recording() const { return state != nullptr; }

const std::string& CGifRecorder::Path() const
{
    static const std::string none;
    return state ? state->path : none;
}

int64_t CGifRecorder::FramesWritten() const { return state ? state->written : 0; }

void CGifRecorder::Abandon()
{
    if (!state) return;
    if (state->gif != nullptr) {
        int error = 0;
        EGifCloseFile(state->gif, &error);  // writes the trailer into a file that is dropped anyway
    }
    if (state->file.stream != nullptr) std::fclose(state->file.stream);
    state->file.stream = nullptr;
    EndSave(state->file);
    state.reset();
}

bool CGifRecorder::Start(const char* path, int32_t width, int32_t height, std::string& error)
{
    const std::string cannot = "cannot record: ";
    if (state) return Fail(error, path, cannot + "a recording to " + state->path + " is running");
    if (width < 1 || width > 65535 || height < 1 || height > 65535)
        return Fail(error, path, cannot + "a GIF's sides are 1 to 65535 pixels, not " + std::to_string(width) +
                                     " x " + std::to_string(height));
    auto s = std::make_unique<State>();
    s->path = path;
    s->width = width;
    s->height = height;
    const size_t count = size_t(width) * size_t(height);
    s->frame.resize(count);
    s->indices.resize(count);
    s->red.resize(count);
    s->green.resize(count);
    s->blue.resize(count);
    if (!BeginSave(path, s->file)) return Fail(error, path, cannot + std::strerror(errno));
    s->sink.stream = s->file.stream;
    state = std::move(s);

    int code = 0;
    state->gif = EGifOpen(&state->sink, WriteOut, &code);
    bool ok = state->gif != nullptr;
    if (ok) {
        EGifSetGifVersion(state->gif, true);
        // The screen has no global colour table: each frame brings its own.
        ok = EGifPutScreenDesc(state->gif, width, height, 8, 0, nullptr) == GIF_OK;
        // NETSCAPE2.0: loop forever (count 0).
        static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType loop[] = {1, 0, 0};
        ok = ok && EGifPutExtensionLeader(state->gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(state->gif, sizeof application, application) == GIF_OK &&
             EGifPutExtensionBlock(state->gif, sizeof loop, loop) == GIF_OK &&
             EGifPutExtensionTrailer(state->gif) == GIF_OK;
        if (!ok) code = state->gif->Error;
    }
    if (!ok) {
        const std::string cause = state->Cause(code);
        Abandon();
        return Fail(error, path, cannot + cause);
    }
    return true;
}

bool CGifRecorder::AddFrame(const CColor* pixels, int64_t timeMicroseconds, std::string& error)
{
    if (!state) return Fail(error, "CGifRecorder", "AddFrame without a recording");
    State& s = *state;
    if (!s.hasFrame) {
        s.origin = s.lastTime = timeMicroseconds;
        s.frameStart = 0;
        std::copy(pixels, pixels + s.frame.size(), s.frame.begin());
        s.hasFrame = true;
        return true;
    }
    s.lastTime = std::max(s.lastTime, timeMicroseconds);
    const int64_t start = Ticks(s.lastTime - s.origin);
    if (std::equal(pixels, pixels + s.frame.size(), s.frame.begin())) return true;
    if (start - s.frameStart < kMinDelay) {
        std::copy(pixels, pixels + s.frame.size(), s.frame.begin());
        return true;
    }
    std::string cause;
    if (!s.WriteFrame(start - s.frameStart, cause)) {
        const std::string path = s.path;
        Abandon();
        return Fail(error, path.c_str(), "recording abandoned: cannot write: " + cause);
    }
    s.frameStart = start;
    std::copy(pixels, pixels + s.frame.size(), s.frame.begin());
    return true;
}

bool CGifRecorder::Stop(int64_t timeMicroseconds, std::string& error)
{
    if (!state) return Fail(error, "CGifRecorder", "Stop without a recording");
    State& s = *state;
    const std::string path = s.path;
    if (!s.hasFrame) {
        Abandon();
        return Fail(error, path.c_str(), "recording abandoned: no frame was recorded");
    }
    const int64_t end = Ticks(std::max(s.lastTime, timeMicroseconds) - s.origin);
    std::string cause;
    bool ok = s.WriteFrame(std::max(end - s.frameStart, kMinDelay), cause);
    int code = 0;
    // EGifCloseFile does not report a failed write of the trailer: the
    // sink's own error does.
    const int closed = EGifCloseFile(s.gif, &code);
    s.gif = nullptr;
    if (ok && (closed != GIF_OK || s.sink.error != 0)) {
        ok = false;
        cause = s.Cause(code);
    }
    // Everything on disk before the file takes path's name, as SavePng does.
    std::FILE* file = s.file.stream;
    s.file.stream = nullptr;
    if (ok && (std::fflush(file) != 0 || SyncFile(file) != 0)) {
        ok = false;
        cause = std::strerror(errno);
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        cause = std::strerror(errno);
    }
    if (ok && CommitSave(s.file, path.c_str()) != 0) {
        ok = false;
        cause = std::strerror(errno);
    }
    Abandon();
    if (!ok) return Fail(error, path.c_str(), "recording abandoned: cannot write: " + cause);
    return true;
}
