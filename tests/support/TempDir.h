#pragma once

// A new, empty folder under the system's temporary folder, named
// <prefix>-<something unique>; the caller removes it.

#include <filesystem>
#include <string>

#ifdef _WIN32
#include <process.h>
#else
#include <stdlib.h>
#endif

inline std::filesystem::path MakeTempDir(const std::string& prefix)
{
    namespace fs = std::filesystem;
#ifdef _WIN32
    // No mkdtemp: the process id and a counter, the folder created anew.
    for (int i = 0;; ++i) {
        const fs::path candidate =
            fs::temp_directory_path() / (prefix + "-" + std::to_string(_getpid()) + "-" + std::to_string(i));
        if (fs::create_directory(candidate)) return candidate;
    }
#else
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
#endif
}

#include <set>
#include <vector>

// Takes out of entries, a folder's names, those of files that a save left
// under a short name: on Linux a save that replaces a file links the new
// one to .tmp-<process>-<n>, then renames it over the path, and a kill
// between the two calls leaves it there, whole. Gives their paths in dir.
inline std::vector<std::filesystem::path> TakeShortNames(const std::filesystem::path& dir,
                                                        std::set<std::string>& entries)
{
    std::vector<std::filesystem::path> taken;
    for (auto e = entries.begin(); e != entries.end();) {
        if (e->rfind(".tmp-", 0) == 0) {
            taken.push_back(dir / *e);
            e = entries.erase(e);
        } else {
            ++e;
        }
    }
    return taken;
}
