#pragma once

#include "CColor.h"

#include <cstdint>

// How a drawing function puts a colour s onto a pixel d:
//   Replace  d = s: one store, alpha included;
//   Mask     d = s where s's alpha is not 0; alpha 0 leaves d as it was;
//   Alpha    "source over", the colour SDL2 calls SDL_BLENDMODE_BLEND: with
//            a = s's alpha, each colour channel becomes
//              (s * a + d * (255 - a)) / 255
//            and the alpha channel
//              a + d.alpha * (255 - a) / 255,
//            each quotient rounded to the nearest integer (255 is odd, so
//            no quotient falls on a half). On an opaque pixel this is exact
//            source over and the result stays opaque; a translucent d mixes
//            its colour as if it were opaque.
//
// Every drawing function takes a mode, and its default follows one rule:
// the least work that draws an opaque colour, or an image's opaque
// pixels, as the function's pixel set states.
//   Replace  for what covers whole pixels with one colour: rectangles,
//            lines, the aliased shapes and thick lines (Raster.h,
//            Shapes.h, Stroke.h) and the built-in font (Text.h);
//   Mask     for images (Blit.h, Transform.h): their pixels of alpha 0
//            are the holes around a sprite;
//   Alpha    for what covers pixels in part: the anti-aliased shapes and
//            lines (Smooth.h) and TrueType text (CFont.h, always Alpha),
//            whose coverage becomes alpha and has to blend.
// So under the Replace and Mask defaults a colour or image pixel with
// alpha from 1 to 254 is stored as it is, not blended: pass
// BlendMode::Alpha to draw it translucent over what is there.
enum class BlendMode : uint8_t { Replace, Mask, Alpha };

// s over d by the Alpha formula above.
constexpr CColor BlendOver(CColor d, CColor s)
{
    const uint32_t a = s.A(), na = 255 - a;
    return CColor(uint8_t(DivRound255(s.R() * a + d.R() * na)), uint8_t(DivRound255(s.G() * a + d.G() * na)),
                  uint8_t(DivRound255(s.B() * a + d.B() * na)), uint8_t(a + DivRound255(d.A() * na)));
}

// c multiplied by tint channel by channel, alpha included:
// round(c * t / 255) each, so a white tint (255, 255, 255, 255) changes
// nothing and a tint's alpha fades the colour.
constexpr CColor Modulate(CColor c, CColor tint)
{
    return CColor(uint8_t(DivRound255(c.R() * tint.R())), uint8_t(DivRound255(c.G() * tint.G())),
                  uint8_t(DivRound255(c.B() * tint.B())), uint8_t(DivRound255(c.A() * tint.A())));
}
