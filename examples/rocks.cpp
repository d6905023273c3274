// Rocks: a small complete game on the framework's turned sprites and
// smooth shapes.
//
//   Left, Right   turn the ship (A and D too)
//   Up            thrust (W too)
//   Space         fires
//   P             pauses and resumes
//   F12           saves a screenshot in the save folder
//   Escape        quits, as closing the window does
//
// On a touch screen the ship turns toward a finger held on the field and
// thrusts while the finger is more than 40 pixels from it; each tap
// fires (or starts a new game once it is over); a tap on the score line at
// the top pauses and resumes.
//
// The ship is a sprite drawn once into an image with smooth polygons, then
// turned and placed at sub-pixel positions with bilinear sampling; the
// rocks are smooth polygons with a thick outline; a rock hit splits in two
// and throws out thick-line debris. The game runs in fixed steps of 10 ms
// measured with the stopwatch, so that it plays the same at any frame rate,
// and its rocks come from a fixed seed, so that every game starts alike.
// The best score is kept in best.txt in the game's save folder (the
// user's own, Lumorb/rocks; see SaveFolder.h) and shown when a game is
// over; F12's screenshots go there too.

#include <lumorb/draw/CImage.h>
#include <lumorb/draw/Canvas.h>
#include <lumorb/draw/Raster.h>
#include <lumorb/math/CRandom.h>
#include <lumorb/math/CVector2.h>
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/CTimer.h>
#include <lumorb/platform/Delay.h>
#include <lumorb/save/SaveFolder.h>
#include <lumorb/save/Screenshot.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main; scancodes

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "HighScore.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr float kStepMs = 10.0f;
constexpr int kMaxSteps = 25;
constexpr float kFrameMs = 1000.0f / 60.0f;
constexpr float kPi = std::numbers::pi_v<float>;

constexpr float kTurn = 0.05f;      // radians a step
constexpr float kThrust = 0.012f;   // pixels a step, a step
constexpr float kDrag = 0.995f;
constexpr float kShotSpeed = 3.0f;
constexpr int kShotSteps = 70;
constexpr int kDebrisSteps = 150;
constexpr int kShipSide = 16;       // the ship's sprite, drawn pointing right
constexpr float kShipRadius = 6.0f;
constexpr CVector2 kSize(kWidth, kHeight);

constexpr CColor kSpace{0xFF0B0E1Cu};
constexpr CColor kWhite{0xFFFFFFFFu};
constexpr CColor kDebris(230, 200, 150, 255);

// Positions wrap around the edges.
float Wrap(float v, float size) { return v < 0 ? v + size : v >= size ? v - size : v; }
CVector2 Wrap(CVector2 p) { return {Wrap(p.x, kSize.x), Wrap(p.y, kSize.y)}; }

struct Rock {
    CVector2 p, v;
    float radius = 0, angle = 0, spin = 0;
    float shape[9] = {};  // each corner's distance, as a share of the radius
};

struct Shot {
    CVector2 p, v;
    int left = 0;
};

struct Debris {
    CVector2 p, v;
    float angle = 0, spin = 0, length = 0;
    int left = 0;
};

struct Game {
    CVector2 ship = kSize / 2, shipV;
    float heading = -kPi / 2;  // up
    bool thrusting = false;
    std::vector<Rock> rocks;
    std::vector<Shot> shots;
    std::vector<Debris> debris;
    int score = 0, lives = 3, wave = 0, safeSteps = 0;
    bool over = false, paused = false;
    CRandom random{12345};  // a fixed seed: every game starts alike, everywhere
};

Rock NewRock(Game& game, CVector2 p, float radius)
{
    Rock rock{p, CVector2::FromAngle(game.random.Float(0, 2 * kPi), game.random.Float(0.15f, 0.5f) * 12 / radius),
              radius, 0, game.random.Float(-0.02f, 0.02f)};
    for (float& s : rock.shape) s = game.random.Float(0.7f, 1.05f);
    return rock;
}

