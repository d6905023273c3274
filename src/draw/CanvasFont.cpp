// The canvas's text in a CFont: apart from Canvas.cpp because it needs
// SDL2_ttf, as CFont does.

#include "draw/CFont.h"
#include "draw/Canvas.h"
#include "draw/Raster.h"
#include "draw/TextField.h"

#include <algorithm>

// Places a piece of text relative to an anchor point and draws it, with an optional caret bar.
// AlignText measures the text, by its ink or by its full size, and turns that box, the ascent and
// the anchor into the point DrawText starts from. The canvas methods first map their anchor
// through Anchor, then take the same route onto target_.
CPoint AlignText(CFont& font, std::string_view utf8, int32_t ax, int32_t ay, CTextAlign align)
{
    CRect box;
    if (align.box == TextBox::Ink) {
        box = TextInkBox(font, utf8);
    } else {
        const CSize size = TextSize(font, utf8);
        box = {0, 0, size.width, size.height};
    }
    return AlignBox(box, font.Ascent(), ax, ay, align);
}

void DrawTextField(const CView& view, CFont& font, const CTextField& field, int32_t ax, int32_t ay, CColor color,
                   CTextAlign align, bool caret)
{
    const CPoint at = AlignText(font, field.text, ax, ay, align);
    DrawText(view, font, at.x, at.y, field.text, color);
    if (!caret) return;
    // Summed in 64 bits, as a start near INT32_MAX plus the width would overflow int32_t. With
    // at.x 10 and 25 before the caret, the bar runs from 35 to 36.
    const int64_t x = int64_t(at.x) + TextSize(font, field.BeforeCaret()).width;
    const auto clamped = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    FillRect(view, clamped(x), at.y, clamped(x + 1), clamped(int64_t(at.y) + font.LineSkip()), color,
             BlendMode::Alpha);
}

void CCanvas::DrawText(CFont& font, CVec2d anchor, std::string_view utf8, CColor color, CTextAlign align)
{
    const CPoint a = Anchor(anchor);
    const CPoint at = AlignText(font, utf8, a.x, a.y, align);
    ::DrawText(target_, font, at.x, at.y, utf8, color);
}

void CCanvas::DrawTextField(CFont& font, const CTextField& field, CVec2d anchor, CColor color, CTextAlign align,
                            bool caret)
{
    const CPoint a = Anchor(anchor);
    ::DrawTextField(target_, font, field, a.x, a.y, color, align, caret);
}
