#include "demo/Scene.h"

#include "demo/FieldKernel.h"
#include "platform/CScreen.h"

#include <cstdlib>
#include <ctime>

CBall* SetUpScene()
{
    std::srand(unsigned(std::time(nullptr)));
    return new CBall[kBallCount];
}

void ReleaseScene(CBall* balls)
{
    delete[] balls;
}

uint8_t ShadePixel(const CBall* balls, int32_t c, int32_t r)
{
    const CVector2 p{float(c), float(r)};
    float sum = 0.0f;
    for (int i = 0; i < kBallCount; ++i) {
        const float length = (p - balls[i].position).Length();
        const long double contribution = static_cast<long double>(balls[i].strength) / length;
        sum = float(sum + contribution);
    }
    return sum > 255.0f ? 255 : uint8_t(sum);
}

void ExactFieldPass(const CBall* balls)
{
    for (int32_t r = 0; r < kFieldHeight; ++r) {
        for (int32_t c = 0; c < kFieldWidth; ++c) {
            const uint8_t v = ShadePixel(balls, c, r);
            screen.SetPixel(c, r, CColor(v, v, v, 255));
        }
    }
}

int32_t FieldPass(const CBall* balls)
{
    uint32_t row[kFieldWidth];
    int32_t exact = 0;
    for (int32_t r = 0; r < kFieldHeight; ++r) {
        exact += ShadeFieldRow(balls, r, row);
        for (int32_t c = 0; c < kFieldWidth; ++c) screen.SetPixel(c, r, CColor(row[c]));
    }
    return exact;
}
