#pragma once

// Internal to the framework: what the file loaders (LoadImageFile,
// CFont::Load) and SavePng share - their one-line errors and how they name
// and open a file.

#include <sys/stat.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstdio>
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

#ifdef _WIN32
// Windows names files in UTF-16: path converted from UTF-8. A path that is
// no valid UTF-8 gives an empty name, which no file has, and errno EINVAL.
inline std::wstring Wide(const std::string& path)
{
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
    if (n <= 0) {
        errno = EINVAL;
        return {};
    }
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, wide.data(), n);
    wide.resize(size_t(n - 1));
    return wide;
}
#endif

// Opens path for binary reading when it is a regular file and returns the
// stream, its size in size. Otherwise returns null and sets cause: cannot
// open (with the system's reason), a directory ("is a directory, not
// <what>") or another kind of file. On POSIX systems it opens without
// blocking, so that a FIFO with no writer cannot make it wait; Windows has
// no FIFOs, and a device (NUL, CON...) that opens is told apart by its kind.
inline std::FILE* OpenRegularFile(const char* path, const char* what, std::string& cause, int64_t& size)
{
#ifdef _WIN32
    const std::wstring name = Wide(path);
    std::FILE* file = name.empty() ? nullptr : _wfopen(name.c_str(), L"rbN");
    struct _stat64 info;
    if (file == nullptr) {
        const int e = errno;
        // Windows refuses to open a folder as a file: EACCES, as for a file
        // that may not be read.
        if (!name.empty() && _wstat64(name.c_str(), &info) == 0 && (info.st_mode & _S_IFMT) == _S_IFDIR)
            cause = std::string("is a directory, not ") + what;
        else
            cause = std::string("cannot open: ") + std::strerror(e);
        return nullptr;
    }
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) != FILE_TYPE_DISK ||
        _fstat64(_fileno(file), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG) {
        std::fclose(file);
        cause = "not a regular file";
        return nullptr;
    }
#else
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        cause = std::string("cannot open: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0)
        cause = std::string("cannot open: ") + std::strerror(errno);
    else if (S_ISDIR(info.st_mode))
        cause = std::string("is a directory, not ") + what;
    else if (!S_ISREG(info.st_mode))
        cause = "not a regular file";
    std::FILE* file = cause.empty() ? fdopen(fd, "rb") : nullptr;
    if (file == nullptr) {
        if (cause.empty()) cause = std::string("cannot open: ") + std::strerror(errno);
        close(fd);
        return nullptr;
    }
#endif
    size = int64_t(info.st_size);
    return file;
}
