/*
 * Saves and loads whole files by name inside one folder, refusing a bad name or a folder that is
 * not open before anything on disk is touched. The two save methods pass through the same gate and
 * then the same writer, which fills a pending file, flushes and closes it, and only then gives it
 * the final path. Loading opens a regular file, checks its size, reads it into a local buffer and
 * hands that over once every check has passed. The text variants add a UTF-8 check before writing
 * and after reading. In a browser build a save also waits for the page's file system to reach
 * IndexedDB.
 */
#include "save/SaveFolder.h"

#include "draw/detail/Files.h"
#include "draw/detail/Utf8.h"
#include "save/detail/SaveFile.h"

#include <sys/stat.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstring>

namespace {

bool BadName(std::string_view name, std::string& error, const char* why)
{
    return Fail(error, std::string(name).c_str(), std::string("not a save name: ") + why);
}

// u must be a capital letter: its lower-case form comes from the ASCII offset, so 'N' (78) gives
// 78 - 65 + 97 = 110, 'n'.
bool Upper(char c, char u) { return c == u || c == char(u - 'A' + 'a'); }

// Windows' device names: CON, PRN, AUX, NUL, COM0-9, LPT0-9 before the
// end or a '.'.
bool DeviceName(std::string_view name)
{
    // Without a '.', find returns npos and min turns that into the whole length.
    const size_t stem = std::min(name.find('.'), name.size());
    const auto is = [&](const char* word) {
        // The stem's length is tested first, so name[0] to name[3] are read only when they exist.
        // A word with a fourth character needs a digit there: "com1.txt" has stem 4 and matches
        // "COM#", while "COM" alone and "CON1" match nothing.
        return (stem == 3 || (stem == 4 && name[3] >= '0' && name[3] <= '9')) && Upper(name[0], word[0]) &&
               Upper(name[1], word[1]) && Upper(name[2], word[2]) && (stem == 3) == (word[3] == '\0');
    };
    return is("CON") || is("PRN") || is("AUX") || is("NUL") || is("COM#") || is("LPT#");
}

bool ValidText(std::string_view text)
{
    for (size_t pos = 0; pos < text.size();) {
        // DecodeUtf8 moves pos past what it read, which is what advances this loop.
        const uint32_t cp = DecodeUtf8(text, pos);
        if (cp == 0 || cp == kUtf8Malformed) return false;
    }
    return true;
}

#ifdef __EMSCRIPTEN__
// Starts writing the page's mounted file systems (the save folder's IDBFS)
// to the browser's IndexedDB; SaveSyncState then reads 0 while it runs, 1
// when done, 2 when it failed.
EM_JS(void, StartSaveSync, (), {
    Module.lumorbSaveSync = 0;
    FS.syncfs(false, function(error) { Module.lumorbSaveSync = error ? 2 : 1; });
});
EM_JS(int, SaveSyncState, (), { return Module.lumorbSaveSync; });

// Writes the saves to IndexedDB and waits for it, at most 10 s: true when
// done. It waits in emscripten_sleep, which returns to the browser as
// Delay does (an awaited promise would not let a program that ends after
// it end the page's runtime).
bool SyncSavesToBrowser()
{
    // The state is set back to 0 before the sync begins, so the loop below cannot take an earlier
    // save's result for this one.
    StartSaveSync();
    // Counts the time asked for, 2 ms a turn and so at most 5000 turns, not the time that really
    // passed. If it runs out the state is still 0, which the return below reports as a failure.
    for (int waited = 0; SaveSyncState() == 0 && waited < 10000; waited += 2) emscripten_sleep(2);
    return SaveSyncState() == 1;
}
#endif

// The name checked, and the folder open: true, or false with error set.
bool Usable(const CSaveFolder& folder, std::string_view name, std::string& error)
{
    // The name comes first, so a bad name is reported as such even when the folder is not open.
    if (!CheckSaveName(name, error)) return false;
    if (folder.path.empty()) return Fail(error, std::string(name).c_str(), "the save folder is not open");
    return true;
}

}  // namespace

bool CheckSaveName(std::string_view name, std::string& error)
{
    if (name.empty()) return BadName(name, error, "empty");
    if (name.size() > 100) return BadName(name, error, "longer than 100 bytes");
    // A separator or drive colon gets its own message, ahead of the general one for other
    // characters.
    for (const char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                           c == '-' || c == '_' || c == ' ';
        if (c == '/' || c == '\\' || c == ':') return BadName(name, error, "a path, not a name in the folder");
        if (!plain) return BadName(name, error, "only ASCII letters, digits, '.', '-', '_' and spaces");
    }
    if (name.front() == '.' || name.front() == ' ') return BadName(name, error, "begins with '.' or a space");
    if (name.back() == '.' || name.back() == ' ') return BadName(name, error, "ends with '.' or a space");
    if (DeviceName(name)) return BadName(name, error, "a device's name on Windows");
    return true;
}

