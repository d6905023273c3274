/*
 * Checks CScreen against a fake SDL that records its calls, comparing their names, arguments and
 * order with what a correct screen would make. The tests share one global `screen`, which the
 * fixture replaces around each test, and one record, fake::state(), whose fields also set the
 * sizes, bounds and failures that SDL reports back. A typical test opens the screen, clears the
 * record so that the setup calls drop out, runs one method and then reads record and fields.
 * Misuse is expected to end the process, so those cases run in a child process and are judged by
 * exit status and output.
 */
#include "ChildProcess.h"
#include "FakeSdl.h"
#include "platform/CScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;
using Args = std::vector<int64_t>;

// The record keeps call arguments as int64_t, so a pointer has to become a number before it can
// stand in an Args list next to sizes and flags.
int64_t Addr(const void* p) { return int64_t(reinterpret_cast<intptr_t>(p)); }

}  // namespace

// How GoogleTest shows these in a failure.
inline void PrintTo(const CBufferPoint& p, std::ostream* os)
{
    *os << "(" << p.pixel.x << ", " << p.pixel.y << (p.inside ? ") inside" : ") outside");
}
// GoogleTest finds this by argument-dependent lookup, so it stands outside the unnamed namespace
// that holds the tests.
inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "{" << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << "}";
}

namespace {

// Computed once at program start and compared after many calls to fake::Reset, so the fake must
// hand out the same three addresses throughout the run.
const int64_t kWindow = Addr(fake::FakeWindow());
const int64_t kRenderer = Addr(fake::FakeRenderer());
const int64_t kTexture = Addr(fake::FakeTexture());

// Each test starts from a freshly constructed screen and an empty record;
// whatever buffer a test leaves behind is released here.
class CScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::Reset();
        // `screen` outlives the test object, so without this assignment a test would start with
        // the window, sizes and options of the one before it.
        screen = CScreen{};
    }
    void TearDown() override
    {
        // The array has to go while `screen` still points to it, because the assignment that
        // follows overwrites the pointer. A test that leaves no buffer has null here, on which
        // delete[] does nothing.
        delete[] screen.pixels;
        screen = CScreen{};
        fake::Reset();
    }
    // Init and CreateBuffer (optional), then forget their calls.
    static void Prepare(int32_t w, int32_t h, bool buffer)
    {
        screen.Init("t", w, h);
        if (buffer) screen.CreateBuffer();
        // Empties the list of calls and leaves the rest of the fake's state alone, so sizes or
        // bounds set beforehand stay in force.
        fake::state().calls.clear();
    }
};

TEST_F(CScreenTest, InitOpensAShownFixedWindowAndAnAcceleratedRenderer)
{
    const char* title = "Lumorb 4";
    screen.Init(title, 7, 5);

    // An ASSERT, not an EXPECT: the lines below index the record up to calls[3], which must not
    // happen when the list is shorter.
    ASSERT_EQ(fake::Names(), (Names{"SDL_Init", "SDL_GetCurrentVideoDriver", "SDL_CreateWindow",
                                    "SDL_CreateRenderer"}));
    const std::vector<fake::Call>& calls = fake::state().calls;
    EXPECT_EQ(calls[0].args, (Args{0x21}));
    EXPECT_EQ(calls[2].args, (Args{Addr(title), 0x1FFF0000, 0x1FFF0000, 7, 5, 0x4}));
    EXPECT_EQ(calls[3].args, (Args{kWindow, -1, 0x2}));
    EXPECT_EQ(screen.width, 7);
    EXPECT_EQ(screen.height, 5);
    EXPECT_EQ(screen.window, fake::FakeWindow());
    EXPECT_EQ(screen.renderer, fake::FakeRenderer());
    // Opening the screen makes neither texture nor buffer. Both stay null until CreateBuffer, and
    // that is what sends Clear and Present down their paths without a buffer.
    EXPECT_EQ(screen.texture, nullptr);
    EXPECT_EQ(screen.pixels, nullptr);
}

TEST_F(CScreenTest, CreateBufferMakesAStaticTextureAndAnAllZeroBuffer)
{
    Prepare(7, 5, false);
    screen.CreateBuffer();

    ASSERT_EQ(fake::Names(), (Names{"SDL_CreateTexture"}));
    EXPECT_EQ(fake::state().calls[0].args, (Args{kRenderer, 0x16362004, 0, 7, 5}));
    EXPECT_EQ(screen.texture, fake::FakeTexture());
    ASSERT_NE(screen.pixels, nullptr);
    // ASSERT ends the loop at the first wrong element, so a buffer left unset gives one failure
    // instead of up to 35.
    for (int i = 0; i < 7 * 5; ++i) ASSERT_EQ(screen.pixels[i].packed, 0u) << "element " << i;
}

