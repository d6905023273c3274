#pragma once

// Easing curves: progress t from 0 to 1 in, eased progress out, by the
// usual formulas (Robert Penner's, as easings.net states them), with
// c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1, c4 = 2pi/3, c5 = 2pi/4.5,
// and u = 2t - 2:
//   InQuad      t^2
//   OutQuad     1 - (1 - t)^2
//   InOutQuad   t < 1/2: 2t^2,   else 1 - u^2 / 2
//   InCubic     t^3
//   OutCubic    1 - (1 - t)^3
//   InOutCubic  t < 1/2: 4t^3,   else 1 + u^3 / 2
//   InSine      1 - cos(t pi/2)
//   OutSine     sin(t pi/2)
//   InOutSine   (1 - cos(t pi)) / 2
//   InExpo      2^(10t - 10)
//   OutExpo     1 - 2^(-10t)
//   InOutExpo   t < 1/2: 2^(20t - 10) / 2,   else (2 - 2^(10 - 20t)) / 2
//   InBack      c3 t^3 - c1 t^2                      (dips below 0)
//   OutBack     1 + c3 (t - 1)^3 + c1 (t - 1)^2      (overshoots 1)
//   InOutBack   t < 1/2: (2t)^2 ((c2 + 1) 2t - c2) / 2,
//               else (u^2 ((c2 + 1) u + c2) + 2) / 2
//   InElastic   -2^(10t - 10) sin((10t - 10.75) c4)
//   OutElastic  2^(-10t) sin((10t - 0.75) c4) + 1
//   InOutElastic  t < 1/2: -2^(20t - 10) sin((20t - 11.125) c5) / 2,
//               else 2^(10 - 20t) sin((20t - 11.125) c5) / 2 + 1
//   OutBounce   7.5625 t^2 for t < 1/2.75, then the parabolas 7.5625 (t - m)^2
//               + 0.75, + 0.9375, + 0.984375 with m = 1.5/2.75, 2.25/2.75,
//               2.625/2.75 below 2/2.75, 2.5/2.75 and 1
//   InBounce    1 - OutBounce(1 - t)
//   InOutBounce t < 1/2: (1 - OutBounce(1 - 2t)) / 2,
//               else (1 + OutBounce(2t - 1)) / 2
//
// Every curve gives exactly 0 for t <= 0 (and NaN) and exactly 1 for
// t >= 1; in between it is computed in double and rounded once to float.
// Quad, Cubic, Back and Bounce use only + - * /, so they are the same on
// every platform; Sine, Expo and Elastic take sin, cos and exp2 from the C
// library and may differ in the last place between platforms.

float EaseInQuad(float t);
float EaseOutQuad(float t);
float EaseInOutQuad(float t);
float EaseInCubic(float t);
float EaseOutCubic(float t);
float EaseInOutCubic(float t);
float EaseInSine(float t);
float EaseOutSine(float t);
float EaseInOutSine(float t);
float EaseInExpo(float t);
float EaseOutExpo(float t);
float EaseInOutExpo(float t);
float EaseInBack(float t);
float EaseOutBack(float t);
float EaseInOutBack(float t);
float EaseInElastic(float t);
float EaseOutElastic(float t);
float EaseInOutElastic(float t);
float EaseInBounce(float t);
float EaseOutBounce(float t);
float EaseInOutBounce(float t);