// A wave of rocks along the edges, away from the ship.
void NewWave(Game& game)
{
    ++game.wave;
    for (int i = 0; i < 3 + game.wave; ++i) {
        const float along = game.random.Float(0, 2 * (kSize.x + kSize.y));
        const CVector2 p = along < 2 * kSize.x ? CVector2(std::fmod(along, kSize.x), along < kSize.x ? 0 : kSize.y - 1)
                                               : CVector2(along < 2 * kSize.x + kSize.y ? 0 : kSize.x - 1, std::fmod(along, kSize.y));
        game.rocks.push_back(NewRock(game, p, 18));
    }
}

void NewGame(Game& game)
{
    game = Game{};
    NewWave(game);
    game.safeSteps = 200;
}

bool Held(SDL_Scancode a, SDL_Scancode b) { return input.KeyHeld(a) || input.KeyHeld(b); }

// Touch. The score line at the top is the pause button; everywhere else the
// finger in the lowest slot held (the first down) steers.
constexpr int32_t kPauseBarH = 12;
constexpr float kTouchThrust = 40.0f;  // pixels from the ship

// Whether a finger came down during the latest Update on the pause bar
// (bar) or off it (!bar).
bool Tapped(bool bar)
{
    for (int slot = 0; slot < CInput::kFingerCount; ++slot)
        if (input.FingerPressed(slot) && (input.FingerY(slot) < kPauseBarH) == bar) return true;
    return false;
}

// Turns the ship toward the steering finger, by at most kTurn the shorter
// way round, and thrusts while it is far; nothing without one.
void TouchSteer(Game& game)
{
    for (int slot = 0; slot < CInput::kFingerCount; ++slot) {
        if (!input.FingerHeld(slot) || input.FingerY(slot) < kPauseBarH) continue;
        const CVector2 to = CVector2(float(input.FingerX(slot)), float(input.FingerY(slot))) - game.ship;
        const float turn = std::remainder(std::atan2(to.y, to.x) - game.heading, 2 * kPi);
        game.heading += std::clamp(turn, -kTurn, kTurn);
        game.thrusting = game.thrusting || to.Length() > kTouchThrust;
        return;
    }
}

