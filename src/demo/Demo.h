#pragma once

// The program proper: sets up the screen and the scene, runs the frame
// loop until the window is closed, tears down and returns 0.
int RunDemo();
