#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A folder for what a program keeps between runs (best scores, settings,
// screenshots), one per user and program, and whole files saved into it.
//
// Where the folder lies: SDL2's SDL_GetPrefPath(organisation, program).
//   Linux    $XDG_DATA_HOME/<organisation>/<program>/, or
//            $HOME/.local/share/<organisation>/<program>/ without it;
//   Windows  %APPDATA%\<organisation>\<program>\ (the user's roaming
//            AppData);
//   the web  /libsdl/<organisation>/<program>/ in the page's file system,
//            where the framework mounts the browser's IndexedDB (IDBFS) for
//            every program on it before main runs and reads back what the
//            page saved on an earlier visit, so that saves survive a reload
//            and closing the browser (per site, as the browser keeps
//            IndexedDB). A page whose browser refuses IndexedDB starts with
//            the folder empty, in memory; each save then reports that the
//            file is not kept.
// The folder and the ones above it are created when missing.
//
// Names. A name of a saved file, and the organisation's and program's
// names, are 1 to 100 bytes of ASCII letters, digits, '.', '-', '_' and
// spaces, neither beginning nor ending with '.' or a space, and not one of
// the names Windows keeps for devices (CON, PRN, AUX, NUL, COM0 to COM9,
// LPT0 to LPT9, in any case, alone or before a '.'): names that mean the
// same file on every platform, inside the folder. Anything else (empty,
// "..", a path with '/' or '\\', "C:x", an absolute path) is refused with
// the error "<name>: not a save name: <why>", before any file is touched.
// Windows does not tell names apart by case; saves whose names differ only
// so are one file there.
//
// Saving writes the whole file as SavePng does: into a new file in the
// folder, flushed to the disk, that then takes the name at once, replacing
// any earlier file. A failed save leaves the earlier file as it was, and a
// process killed while saving leaves the earlier file or the new one whole
// under the name. Beside it a killed save leaves nothing on Linux (the new
// file has no name until it is complete; see SavePng for the one instant
// it has) and elsewhere at most a .tmp-<process>-<n> file, which no save
// name can be. On the web a save returns once the browser's IndexedDB holds the
// folder as it is then (FS.syncfs, waited for in emscripten_sleep, at most
// 10 s); a failed or unfinished sync is reported as a failed save, though
// the page's memory has the new file.
//
// Loading reads the whole file. Missing, unreadable, a folder or another
// file that is not a regular one, or larger than kSaveMaxBytes: false, the
// output unchanged, and one line in error naming the file and the cause.
// Text is UTF-8 without NUL bytes, checked both ways: a text file that is
// not (a damaged or foreign file) does not load, and such text is not
// saved.
//
// A folder that is not open (path empty) saves and loads nothing: the
// error "<name>: the save folder is not open" (never the current folder).
//
// Errors are one line: the file's path (or the bad name) and the cause.
class CSaveFolder {
public:
    // The folder's path, ending in its separator ('\\' on Windows, '/'
    // elsewhere); empty until Open succeeds. A folder may also be set
    // here by hand (tests do): the operations below then work in it.
    std::string path;

    // The largest file saved or loaded: 64 MiB.
    static constexpr int64_t kSaveMaxBytes = int64_t(1) << 26;

    // Finds (and creates) the folder for organisation and program, both
    // save names as above. Needs no SDL_Init and no window. True, with path
    // set; or false, path unchanged, and error telling why (a bad name, or
    // SDL2's text when it could not find or create the folder).
    bool Open(std::string_view organisation, std::string_view program, std::string& error);

    // The path of the file called name in the folder (name not checked).
    std::string File(std::string_view name) const { return path + std::string(name); }

    // Saves bytes (any, none included) as the file called name.
    bool Save(std::string_view name, std::span<const uint8_t> bytes, std::string& error) const;
    // Saves text (UTF-8 without NUL bytes) as the file called name, its
    // bytes as they are: no line end added or converted.
    bool SaveText(std::string_view name, std::string_view text, std::string& error) const;
    // Reads the file called name whole into bytes.
    bool Load(std::string_view name, std::vector<uint8_t>& bytes, std::string& error) const;
    // Reads the file called name whole into text, its bytes as they are.
    bool LoadText(std::string_view name, std::string& text, std::string& error) const;
    // Whether a file (of any kind) called name is in the folder; false for
    // a bad name or a folder not open.
    bool Has(std::string_view name) const;
};

// True when name is a save name as above; otherwise false, with error set
// to "<name>: not a save name: <why>".
bool CheckSaveName(std::string_view name, std::string& error);
