#pragma once

// Breakout's best score and its player's name, kept in a small text file of
// one line: the score, a space, the name (UTF-8, to the end of the line).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

struct CHighScore {
    int score = 0;
    std::string name;
};

// The best score from path; a missing, unreadable or malformed file (no
// score from 1 to 999999 first, no name) reads as no best score yet.
inline CHighScore LoadHighScore(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    int score = 0;
    size_t i = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9' && score <= 99999; ++i) score = score * 10 + (line[i] - '0');
    if (i == 0 || score < 1 || i + 1 >= line.size() || line[i] != ' ') return {};
    return {score, line.substr(i + 1)};
}

// Writes the best score to path whole or not at all: to a file beside it,
// then renamed over it. False, with path as it was, when that fails.
inline bool SaveHighScore(const std::string& path, const CHighScore& best)
{
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << best.score << ' ' << best.name << '\n';
        out.close();
        if (!out) {
            std::remove(part.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(part, path, error);
    if (error) std::remove(part.c_str());
    return !error;
}
