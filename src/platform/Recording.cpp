#include "platform/Recording.h"

#include "draw/detail/Files.h"
#include "platform/CSDL.h"
#include "platform/CScreen.h"
#include "record/CGifRecorder.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

CGifRecorder recorder;
std::string lateError;  // a write failure during a Present, for StopRecording
uint64_t counterOrigin = 0;

// Microseconds on SDL2's performance counter since the recording began.
int64_t Now()
{
    const uint64_t ticks = sdl.GetPerformanceCounter() - counterOrigin;
    const uint64_t frequency = sdl.GetPerformanceFrequency();
    // In two parts, so that the product cannot overflow for long runs.
    return int64_t(ticks / frequency * 1000000 + ticks % frequency * 1000000 / frequency);
}

void OnPresent(const CScreen& shown)
{
    if (!recorder.Recording()) return;
    if (!recorder.AddFrame(shown.pixels, Now(), lateError)) screen.onPresent = nullptr;
}

#ifdef __EMSCRIPTEN__
// The file at path in the page's file system, offered for download as name.
EM_JS(void, OfferDownload, (const char* path, int pathLength, const char* name, int nameLength), {
    const text = (at, length) => new TextDecoder().decode(HEAPU8.slice(at, at + length));
    const blob = new Blob([FS.readFile(text(path, pathLength))], {type: 'image/gif'});
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = text(name, nameLength);
    link.style.display = 'none';
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The download has its own copy once it began; the page's is let go later.
    setTimeout(() => URL.revokeObjectURL(url), 60000);
});
#endif

}  // namespace

bool StartRecording(const char* path, std::string& error)
{
    if (screen.pixels == nullptr) return Fail(error, path, "cannot record: the screen has no buffer");
    if (!recorder.Start(path, screen.width, screen.height, error)) return false;
    lateError.clear();
    counterOrigin = sdl.GetPerformanceCounter();
    screen.onPresent = OnPresent;
    return true;
}

bool StopRecording(std::string& error)
{
    if (screen.onPresent == OnPresent) screen.onPresent = nullptr;
    if (!recorder.Recording()) {
        if (lateError.empty()) {
            error = "StopRecording: no recording is running";
            return false;
        }
        error = lateError;
        lateError.clear();
        return false;
    }
    // The path, for the download, before Stop forgets it.
    const std::string path = recorder.Path();
    if (!recorder.Stop(Now(), error)) return false;
#ifdef __EMSCRIPTEN__
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    OfferDownload(path.data(), int(path.size()), name.data(), int(name.size()));
#endif
    return true;
}

bool IsRecording() { return recorder.Recording(); }
