// Writes the picture the demo shows for a given seed of rand(), as a binary
// PPM of opaque grey pixels: field_image SEED OUTPUT.PPM

#include "demo/CBall.h"
#include "demo/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED OUTPUT.PPM\n", argv[0]);
        return 2;
    }
    // The demo seeds with time(NULL) converted to unsigned.
    std::srand(unsigned(std::strtoll(argv[1], nullptr, 10)));
    CBall* balls = new CBall[kBallCount];

    std::vector<unsigned char> rgb;
    rgb.reserve(size_t(kFieldWidth) * kFieldHeight * 3);
    for (int r = 0; r < kFieldHeight; ++r) {
        for (int c = 0; c < kFieldWidth; ++c) {
            const unsigned char v = ShadePixel(balls, c, r);
            rgb.insert(rgb.end(), {v, v, v});
        }
    }
    delete[] balls;

    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", kFieldWidth, kFieldHeight);
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