// One size and colour for Clear. The sizes go straight into the screen's fields, which is how zero
// and negative ones get tested without passing through Init.
struct FillCase {
    int32_t width, height;
    uint32_t color;
    int32_t written;  // elements Clear must set
};

TEST_F(CScreenTest, ClearWithABufferFillsExactlyTheScreenAndCallsNothing)
{
    // `written` is width times height, 7 * 5 = 35, as long as both are positive. For -3 x 5 the
    // product is -15, and the expected count is 0: nothing may be written.
    const FillCase cases[] = {
        {600, 600, 0xFF000000u, 360000},
        {7, 5, 0x80112233u, 35},
        {0, 5, 0x80112233u, 0},
        {-3, 5, 0x80112233u, 0},
    };
    // Must differ from the colours in the table, or an element that Clear missed or wrongly
    // overwrote would look right.
    const uint32_t sentinel = 0x12345678u;
    for (const FillCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // One element more than the screen holds, to see a write past the end.
        const int32_t size = c.written + 1;
        // Frees the array of the round before. In the first round the pointer is null, and the
        // last round's array is left to TearDown.
        delete[] screen.pixels;
        screen.pixels = new CColor[size];
        std::fill(screen.pixels, screen.pixels + size, CColor(sentinel));
        // Init is not called, so window and renderer are null when Clear runs. The test thus also
        // requires that a buffer is filled without first asking for an open screen.
        screen.width = c.width;
        screen.height = c.height;
        fake::state().calls.clear();

        screen.Clear(CColor(c.color));

        EXPECT_EQ(fake::Names(), Names{});
        // find_if gives the end of the range when no element differs, so the distance equals
        // `written` on success. Were element 3 wrong, the failure would show 3.
        const auto wrong = std::find_if(screen.pixels, screen.pixels + c.written,
                                        [&](CColor p) { return p.packed != c.color; });
        EXPECT_EQ(wrong - screen.pixels, c.written) << "first element not set";
        // This element lies one past the screen, index 35 for 7 x 5, and must still hold its old
        // value. With zero elements to write it is element 0.
        EXPECT_EQ(screen.pixels[c.written].packed, sentinel);
    }
}

TEST_F(CScreenTest, ClearWithoutABufferClearsTheTargetInTheGivenColour)
{
    Prepare(7, 5, false);
    screen.Clear(CColor(0x80112233u));

    // The order matters: SDL_RenderClear paints with the renderer's current draw colour, so the
    // colour has to be set first.
    ASSERT_EQ(fake::Names(), (Names{"SDL_SetRenderDrawColor", "SDL_RenderClear"}));
    // The packed colour 0x80112233 holds alpha in its top byte, then red, green and blue, while
    // SDL takes red, green, blue, alpha. The 0x80 therefore moves to the end.
    EXPECT_EQ(fake::state().calls[0].args, (Args{kRenderer, 0x11, 0x22, 0x33, 0x80}));
    EXPECT_EQ(fake::state().calls[1].args, (Args{kRenderer}));
}

TEST_F(CScreenTest, PresentWithABufferUploadsItWholeCopiesItWholeAndPresents)
{
    Prepare(7, 5, true);
    screen.Present();

    ASSERT_EQ(fake::Names(), (Names{"SDL_UpdateTexture", "SDL_RenderCopy", "SDL_RenderPresent"}));
    const std::vector<fake::Call>& calls = fake::state().calls;
    // The 0 is a null rectangle, meaning the whole texture. The last argument is the length of a
    // row in bytes: 7 pixels of 4 bytes, 28.
    EXPECT_EQ(calls[0].args, (Args{kTexture, 0, Addr(screen.pixels), 7 * 4}));
    // Null source and destination rectangles stretch the whole texture over the whole target. A
    // screen opened with window options passes a destination instead.
    EXPECT_EQ(calls[1].args, (Args{kRenderer, kTexture, 0, 0}));
    EXPECT_EQ(calls[2].args, (Args{kRenderer}));
}

