// Runs the demo itself (RunDemo: screen, scene, field pass, frame loop and
// teardown) on the real SDL2 for a given number of frames. Every present is
// counted through the linker's --wrap=SDL_RenderPresent; after the last one
// a quit event goes into SDL2's own queue, which the demo reads at the end
// of that frame, so its own teardown ends the run.
//
// Usage: demo_frames FRAMES [MAX_GROWTH_KIB]
// Prints the resident memory after frame 100 and after the last frame; with
// MAX_GROWTH_KIB it fails when the second exceeds the first by more.
// The video and render drivers come from the environment.

#include "SdlEvents.h"
#include "demo/Demo.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr long kSettledFrame = 100;

long lastFrame = 0;
long frames = 0;
long residentSettled = -1;  // KiB after frame kSettledFrame
long residentLast = -1;     // KiB after the last frame

// Resident memory in KiB from /proc/self/statm, read without allocating.
long ResidentKiB()
{
    char text[128] = {};
    const int fd = open("/proc/self/statm", O_RDONLY);
    if (fd < 0) return -1;
    const ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n <= 0) return -1;
    long size = 0, resident = 0;
    if (std::sscanf(text, "%ld %ld", &size, &resident) != 2) return -1;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

extern "C" void __real_SDL_RenderPresent(SDL_Renderer* renderer);

extern "C" void __wrap_SDL_RenderPresent(SDL_Renderer* renderer)
{
    __real_SDL_RenderPresent(renderer);
    ++frames;
    if (frames == kSettledFrame) residentSettled = ResidentKiB();
    if (frames == lastFrame) {
        residentLast = ResidentKiB();
        SDL_Event quit = fake::QuitEvent();
        if (SDL_PushEvent(&quit) != 1) {
            std::fprintf(stderr, "demo_frames: SDL_PushEvent failed: %s\n", SDL_GetError());
            std::exit(2);
        }
    }
}

int main(int argc, char* argv[])
{
    if (argc < 2 || argc > 3 || (lastFrame = std::atol(argv[1])) < kSettledFrame) {
        std::fprintf(stderr, "usage: demo_frames FRAMES [MAX_GROWTH_KIB], FRAMES >= %ld\n",
                     kSettledFrame);
        return 2;
    }
    const int status = RunDemo();
    if (frames != lastFrame) {
        std::fprintf(stderr, "demo_frames: the demo showed %ld frames, not %ld\n", frames,
                     lastFrame);
        return 1;
    }
    std::printf("resident memory after frame %ld: %ld KiB, after frame %ld: %ld KiB\n",
                kSettledFrame, residentSettled, lastFrame, residentLast);
    if (argc == 3) {
        const long growth = residentLast - residentSettled;
        if (residentSettled < 0 || residentLast < 0 || growth > std::atol(argv[2])) {
            std::fprintf(stderr, "demo_frames: resident memory grew by %ld KiB, more than %s\n",
                         growth, argv[2]);
            return 1;
        }
    }
    return status;
}