// Expects a path its caller has already checked. The first failure fills cause, which makes the
// later steps skip their work, but closing and EndSave run on every way out once BeginSave has
// succeeded. exists, when given, becomes true only if the commit failed with EEXIST.
bool WriteSaveFile(const std::string& path, std::span<const uint8_t> bytes, bool replace, std::string& error,
                   bool* exists)
{
    const std::string cannot = "cannot save: ";
    if (exists != nullptr) *exists = false;
    if (int64_t(bytes.size()) > CSaveFolder::kSaveMaxBytes)
        return Fail(error, path.c_str(),
                    cannot + "too large: " + std::to_string(bytes.size()) + " bytes (at most " +
                        std::to_string(CSaveFolder::kSaveMaxBytes) + ")");
    PendingFile pending;
    if (!BeginSave(path.c_str(), pending)) return Fail(error, path.c_str(), cannot + std::strerror(errno));
    std::FILE* file = pending.stream;
    std::string cause;
    // An empty span may have a null data pointer, so fwrite is skipped; the save still goes on and
    // yields an empty file.
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) cause = std::strerror(errno);
    // Everything on disk before the file takes the name, so that the name
    // never holds a partial file, also after a crash.
    if (cause.empty() && (std::fflush(file) != 0 || SyncFile(file) != 0)) cause = std::strerror(errno);
    // Closing can itself report a failed write, so its result counts, but it does not overwrite an
    // earlier cause.
    if (std::fclose(file) != 0 && cause.empty()) cause = std::strerror(errno);
    if (cause.empty() && CommitSave(pending, path.c_str(), replace) != 0) {
        if (errno == EEXIST && exists != nullptr) *exists = true;
        cause = std::strerror(errno);
    }
    EndSave(pending);
    if (!cause.empty()) return Fail(error, path.c_str(), cannot + cause);
#ifdef __EMSCRIPTEN__
    // The file already has its name by now, so a failure here does not bring the earlier one back.
    if (!SyncSavesToBrowser())
        return Fail(error, path.c_str(), "saved in the page, but the browser did not keep it (IndexedDB failed)");
#endif
    return true;
}

bool CSaveFolder::Save(std::string_view name, std::span<const uint8_t> bytes, std::string& error) const
{
    if (!Usable(*this, name, error)) return false;
    return WriteSaveFile(File(name), bytes, true, error);
}

bool CSaveFolder::SaveText(std::string_view name, std::string_view text, std::string& error) const
{
    if (!Usable(*this, name, error)) return false;
    // Checked before the writer is called, so refused text leaves an existing file as it was.
    if (!ValidText(text)) return Fail(error, File(name).c_str(), "cannot save: the text is not UTF-8 without NUL bytes");
    return WriteSaveFile(File(name), {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, true, error);
}

bool CSaveFolder::Load(std::string_view name, std::vector<uint8_t>& bytes, std::string& error) const
{
    if (!Usable(*this, name, error)) return false;
    const std::string file = File(name);
    std::string cause;
    int64_t size = 0;
    std::FILE* stream = OpenRegularFile(file.c_str(), "a saved file", cause, size);
    if (stream == nullptr) return Fail(error, file.c_str(), cause);
    // Checked before the buffer is sized, so an oversized file costs no memory; the stream is
    // still closed below.
    if (size > kSaveMaxBytes)
        cause = "too large: " + std::to_string(size) + " bytes (at most " + std::to_string(kSaveMaxBytes) + ")";
    std::vector<uint8_t> data;
    if (cause.empty()) {
        data.resize(size_t(size));
        // For an empty file both counts are 0, and the fgetc that follows confirms that nothing is
        // there.
        if (std::fread(data.data(), 1, data.size(), stream) != data.size())
            cause = std::ferror(stream) ? std::string("read error: ") + std::strerror(errno)
                                        : "read error: the file shrank while being read";
        // A file that grew while being read is no whole file either.
        else if (std::fgetc(stream) != EOF)
            cause = "read error: the file grew while being read";
    }
    std::fclose(stream);
    if (!cause.empty()) return Fail(error, file.c_str(), cause);
    // The caller's vector is touched only here, after every check.
    bytes = std::move(data);
    return true;
}

bool CSaveFolder::LoadText(std::string_view name, std::string& text, std::string& error) const
{
    std::vector<uint8_t> bytes;
    if (!Load(name, bytes, error)) return false;
    std::string loaded(bytes.begin(), bytes.end());
    // The text is checked in a local copy, so a file that fails leaves the caller's string alone.
    if (!ValidText(loaded)) return Fail(error, File(name).c_str(), "not a text file: not UTF-8 without NUL bytes");
    text = std::move(loaded);
    return true;
}

bool CSaveFolder::Has(std::string_view name) const
{
    // Filled by the check and then dropped: the caller learns only yes or no.
    std::string error;
    if (!Usable(*this, name, error)) return false;
    const std::string file = File(name);
#ifdef _WIN32
    const std::wstring wide = Wide(file);
    struct _stat64 info;
    // A name that converts to an empty wide string counts as absent.
    return !wide.empty() && _wstat64(wide.c_str(), &info) == 0;
#else
    struct stat info;
    // lstat looks at a symbolic link itself, so a link whose target is gone still counts as
    // present.
    return lstat(file.c_str(), &info) == 0;
#endif
}