TEST_F(CScreenTest, PresentWithoutABufferOnlyPresents)
{
    Prepare(7, 5, false);
    screen.Present();

    ASSERT_EQ(fake::Names(), (Names{"SDL_RenderPresent"}));
    EXPECT_EQ(fake::state().calls[0].args, (Args{kRenderer}));
}

// The texture goes before its renderer and the renderer before its window, with SDL_Quit last.
// Without a buffer there is no texture, and no call to destroy one may appear.
TEST_F(CScreenTest, DestroyReleasesInReverseOrderAndShutsDown)
{
    struct Case {
        bool buffer;
        std::vector<fake::Call> expected;
    };
    // The empty string fills the third field of fake::Call. The loop below compares name and
    // arguments and leaves that field out.
    const Case cases[] = {
        {true,
         {{"SDL_DestroyTexture", {kTexture}, ""},
          {"SDL_DestroyRenderer", {kRenderer}, ""},
          {"SDL_DestroyWindow", {kWindow}, ""},
          {"SDL_Quit", {}, ""}}},
        {false,
         {{"SDL_DestroyRenderer", {kRenderer}, ""},
          {"SDL_DestroyWindow", {kWindow}, ""},
          {"SDL_Quit", {}, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buffer ? "with buffer" : "without buffer");
        screen = CScreen{};
        Prepare(7, 5, c.buffer);
        screen.Destroy();

        const std::vector<fake::Call>& calls = fake::state().calls;
        // Catches a missing or surplus call and keeps the index into `expected` within range.
        ASSERT_EQ(calls.size(), c.expected.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].name, c.expected[i].name);
            EXPECT_EQ(calls[i].args, c.expected[i].args);
        }
    }
}

TEST_F(CScreenTest, PixelsAreAddressedRowAfterRow)
{
    Prepare(600, 600, true);
    // The index is y * width + x: (599, 0) is the last pixel of the first row, (0, 1) follows it
    // directly at 600, and (599, 599) gives 599 * 600 + 599 = 359999.
    EXPECT_EQ(screen.Index(599, 0), 599);
    EXPECT_EQ(screen.Index(0, 1), 600);
    EXPECT_EQ(screen.Index(599, 599), 359999);

    const CColor c(0x7A, 0x7B, 0x7C, 0xFF);
    // The two pixels are far apart on screen but adjacent in memory, at 599 and 600. A wrong row
    // length would make them collide or leave a gap.
    screen.SetPixel(599, 0, c);
    screen.SetPixel(0, 1, CColor(0x01020304u));
    EXPECT_EQ(screen.GetPixel(599, 0), c);
    EXPECT_EQ(screen.GetPixel(0, 1).packed, 0x01020304u);
    EXPECT_EQ(screen.pixels[599], c);
    EXPECT_EQ(screen.pixels[600].packed, 0x01020304u);
    // The neighbours on both sides still hold the zeros of CreateBuffer, so SetPixel wrote one
    // element and no more.
    EXPECT_EQ(screen.pixels[598].packed, 0u);
    EXPECT_EQ(screen.pixels[601].packed, 0u);
    EXPECT_EQ(fake::Names(), Names{});

    // The row length is the width, not the height.
    screen.width = 7;
    // The 600 x 600 screen cannot tell width from height. Here 2 * 7 + 3 = 17, where the height as
    // row length would give 13. The buffer no longer matches these sizes, so no pixel may be
    // touched after this.
    screen.height = 5;
    EXPECT_EQ(screen.Index(3, 2), 17);
}

// Calls out of order end the process with one line before any SDL2 call.
struct MisuseCase {
    const char* label;
    std::function<void()> before;  // a correct life up to the misuse
    std::function<void()> misuse;
    // Points into a std::string owned by the test, which must outlive the table.
    const char* line;  // what standard output receives
};

void Open() { screen.Init("t", 7, 5); }
void OpenWithBuffer()
{
    Open();
    screen.CreateBuffer();
}
void OpenAndClose()
{
    OpenWithBuffer();
    screen.Destroy();
}
// Picks the overload with window options. Passing them at all is what counts, even with their
// defaults: such a screen is `scaled`, and SetFullscreen and SetVsync are allowed on it.
void OpenScaled() { screen.Init("t", 7, 5, CWindowOptions{}); }
void Nothing() {}

const char* const kNotOpen = "the screen is not open; call Init first";
// Expected where the screen is open but came from Init without options. A closed screen must
// report kNotOpen instead, so the check for an open screen comes first.
const char* const kPlain = "the screen was not opened with window options";

