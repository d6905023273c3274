/*
 * Opens a path for binary reading only if it turns out to be a regular file, and reports its size.
 * The type is checked on the opened file, not on the path beforehand, so the answer holds for the
 * very file returned. On success the caller owns the stream; on failure it gets null and a cause.
 */
#include "draw/detail/InputFile.h"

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
#include <cstring>

#ifdef _WIN32
std::wstring Wide(const std::string& path)
{
    // The length -1 makes the count include the terminating null: "abc" gives 4, and the resize
    // below cuts it to 3.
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

std::FILE* OpenRegularFile(const char* path, const char* what, std::string& cause, int64_t& size)
{
#ifdef _WIN32
    const std::wstring name = Wide(path);
    std::FILE* file = name.empty() ? nullptr : _wfopen(name.c_str(), L"rbN");
    struct _stat64 info;
    if (file == nullptr) {
        // Saved first, because _wstat64 below may overwrite errno.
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
    // O_NONBLOCK keeps open from waiting for a writer when path names a FIFO, which the type check
    // then turns away.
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
    // cause doubles as the failure flag, so it must come in empty. Once fdopen succeeds, the
    // stream owns fd.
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
