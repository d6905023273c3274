// A program built on the Lumorb framework from outside its tree: it draws
// into the screen's buffer, presents it, saves it as a PNG and reads it
// back, and exits 0 only if the pixels are where the primitives' contracts
// put them and the file gives them back unchanged.
#include <lumorb/math/CVector2.h>
#include <lumorb/draw/CImage.h>
#include <lumorb/platform/CScreen.h>
#include <lumorb/platform/Raster.h>

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main

#include <string>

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
    screen.Destroy();
    return right ? 0 : 1;
}
