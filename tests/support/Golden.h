/*
 * Yields a googletest result whose failure message carries the file error, the two sizes or the
 * first differing pixel. In update mode nothing is compared, so success then means only that the
 * file was written.
 */
#pragma once

// Exact comparison of a picture with a golden PNG in tests/golden/.
// LUMORB_UPDATE_GOLDEN=1 in the environment writes the picture as the new
// golden file instead (look at it before committing it).

#include "draw/CImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifndef LUMORB_GOLDEN_DIR
#error "LUMORB_GOLDEN_DIR must name tests/golden"
#endif

inline ::testing::AssertionResult MatchesGolden(const CImage& image, const std::string& name)
{
    const std::string path = std::string(LUMORB_GOLDEN_DIR) + "/" + name + ".png";
    std::string error;
    const char* update = std::getenv("LUMORB_UPDATE_GOLDEN");
    // Only the exact value 1 turns on writing; unset, empty or 0 compares.
    if (update != nullptr && std::string(update) == "1") {
        if (!SavePng(path.c_str(), image, error)) return ::testing::AssertionFailure() << error;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    CImage golden;
    if (!LoadPng(path.c_str(), golden, error))
        return ::testing::AssertionFailure() << error << " (LUMORB_UPDATE_GOLDEN=1 writes it)";
    // Must come before the pixel loop, which uses one index, built from image's width, for both
    // pictures.
    if (golden.width != image.width || golden.height != image.height)
        return ::testing::AssertionFailure() << name << ": " << image.width << " x " << image.height
                                             << ", golden " << golden.width << " x " << golden.height;
    int differing = 0, firstX = 0, firstY = 0;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const size_t i = size_t(y) * size_t(image.width) + size_t(x);
            // The count rises only for unequal pixels, and the body runs only when it was still 0:
            // with three differences it ends at 3, and the position stays that of the topmost
            // row's leftmost one.
            if (image.pixels[i] != golden.pixels[i] && differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    if (differing == 0) return ::testing::AssertionSuccess();
    const size_t first = size_t(firstY) * size_t(image.width) + size_t(firstX);
    // std::hex affects only the numbers after it, so the count and position print in decimal.
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels differ, the first at (" << firstX << ", " << firstY
           << "): 0x" << std::hex << image.pixels[first].packed << ", golden 0x" << golden.pixels[first].packed;
}
