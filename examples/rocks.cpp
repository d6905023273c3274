// Rocks: a small complete game on the framework's turned sprites and
// smooth shapes.
//
//   Left, Right   turn the ship (A and D too)
//   Up            thrust (W too)
//   Space         fires
//   P             pauses and resumes
//   Escape        quits, as closing the window does
//
// The ship is a sprite drawn once into an image with smooth polygons, then
// turned and placed at sub-pixel positions with bilinear sampling; the
// rocks are smooth polygons with a thick outline; a rock hit splits in two
// and throws out thick-line debris. The game runs in fixed steps of 10 ms
// measured with the stopwatch, so that it plays the same at any frame rate,
// and its rocks come from a fixed seed, so that every game starts alike.

#include <lumorb/draw/CImage.h>
#include <lumorb/draw/Canvas.h>
#include <lumorb/draw/Raster.h>
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/CTimer.h>
#include <lumorb/platform/Delay.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main; scancodes

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr float kStepMs = 10.0f;
constexpr int kMaxSteps = 25;
constexpr float kFrameMs = 1000.0f / 60.0f;
constexpr double kPi = std::numbers::pi;

constexpr double kTurn = 0.05;      // radians a step
constexpr double kThrust = 0.012;   // pixels a step, a step
constexpr double kDrag = 0.995;
constexpr double kShotSpeed = 3.0;
constexpr int kShotSteps = 70;
constexpr int kDebrisSteps = 150;
constexpr int kShipSide = 16;       // the ship's sprite, drawn pointing right
constexpr double kShipRadius = 6.0;

constexpr CColor kSpace{0xFF0B0E1Cu};
constexpr CColor kWhite{0xFFFFFFFFu};

struct Vec {
    double x = 0, y = 0;
};

// Positions wrap around the edges.
double Wrap(double v, double size) { return v < 0 ? v + size : v >= size ? v - size : v; }

struct Rock {
    Vec p, v;
    double radius = 0, angle = 0, spin = 0;
    double shape[9] = {};  // each corner's distance, as a share of the radius
};

struct Shot {
    Vec p, v;
    int left = 0;
};

struct Debris {
    Vec p, v;
    double angle = 0, spin = 0, length = 0;
    int left = 0;
};

struct Game {
    Vec ship{kWidth / 2.0, kHeight / 2.0}, shipV;
    double heading = -kPi / 2;  // up
    bool thrusting = false;
    std::vector<Rock> rocks;
    std::vector<Shot> shots;
    std::vector<Debris> debris;
    int score = 0, lives = 3, wave = 0, safeSteps = 0;
    bool over = false, paused = false;
    uint32_t seed = 12345;
};

// A small generator of its own, so that the game is the same everywhere.
double Random(Game& game, double lo, double hi)
{
    game.seed = game.seed * 1664525u + 1013904223u;
    return lo + (hi - lo) * double(game.seed >> 8) / double(1u << 24);
}

Rock NewRock(Game& game, Vec p, double radius)
{
    Rock rock;
    rock.p = p;
    const double direction = Random(game, 0, 2 * kPi), speed = Random(game, 0.15, 0.5) * 12 / radius;
    rock.v = {speed * std::cos(direction), speed * std::sin(direction)};
    rock.radius = radius;
    rock.spin = Random(game, -0.02, 0.02);
    for (double& s : rock.shape) s = Random(game, 0.7, 1.05);
    return rock;
}