// Builds the whole expected output, newline included, for example "Error in CScreen::Clear : the
// screen is not open; call Init first". The space before the colon belongs to the text.
std::string Line(const char* method, const char* cause)
{
    return std::string("Error in CScreen::") + method + " : " + cause + "\n";
}

TEST_F(CScreenTest, CallsOutOfOrderEndTheProcessWithOneLineAndNoSdlCall)
{
    const std::string initTwice = Line("Init", "the screen is open already; call Destroy first");
    const std::string bufferTwice = Line("CreateBuffer", "the buffer exists already");
    const std::string bufferClosed = Line("CreateBuffer", kNotOpen);
    // 32768 * 16384 pixels are 2^29, which fits in int32_t, but at 4 bytes apiece they take 2^31
    // bytes, one more than INT32_MAX. The size must therefore be worked out in a wider type. Init
    // accepts such a screen; the error comes from CreateBuffer.
    const std::string bufferHuge = Line("CreateBuffer", "the buffer would take more than INT32_MAX bytes");
    const std::string clearClosed = Line("Clear", kNotOpen);
    const std::string presentClosed = Line("Present", kNotOpen);
    const auto init = [] { screen.Init("again", 3, 3); };
    const auto buffer = [] { screen.CreateBuffer(); };
    const auto clear = [] { screen.Clear(CColor()); };
    const auto present = [] { screen.Present(); };
    const auto initScaled = [] { screen.Init("again", 3, 3, CWindowOptions{}); };
    const auto fullscreen = [] { screen.SetFullscreen(true); };
    const auto vsync = [] { screen.SetVsync(true); };
    const std::string fullscreenClosed = Line("SetFullscreen", kNotOpen);
    const std::string vsyncClosed = Line("SetVsync", kNotOpen);
    const std::string fullscreenPlain = Line("SetFullscreen", kPlain);
    const std::string vsyncPlain = Line("SetVsync", kPlain);
    // Covers the states in which a call can come too early, too late or twice: as constructed,
    // open, open with a buffer, open with options, and closed again by Destroy.
    const MisuseCase cases[] = {
        {"Init on an open screen", Open, init, initTwice.c_str()},
        {"Init on a buffered screen", OpenWithBuffer, init, initTwice.c_str()},
        {"CreateBuffer before Init", Nothing, buffer, bufferClosed.c_str()},
        {"CreateBuffer a second time", OpenWithBuffer, buffer, bufferTwice.c_str()},
        {"CreateBuffer after Destroy", OpenAndClose, buffer, bufferClosed.c_str()},
        {"CreateBuffer of 2^31 bytes", [] { screen.Init("t", 32768, 16384); }, buffer, bufferHuge.c_str()},
        {"CreateBuffer of 2^31 bytes and more, one row", [] { screen.Init("t", INT32_MAX, 1); }, buffer,
         bufferHuge.c_str()},
        {"Clear before Init", Nothing, clear, clearClosed.c_str()},
        {"Clear after Destroy", OpenAndClose, clear, clearClosed.c_str()},
        {"Present before Init", Nothing, present, presentClosed.c_str()},
        {"Present after Destroy", OpenAndClose, present, presentClosed.c_str()},
        {"Init with options on an open screen", Open, initScaled, initTwice.c_str()},
        {"Init on a screen open with options", OpenScaled, init, initTwice.c_str()},
        {"SetFullscreen before Init", Nothing, fullscreen, fullscreenClosed.c_str()},
        {"SetFullscreen without window options", OpenWithBuffer, fullscreen, fullscreenPlain.c_str()},
        {"SetVsync before Init", Nothing, vsync, vsyncClosed.c_str()},
        {"SetVsync without window options", Open, vsync, vsyncPlain.c_str()},
    };
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.label);
        fake::Reset();
        screen = CScreen{};
        // The misuse is expected to end the process, which would take the test program with it, so
        // setup and misuse both run in the child.
        const testing_support::ChildResult r = testing_support::RunInChild([&c](int sideFd) {
            // Runs before traceFd is set, so the SDL calls of a correct opening do not show up in
            // r.side.
            c.before();
            fake::state().traceFd = sideFd;  // from here on every SDL2 call is reported
            c.misuse();
            // Reached only if the misuse returns. The extra line then makes r.out differ from the
            // expected one.
            std::printf("returned\n");
        });
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.line);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.side, "") << "SDL2 calls after the misuse";
    }
}

