// Text, the wheel, extra mouse buttons and the clipboard through SDL2's X11
// driver on a private X server (input_x11.sh), driven by xdotool and xclip.

#include <lumorb/platform/CInput.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/Delay.h>

#include "X11Request.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

constexpr const char* kTitle = "Lumorb input test";

void Shell(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// Updates the input state every 10 ms until stop holds after an Update
// (then true) or the time is up (false); after() runs after every Update.
bool UpdateUntil(const std::function<bool()>& stop, const std::function<void()>& after = [] {},
                 std::chrono::milliseconds time = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        input.Update();
        after();
        if (stop()) return true;
        Delay(10);
    }
    return false;
}

class InputOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = CScreen{};
        input = CInput{};
        screen.Init(kTitle, 200, 100);
        // Focused and pointed at, so that keys and clicks reach it.
        Shell(std::string("xdotool search --sync --name '^") + kTitle +
              "$' windowfocus --sync mousemove --window %1 100 50");
        input.Update();
    }
    void TearDown() override
    {
        screen.Destroy();
        input = CInput{};
    }
};

TEST_F(InputOnX11, TypedTextArrivesAsUtf8WithShiftAndBeyondAscii)
{
    // Shift for the capital and the marks; é, € and ß each lie on a key
    // of their own (input_x11.sh maps them).
    const std::string mapped = "Hi, Zo? \xC3\xA9\xE2\x82\xAC\xC3\x9F!";
    input.StartTextInput();
    Shell("xdotool type --delay 20 'Hi, Zo? \xC3\xA9\xE2\x82\xAC\xC3\x9F!'");
    std::string got;
    EXPECT_TRUE(UpdateUntil([&] { return got.size() >= mapped.size(); },
                            [&] { got.append(input.text, size_t(input.textLength)); }))
        << "got \"" << got << "\"";
    EXPECT_EQ(got, mapped);

    // Stopped, keys still arrive as keys but give no text.
    input.StopTextInput();
    Shell("xdotool type --delay 20 'ab'");
    bool pressedB = false;
    got.clear();
    EXPECT_TRUE(UpdateUntil([&] { return pressedB; }, [&] {
        pressedB = pressedB || input.KeyPressed(SDL_SCANCODE_B);
        got.append(input.text, size_t(input.textLength));
    }));
    EXPECT_EQ(got, "");
}

TEST_F(InputOnX11, WheelClicksAndExtraButtons)
{
    struct Click {
        int xButton;
        int32_t wheelX, wheelY;
        int sdlButton;  // 0 for a wheel click
    };
    const Click clicks[] = {
        {4, 0, 1, 0},                  // wheel away from the user
        {5, 0, -1, 0},                 // towards
        {6, -1, 0, 0},                 // left
        {7, 1, 0, 0},                  // right
        {2, 0, 0, SDL_BUTTON_MIDDLE},
        {8, 0, 0, SDL_BUTTON_X1},
        {9, 0, 0, SDL_BUTTON_X2},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE("X button " + std::to_string(c.xButton));
        Shell("xdotool click " + std::to_string(c.xButton));
        int32_t wheelX = 0, wheelY = 0;
        float fineX = 0.0f, fineY = 0.0f;
        bool pressed = false, released = false, held = false;
        const bool wheel = c.sdlButton == 0;
        EXPECT_TRUE(UpdateUntil([&] { return wheel ? (wheelX != 0 || wheelY != 0) : released; }, [&] {
            wheelX += input.wheelX;
            wheelY += input.wheelY;
            fineX += input.wheelFineX;
            fineY += input.wheelFineY;
            if (!wheel) {
                pressed = pressed || input.ButtonPressed(c.sdlButton);
                released = released || input.ButtonReleased(c.sdlButton);
                held = input.ButtonHeld(c.sdlButton);
            }
        }));
        // Nothing more arrives for the click.
        UpdateUntil([] { return false; }, [&] {
            wheelX += input.wheelX;
            wheelY += input.wheelY;
        }, std::chrono::milliseconds(100));
        EXPECT_EQ(wheelX, c.wheelX);
        EXPECT_EQ(wheelY, c.wheelY);
        EXPECT_EQ(fineX, float(c.wheelX));
        EXPECT_EQ(fineY, float(c.wheelY));
        if (!wheel) {
            EXPECT_TRUE(pressed);
            EXPECT_FALSE(held);
        }
    }
}

