#pragma once

// Internal to the framework: what the file loaders (LoadImageFile,
// CFont::Load, CSound::Load, CMusic::Load) and SavePng share - their one-line errors - and the file
// operations they need, the same on POSIX systems and Windows.

// The system's headers stay in Files.cpp: <windows.h> would rename
// DrawText and more by its macros in every file that includes this one.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The text with every control character replaced by '?', so that an error
// stays one line whatever the file name or the library's message holds.
inline std::string OneLine(const char* text)
{
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return out;
}

// Sets error to "<name>: <cause>" on one line; returns false.
inline bool Fail(std::string& error, const char* name, const std::string& cause)
{
    error = OneLine(name) + ": " + OneLine(cause.c_str());
    return false;
}

#ifdef _WIN32
// Windows names files in UTF-16: path converted from UTF-8. A path that is
// no valid UTF-8 gives an empty name, which no file has, and errno EINVAL.
std::wstring Wide(const std::string& path);
#endif

// Opens path for binary reading when it is a regular file and returns the
// stream, its size in size. Otherwise returns null and sets cause: cannot
// open (with the system's reason), a directory ("is a directory, not
// <what>") or another kind of file. On POSIX systems it opens without
// blocking, so that a FIFO with no writer cannot make it wait; Windows has
// no FIFOs, and a device (NUL, CON...) that opens is told apart by its kind.
std::FILE* OpenRegularFile(const char* path, const char* what, std::string& cause, int64_t& size);

// Reads the whole regular file at path into bytes: true, or false with
// error set to one line naming the file and the cause (as OpenRegularFile,
// or an empty file, one larger than maxBytes, a failed read) and bytes
// unchanged. what names the kind of file expected, as OpenRegularFile.
bool ReadWholeFile(const char* path, const char* what, int64_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& error);

// The steps of an atomic save; each sets errno on failure. The new file
// lives in path's folder until it replaces path, under no name the target's
// length could push past the file system's limit:
//   - on Linux, an unnamed file (O_TMPFILE) where the file system has them,
//     which a killed process leaves nowhere;
//   - otherwise, and on Windows, under a short name of its own in that
//     folder, .tmp-<process>-<n> (process and n in hexadecimal).
struct PendingFile {
    std::FILE* stream = nullptr;  // the file, for binary writing
    std::string temp;             // its name while it has one, else empty
    int unnamed = -1;             // Linux: a descriptor of the unnamed file, kept past fclose to link it
};
// Creates the empty file with the usual permissions (0666 less the umask
// on POSIX systems): true, or false with nothing created.
bool BeginSave(const char* path, PendingFile& file);
// Writes the stream's file through to the disk (after fflush): 0 or -1.
int SyncFile(std::FILE* file);
// After the stream is closed: puts the file under path at once, replacing
// any file there as rename does on POSIX (an unnamed file is linked
// straight to path when path does not exist; otherwise first to a short
// name, then renamed over path): 0 or -1.
// With replace false an existing file at path is never replaced: -1 with
// errno EEXIST instead (the file is linked to path, which fails when path
// exists; on the web, whose file system has no links, path is looked for
// first, which in a page's one thread nothing else can race).
int CommitSave(PendingFile& file, const char* path, bool replace = true);
// After the stream is closed, committed or not: removes whatever of the
// file is left besides path, ignoring failure.
void EndSave(PendingFile& file);