// Covers both ways to be closed: not opened yet, and closed already. A second SDL_Quit would show
// up here as a call.
TEST_F(CScreenTest, DestroyOnAClosedScreenDoesNothing)
{
    screen.Destroy();
    EXPECT_EQ(fake::Names(), Names{});

    OpenWithBuffer();
    screen.Destroy();
    fake::state().calls.clear();
    screen.Destroy();
    EXPECT_EQ(fake::Names(), Names{});
}

TEST_F(CScreenTest, AfterDestroyTheScreenIsAsConstructedAndOpensAgain)
{
    OpenWithBuffer();
    screen.Destroy();
    EXPECT_EQ(screen.width, 0);
    EXPECT_EQ(screen.height, 0);
    EXPECT_EQ(screen.window, nullptr);
    EXPECT_EQ(screen.renderer, nullptr);
    EXPECT_EQ(screen.texture, nullptr);
    EXPECT_EQ(screen.pixels, nullptr);

    // Drops the calls of the first life, so the list below has to come entirely from opening
    // again, SDL_Init included.
    fake::state().calls.clear();
    screen.Init("again", 4, 3);
    screen.CreateBuffer();
    EXPECT_EQ(fake::Names(), (Names{"SDL_Init", "SDL_GetCurrentVideoDriver", "SDL_CreateWindow",
                                    "SDL_CreateRenderer", "SDL_CreateTexture"}));
    // The texture has the new size, 4 x 3, so nothing of the earlier 7 x 5 is carried over.
    EXPECT_EQ(fake::CallsTo("SDL_CreateTexture")[0].args, (Args{kRenderer, 0x16362004, 0, 4, 3}));
    EXPECT_EQ(screen.width, 4);
    ASSERT_NE(screen.pixels, nullptr);
}

// Window options: the window's size and flags, the renderer's flags.
TEST_F(CScreenTest, InitWithOptionsOpensTheWindowAtTheScaleThatFits)
{
    constexpr int64_t kShown = 0x4, kResizable = 0x20, kFullscreenDesktop = 0x1001,
                      kHighDpi = 0x2000, kAccelerated = 0x2, kVsync = 0x4;
    // `bounds` is what the display offers; the four numbers after it are what SDL must then be
    // asked for.
    struct Case {
        const char* label;
        CWindowOptions options;
        SDL_Rect bounds;
        int64_t windowWidth, windowHeight, windowFlags, rendererFlags;
    };
    // The scale is the largest one, up to the one asked for, at which the window fits the usable
    // bounds. At x4, 320 x 180 needs 1280 x 720, which is too tall for 700, so x3 gives 960 x 540.
    // When not even x1 fits, as in 300 x 100, x1 is taken anyway.
    const Case cases[] = {
        {"defaults", {}, {0, 0, 1920, 1080}, 320, 180, kShown, kAccelerated},
        {"x4 fits", {.scale = 4}, {0, 0, 1920, 1080}, 1280, 720, kShown, kAccelerated},
        {"x4 does not fit, x3 does", {.scale = 4}, {0, 24, 1280, 700}, 960, 540, kShown, kAccelerated},
        {"nothing fits: x1", {.scale = 3}, {0, 0, 300, 100}, 320, 180, kShown, kAccelerated},
        {"resizable", {.resizable = true}, {0, 0, 1920, 1080}, 320, 180, kShown | kResizable,
         kAccelerated},
        {"full-screen", {.fullscreen = true}, {0, 0, 1920, 1080}, 320, 180,
         kShown | kFullscreenDesktop, kAccelerated},
        {"high-DPI", {.highDpi = true}, {0, 0, 1920, 1080}, 320, 180, kShown | kHighDpi, kAccelerated},
        {"vsync", {.vsync = true}, {0, 0, 1920, 1080}, 320, 180, kShown, kAccelerated | kVsync},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fake::Reset();
        screen = CScreen{};
        fake::state().usableBounds = c.bounds;
        // Init asks for the window and drawable sizes at its end and works out the layout from the
        // answers, so the fake must know them before Init runs.
        fake::state().windowWidth = int(c.windowWidth);
        fake::state().windowHeight = int(c.windowHeight);
        fake::state().drawableWidth = int(c.windowWidth);
        fake::state().drawableHeight = int(c.windowHeight);
        const char* title = "scaled";
        screen.Init(title, 320, 180, c.options);

        // The display's bounds are read before the window is created because the scale, and so the
        // window's size, depends on them.
        ASSERT_EQ(fake::Names(), (Names{"SDL_Init", "SDL_GetCurrentVideoDriver",
                                        "SDL_GetDisplayUsableBounds", "SDL_CreateWindow",
                                        "SDL_CreateRenderer", "SDL_GetWindowSize",
                                        "SDL_GetRendererOutputSize"}));
        const std::vector<fake::Call>& calls = fake::state().calls;
        EXPECT_EQ(calls[0].args, (Args{0x21}));
        // The other argument is not compared here; the display index is what matters.
        EXPECT_EQ(calls[2].args[0], 0) << "the first display";
        EXPECT_EQ(calls[3].args, (Args{Addr(title), 0x1FFF0000, 0x1FFF0000, c.windowWidth,
                                       c.windowHeight, c.windowFlags}));
        EXPECT_EQ(calls[4].args, (Args{kWindow, -1, c.rendererFlags}));
        EXPECT_EQ(screen.width, 320);
        EXPECT_EQ(screen.height, 180);
        EXPECT_TRUE(screen.scaled);
        EXPECT_EQ(screen.Fullscreen(), c.options.fullscreen);
        EXPECT_EQ(screen.Vsync(), c.options.vsync);
        // Opened at a whole scale, the buffer fills the window.
        EXPECT_EQ(screen.layout.dest, (CRect{0, 0, int32_t(c.windowWidth), int32_t(c.windowHeight)}));
    }
}

