// Breakout: a small complete game on the framework.
//
//   Left, Right   move the paddle (A and D too; a gamepad's stick or pad)
//   Space         launches the ball (a gamepad's A button)
//   P             pauses and resumes (a gamepad's Start button)
//   F11           fullscreen on and off
//   F12           saves a screenshot in the save folder
//   Escape        quits, as closing the window does
//
// On a touch screen a finger held on the field steers the paddle's middle
// toward it, a tap launches the ball (and ends a new best score's name), a
// tap on the score line at the top pauses and resumes.
//
// The game runs in fixed steps of 10 ms measured with the stopwatch, so that
// it plays the same at any frame rate; frames are paced to about 60 a
// second. The bricks, the paddle and the ball come from one sprite sheet,
// breakout-sprites.png, read from the program's own folder: one grey brick
// tinted for each row, soft edges blended over the background. A new best
// score asks for the player's name, typed in any layout (Return ends it),
// and keeps it in best.txt in the game's save folder (the user's own,
// Lumorb/breakout; see SaveFolder.h), where F12's screenshots go too. Sounds:
// three effects (breakout-*.wav beside the program, made with sox, see
// CMakeLists.txt) and a tune generated as it plays, at each new game and
// at its end; without an audio device the game runs silently.

#include <lumorb/audio/CAudio.h>
#include <lumorb/draw/Blit.h>
#include <lumorb/draw/Canvas.h>
#include <lumorb/draw/CImage.h>
#include <lumorb/draw/Raster.h>
#include <lumorb/draw/Shapes.h>
#include <lumorb/draw/TextField.h>
#include <lumorb/math/CVector2.h>
#include <lumorb/math/Geometry.h>
#include <lumorb/platform/CInput.h>
#include <lumorb/platform/AssetPath.h>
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
#include <string>
#include <string_view>
#include <utility>

#include "HighScore.h"

