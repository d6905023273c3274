// Text in a TrueType font placed by alignment, through the canvas, and a
// text field's caret in it (DejaVu Sans at 16 px).

#include "draw/CFont.h"
#include "draw/Canvas.h"
#include "draw/Raster.h"
#include "draw/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr CColor kGround(10, 20, 40, 255);
constexpr CColor kInk(255, 255, 255, 255);

CImage Picture() { return {120, 60, std::vector<CColor>(120 * 60, kGround)}; }

// EXPECT rather than ASSERT, since ASSERT's bare return does not compile in a function with a
// result; after a failed load the test runs on with the font as it is.
CFont Sans()
{
    CFont font;
    std::string error;
    EXPECT_TRUE(font.Load(LUMORB_FONT_DIR "/DejaVuSans.ttf", 16, error)) << error;
    return font;
}

TEST(CanvasFont, TextSitsOnItsAnchorAsAligned)
{
    CFont font = Sans();
    const CSize size = TextSize(font, "Tag");
    const CRect ink = TextInkBox(font, "Tag");
    // With a width of 0, the Cell cases could not tell left, centre and right apart.
    ASSERT_GT(size.width, 0);
    // Each origin is the anchor minus the aligned point's offset in the text's box. Cell measures
    // by advance width and line height, Ink by the covered pixels, so an ink.x0 of -1 would put x
    // at 61.
    const struct {
        CTextAlign align;
        int32_t x, y;  // the origin for the anchor (60, 30)
    } cases[] = {
        {{HAlign::Left, VAlign::Top, TextBox::Cell}, 60, 30},
        {{HAlign::Right, VAlign::Baseline, TextBox::Cell}, 60 - size.width, 30 - font.Ascent()},
        {{HAlign::Centre, VAlign::Middle, TextBox::Cell}, 60 - size.width / 2, 30 - size.height / 2},
        {{HAlign::Left, VAlign::Top, TextBox::Ink}, 60 - ink.x0, 30 - ink.y0},
        {{HAlign::Right, VAlign::Middle, TextBox::Ink}, 60 - ink.x1, 30 - (ink.y0 + ink.y1) / 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AlignText(font, "Tag", 60, 30, c.align), (CPoint{c.x, c.y})) << int(c.align.h) << int(c.align.v);

    // Through a zoomed canvas: the anchor (5, 3) lands on (60, 30).
    CImage got = Picture(), want = Picture();
    // The zoom of 4 moves the anchor only: the expected picture has the glyphs at their normal
    // size.
    CCanvas canvas(CView(got), {{5, 3}, {60, 30}, 4, 0});
    canvas.DrawText(font, {5, 3}, "Tag", kInk, {HAlign::Centre, VAlign::Baseline, TextBox::Ink});
    const CPoint at = AlignText(font, "Tag", 60, 30, {HAlign::Centre, VAlign::Baseline, TextBox::Ink});
    DrawText(CView(want), font, at.x, at.y, "Tag", kInk);
    EXPECT_TRUE(got.pixels == want.pixels);
    // Without this, two pictures left blank would pass as equal.
    EXPECT_TRUE(got.pixels != Picture().pixels);
}

TEST(CanvasFont, TextFieldDrawsItsCaretAfterTheTextBeforeIt)
{
    CFont font = Sans();
    CTextField field;
    field.Insert("Name");
    field.caret = 2;
    CImage got = Picture(), want = Picture();
    CCanvas canvas{CView(got)};
    // The position rounds to whole pixels, here (60, 11), and the text's top sits on it.
    canvas.DrawTextField(font, field, {60.4, 10.5}, kInk, {HAlign::Centre});
    const int32_t x = 60 - TextSize(font, "Name").width / 2, caretX = x + TextSize(font, "Na").width;
    DrawText(CView(want), font, x, 11, "Name", kInk);
    // The caret is one pixel wide and one line tall, starting where the advance of "Na" ends.
    FillRect(CView(want), caretX, 11, caretX + 1, 11 + font.LineSkip(), kInk, BlendMode::Alpha);
    EXPECT_TRUE(got.pixels == want.pixels);
}

}  // namespace
