#pragma once

// Internal to the framework: the one way the save folder's files are
// written, shared by CSaveFolder and the screenshots.

#include <cstdint>
#include <span>
#include <string>

// Writes bytes as the file at path, whole or not at all (see CSaveFolder),
// then, on the web, waits until the browser's IndexedDB holds the saves.
// With replace false an existing file at path is left alone and the save
// fails with errno EEXIST (exists is then set). True, or false with error
// set to "<path>: cannot save: <cause>".
bool WriteSaveFile(const std::string& path, std::span<const uint8_t> bytes, bool replace, std::string& error,
                   bool* exists = nullptr);
