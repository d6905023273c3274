#pragma once

#include "../draw/CColor.h"

#include <cstdint>
#include <memory>
#include <string>

// Records frames of one size into an animated GIF (GIF89a, looping
// forever), through giflib. Needs no SDL2: give it the pixels and the time
// each frame was shown (platform/Recording.h feeds it what CScreen
// presents).
//
// Colours. A pixel's red, green and blue are written; alpha is ignored (the
// screen shows the buffer without blending). Each frame has a colour table
// of its own: a frame of at most 256 distinct colours is written exactly,
// every pixel its own colour. A frame of more is reduced to at most 256
// colours by giflib's GifQuantizeBuffer (median cut on the colours cut to
// 5 bits a channel; each pixel takes the mean colour of its cell), so its
// pixels are close but not exact. GifQuantizeBuffer keeps state in a static
// variable: two recorders must not take frames in two threads at once.
//
// Timing. Times are in microseconds on any clock that does not go back (a
// time before the previous one counts as equal to it). A frame is shown
// from its time to the next frame's time, the last one to Stop's time.
// GIF delays are whole hundredths of a second: each frame's start is
// rounded to the nearest hundredth counted from the first frame's time
// (halves up), and its delay is the next start less its own, so that the
// delays add up to the elapsed time within half a hundredth and rounding
// never drifts. Browsers show a delay of 0 or 1 hundredth as 10, so no
// frame is written shorter than 2 hundredths: a frame that starts less
// than 2 hundredths (after rounding) after the frame waiting to be written
// takes that frame's place, keeping its start (the picture on screen at
// the end of that moment wins); a frame equal in every pixel to the one
// waiting only lengthens it. The last frame lasts at least 2 hundredths.
// A delay above 65535 hundredths (the format's limit) is written as the
// same frame repeated.
//
// Files. The GIF is written as a new file in path's folder and takes
// path's name only when Stop succeeds, exactly as SavePng (draw/CImage.h)
// saves: a failed or abandoned recording, or a process killed while
// recording, never leaves a partial file under path, and any earlier file
// at path stays as it was until Stop replaces it whole.
//
// Memory. The recorder keeps one frame waiting (its delay is known only
// when the next one comes) and the buffers to index it: about
// 8 * width * height bytes besides giflib's own encoder state, whatever the
// number of frames.
//
// Errors. Every failing call returns false and sets error to one line that
// names the file and the cause. A failure to start (a side outside 1 to
// 65535, a missing or unwritable folder, a recording already running)
// changes nothing; a write failure later (a full disk) abandons the
// recording: its file is removed and the recorder is idle again. Calling
// AddFrame or Stop on an idle recorder is an error too.
class CGifRecorder {
public:
    CGifRecorder();
    ~CGifRecorder();  // abandons a recording still running
    CGifRecorder(const CGifRecorder&) = delete;
    CGifRecorder& operator=(const CGifRecorder&) = delete;

    // Begins a recording of width x height frames to path.
    bool Start(const char* path, int32_t width, int32_t height, std::string& error);
    // Takes a frame of width * height pixels, row after row with no gap,
    // shown from timeMicroseconds on. The pixels are copied.
    bool AddFrame(const CColor* pixels, int64_t timeMicroseconds, std::string& error);
    // Writes the waiting frame (shown until timeMicroseconds), ends the
    // file and puts it under path. A recording without frames is an error
    // (no file). The recorder is idle afterwards, on failure too.
    bool Stop(int64_t timeMicroseconds, std::string& error);
    // Ends a recording without writing it; nothing when idle.
    void Abandon();

    bool Recording() const;
    // The running recording's path; empty when idle.
    const std::string& Path() const;
    // Frames written so far, the waiting one not counted.
    int64_t FramesWritten() const;

private:
    struct State;
    std::unique_ptr<State> state;
};
