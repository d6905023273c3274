// Camera: a rover on a world four times the screen's width and height,
// drawn in world coordinates through a camera that follows it.
//
//   Left, Right   turn the rover (A and D too)
//   Up, Down      drive forwards and back (W and S too)
//   Q, E          turn the camera; Z, X (or the wheel) zoom out and in
//   mouse click   drops a flag where the world lies under the pointer
//   Escape        quits, as closing the window does
//
// Every position is a world position: the canvas maps it through the
// camera (its target eased towards the rover each step) and draws the
// smooth shapes, the rover's outline and the labels. The world is the same
// every run (a fixed seed); the game runs in fixed steps of 10 ms.

#include <lumorb/draw/Canvas.h>
#include <lumorb/draw/Raster.h>
#include <lumorb/draw/Text.h>
#include <lumorb/math/CRandom.h>
#include <lumorb/math/CVector2.h>
#include <lumorb/math/Numbers.h>
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/CTimer.h>
#include <lumorb/platform/Delay.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main; scancodes

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr float kWorldW = 1280, kWorldH = 960;  // world units
constexpr float kStepMs = 10.0f;
constexpr int kMaxSteps = 25;
constexpr float kFrameMs = 1000.0f / 60.0f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr CColor kWhite{0xFFFFFFFFu};

struct Landmark {
    CVector2 p;
    float size = 0;
    int kind = 0;
    CColor color;
};

struct World {
    CVector2 rover{kWorldW / 2, kWorldH / 2};
    float heading = -kPi / 2, speed = 0;
    std::vector<Landmark> landmarks;
    std::vector<CVector2> flags;
    CCamera2D camera{{kWorldW / 2, kWorldH / 2}, {kWidth / 2, kHeight / 2}, 1, 0};
};

bool Held(SDL_Scancode a, SDL_Scancode b) { return input.KeyHeld(a) || input.KeyHeld(b); }

void Populate(World& world)
{
    CRandom random(2026);
    for (int i = 0; i < 90; ++i)
        world.landmarks.push_back({{random.Float(40, kWorldW - 40), random.Float(40, kWorldH - 40)},
                                   random.Float(8, 26), random.Int(0, 3),
                                   CColor::FromHSV(random.Float(0, 360), 0.55f, 0.95f)});
}

// One 10 ms step: the rover drives, the camera eases after it.
void Step(World& world)
{
    world.heading += 0.03f * float(Held(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D) - Held(SDL_SCANCODE_LEFT, SDL_SCANCODE_A));
    const float drive = float(Held(SDL_SCANCODE_UP, SDL_SCANCODE_W)) - 0.5f * float(Held(SDL_SCANCODE_DOWN, SDL_SCANCODE_S));
    world.speed = Approach(world.speed, 2.0f * drive, 0.05f);
    world.rover += CVector2::FromAngle(world.heading, world.speed);
    world.rover = {Clamp(world.rover.x, 0.0f, kWorldW), Clamp(world.rover.y, 0.0f, kWorldH)};

    CCamera2D& camera = world.camera;
    camera.target = Lerp(CVector2(camera.target), world.rover, 0.08f);
    camera.rotation += 0.02 * (input.KeyHeld(SDL_SCANCODE_E) - input.KeyHeld(SDL_SCANCODE_Q));
    camera.zoom = Clamp(camera.zoom * (1 + 0.02 * (input.KeyHeld(SDL_SCANCODE_X) - input.KeyHeld(SDL_SCANCODE_Z))), 0.25, 4.0);
}

