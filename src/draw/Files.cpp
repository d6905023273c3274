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

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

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

bool ReadWholeFile(const char* path, const char* what, int64_t maxBytes, std::vector<uint8_t>& bytes,
                   std::string& error)
{
    std::string cause;
    int64_t size = 0;
    std::FILE* file = OpenRegularFile(path, what, cause, size);
    if (file == nullptr) return Fail(error, path, cause);
    if (size == 0) cause = "empty file";
    else if (size > maxBytes)
        cause = "too large: " + std::to_string(size) + " bytes (at most " + std::to_string(maxBytes) + ")";
    std::vector<uint8_t> data;
    if (cause.empty()) {
        data.resize(size_t(size));
        const size_t got = std::fread(data.data(), 1, data.size(), file);
        if (got < data.size())
            cause = std::ferror(file) ? std::string("read error: ") + std::strerror(errno)
                                      : "read error: the file shrank while being read";
    }
    std::fclose(file);
    if (!cause.empty()) return Fail(error, path, cause);
    bytes = std::move(data);
    return true;
}

// Linux's unnamed files, made into named ones through /proc (not in the
// browser's file system, which has neither).
#if defined(__linux__) && defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
#define LUMORB_UNNAMED_FILES 1
#endif

namespace {

// The folder part of path, separator included, as a prefix for a name in
// the same folder: "" for a bare name, the current folder.
std::string FolderOf(const char* path)
{
    const std::string p(path);
#ifdef _WIN32
    const size_t slash = p.find_last_of("/\\");
    if (slash == std::string::npos) return p.size() >= 2 && p[1] == ':' ? p.substr(0, 2) : std::string();  // "C:name"
#else
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return {};
#endif
    return p.substr(0, slash + 1);
}

std::string Hex(uint64_t v)
{
    char text[17];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
    return text;
}

#ifdef _WIN32
uint64_t ProcessId() { return uint64_t(_getpid()); }

// A new file, created for writing; -1 with errno set if it exists.
int CreateExclusive(const std::string& temp)
{
    const std::wstring name = Wide(temp);
    if (name.empty()) return -1;
    return _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

void RemoveFile(const std::string& temp)
{
    const std::wstring name = Wide(temp);
    if (!name.empty()) _wunlink(name.c_str());
}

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
// temp moved to path unless a file is there: 0, or -1 with errno EEXIST.
int PlaceNew(std::string& temp, const char* path)
{
    const std::wstring from = Wide(temp), to = Wide(path);
    if (from.empty() || to.empty()) return -1;
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) {
        temp.clear();
        return 0;
    }
    const DWORD e = GetLastError();
    errno = e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS ? EEXIST : e == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}
#else
uint64_t ProcessId() { return uint64_t(getpid()); }

// O_EXCL: never an existing file, nor one a symbolic link points to.
int CreateExclusive(const std::string& temp)
{
    return open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

void RemoveFile(const std::string& temp) { unlink(temp.c_str()); }

int RenameOver(const std::string& temp, const char* path) { return std::rename(temp.c_str(), path); }

// temp linked to path unless a file is there (the short name goes in
// EndSave): 0, or -1 with errno EEXIST.
int PlaceNew(std::string& temp, const char* path)
{
#ifdef __EMSCRIPTEN__
    struct stat info;
    if (lstat(path, &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (std::rename(temp.c_str(), path) != 0) return -1;
    temp.clear();
    return 0;
#else
    return link(temp.c_str(), path);
#endif
}
#endif

// A short name in folder, .tmp-<process>-<n>, a new n each time: at most
// 38 bytes after the folder, whatever the target's name.
std::string ShortName(const std::string& folder)
{
    static std::atomic<uint64_t> serial{0};
    return folder + ".tmp-" + Hex(ProcessId()) + "-" + Hex(serial++);
}

// A short name in folder that no file has yet, created: its descriptor,
// or -1 with errno set.
int CreateNamed(const std::string& folder, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = ShortName(folder);
        const int fd = CreateExclusive(temp);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

#ifdef LUMORB_UNNAMED_FILES
// The link to an open descriptor in /proc, through which linkat gives an
// unnamed file a name (AT_EMPTY_PATH would need a capability most users
// lack).
std::string FdLink(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The process's umask from /proc (reading it with umask() would change it
// for a moment, under other threads' feet); -1 when unknown.
int Umask()
{
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) return -1;
    char line[256];
    unsigned mask = 0;
    int found = -1;
    while (found < 0 && std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "Umask: %o", &mask) == 1) found = int(mask & 0777);
    std::fclose(status);
    return found;
}

// An unnamed file in folder, for writing, that /proc can link: its
// descriptor, or -1 (then the caller makes a named one).
int CreateUnnamed(const std::string& folder)
{
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    // Some kernels and file systems do not take the umask off an unnamed
    // file's mode; take it off here as creating a named file does.
    struct stat info;
    const int mask = Umask();
    if (access(FdLink(fd).c_str(), F_OK) != 0 || fstat(fd, &info) != 0 ||
        (mask > 0 && (info.st_mode & unsigned(mask)) != 0 && fchmod(fd, info.st_mode & 0777 & ~unsigned(mask)) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}
#endif

}  // namespace

#ifdef _WIN32
int SyncFile(std::FILE* file) { return _commit(_fileno(file)); }
#else
int SyncFile(std::FILE* file) { return fsync(fileno(file)); }
#endif

bool BeginSave(const char* path, PendingFile& file)
{
    const std::string folder = FolderOf(path);
    int fd = -1;
#ifdef LUMORB_UNNAMED_FILES
    fd = CreateUnnamed(folder);
    if (fd >= 0) {
        // A second descriptor, so that the file can be linked after the
        // stream is closed and its close checked.
        file.unnamed = fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (file.unnamed < 0) {
            const int e = errno;
            close(fd);
            errno = e;
            return false;
        }
    }
#endif
    if (fd < 0) fd = CreateNamed(folder, file.temp);
    if (fd < 0) {
        file.temp.clear();
        return false;
    }
    file.stream = fdopen(fd, "wb");
    if (file.stream == nullptr) {
        const int e = errno;
        close(fd);
        EndSave(file);
        errno = e;
        return false;
    }
    return true;
}

int CommitSave(PendingFile& file, const char* path, bool replace)
{
#ifdef LUMORB_UNNAMED_FILES
    if (file.unnamed >= 0) {
        const std::string link = FdLink(file.unnamed);
        if (linkat(AT_FDCWD, link.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != EEXIST || !replace) return -1;
        // path exists: a short name of the file's own first, then over path.
        const std::string folder = FolderOf(path);
        for (int attempt = 0;; ++attempt) {
            file.temp = ShortName(folder);
            if (linkat(AT_FDCWD, link.c_str(), AT_FDCWD, file.temp.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
            const int e = errno;
            file.temp.clear();
            if (e != EEXIST || attempt == 99) {
                errno = e;
                return -1;
            }
        }
    }
#endif
    if (!replace) return PlaceNew(file.temp, path);
    if (RenameOver(file.temp, path) != 0) return -1;
    file.temp.clear();
    return 0;
}

void EndSave(PendingFile& file)
{
    if (!file.temp.empty()) RemoveFile(file.temp);
    file.temp.clear();
#ifndef _WIN32
    if (file.unnamed >= 0) close(file.unnamed);
#endif
    file.unnamed = -1;
}