// The shortest way round the wrapping edges.
float WrappedDistance(CVector2 a, CVector2 b)
{
    const CVector2 d(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
    return CVector2(std::min(d.x, kSize.x - d.x), std::min(d.y, kSize.y - d.y)).Length();
}

// A rock hit: debris flies, and a large rock splits in two.
void Break(Game& game, size_t index)
{
    const Rock rock = game.rocks[index];
    game.rocks.erase(game.rocks.begin() + ptrdiff_t(index));
    game.score += rock.radius > 12 ? 20 : rock.radius > 7 ? 50 : 100;
    CRandom& random = game.random;
    for (int i = 0; i < 6; ++i) {
        const CVector2 v = rock.v + CVector2::FromAngle(random.Float(0, 2 * kPi), random.Float(0.3f, 1.0f));
        game.debris.push_back({rock.p, v, random.Float(0, kPi), random.Float(-0.15f, 0.15f),
                               random.Float(2, rock.radius / 2), kDebrisSteps});
    }
    if (rock.radius > 7)
        for (int i = 0; i < 2; ++i) game.rocks.push_back(NewRock(game, rock.p, rock.radius * 0.55f));
}

// One 10 ms step of the game.
void Step(Game& game)
{
    if (game.paused || game.over) return;
    game.heading += kTurn * float(Held(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D) - Held(SDL_SCANCODE_LEFT, SDL_SCANCODE_A));
    game.thrusting = Held(SDL_SCANCODE_UP, SDL_SCANCODE_W);
    if (input.FingersHeld() > 0) TouchSteer(game);
    if (game.thrusting) game.shipV += CVector2::FromAngle(game.heading, kThrust);
    game.shipV *= kDrag;
    game.ship = Wrap(game.ship + game.shipV);
    if (game.safeSteps > 0) --game.safeSteps;

    for (Rock& rock : game.rocks) {
        rock.p = Wrap(rock.p + rock.v);
        rock.angle += rock.spin;
    }
    for (Shot& shot : game.shots) {
        shot.p = Wrap(shot.p + shot.v);
        --shot.left;
        for (size_t i = 0; i < game.rocks.size(); ++i)
            if (WrappedDistance(shot.p, game.rocks[i].p) < game.rocks[i].radius) {
                Break(game, i);
                shot.left = 0;
                break;
            }
    }
    std::erase_if(game.shots, [](const Shot& s) { return s.left <= 0; });
    for (Debris& d : game.debris) {
        d.p += d.v;
        d.angle += d.spin;
        --d.left;
    }
    std::erase_if(game.debris, [](const Debris& d) { return d.left <= 0; });

    if (game.safeSteps == 0)
        for (size_t i = 0; i < game.rocks.size(); ++i)
            if (WrappedDistance(game.ship, game.rocks[i].p) < game.rocks[i].radius * 0.85f + kShipRadius) {
                Break(game, i);
                if (--game.lives == 0) {
                    game.over = true;
                } else {
                    game.ship = kSize / 2;
                    game.shipV = {};
                    game.safeSteps = 200;
                }
                break;
            }
    if (game.rocks.empty()) NewWave(game);
}

void Fire(Game& game)
{
    if (game.paused || game.over || game.shots.size() >= 6) return;
    game.shots.push_back({game.ship + CVector2::FromAngle(game.heading, 8),
                          game.shipV + CVector2::FromAngle(game.heading, kShotSpeed), kShotSteps});
}

// The ship, pointing right in a 16 x 16 image: a hull of two smooth
// triangles, a cockpit, on a transparent ground.
CImage ShipSprite()
{
    CImage ship{kShipSide, kShipSide, std::vector<CColor>(kShipSide * kShipSide, CColor(0u))};
    CCanvas canvas(CView{ship});
    const CVec2d hull[] = {{15.5, 8}, {1, 1.5}, {4.5, 8}, {1, 14.5}};
    canvas.FillPolygon(hull, CColor(215, 225, 240, 255));
    canvas.DrawPolyline(hull, {1}, CColor(120, 140, 190, 255));
    canvas.FillCircle({9, 7.5}, 1.8, CColor(70, 160, 255, 255));
    return ship;
}

// Draws at p and, near an edge, again where it wraps to, so that things
// cross the edges smoothly.
template <class F>
void Wrapped(CVector2 p, float reach, F draw)
{
    for (const float dx : {0.0f, kSize.x, -kSize.x})
        for (const float dy : {0.0f, kSize.y, -kSize.y}) {
            const CVector2 q = p + CVector2(dx, dy);
            if (q.x > -reach && q.x < kSize.x + reach && q.y > -reach && q.y < kSize.y + reach) draw(q);
        }
}

void Draw(const CView& view, const Game& game, const CImage& ship, int best)
{
    FillRect(view, 0, 0, kWidth, kHeight, kSpace);
    for (int i = 0; i < 40; ++i)  // fixed stars
        view.pixels[(i * 139 % kHeight) * kWidth + (i * 263 + 91) % kWidth] = CColor(120, 120, 150, 255);
    CCanvas canvas(view);

    for (const Rock& rock : game.rocks)
        Wrapped(rock.p, rock.radius + 2, [&](CVector2 q) {
            CVec2d corners[9];
            for (int k = 0; k < 9; ++k)
                corners[k] = q + CVector2::FromAngle(rock.angle + 2 * kPi * float(k) / 9, rock.radius * rock.shape[k]);
            canvas.FillPolygon(corners, CColor(92, 84, 78, 255));
            canvas.DrawPolygon(corners, {1.5}, CColor(190, 176, 160, 255));
        });
    for (const Debris& d : game.debris) {
        const CVector2 half = CVector2::FromAngle(d.angle, d.length / 2);
        canvas.DrawLine(d.p - half, d.p + half, {1.5}, kDebris.WithAlpha(uint8_t(255 * d.left / kDebrisSteps)));
    }
    for (const Shot& shot : game.shots) canvas.FillCircle(shot.p, 1.3, CColor(255, 240, 120, 255));

    // The ship blinks while it is safe after a new start.
    if (!game.over && (game.safeSteps / 10) % 2 == 0) {
        Wrapped(game.ship, kShipSide, [&](CVector2 q) {
            if (game.thrusting) {  // the flame behind
                const CVector2 back = CVector2::FromAngle(game.heading, -3), side = back.Perpendicular();
                const CVec2d flame[] = {q + back + side, q + back * (11.0f / 3), q + back - side};
                canvas.FillPolygon(flame, CColor(255, 150, 40, 220));
            }
            canvas.DrawSprite(ship, q, {7, 8}, {1, 1}, game.heading);
        });
    }

    canvas.DrawText({4, 2}, "SCORE " + std::to_string(game.score), kWhite);
    canvas.DrawText({kWidth - 4, 2}, "SHIPS " + std::to_string(game.lives), kWhite, {HAlign::Right});
    if (game.over || game.paused) {
        FillRect(view, 0, 0, kWidth, kHeight, CColor{0xA0000000u}, BlendMode::Alpha);
        canvas.DrawText({kWidth / 2, 96}, game.paused ? "Paused" : "Game over", kWhite, {HAlign::Centre}, 3);
        canvas.DrawText({kWidth / 2, 140}, game.paused ? "P to play on" : "Space for a new game", kWhite, {HAlign::Centre});
        if (game.over && best > 0)
            canvas.DrawText({kWidth / 2, 160}, "Best " + std::to_string(best), kWhite, {HAlign::Centre});
    }
}

}  // namespace