void Draw(const CView& view, const World& world)
{
    FillRect(view, 0, 0, kWidth, kHeight, CColor(16, 22, 30, 255));
    CCanvas canvas(view, world.camera);
    // The ground, its grid every 80 units, its edge.
    canvas.FillRect({0, 0}, {kWorldW, kWorldH}, CColor(34, 52, 44, 255));
    for (float x = 0; x <= kWorldW; x += 80) canvas.DrawLine({x, 0}, {x, kWorldH}, {1}, CColor(60, 84, 70, 255));
    for (float y = 0; y <= kWorldH; y += 80) canvas.DrawLine({0, y}, {kWorldW, y}, {1}, CColor(60, 84, 70, 255));
    canvas.DrawRect({0, 0}, {kWorldW, kWorldH}, {4}, CColor(200, 180, 120, 255));

    for (const Landmark& m : world.landmarks) {
        const CVector2 corner(m.size, m.size * 0.7f);
        switch (m.kind) {
        case 0: canvas.FillRegularPolygon(m.p, m.size, 6, 0, m.color); break;
        case 1: canvas.FillRoundedRect(m.p - corner, m.p + corner, m.size / 3, m.color); break;
        case 2: canvas.FillRing(m.p, m.size / 2, m.size, 0, 2 * kPi, m.color); break;
        default: canvas.FillPie(m.p, m.size, -kPi / 2, 1.5f * kPi, m.color); break;
        }
    }
    for (const CVector2& flag : world.flags) {
        canvas.DrawLine(flag, flag + CVector2(0, -18), {1.5}, kWhite);
        canvas.FillTriangle(flag + CVector2(0, -18), flag + CVector2(12, -14), flag + CVector2(0, -10), CColor(230, 60, 60, 255));
    }

    // The rover: a hull turned to its heading, outlined.
    const CVector2 nose = CVector2::FromAngle(world.heading, 12), side = nose.Perpendicular() * 0.6f;
    const CVec2d hull[] = {world.rover + nose, world.rover - nose * 0.7f + side, world.rover - nose * 0.4f,
                           world.rover - nose * 0.7f - side};
    canvas.FillPolygon(hull, CColor(250, 210, 90, 255));
    canvas.DrawPolygon(hull, {1.5}, CColor(120, 80, 20, 255));
    canvas.DrawText(world.rover + CVector2(0, 20), "rover", kWhite, {HAlign::Centre, VAlign::Top, TextBox::Ink});

    // What the screen shows: the world point under the pointer.
    const CVec2d under = canvas.PixelToWorld(input.mouseX, input.mouseY);
    const std::string where = std::to_string(int(std::floor(under.x))) + ", " + std::to_string(int(std::floor(under.y)));
    DrawText(view, 4, 2, "ZOOM " + std::to_string(int(world.camera.zoom * 100)) + "%", kWhite);
    const CPoint at = AlignText(where, kWidth - 4, 2, {HAlign::Right});
    DrawText(view, at.x, at.y, where, kWhite);
}

}  // namespace

int main(int, char**)
{
    screen.Init("Lumorb camera", kWidth, kHeight, CWindowOptions{.scale = 2, .resizable = true});
    screen.CreateBuffer();
    World world;
    Populate(world);

    CTimer clock, frame;
    clock.Start();
    float simulatedMs = 0;
    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        frame.Start();
        input.Update();
        const CCanvas canvas(screen.View(), world.camera);
        if (input.ButtonPressed(SDL_BUTTON_LEFT)) world.flags.push_back(CVector2(canvas.PixelToWorld(input.mouseX, input.mouseY)));
        world.camera.zoom = Clamp(world.camera.zoom * std::pow(1.25, input.wheelY), 0.25, 4.0);
        const float now = clock.ElapsedMs();
        int steps = 0;
        for (; simulatedMs + kStepMs <= now && steps < kMaxSteps; ++steps) {
            Step(world);
            simulatedMs += kStepMs;
        }
        if (steps == kMaxSteps) simulatedMs = now;

        Draw(screen.View(), world);
        screen.Present();
        const float spent = frame.ElapsedMs();
        if (spent < kFrameMs) Delay(uint32_t(kFrameMs - spent));
    }
    screen.Destroy();
    return 0;
}
