#pragma once

// Internal to the framework: what the file loaders (LoadImageFile,
// CFont::Load) share - their one-line errors and how they open a file.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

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

// Opens path for reading when it is a regular file and returns the
// descriptor, its size in size. Otherwise returns -1 and sets cause:
// cannot open (with the system's reason), a directory ("is a directory,
// not <what>") or another kind of file. Opened without blocking, so that
// a FIFO with no writer cannot make it wait.
inline int OpenRegularFile(const char* path, const char* what, std::string& cause, off_t& size)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        cause = std::string("cannot open: ") + std::strerror(errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0)
        cause = std::string("cannot open: ") + std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        cause = std::string("is a directory, not ") + what;
    else if (!S_ISREG(info.st_mode))
        cause = "not a regular file";
    if (!cause.empty()) {
        close(fd);
        return -1;
    }
    size = info.st_size;
    return fd;
}