TEST_F(InputOnX11, RelativeModeGivesTheMovesAsMade)
{
    ASSERT_TRUE(input.SetRelativeMouse(true));
    UpdateUntil([] { return false; }, [] {}, std::chrono::milliseconds(200));
    Shell("xdotool mousemove_relative -- 12 -7");
    int32_t dx = 0, dy = 0;
    EXPECT_TRUE(UpdateUntil([&] { return dx == 12 && dy == -7; }, [&] {
        dx += input.mouseMoveX;
        dy += input.mouseMoveY;
    })) << "moved by (" << dx << ", " << dy << ")";
    Shell("xdotool mousemove_relative -- -30 4");
    EXPECT_TRUE(UpdateUntil([&] { return dx == -18 && dy == -3; }, [&] {
        dx += input.mouseMoveX;
        dy += input.mouseMoveY;
    })) << "moved by (" << dx << ", " << dy << ")";
    EXPECT_TRUE(input.SetRelativeMouse(false));
}

// Reads the clipboard with xclip in the background, while the program
// goes on updating: SDL2 answers xclip's request from its event loop.
std::string ReadWithXclip()
{
    const std::string out = "/tmp/lumorb-clip-" + std::to_string(getpid());
    std::remove(out.c_str());
    std::system(("(xclip -selection clipboard -o > " + out + ".part; mv " + out + ".part " + out + ") &").c_str());
    std::string got = "(xclip gave nothing)";
    UpdateUntil([&] {
        std::ifstream f(out, std::ios::binary);
        if (!f) return false;
        std::ostringstream all;
        all << f.rdbuf();
        got = all.str();
        return true;
    });
    std::remove(out.c_str());
    return got;
}

TEST_F(InputOnX11, ClipboardTextBothWaysWithXclip)
{
    const std::string fromOutside = "Stra\xC3\x9F" "e \xE2\x82\xAC 5";  // "Straße € 5"
    // xclip -i stays in the background to serve the selection; it owns it
    // once another xclip reads the text back.
    Shell("printf '%s' '" + fromOutside + "' | xclip -selection clipboard -i && for i in $(seq 100); do "
          "[ \"$(xclip -selection clipboard -o 2>/dev/null)\" = '" + fromOutside + "' ] && exit 0; sleep 0.05; "
          "done; exit 1");
    EXPECT_EQ(input.ClipboardText(), fromOutside);

    const std::string fromUs = "Gr\xC3\xBC\xC3\x9F" "e #1a2b3c";
    ASSERT_TRUE(input.SetClipboardText(fromUs.c_str()));
    // Xlib sends the claim on the clipboard at the next Update's flush, and
    // xclip reads from the owner of the moment: a read that came first got
    // the old owner's text on a loaded machine. So read until ours comes
    // or the time is up.
    std::string read;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do read = ReadWithXclip();
    while (read != fromUs && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(read, fromUs);
    EXPECT_EQ(input.ClipboardText(), fromUs);
}

// SDL2 sends clipboard text to the server in one request: one byte more
// than the server's largest request takes is refused, and the program
// goes on (Xlib would end it with BadLength); the most it takes goes on
// the clipboard and comes back whole. The size is the server's own.
TEST_F(InputOnX11, ClipboardTextOverTheServersLargestRequestIsRefused)
{
    const long units = LargestX11Request(screen.window);
    ASSERT_GT(units, 65535) << "Xvfb has BIG-REQUESTS";
    const size_t most = 4 * (size_t(units) - 7);

    ASSERT_TRUE(input.SetClipboardText("before"));
    std::string text(most + 1, 'x');
    for (size_t i = 0; i < text.size(); i += 4099) text[i] = char('a' + i % 23);
    EXPECT_FALSE(input.SetClipboardText(text.c_str()));
    EXPECT_EQ(input.ClipboardText(), "before");
    EXPECT_FALSE(input.SetClipboardText(std::string(most * 4, 'y').c_str()));

    text.pop_back();
    ASSERT_TRUE(input.SetClipboardText(text.c_str()));
    // Reading it back waits for the server's answer, after any error of the
    // request that set it.
    const std::string back = input.ClipboardText();
    EXPECT_EQ(back.size(), text.size());
    EXPECT_TRUE(back == text);
}

}  // namespace
