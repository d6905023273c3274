// Writes the picture the demo shows for a given seed of rand(), as a binary
// PPM of opaque grey pixels: field_image SEED OUTPUT.PPM
// or for given balls (such as the web build prints), each as its x, y and
// strength: field_image --balls "X Y S X Y S ..." OUTPUT.PPM

#include "demo/CBall.h"
#include "demo/Scene.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
    const bool given = argc == 4 && std::string(argv[1]) == "--balls";
    if (argc != 3 && !given) {
        std::fprintf(stderr, "usage: %s SEED OUTPUT.PPM\n       %s --balls \"X Y S ...\" OUTPUT.PPM\n",
                     argv[0], argv[0]);
        return 2;
    }
    // The demo seeds with time(NULL) converted to unsigned.
    if (!given) std::srand(unsigned(std::strtoll(argv[1], nullptr, 10)));
    CBall* balls = new CBall[kBallCount];
    if (given) {
        std::istringstream numbers(argv[2]);
        for (int i = 0; i < kBallCount; ++i)
            numbers >> balls[i].position.x >> balls[i].position.y >> balls[i].strength;
        std::string rest;
        if (numbers.fail() || numbers >> rest) {
            std::fprintf(stderr, "%s: --balls wants %d numbers\n", argv[0], 3 * kBallCount);
            delete[] balls;
            return 2;
        }
    }
    const char* output = argv[argc - 1];

    std::vector<unsigned char> rgb;
    rgb.reserve(size_t(kFieldWidth) * kFieldHeight * 3);
    for (int r = 0; r < kFieldHeight; ++r) {
        for (int c = 0; c < kFieldWidth; ++c) {
            const unsigned char v = ShadePixel(balls, c, r);
            rgb.insert(rgb.end(), {v, v, v});
        }
    }
    delete[] balls;

    std::FILE* out = std::fopen(output, "wb");
    if (out == nullptr) {
        std::perror(output);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", kFieldWidth, kFieldHeight);
    const bool written = std::fwrite(rgb.data(), 1, rgb.size(), out) == rgb.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
