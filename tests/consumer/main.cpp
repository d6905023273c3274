// A program built on the Lumorb framework from outside its tree: it draws
// into the screen's buffer, presents it, saves it as a PNG and reads it
// back, writes text in the built-in font and in a TrueType font, opens the
// audio where there is a device (or is told why not), and exits
// 0 only if the pixels are where the contracts put them and the file gives
// them back unchanged.
#include <lumorb/audio/CAudio.h>
#include <lumorb/math/CVector2.h>
#include <lumorb/draw/CFont.h>
#include <lumorb/draw/CImage.h>
#include <lumorb/draw/Text.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/Raster.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main

#include <string>
#include <vector>

int main(int, char**)
{
    screen.Init("Lumorb consumer", 64, 48);
    screen.CreateBuffer();
    screen.Clear(CColor());
    const CColor red(255, 0, 0, 255), white(255, 255, 255, 255);
    FillRect(40, 5, 50, 10, red);   // columns 40..49, rows 5..9
    DrawLine(0, 0, 63, 47, white);  // both end points drawn
    screen.Present();

    const CImage shot = CaptureScreen();
    CImage back;
    std::string error;
    const bool right = screen.GetPixel(40, 5) == red && screen.GetPixel(49, 9) == red &&
                       screen.GetPixel(50, 9) == CColor() && screen.GetPixel(49, 10) == CColor() &&
                       screen.GetPixel(0, 0) == white && screen.GetPixel(63, 47) == white &&
                       CVector2(3.0f, 4.0f).Length() == 5.0f &&
                       SavePng("consumer.png", shot, error) &&
                       LoadImageFile("consumer.png", back, error) && back.pixels == shot.pixels;

    // "Hi" in the built-in font: H's left stem is column 0, rows 3 to 9.
    CImage page{12, 12, std::vector<CColor>(144, CColor())};
    DrawText(CView(page), 0, 0, "Hi", white);
    CFont font;
    const bool text = TextSize("Hi") == CSize{12, 12} && page.pixels[3 * 12] == white &&
                      page.pixels[9 * 12] == white && page.pixels[2 * 12] == CColor() &&
                      font.Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12, error) &&
                      TextSize(font, "Hi").height == font.LineSkip();
    screen.Destroy();
    std::string why;
    const bool sound = audio.Open(why) ? (audio.Close(), true) : !why.empty();
    return right && text && sound ? 0 : 1;
}
