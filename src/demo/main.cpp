#include "demo/Demo.h"

#include <SDL.h>  // SDL2's entry convention: main may become SDL_main

int main(int, char*[])
{
    return RunDemo();
}
