#pragma once
// Shared ramps and the integer-image box blur used by masks, glows and blur kernels.

class IntImage;

// Symmetric power S-curve on 0..1: 0.5 (2a)^b below the middle, 1 - 0.5 (2 - 2a)^b above;
// 0 for a <= 0 or NaN, 1 for a >= 1.
float powerSCurve(float a, float b);

// One box blur of the given radius in place on a single-component image (8- or 16-bit);
// lines are averaged over 2r + 1 samples with the end samples repeated.
void boxBlurGrey(IntImage& image, int radius);
