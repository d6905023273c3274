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