int main(int, char**)
{
    screen.Init("Lumorb rocks", kWidth, kHeight, CWindowOptions{.scale = 2, .resizable = true});
    screen.CreateBuffer();
    const CImage ship = ShipSprite();
    Game game;
    NewGame(game);
    // Without a save folder the game plays on, keeping nothing.
    CSaveFolder saves;
    std::string error;
    if (!saves.Open("Lumorb", "rocks", error)) std::printf("%s\n", error.c_str());
    int best = LoadHighScore(saves, "best.txt").score;

    CTimer clock, frame;
    clock.Start();
    float simulatedMs = 0;
    bool wasOver = false;
    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        frame.Start();
        input.Update();
        if ((input.KeyPressed(SDL_SCANCODE_P) || Tapped(true)) && !game.over) game.paused = !game.paused;
        if (input.KeyPressed(SDL_SCANCODE_F12)) {
            std::string shot;
            if (SaveScreenshot(saves, screen, shot, error)) std::printf("Saved %s\n", shot.c_str());
            else std::printf("%s\n", error.c_str());
        }
        if (input.KeyPressed(SDL_SCANCODE_SPACE) || Tapped(false)) {
            if (game.over) NewGame(game);
            else Fire(game);
        }
        const float now = clock.ElapsedMs();
        int steps = 0;
        for (; simulatedMs + kStepMs <= now && steps < kMaxSteps; ++steps) {
            Step(game);
            simulatedMs += kStepMs;
        }
        if (steps == kMaxSteps) simulatedMs = now;
        if (!wasOver && game.over && game.score > best) {
            best = game.score;
            if (!SaveHighScore(saves, "best.txt", {best, ""}, error)) std::printf("%s\n", error.c_str());
        }
        wasOver = game.over;

        Draw(screen.View(), game, ship, best);
        screen.Present();
        const float spent = frame.ElapsedMs();
        if (spent < kFrameMs) Delay(uint32_t(kFrameMs - spent));
    }
    screen.Destroy();
    return 0;
}