TEST_F(CScreenTest, AScaledScreensTextureIsDrawnNearestNeighbour)
{
    screen.Init("t", 40, 30, CWindowOptions{.scale = 3});
    fake::state().calls.clear();
    screen.CreateBuffer();
    // The scale mode belongs to the texture, so it is set after the texture exists. A screen
    // opened without options makes the first call alone.
    ASSERT_EQ(fake::Names(), (Names{"SDL_CreateTexture", "SDL_SetTextureScaleMode"}));
    EXPECT_EQ(fake::state().calls[1].args, (Args{kTexture, int64_t(SDL_ScaleModeNearest)}));
}

TEST_F(CScreenTest, PresentOnAScaledScreenFitsTheBufferToTheDrawableWithBlackBars)
{
    struct Case {
        const char* label;
        int windowWidth, windowHeight, drawableWidth, drawableHeight;
        // Where the picture must land. For a drawable of 200 x 90 the scale is the smaller of 200
        // / 40 = 5 and 90 / 30 = 3, so the picture is 120 x 90 and starts at (200 - 120) / 2 = 40.
        // For 30 x 20 the scale stays at 1 and the start is (30 - 40) / 2 = -5.
        SDL_Rect dest;
    };
    // A 40x30 buffer.
    const Case cases[] = {
        {"exact x3", 120, 90, 120, 90, {0, 0, 120, 90}},
        {"resized wider: bars left and right", 200, 90, 200, 90, {40, 0, 120, 90}},
        {"high-DPI: the drawable decides", 100, 45, 200, 90, {40, 0, 120, 90}},
        {"smaller than the buffer: x1, centred, cut", 30, 20, 30, 20, {-5, -5, 40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fake::Reset();
        screen = CScreen{};
        screen.Init("t", 40, 30, CWindowOptions{.scale = 3, .resizable = true});
        screen.CreateBuffer();
        fake::state().calls.clear();
        // Changed after Init, as when the user resizes the window. Present has to ask for the
        // sizes itself to notice.
        fake::state().windowWidth = c.windowWidth;
        fake::state().windowHeight = c.windowHeight;
        fake::state().drawableWidth = c.drawableWidth;
        fake::state().drawableHeight = c.drawableHeight;

        screen.Present();

        // The sizes come first because the destination depends on them. The clear comes before the
        // copy, or it would wipe out the picture.
        ASSERT_EQ(fake::Names(), (Names{"SDL_GetWindowSize", "SDL_GetRendererOutputSize",
                                        "SDL_UpdateTexture", "SDL_SetRenderDrawColor",
                                        "SDL_RenderClear", "SDL_RenderCopy", "SDL_RenderPresent"}));
        const std::vector<fake::Call>& calls = fake::state().calls;
        EXPECT_EQ(calls[2].args, (Args{kTexture, 0, Addr(screen.pixels), 40 * 4}));
        // The bars are not drawn on their own: the whole target is cleared to opaque black and the
        // picture is copied over it.
        EXPECT_EQ(calls[3].args, (Args{kRenderer, 0, 0, 0, 255}));
        EXPECT_EQ(calls[5].args[1], kTexture);
        EXPECT_EQ(calls[5].args[2], 0) << "the whole texture";
        // The recorded argument is just the address of the destination rectangle, so the fake
        // keeps the rectangle's contents in a separate list.
        ASSERT_EQ(fake::state().copyDestinations.size(), 1u);
        const SDL_Rect& d = fake::state().copyDestinations[0];
        // SDL_Rect is a C struct without operator==, so the two are compared as lists of four
        // numbers.
        EXPECT_EQ((Args{d.x, d.y, d.w, d.h}), (Args{c.dest.x, c.dest.y, c.dest.w, c.dest.h}));
        EXPECT_EQ(screen.windowSize, (CSize{c.windowWidth, c.windowHeight}));
        EXPECT_EQ(screen.drawableSize, (CSize{c.drawableWidth, c.drawableHeight}));
        // The next round overwrites `screen`, which would lose this array. The pointer is set to
        // null so that TearDown does not free it again after the last round.
        delete[] screen.pixels;
        screen.pixels = nullptr;
    }
}

TEST_F(CScreenTest, BufferPointFollowsTheLatestPresentsLayout)
{
    // Unscaled: window pixels are buffer pixels, whatever they are.
    screen.Init("t", 40, 30);
    EXPECT_EQ(screen.BufferPoint(-7, 500), (CBufferPoint{{-7, 500}, true}));
    // Required before the next Init, which on an open screen ends the process.
    screen.Destroy();

    fake::state().windowWidth = fake::state().drawableWidth = 120;
    fake::state().windowHeight = fake::state().drawableHeight = 90;
    screen.Init("t", 40, 30, CWindowOptions{.scale = 3, .resizable = true});
    screen.CreateBuffer();
    // The picture fills the window at x3, so 43 / 3 gives column 14 and 3 / 3 gives row 1.
    EXPECT_EQ(screen.BufferPoint(43, 3), (CBufferPoint{{14, 1}, true})) << "Init's layout";
    // Resized: the picture on show, and so the mapping, change with the next Present.
    fake::state().windowWidth = fake::state().drawableWidth = 200;
    EXPECT_EQ(screen.BufferPoint(43, 3), (CBufferPoint{{14, 1}, true}));
    screen.Present();
    // The window is now 200 wide and the picture starts at 40, so (43 - 40) / 3 gives column 1.
    EXPECT_EQ(screen.BufferPoint(43, 3), (CBufferPoint{{1, 1}, true}));
    // Window column 20 lies in the left bar. The point is reported as outside, with its column
    // held at 0, the nearest one in the buffer.
    EXPECT_EQ(screen.BufferPoint(20, 3), (CBufferPoint{{0, 1}, false}));
}

TEST_F(CScreenTest, FullscreenAndVsyncSwitchAtRunTime)
{
    screen.Init("t", 40, 30, CWindowOptions{.scale = 3});
    fake::state().windowWidth = 120;
    fake::state().windowHeight = 90;
    fake::state().windowX = 300;
    fake::state().windowY = 200;
    fake::state().calls.clear();

    screen.SetFullscreen(true);
    EXPECT_TRUE(screen.Fullscreen());
    screen.SetFullscreen(false);
    EXPECT_FALSE(screen.Fullscreen());
    EXPECT_TRUE(screen.SetVsync(true));
    EXPECT_TRUE(screen.Vsync());
    // Names the SDL function that is to report failure from here on.
    fake::state().failing = "SDL_RenderSetVSync";
    EXPECT_FALSE(screen.SetVsync(false));
    EXPECT_TRUE(screen.Vsync()) << "unchanged when the renderer cannot switch";

    // The stand-in's window keeps its size and place: nothing to set back.
    EXPECT_EQ(fake::Names(), (Names{"SDL_GetWindowSize", "SDL_GetWindowPosition", "SDL_SetWindowFullscreen",
                                    "SDL_SetWindowFullscreen", "SDL_GetWindowSize", "SDL_GetWindowPosition",
                                    "SDL_RenderSetVSync", "SDL_RenderSetVSync"}));
    const std::vector<fake::Call> full = fake::CallsTo("SDL_SetWindowFullscreen");
    EXPECT_EQ(full[0].args, (Args{kWindow, 0x1001}));
    EXPECT_EQ(full[1].args, (Args{kWindow, 0}));
    const std::vector<fake::Call> vsync = fake::CallsTo("SDL_RenderSetVSync");
    EXPECT_EQ(vsync[0].args, (Args{kRenderer, 1}));
    // The failed switch was still tried: the call with 0 is on record although Vsync() stays true.
    EXPECT_EQ(vsync[1].args, (Args{kRenderer, 0}));
}

// Back from full-screen the window has the size and position it had before,
// whether the video driver brings them back (X11) or leaves the window at
// the desktop's size (dummy, offscreen).
TEST_F(CScreenTest, LeavingFullscreenBringsTheWindowBack)
{
    // `set`, the sizes and the position describe what must hold after SetFullscreen(false); the
    // fields before them choose how the fake driver behaves and how full-screen was reached.
    struct Case {
        const char* label;
        bool opensFullscreen;
        bool driverRestores;       // SDL_SetWindowFullscreen(0) brings size and position back
        int toggles;               // SetFullscreen(true) calls in a row before leaving
        Names set;                 // the SDL_SetWindow* calls made on leaving
        int width, height, x, y;   // the window afterwards
    };
    // The second SetFullscreen(true) in a row finds the window at 1920 x 1080 and must not store
    // that as the size to return to. A window opened full-screen has no earlier position, so just
    // its size is set: 40 * 3 = 120 by 30 * 3 = 90.
    const Case cases[] = {
        {"the driver brings it back", false, true, 1, {}, 120, 90, 300, 200},
        {"the driver leaves the desktop's size", false, false, 1, {"SDL_SetWindowSize", "SDL_SetWindowPosition"},
         120, 90, 300, 200},
        {"full-screen asked for twice", false, false, 2, {"SDL_SetWindowSize", "SDL_SetWindowPosition"}, 120, 90,
         300, 200},
        {"opened full-screen: the size it opened with, where the desktop put it", true, false, 0,
         {"SDL_SetWindowSize"}, 120, 90, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fake::Reset();
        screen = CScreen{};
        fake::State& f = fake::state();
        auto windowed = [&f] {
            f.windowWidth = f.drawableWidth = 120;
            f.windowHeight = f.drawableHeight = 90;
            f.windowX = 300;
            f.windowY = 200;
        };
        auto desktop = [&f] {
            f.windowWidth = f.drawableWidth = 1920;
            f.windowHeight = f.drawableHeight = 1080;
            f.windowX = f.windowY = 0;
        };
        c.opensFullscreen ? desktop() : windowed();
        // Plays the video driver by changing the fake's window during the call. It holds
        // references to this round's locals, so it must not be called once the round is over.
        f.onCall = [&](const fake::Call& call) {
            if (call.name != "SDL_SetWindowFullscreen") return;
            // A nonzero flag enters full-screen and zero leaves it. On leaving without
            // driverRestores nothing changes, so the window stays at 1920 x 1080 until CScreen
            // sets it back.
            if (call.args[1] != 0) {
                desktop();
            } else if (c.driverRestores) {
                windowed();
            }
        };
        screen.Init("t", 40, 30, CWindowOptions{.scale = 3, .resizable = true, .fullscreen = c.opensFullscreen});
        screen.CreateBuffer();
        for (int i = 0; i < c.toggles; ++i) screen.SetFullscreen(true);
        // From here on the record holds the calls made on leaving, which is what `set` is compared
        // with.
        f.calls.clear();
        screen.SetFullscreen(false);
        Names set;
        // rfind with position 0 tests for a prefix. This keeps the calls that set size or position
        // and drops the switch itself and the SDL_GetWindow queries.
        for (const std::string& name : fake::Names())
            if (name.rfind("SDL_SetWindow", 0) == 0 && name != "SDL_SetWindowFullscreen") set.push_back(name);
        EXPECT_EQ(set, c.set);
        EXPECT_EQ(f.windowWidth, c.width);
        EXPECT_EQ(f.windowHeight, c.height);
        EXPECT_EQ(f.windowX, c.x);
        EXPECT_EQ(f.windowY, c.y);
        // Present reads the sizes again, which shows that the restored window leads back to the
        // exact x3 layout without bars.
        screen.Present();
        EXPECT_EQ(screen.windowSize, (CSize{c.width, c.height}));
        EXPECT_EQ(screen.layout.dest, (CRect{0, 0, 120, 90}));
        delete[] screen.pixels;
        screen.pixels = nullptr;
    }
}

}  // namespace