namespace {

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr float kStepMs = 10.0f;   // one update of the game
constexpr int kMaxSteps = 25;      // catch-up cap: a longer stall is dropped
constexpr float kFrameMs = 1000.0f / 60.0f;

// The sprite sheet's frames.
constexpr CRect kBrickFrame{0, 0, 28, 10};
constexpr CRect kPaddleFrame{0, 12, 40, 20};
constexpr CRect kBallFrame{44, 12, 52, 20};
constexpr int32_t kBall = 8;  // the ball's side, as its frame's

constexpr int kColumns = 10;
constexpr int kRows = 5;
constexpr int32_t kBrickW = 28, kBrickH = 10, kBrickLeft = 2, kBrickTop = 34, kBrickPitchX = 32,
                  kBrickPitchY = 14;
constexpr CColor kRowTints[kRows] = {CColor{0xFFE74C3Cu}, CColor{0xFFF39C12u}, CColor{0xFFF4D03Fu},
                                     CColor{0xFF58D68Du}, CColor{0xFF5DADE2u}};
constexpr int32_t kPaddleW = 40, kPaddleH = 8, kPaddleY = 222;
constexpr float kPaddleSpeed = 2.4f;  // pixels a step
constexpr float kBallSpeed = 1.6f;

constexpr CColor kBackgroundTop{0xFF101830u};
constexpr CColor kBackgroundBottom{0xFF2C1E3Au};
constexpr CColor kWhite{0xFFFFFFFFu};
constexpr CColor kDim{0xA0000000u};  // the pause overlay: black at alpha 160

enum class Phase { Serving, Playing, Won, Lost };

// What Step asks to be heard, bits of Game::sounds.
enum Sound : uint32_t { kPaddleSound = 1, kBrickSound = 2, kLostSound = 4, kEndSound = 8 };

struct Game {
    bool bricks[kRows][kColumns];
    float paddleX = (kWidth - kPaddleW) / 2.0f;
    CVector2 ball, ballV;  // the ball's top-left corner and its move a step
    int score = 0;
    int lives = 3;
    Phase phase = Phase::Serving;
    bool paused = false;
    uint32_t sounds = 0;  // Sound bits set by Step since the last frame
};

void NewGame(Game& game)
{
    game = Game{};
    for (auto& row : game.bricks) std::fill(std::begin(row), std::end(row), true);
}

int BricksLeft(const Game& game)
{
    int left = 0;
    for (const auto& row : game.bricks) left += int(std::count(std::begin(row), std::end(row), true));
    return left;
}

bool Held(SDL_Scancode a, SDL_Scancode b) { return input.KeyHeld(a) || input.KeyHeld(b); }

// Any gamepad's press of a button, and the paddle's move from every pad's
// left stick and pad, -1 (left) to 1.
bool PadPressed(int button)
{
    for (int slot = 0; slot < CInput::kPadCount; ++slot)
        if (input.PadPressed(slot, button)) return true;
    return false;
}

float PadMove()
{
    float move = 0;
    for (int slot = 0; slot < CInput::kPadCount; ++slot)
        move += input.PadAxis(slot, SDL_CONTROLLER_AXIS_LEFTX) +
                float(input.PadHeld(slot, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) -
                float(input.PadHeld(slot, SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    return std::clamp(move, -1.0f, 1.0f);
}

// Touch. The score line at the top is the pause button; everywhere else a
// finger steers the paddle (the lowest slot held, so the first finger
// down, keeps the paddle while others come and go).
constexpr int32_t kPauseBarH = 12;

// Whether a finger came down during the latest Update on the pause bar
// (bar) or off it (!bar).
bool Tapped(bool bar)
{
    for (int slot = 0; slot < CInput::kFingerCount; ++slot)
        if (input.FingerPressed(slot) && (input.FingerY(slot) < kPauseBarH) == bar) return true;
    return false;
}

// The paddle's move toward the steering finger this step, at most its
// speed either way; 0 without one.
float TouchMove(const Game& game)
{
    for (int slot = 0; slot < CInput::kFingerCount; ++slot)
        if (input.FingerHeld(slot) && input.FingerY(slot) >= kPauseBarH)
            return std::clamp(float(input.FingerX(slot)) - (game.paddleX + kPaddleW / 2.0f), -kPaddleSpeed,
                              kPaddleSpeed);
    return 0.0f;
}

// The best score, and the name being typed for a new one.
struct Best {
    CHighScore score;
    bool naming = false;
    CTextField name;
};
constexpr const char* kBestFile = "best.txt";

// Bounces the ball off the first brick it overlaps, on the axis of the
// smaller overlap, and takes the brick away.
void HitBricks(Game& game)
{
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            if (!game.bricks[r][c]) continue;
            const float x0 = float(kBrickLeft + c * kBrickPitchX), y0 = float(kBrickTop + r * kBrickPitchY);
            const CRectF overlap = Intersect(CRectF::Sized(game.ball.x, game.ball.y, kBall, kBall),
                                             CRectF::Sized(x0, y0, kBrickW, kBrickH));
            const float overlapX = overlap.x1 - overlap.x0, overlapY = overlap.y1 - overlap.y0;
            if (overlapX <= 0 || overlapY <= 0) continue;
            game.bricks[r][c] = false;
            game.score += 10 * (kRows - r);
            game.sounds |= kBrickSound;
            if (overlapX < overlapY) {
                game.ballV.x = -game.ballV.x;
            } else {
                game.ballV.y = -game.ballV.y;
            }
            return;
        }
}

// One 10 ms step of the game.
void Step(Game& game)
{
    if (game.paused || game.phase == Phase::Won || game.phase == Phase::Lost) return;
    const float move = (Held(SDL_SCANCODE_RIGHT, SDL_SCANCODE_D) ? kPaddleSpeed : 0.0f) -
                       (Held(SDL_SCANCODE_LEFT, SDL_SCANCODE_A) ? kPaddleSpeed : 0.0f) + kPaddleSpeed * PadMove();
    game.paddleX = std::clamp(game.paddleX + move, 0.0f, float(kWidth - kPaddleW));
    if (input.FingersHeld() > 0)
        game.paddleX = std::clamp(game.paddleX + TouchMove(game), 0.0f, float(kWidth - kPaddleW));
    if (game.phase == Phase::Serving) {
        game.ball = {game.paddleX + (kPaddleW - kBall) / 2.0f, float(kPaddleY - kBall)};
        return;
    }
    game.ball += game.ballV;
    // The walls and the line under the score send it back.
    if (game.ball.x < 0) {
        game.ball.x = 0;
        game.ballV.x = std::fabs(game.ballV.x);
    }
    if (game.ball.x > kWidth - kBall) {
        game.ball.x = float(kWidth - kBall);
        game.ballV.x = -std::fabs(game.ballV.x);
    }
    if (game.ball.y < 12) {
        game.ball.y = 12;
        game.ballV.y = std::fabs(game.ballV.y);
    }
    // The paddle sends the ball up at an angle set by where it was hit.
    if (game.ballV.y > 0 && game.ball.y + kBall >= kPaddleY && game.ball.y + kBall <= kPaddleY + kPaddleH &&
        game.ball.x + kBall > game.paddleX && game.ball.x < game.paddleX + kPaddleW) {
        const float offset = (game.ball.x + kBall / 2.0f - (game.paddleX + kPaddleW / 2.0f)) / (kPaddleW / 2.0f);
        const float angle = std::clamp(offset, -1.0f, 1.0f);  // radians: up to about 57 degrees
        game.ballV = {kBallSpeed * std::sin(angle), -kBallSpeed * std::cos(angle)};
        game.ball.y = float(kPaddleY - kBall);
        game.sounds |= kPaddleSound;
    }
    HitBricks(game);
    if (BricksLeft(game) == 0) game.phase = Phase::Won;
    if (game.ball.y > kHeight) {
        game.phase = --game.lives > 0 ? Phase::Serving : Phase::Lost;
        game.sounds |= kLostSound;
    }
    if (game.phase == Phase::Won || game.phase == Phase::Lost) game.sounds |= kEndSound;
}

void Draw(const CView& view, const Game& game, const Best& best, const CImage& sheet)
{
    for (int32_t y = 0; y < kHeight; ++y)  // a vertical gradient, one row at a time
        FillRect(view, 0, y, kWidth, y + 1, Mix(kBackgroundTop, kBackgroundBottom, uint8_t(y * 255 / (kHeight - 1))));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (game.bricks[r][c])
                Blit(view, sheet, kBrickLeft + c * kBrickPitchX, kBrickTop + r * kBrickPitchY,
                     {.source = kBrickFrame, .tint = kRowTints[r], .mode = BlendMode::Alpha});
    Blit(view, sheet, int32_t(game.paddleX), kPaddleY, {.source = kPaddleFrame, .mode = BlendMode::Alpha});
    if (game.phase == Phase::Serving || game.phase == Phase::Playing) {
        // A soft shadow under the ball, then the ball.
        FillCircle(view, int32_t(game.ball.x) + kBall / 2 + 1, int32_t(game.ball.y) + kBall / 2 + 2, 3,
                   CColor{0x60000000u}, BlendMode::Alpha);
        Blit(view, sheet, int32_t(game.ball.x), int32_t(game.ball.y), {.source = kBallFrame, .mode = BlendMode::Alpha});
    }
    CCanvas canvas(view);
    canvas.DrawText({4, 2}, "SCORE " + std::to_string(game.score), kWhite);
    canvas.DrawText({kWidth - 4, 2}, "LIVES " + std::to_string(game.lives), kWhite, {HAlign::Right});
    DrawLine(view, 0, 11, kWidth - 1, 11, CColor{0x80FFFFFFu}, BlendMode::Alpha);

    // Messages centred on the screen's middle column.
    const auto centred = [&](double y, const std::string& text, int32_t scale = 1) {
        canvas.DrawText({kWidth / 2, y}, text, kWhite, {HAlign::Centre}, scale);
    };
    if (game.phase == Phase::Serving && !game.paused) centred(150, "Space to launch");
    if (game.phase == Phase::Won || game.phase == Phase::Lost || game.paused) {
        FillRect(view, 0, 0, kWidth, kHeight, kDim, BlendMode::Alpha);
        centred(96, game.paused ? "Paused" : game.phase == Phase::Won ? "You win!" : "Game over", 3);
        if (best.naming) {
            centred(140, "A new best! Your name, then Return:");
            canvas.DrawTextField(best.name, {kWidth / 2, 156}, kWhite, {HAlign::Centre});
            return;
        }
        centred(140, game.paused ? "P to play on" : "Space for a new game");
        if (best.score.score > 0) centred(160, "Best: " + std::to_string(best.score.score) + " " + best.score.name);
    }
}

// The tune: square-wave notes of 0.12 s, made on the audio thread as it
// plays; PlayTune starts one (a list of frequencies ending in 0).
constexpr float kStartTune[] = {523.25f, 659.25f, 783.99f, 1046.5f, 0};
constexpr float kEndTune[] = {783.99f, 659.25f, 523.25f, 392.0f, 0};
const float* tune = nullptr;  // the notes, changed under the audio lock
int64_t tuneFrame = 0;

void PlayTune(const float* notes)
{
    audio.Lock();
    tune = notes;
    tuneFrame = 0;
    audio.Unlock();
}

void GenerateTune(int32_t rate, int16_t* samples, int32_t frames)
{
    const int64_t noteFrames = rate * 12 / 100;
    for (int32_t i = 0; i < frames && tune != nullptr; ++i, ++tuneFrame) {
        const float frequency = tune[tuneFrame / noteFrames];
        if (frequency == 0) {
            tune = nullptr;
            break;
        }
        // Two half-periods a cycle, the first high.
        const auto half = int64_t(double(tuneFrame % noteFrames) * 2 * frequency / rate);
        samples[2 * i] = samples[2 * i + 1] = int16_t(half % 2 == 0 ? 2500 : -2500);
    }
}

// The sprite sheet from the program's folder; the program cannot run
// without it.
bool LoadSheet(CImage& sheet)
{
    const std::string path = AssetPath("breakout-sprites.png");
    std::string error;
    if (LoadImageFile(path.c_str(), sheet, error)) return true;
    std::printf("%s\n", error.c_str());
    return false;
}

}  // namespace

int main(int, char**)
{
    screen.Init("Lumorb breakout", kWidth, kHeight, CWindowOptions{.scale = 2, .resizable = true});
    screen.CreateBuffer();
    CImage sheet;
    if (!LoadSheet(sheet)) {
        screen.Destroy();
        return 1;
    }
    std::string error;
    if (!audio.Open(error)) std::printf("%s\n", error.c_str());
    CSound paddleSound, brickSound, lostSound;
    for (auto [sound, name] : {std::pair{&paddleSound, "breakout-paddle.wav"}, {&brickSound, "breakout-brick.wav"},
                               {&lostSound, "breakout-lost.wav"}})
        if (!sound->Load(AssetPath(name).c_str(), error)) std::printf("%s\n", error.c_str());
    const int32_t rate = audio.Rate();
    audio.SetGenerator([rate](int16_t* samples, int32_t frames) { GenerateTune(rate, samples, frames); });
    Game game;
    NewGame(game);
    input.OpenGamepads();
    // Without a save folder the game plays on, keeping nothing.
    CSaveFolder saves;
    if (!saves.Open("Lumorb", "breakout", error)) std::printf("%s\n", error.c_str());
    Best best;
    best.score = LoadHighScore(saves, kBestFile);
    best.name.maxBytes = 32;
    PlayTune(kStartTune);

    CTimer clock, frame;
    clock.Start();
    float simulatedMs = 0;
    while (!input.QuitRequested() && !input.KeyPressed(SDL_SCANCODE_ESCAPE)) {
        frame.Start();
        input.Update();
        const bool naming = best.naming;  // keys that end the name do nothing else
        if (naming) {
            best.name.Insert(std::string_view(input.text, size_t(input.textLength)));
            if (input.KeyPressed(SDL_SCANCODE_BACKSPACE)) best.name.Backspace();
            if (input.KeyPressed(SDL_SCANCODE_DELETE)) best.name.Delete();
            if (input.KeyPressed(SDL_SCANCODE_LEFT)) best.name.Left();
            if (input.KeyPressed(SDL_SCANCODE_RIGHT)) best.name.Right();
            if (input.KeyPressed(SDL_SCANCODE_HOME)) best.name.Home();
            if (input.KeyPressed(SDL_SCANCODE_END)) best.name.End();
            if (input.KeyPressed(SDL_SCANCODE_RETURN) || PadPressed(SDL_CONTROLLER_BUTTON_A) || Tapped(false)) {
                best.score = {game.score, best.name.text.empty() ? "?" : best.name.text};
                if (!SaveHighScore(saves, kBestFile, best.score, error)) std::printf("%s\n", error.c_str());
                best.naming = false;
                input.StopTextInput();
            }
        }
        if (input.KeyPressed(SDL_SCANCODE_F11)) screen.SetFullscreen(!screen.Fullscreen());
        if (input.KeyPressed(SDL_SCANCODE_F12)) {
            std::string shot;
            if (SaveScreenshot(saves, screen, shot, error)) std::printf("Saved %s\n", shot.c_str());
            else std::printf("%s\n", error.c_str());
        }
        if ((input.KeyPressed(SDL_SCANCODE_P) || PadPressed(SDL_CONTROLLER_BUTTON_START) || Tapped(true)) &&
            (game.phase == Phase::Playing || game.phase == Phase::Serving))
            game.paused = !game.paused;
        if ((input.KeyPressed(SDL_SCANCODE_SPACE) || PadPressed(SDL_CONTROLLER_BUTTON_A) || Tapped(false)) &&
            !game.paused && !naming) {
            if (game.phase == Phase::Serving) {
                game.phase = Phase::Playing;
                game.ballV = {kBallSpeed * 0.6f, -kBallSpeed * 0.8f};
            } else if (game.phase == Phase::Won || game.phase == Phase::Lost) {
                NewGame(game);
                PlayTune(kStartTune);
            }
        }
        // The steps that the time since the last frame calls for.
        const float now = clock.ElapsedMs();
        int steps = 0;
        for (; simulatedMs + kStepMs <= now && steps < kMaxSteps; ++steps) {
            Step(game);
            simulatedMs += kStepMs;
        }
        if (steps == kMaxSteps) simulatedMs = now;
        if (game.sounds & kPaddleSound) audio.Play(paddleSound);
        if (game.sounds & kBrickSound) audio.Play(brickSound);
        if (game.sounds & kLostSound) audio.Play(lostSound);
        if (game.sounds & kEndSound) PlayTune(kEndTune);
        game.sounds = 0;
        // The game just ended with a new best score: ask for a name.
        if ((game.phase == Phase::Won || game.phase == Phase::Lost) && game.score > best.score.score && !best.naming) {
            best.naming = true;
            best.name.Clear();
            input.StartTextInput();
        }

        Draw(screen.View(), game, best, sheet);
        screen.Present();
        const float spent = frame.ElapsedMs();
        if (spent < kFrameMs) Delay(uint32_t(kFrameMs - spent));
    }
    audio.Close();
    screen.Destroy();
    return 0;
}
