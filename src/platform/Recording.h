#pragma once

#include <string>

// Recording what the screen presents (the global screen, CScreen.h) into an
// animated GIF, as CGifRecorder (record/CGifRecorder.h) writes it: its
// colour, timing, file and error rules hold here. Each Present adds the
// buffer it showed, timed by SDL2's performance counter when Present
// returns; StopRecording's own time ends the last frame.
//
// StartRecording needs a screen with a buffer (CreateBuffer) and takes its
// size; it fails, changing nothing, while a recording runs or without a
// buffer. A write failure during a Present ends the recording there (no
// file under path); StopRecording then returns false with that error.
// Destroying the screen ends the frames, not the recording: StopRecording
// still writes what was presented.
//
// On the web the file is written to path in the page's file system, then
// StopRecording offers it to the user as a download named after path's
// last component (a Blob and a click on a link), as a browser's "save"
// does.
//
// Each returns true on success, otherwise false with one line in error
// that names the file and the cause.
bool StartRecording(const char* path, std::string& error);
bool StopRecording(std::string& error);
bool IsRecording();