// A wave of rocks along the edges, away from the ship.
void NewWave(Game& game)
{
    ++game.wave;
    for (int i = 0; i < 3 + game.wave; ++i) {
        const double along = Random(game, 0, 2 * (kWidth + kHeight));
        const Vec p = along < 2 * kWidth ? Vec{std::fmod(along, double(kWidth)), along < kWidth ? 0.0 : kHeight - 1.0}
                                         : Vec{along < 2 * kWidth + kHeight ? 0.0 : kWidth - 1.0, std::fmod(along, double(kHeight))};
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

double Distance(Vec a, Vec b)
{
    // The shortest way round the wrapping edges.
    double dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
    dx = std::min(dx, kWidth - dx);
    dy = std::min(dy, kHeight - dy);
    return std::sqrt(dx * dx + dy * dy);
}

// A rock hit: debris flies, and a large rock splits in two.
void Break(Game& game, size_t index)
{
    const Rock rock = game.rocks[index];
    game.rocks.erase(game.rocks.begin() + ptrdiff_t(index));
    game.score += rock.radius > 12 ? 20 : rock.radius > 7 ? 50 : 100;
    for (int i = 0; i < 6; ++i) {
        const double direction = Random(game, 0, 2 * kPi), speed = Random(game, 0.3, 1.0);
        game.debris.push_back({rock.p, {rock.v.x + speed * std::cos(direction), rock.v.y + speed * std::sin(direction)},
                               Random(game, 0, kPi), Random(game, -0.15, 0.15), Random(game, 2, rock.radius / 2),
                               kDebrisSteps});
    }
    if (rock.radius > 7)
        for (int i = 0; i < 2; ++i) game.rocks.push_back(NewRock(game, rock.p, rock.radius * 0.55));
}

// One 10 ms step of the game.
void Step(Game& game)
{
    if (game.paused || game.over) return;
    game.heading += kTurn * ((Held(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D) ? 1 : 0) - (Held(SDL_SCANCODE_LEFT, SDL_SCANCODE_A) ? 1 : 0));
    game.thrusting = Held(SDL_SCANCODE_UP, SDL_SCANCODE_W);
    if (game.thrusting) {
        game.shipV.x += kThrust * std::cos(game.heading);
        game.shipV.y += kThrust * std::sin(game.heading);
    }
    game.shipV = {game.shipV.x * kDrag, game.shipV.y * kDrag};
    game.ship = {Wrap(game.ship.x + game.shipV.x, kWidth), Wrap(game.ship.y + game.shipV.y, kHeight)};
    if (game.safeSteps > 0) --game.safeSteps;

    for (Rock& rock : game.rocks) {
        rock.p = {Wrap(rock.p.x + rock.v.x, kWidth), Wrap(rock.p.y + rock.v.y, kHeight)};
        rock.angle += rock.spin;
    }
    for (Shot& shot : game.shots) {
        shot.p = {Wrap(shot.p.x + shot.v.x, kWidth), Wrap(shot.p.y + shot.v.y, kHeight)};
        --shot.left;
        for (size_t i = 0; i < game.rocks.size(); ++i)
            if (Distance(shot.p, game.rocks[i].p) < game.rocks[i].radius) {
                Break(game, i);
                shot.left = 0;
                break;
            }
    }
    std::erase_if(game.shots, [](const Shot& s) { return s.left <= 0; });
    for (Debris& d : game.debris) {
        d.p = {d.p.x + d.v.x, d.p.y + d.v.y};
        d.angle += d.spin;
        --d.left;
    }
    std::erase_if(game.debris, [](const Debris& d) { return d.left <= 0; });

    if (game.safeSteps == 0)
        for (size_t i = 0; i < game.rocks.size(); ++i)
            if (Distance(game.ship, game.rocks[i].p) < game.rocks[i].radius * 0.85 + kShipRadius) {
                Break(game, i);
                if (--game.lives == 0) {
                    game.over = true;
                } else {
                    game.ship = {kWidth / 2.0, kHeight / 2.0};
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
    const Vec nose{game.ship.x + 8 * std::cos(game.heading), game.ship.y + 8 * std::sin(game.heading)};
    game.shots.push_back({nose,
                          {game.shipV.x + kShotSpeed * std::cos(game.heading), game.shipV.y + kShotSpeed * std::sin(game.heading)},
                          kShotSteps});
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
void Wrapped(Vec p, double reach, F draw)
{
    for (const double dx : {0.0, double(kWidth), -double(kWidth)})
        for (const double dy : {0.0, double(kHeight), -double(kHeight)}) {
            const Vec q{p.x + dx, p.y + dy};
            if (q.x > -reach && q.x < kWidth + reach && q.y > -reach && q.y < kHeight + reach) draw(q);
        }
}

void Draw(const CView& view, const Game& game, const CImage& ship)
{
    FillRect(view, 0, 0, kWidth, kHeight, kSpace);
    for (int i = 0; i < 40; ++i)  // fixed stars
        view.pixels[(i * 139 % kHeight) * kWidth + (i * 263 + 91) % kWidth] = CColor(120, 120, 150, 255);
    CCanvas canvas(view);

    for (const Rock& rock : game.rocks)
        Wrapped(rock.p, rock.radius + 2, [&](Vec q) {
            CVec2d corners[9];
            for (int k = 0; k < 9; ++k) {
                const double a = rock.angle + 2 * kPi * k / 9, r = rock.radius * rock.shape[k];
                corners[k] = {q.x + r * std::cos(a), q.y + r * std::sin(a)};
            }
            canvas.FillPolygon(corners, CColor(92, 84, 78, 255));
            canvas.DrawPolygon(corners, {1.5}, CColor(190, 176, 160, 255));
        });
    for (const Debris& d : game.debris) {
        const double c = std::cos(d.angle) * d.length / 2, s = std::sin(d.angle) * d.length / 2;
        const uint8_t alpha = uint8_t(255 * d.left / kDebrisSteps);
        canvas.DrawLine({d.p.x - c, d.p.y - s}, {d.p.x + c, d.p.y + s}, {1.5}, CColor(230, 200, 150, alpha));
    }
    for (const Shot& shot : game.shots) canvas.FillCircle({shot.p.x, shot.p.y}, 1.3, CColor(255, 240, 120, 255));

    // The ship blinks while it is safe after a new start.
    if (!game.over && (game.safeSteps / 10) % 2 == 0) {
        Wrapped(game.ship, kShipSide, [&](Vec q) {
            if (game.thrusting) {  // the flame behind
                const double c = std::cos(game.heading), s = std::sin(game.heading);
                const CVec2d flame[] = {{q.x - 3 * c - 3 * s, q.y - 3 * s + 3 * c}, {q.x - 11 * c, q.y - 11 * s},
                                        {q.x - 3 * c + 3 * s, q.y - 3 * s - 3 * c}};
                canvas.FillPolygon(flame, CColor(255, 150, 40, 220));
            }
            canvas.DrawSprite(ship, {q.x, q.y}, {7, 8}, {1, 1}, game.heading);
        });
    }

    canvas.DrawText({4, 2}, "SCORE " + std::to_string(game.score), kWhite);
    canvas.DrawText({kWidth - 4, 2}, "SHIPS " + std::to_string(game.lives), kWhite, {HAlign::Right});
    if (game.over || game.paused) {
        FillRect(view, 0, 0, kWidth, kHeight, CColor{0xA0000000u}, BlendMode::Alpha);
        canvas.DrawText({kWidth / 2, 96}, game.paused ? "Paused" : "Game over", kWhite, {HAlign::Centre}, 3);
        canvas.DrawText({kWidth / 2, 140}, game.paused ? "P to play on" : "Space for a new game", kWhite, {HAlign::Centre});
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

    CTimer clock, frame;
    clock.Start();
    float simulatedMs = 0;
    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        frame.Start();
        input.Update();
        if (input.KeyPressed(SDL_SCANCODE_P) && !game.over) game.paused = !game.paused;
        if (input.KeyPressed(SDL_SCANCODE_SPACE)) {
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

        Draw(screen.View(), game, ship);
        screen.Present();
        const float spent = frame.ElapsedMs();
        if (spent < kFrameMs) Delay(uint32_t(kFrameMs - spent));
    }
    screen.Destroy();
    return 0;
}
