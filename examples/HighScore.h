#pragma once

// The examples' best scores, each kept in a small text file of the
// program's save folder (save/SaveFolder.h): one line, the score, then a
// space and the player's name (UTF-8, to the end of the line) when there
// is one.

#include <lumorb/save/SaveFolder.h>

#include <string>
#include <string_view>

struct CHighScore {
    int score = 0;
    std::string name;
};

// The best score from the file called name in folder; a missing,
// unreadable or malformed file (no score from 1 to 999999 first, a space
// with no name after it) reads as no best score yet.
inline CHighScore LoadHighScore(const CSaveFolder& folder, std::string_view name)
{
    std::string text, error;
    if (!folder.LoadText(name, text, error)) return {};
    const std::string line = text.substr(0, text.find('\n'));
    int score = 0;
    size_t i = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && score <= 99999; ++i) score = score * 10 + (line[i] - '0');
    if (i == 0 || score < 1) return {};
    if (i == line.size()) return {score, ""};
    if (i + 1 >= line.size() || line[i] != ' ') return {};
    return {score, line.substr(i + 1)};
}

// Saves the best score as the file called name in folder, whole or not at
// all (see CSaveFolder::Save). False, with the file as it was, when that
// fails; error tells why.
inline bool SaveHighScore(const CSaveFolder& folder, std::string_view name, const CHighScore& best, std::string& error)
{
    std::string line = std::to_string(best.score);
    if (!best.name.empty()) line += " " + best.name;
    return folder.SaveText(name, line + "\n", error);
}
