#include "draw/detail/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#ifdef _WIN32
std::wstring Wide(const std::string& path)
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

std::FILE* OpenRegularFile(const char* path, const char* what, std::string& cause, int64_t& size)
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

namespace {

#ifdef _WIN32
unsigned ProcessId() { return unsigned(_getpid()); }

// A new file, created for writing; -1 with errno set if it exists.
int CreateExclusive(const std::string& temp)
{
    const std::wstring name = Wide(temp);
    if (name.empty()) return -1;
    return _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}
#else
unsigned ProcessId() { return unsigned(getpid()); }

// O_EXCL: never an existing file, nor one a symbolic link points to.
int CreateExclusive(const std::string& temp)
{
    return open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
#endif

}  // namespace

#ifdef _WIN32
int SyncFile(std::FILE* file) { return _commit(_fileno(file)); }

// MoveFileExW with MOVEFILE_REPLACE_EXISTING, written through before it
// returns; its errors told as rename's errno values.
int RenameOver(const std::string& temp, const char* path)
{
    const std::wstring from = Wide(temp), to = Wide(path);
    if (from.empty() || to.empty()) return -1;
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED: {
        // As rename's EISDIR: Windows refuses to replace a folder so.
        const DWORD attributes = GetFileAttributesW(to.c_str());
        errno = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : EACCES;
        break;
    }
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    default: errno = EIO; break;
    }
    return -1;
}

void RemoveFile(const std::string& temp)
{
    const std::wstring name = Wide(temp);
    if (!name.empty()) _wunlink(name.c_str());
}
#else
int SyncFile(std::FILE* file) { return fsync(fileno(file)); }

int RenameOver(const std::string& temp, const char* path) { return std::rename(temp.c_str(), path); }

void RemoveFile(const std::string& temp) { unlink(temp.c_str()); }
#endif

std::FILE* CreateTemporary(const char* path, std::string& temp)
{
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = std::string(path) + ".tmp" + std::to_string(ProcessId()) + "-" + std::to_string(serial++);
        const int fd = CreateExclusive(temp);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return nullptr;
        }
        std::FILE* file = fdopen(fd, "wb");
        if (file == nullptr) {
            const int e = errno;
            close(fd);
            RemoveFile(temp);
            errno = e;
        }
        return file;
    }
    return nullptr;
}
